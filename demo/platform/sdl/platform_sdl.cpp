// The platform in a window: real time, real sleeps, the viewer's keyboard.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_root.h"
#include "platform/platform.h"
#include "platform/sdl/window.h"
#include "platform/vga.h"

namespace {

VirtualVga vga;
bool screen_dirty;  // video memory or DAC changed since the window was last drawn
int64_t start_ns = -1;

int64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(int64_t t) {
    timespec ts{static_cast<time_t>(t / 1000000000), static_cast<long>(t % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

// Retrace k begins k x 800 x 449 dots of 1/25.175 MHz after the start: k x 14368000000/1007 ns.
int64_t NextRetraceNs(int64_t now) {
    if (start_ns < 0) start_ns = now;
    int64_t k = (now - start_ns) * 1007 / 14368000000 + 1;
    return start_ns + k * 14368000000 / 1007;
}

// The picture reaches the window just before the demo waits, so a frame and its palette load
// are drawn together once.
void ShowIfDirty() {
    if (screen_dirty) {
        WindowShow(vga.memory, vga.dac);
        screen_dirty = false;
    }
}

}  // namespace

uint8_t* PlatformTakeMemory(uint32_t size) {
    return static_cast<uint8_t*>(std::calloc(size, 1));
}

std::string PlatformFilePath(const char* name) {
    return name;
}

void PlatformSetGraphicsMode() {
    NextRetraceNs(NowNs());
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
    SleepUntilNs(NextRetraceNs(NowNs()));
    WindowPumpEvents();
}

void PlatformLoadDac(uint8_t first, int count, const uint8_t* rgb) {
    VgaLoadDac(vga, first, count, rgb);
    screen_dirty = true;
}

void PlatformPresent(const uint8_t* frame) {
    std::memcpy(vga.memory, frame, sizeof vga.memory);
    screen_dirty = true;
}

bool PlatformEscDown() {
    WindowPumpEvents();
    return WindowEscDown();
}

void PlatformYield() {
    ShowIfDirty();
    SleepUntilNs(NowNs() + 1000000);
    WindowPumpEvents();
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
