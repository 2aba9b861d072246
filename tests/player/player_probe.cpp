// A stand-in for the demo as kelbra.prg's child, built on the window backend's own link to the
// player. "player_probe detect" prints whether a player was found; "player_probe functions" runs
// the player's functions and checks what the counter does, printing "ok" or what went wrong.
#include <time.h>

#include <cstdio>
#include <cstring>

#include "platform/monotonic_clock.h"
#include "platform/platform.h"
#include "platform/player_block.h"
#include "platform/sdl/player_link.h"

namespace {

void SleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

bool Within(const char* what, uint32_t value, uint32_t low, uint32_t high) {
    if (value >= low && value <= high) return true;
    std::printf("%s: counter %u, expected %u..%u\n", what, value, low, high);
    return false;
}

// The counter against 50 units a second since since_ns: within 3 units, and 6 % for sound
// devices whose buffers are paced by whole milliseconds.
bool Follows(const char* what, int64_t since_ns) {
    uint32_t value = PlatformReadCounter();
    int64_t expected = (MonotonicNs() - since_ns) * 50 / 1000000000;
    int64_t slack = 3 + expected * 6 / 100;
    return Within(what, value, static_cast<uint32_t>(expected > slack ? expected - slack : 0),
                  static_cast<uint32_t>(expected + slack));
}

// The instant the player gives for the counter's zero: none while the music is held; while it
// plays, the counter is the whole units since then, give or take the one being credited.
bool ZeroAgrees(const char* what, bool held) {
    const PlayerCounterClock clock = ReadPlayerCounterClock();
    const int64_t zero = clock.zero_ns;
    if (held) {
        if (zero == 0) return true;
        std::printf("%s: the counter's zero is given while the music is held\n", what);
        return false;
    }
    const int64_t before = MonotonicNs();
    const uint32_t value = PlatformReadCounter();
    const int64_t after = MonotonicNs();
    if (zero == 0 || clock.unit_ps <= 0) {
        std::printf("%s: no zero or unit for the counter while the music plays\n", what);
        return false;
    }
    const int64_t low = CounterUnitsAt(zero, clock.unit_ps, before) - 1;
    const int64_t high = CounterUnitsAt(zero, clock.unit_ps, after) + 1;
    if (value >= low && value <= high) return true;
    std::printf("%s: counter %u, its zero %lld ns ago\n", what, value,
                static_cast<long long>(before - zero));
    return false;
}

bool RunFunctions() {
    PlatformPlayerCall(0);
    if (!Within("after function 0", PlatformReadCounter(), 0, 0)) return false;
    SleepMs(300);
    if (!Within("held after function 0", PlatformReadCounter(), 0, 0)) return false;
    if (!ZeroAgrees("held after function 0", true)) return false;
    PlatformPlayerCall(3);
    int64_t start = MonotonicNs();
    SleepMs(1000);
    if (!Follows("one second after function 3", start)) return false;
    if (!ZeroAgrees("one second after function 3", false)) return false;
    PlatformWriteCounter(0);
    start = MonotonicNs();
    SleepMs(200);
    if (!Follows("200 ms after writing 0", start)) return false;
    if (!ZeroAgrees("200 ms after writing 0", false)) return false;
    // The demo's synchronisation: polls until the counter has counted 25 from 0.
    PlatformWriteCounter(0);
    int polls = 0;
    do {
        PlatformPlayerCall(2);
        ++polls;
    } while (PlatformReadCounter() < 25u);
    if (polls < 2) {
        std::printf("the counter reached 25 after %d poll\n", polls);
        return false;
    }
    PlatformPlayerCall(0);
    if (!Within("after a second function 0", PlatformReadCounter(), 0, 0)) return false;
    SleepMs(300);
    if (!Within("held again", PlatformReadCounter(), 0, 0)) return false;
    PlatformPlayerCall(3);
    start = MonotonicNs();
    PlatformPlayerCall(3);  // a second start changes nothing
    SleepMs(300);
    return Follows("300 ms after playing again", start);
}

}  // namespace

int main(int argc, char** argv) {
    bool detect = argc == 2 && std::strcmp(argv[1], "detect") == 0;
    bool functions = argc == 2 && std::strcmp(argv[1], "functions") == 0;
    if (!detect && !functions) {
        std::fprintf(stderr, "usage: player_probe detect|functions\n");
        return 2;
    }
    bool found = PlatformDetectPlayer();
    if (detect) {
        std::printf(found ? "player\n" : "no player\n");
        return 0;
    }
    if (!found) {
        std::printf("no player\n");
        return 1;
    }
    if (!RunFunctions()) return 1;
    std::printf("ok\n");
    return 0;
}
