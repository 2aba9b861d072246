// The platform in a window: real time, real sleeps, the viewer's keyboard.
#include <signal.h>
#include <time.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_root.h"
#include "platform/monotonic_clock.h"
#include "platform/platform.h"
#include "platform/player_block.h"
#include "platform/retrace_phase.h"
#include "platform/sdl/player_link.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_timing.h"
#include "platform/vga.h"

namespace {

VirtualVga vga;
VirtualVga at_retrace;    // what the screen showed from the last retrace on
bool screen_dirty;        // video memory or DAC changed since the last retrace was taken
bool window_behind;       // at_retrace is not yet in the window
int64_t behind_since_ns;  // when at_retrace was taken
int64_t start_ns = -1;
int64_t next_show_ns;       // the first retrace after the last one taken
int64_t last_retrace_ns;    // where the last retrace wait ended
bool presented_since_wait;  // a present has come since that wait
int64_t next_pump_ns;       // the window's events are read again from this instant
int64_t clock_read_ns;      // where the virtual machine reads the clock next, or 0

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

// The kernel may let a sleep run up to 50 microseconds past its end, to wake several sleepers at
// once; the retraces and the copy's millisecond are timed finer than that against the counter.
void WakeOnTime() {
#if defined(__linux__)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

void PumpEvents() {
    int64_t now = MonotonicNs();
    if (now < next_pump_ns) return;
    next_pump_ns = now + kPumpNs;
    WindowPumpEvents();
}

// A refresh lasts 800 x 449 dots of 1/25.175 MHz: 14368000000/1007 ns. The retraces run from the
// start of the graphics mode until the player's music plays; from then on they keep the phase
// that the virtual machine's retraces have against the counter, and follow the counter as the
// player times it from the sound device: at the device's pace, so a device that plays a little
// fast makes the refreshes as much shorter.
constexpr int64_t kRefreshNs1007 = 14368000000;  // a refresh in ns, times 1007
constexpr double kRefreshNs = kRefreshNs1007 / 1007.0;
constexpr double kRetracePhaseNs = kRetracePhaseTicks * 1000 / 1007.0;

int64_t NextRetraceNs(int64_t now) {
    if (start_ns < 0) start_ns = now;
    const PlayerCounterClock clock = ReadPlayerCounterClock();
    const bool playing = clock.zero_ns != 0 && clock.unit_ps > 0;
    // Nanoseconds of the counter's time to nanoseconds of the monotonic clock.
    const double pace = playing ? CounterPace(clock.unit_ps) : 1.0;
    const int64_t origin = playing ? clock.zero_ns + kCounterCreditLateNs : start_ns;
    const double phase = playing ? kRetracePhaseNs : 0.0;
    // The first retrace after now, counted from the origin in whole refreshes.
    const double since = static_cast<double>(now - origin) / pace - phase;
    const double k = std::floor(since / kRefreshNs) + 1;
    const int64_t at = origin + std::llround((phase + k * kRefreshNs) * pace);
    // A retrace that rounding put at now is the one in progress.
    return at > now ? at : origin + std::llround((phase + (k + 1) * kRefreshNs) * pace);
}

// Where the virtual machine reads the clock after a copy that began at a retrace: a millisecond
// and the reading's own microsecond of the counter's time after the retrace, which the window
// places kCounterCreditLateNs after the virtual machine's place against the counter's units.
int64_t ClockReadAfterCopy(int64_t retrace) {
    const PlayerCounterClock clock = ReadPlayerCounterClock();
    if (clock.zero_ns == 0 || clock.unit_ps <= 0) return 0;
    const double pace = CounterPace(clock.unit_ps);
    return retrace - kCounterCreditLateNs + std::llround((kPresentNs + 1000) * pace);
}

// The screen shows video memory from the start of each refresh, as the virtual machine's frames
// do. The first call after a retrace takes what video memory and the DAC held then; the window is
// drawn with it when the demo has read the clock or is about to wait, so that drawing, which takes
// a few milliseconds without a graphics card, never delays a reading of the clock.
void TakeRetrace(int64_t now) {
    if (now < next_show_ns) return;
    if (screen_dirty) {
        at_retrace = vga;
        screen_dirty = false;
        window_behind = true;
        behind_since_ns = now;
    }
    // The player's clock, given anew, may move the retraces a little: the next one taken is never
    // less than half a refresh after this one.
    const int64_t taken = std::max(next_show_ns, now - kRefreshNs1007 / 1007);
    next_show_ns = NextRetraceNs(now);
    if (next_show_ns - taken < kRefreshNs1007 / 1007 / 2) {
        next_show_ns = NextRetraceNs(next_show_ns);
    }
}

void DrawTakenRetrace() {
    if (!window_behind) return;
    WindowShow(at_retrace.memory, at_retrace.dac);
    window_behind = false;
}

}  // namespace

int64_t TakeClockReadInstant() {
    const int64_t at = clock_read_ns;
    clock_read_ns = 0;
    return at;
}

void DrawWindowAfterClockRead() {
    TakeRetrace(MonotonicNs());
    DrawTakenRetrace();
}

std::string PlatformFilePath(const char* name) {
    return name;
}

void PlatformSetGraphicsMode() {
    clock_read_ns = 0;
    TakeEndingSignals();
    WakeOnTime();
    NextRetraceNs(MonotonicNs());
    WindowOpen();
    std::memset(&vga, 0, sizeof vga);
    screen_dirty = true;
    next_show_ns = 0;
    TakeRetrace(MonotonicNs());
    DrawTakenRetrace();
}

void PlatformSetTextMode() {
    clock_read_ns = 0;
    WindowClose();
}

void PlatformWaitRetrace() {
    clock_read_ns = 0;
    TakeRetrace(MonotonicNs());
    DrawTakenRetrace();
    // Following the player's clock may move the retraces a little; a wait never ends less than
    // half a refresh after the one before.
    int64_t at = NextRetraceNs(MonotonicNs());
    if (at - last_retrace_ns < kRefreshNs1007 / 1007 / 2) at = NextRetraceNs(at + 1);
    last_retrace_ns = at;
    presented_since_wait = false;
    // The retrace waited for is one the screen shows, wherever a moved clock put the next one.
    next_show_ns = std::min(next_show_ns, at);
    SleepUntilNs(at);
    PumpEvents();
}

void PlatformLoadDac(uint8_t first, int count, const uint8_t* rgb) {
    clock_read_ns = 0;
    TakeRetrace(MonotonicNs());
    VgaLoadDac(vga, first, count, rgb);
    screen_dirty = true;
}

void PlatformPresent(const uint8_t* frame) {
    // The copy takes the millisecond it took over the old bus, as on the virtual machine: the
    // screen shows the old picture until its end, and the demo reads the clock after it where the
    // virtual machine does. A demo that only presents gets its window drawn here, once a taken
    // retrace has waited a whole refresh. The first present after a wait starts, as there, at the
    // retrace: the time the wait took to wake is not added to the copy's.
    const int64_t start = MonotonicNs();
    TakeRetrace(start);
    if (window_behind && start - behind_since_ns >= kRefreshNs1007 / 1007) DrawTakenRetrace();
    const bool after_wait =
        !presented_since_wait && start - last_retrace_ns < kRefreshNs1007 / 1007;
    const int64_t copy_from = after_wait ? std::min(start, last_retrace_ns) : start;
    presented_since_wait = true;
    SleepUntilNs(copy_from + kPresentNs);
    clock_read_ns = after_wait ? ClockReadAfterCopy(copy_from) : 0;
    const int64_t now = MonotonicNs();
    if (now >= next_show_ns) {
        TakeRetrace(now);
        PumpEvents();
    }
    std::memcpy(vga.memory, frame, sizeof vga.memory);
    screen_dirty = true;
}

// A request to end counts as Esc where Esc is looked for, as a closed window does: in the wait
// after the show it ends the program with its farewell line.
bool PlatformEscDown() {
    clock_read_ns = 0;
    PumpEvents();
    return WindowEscDown() || end_requested;
}

bool PlatformQuitRequested() {
    clock_read_ns = 0;
    if (end_requested) return true;
    PumpEvents();
    return WindowClosed();
}

void PlatformYield() {
    clock_read_ns = 0;
    const int64_t now = MonotonicNs();
    TakeRetrace(now);
    DrawTakenRetrace();
    // A millisecond, or until the next retrace, so that the window shows it soon after.
    SleepUntilNs(std::min(now + 1000000, next_show_ns));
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
