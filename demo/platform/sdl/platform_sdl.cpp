// The platform in a window: real time, real sleeps, the viewer's keyboard.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_root.h"
#include "platform/monotonic_clock.h"
#include "platform/platform.h"
#include "platform/sdl/window.h"
#include "platform/vga.h"

namespace {

VirtualVga vga;
bool screen_dirty;  // video memory or DAC changed since the window was last drawn
int64_t start_ns = -1;
int64_t next_show_ns;     // the first retrace after the window was last drawn
int64_t next_present_ns;  // a present before this instant waits for it
int64_t next_pump_ns;     // the window's events are read again from this instant

// A copy of the whole screen took about a millisecond over the old bus.
constexpr int64_t kPresentNs = 1000000;
// Reading the window's events costs a round trip to the display: a few times a retrace is soon
// enough for a key and keeps the busy waits (a pass a millisecond) cheap.
constexpr int64_t kPumpNs = 4000000;

void SleepUntilNs(int64_t t) {
    timespec ts{static_cast<time_t>(t / 1000000000), static_cast<long>(t % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

volatile sig_atomic_t end_requested;

extern "C" void RequestEnd(int) {
    end_requested = 1;
}

// From the graphics mode on, SIGTERM and SIGINT ask the demo to end; it does so at its next wait,
// through the way out that restores text mode. Without SA_RESTART a sleep ends at once.
void TakeEndingSignals() {
    struct sigaction action {};
    action.sa_handler = RequestEnd;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &action, nullptr);
}

void PumpEvents() {
    int64_t now = MonotonicNs();
    if (now < next_pump_ns) return;
    next_pump_ns = now + kPumpNs;
    WindowPumpEvents();
}

// Retrace k begins k x 800 x 449 dots of 1/25.175 MHz after the start: k x 14368000000/1007 ns.
int64_t NextRetraceNs(int64_t now) {
    if (start_ns < 0) start_ns = now;
    int64_t k = (now - start_ns) * 1007 / 14368000000 + 1;
    return start_ns + k * 14368000000 / 1007;
}

// The window is drawn just before the demo waits, and by a present once a retrace has begun
// since it was last drawn. A palette load comes just after a retrace wait, so it is drawn once,
// together with the frame presented after it.
void ShowIfDirty() {
    if (screen_dirty) {
        WindowShow(vga.memory, vga.dac);
        screen_dirty = false;
    }
    next_show_ns = NextRetraceNs(MonotonicNs());
}

}  // namespace

std::string PlatformFilePath(const char* name) {
    return name;
}

void PlatformSetGraphicsMode() {
    TakeEndingSignals();
    NextRetraceNs(MonotonicNs());
    WindowOpen();
    std::memset(&vga, 0, sizeof vga);
    screen_dirty = true;
    ShowIfDirty();
}

void PlatformSetTextMode() {
    WindowClose();
}

void PlatformWaitRetrace() {
    ShowIfDirty();
    SleepUntilNs(NextRetraceNs(MonotonicNs()));
    PumpEvents();
}

void PlatformLoadDac(uint8_t first, int count, const uint8_t* rgb) {
    VgaLoadDac(vga, first, count, rgb);
    screen_dirty = true;
}

void PlatformPresent(const uint8_t* frame) {
    // Passes that present without waiting for a retrace run at the pace of the old copy, as
    // they do on the virtual machine, instead of as fast as the processor allows.
    int64_t now = MonotonicNs();
    if (now < next_present_ns) {
        SleepUntilNs(next_present_ns);
        now = next_present_ns;
    }
    next_present_ns = now + kPresentNs;
    std::memcpy(vga.memory, frame, sizeof vga.memory);
    screen_dirty = true;
    // The screen shows video memory at every refresh, waits or not: once a retrace has begun
    // since the window was last drawn, the new frame is drawn now.
    if (now >= next_show_ns) {
        ShowIfDirty();
        PumpEvents();
    }
}

// A request to end counts as Esc where Esc is looked for, as a closed window does: in the wait
// after the show it ends the program with its farewell line.
bool PlatformEscDown() {
    PumpEvents();
    return WindowEscDown() || end_requested;
}

bool PlatformQuitRequested() {
    if (end_requested) return true;
    PumpEvents();
    return WindowClosed();
}

void PlatformYield() {
    ShowIfDirty();
    SleepUntilNs(MonotonicNs() + 1000000);
    PumpEvents();
}

void PlatformPrintLine(const char* text) {
    std::fputs(text, stdout);
    std::fputs("\r\n", stdout);
    std::fflush(stdout);
}

void PlatformExit(int status) {
    WindowClose();
    std::fflush(stdout);
    std::exit(status);
}

void PlatformSceneBegins(int) {}
