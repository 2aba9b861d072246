#include "runtime/player.h"

#include "platform/platform.h"
#include "runtime/abort_demo.h"
#include "runtime/clock.h"

bool PlayerPresent;

bool DetectPlayer() {
    PlayerPresent = PlatformDetectPlayer();
    return PlayerPresent;
}

void PlayerCall(uint16_t code) {
    if (!PlayerPresent) return;
    // A player that never answers leaves the call waiting; a request to end gets out of it.
    PlatformPlayerCall(code);
    AbortIfQuitRequested();
}

void SyncPlayerClock() {
    if (!PlayerPresent) return;
    PlatformWriteCounter(0);
    // Unsigned comparison: the loop has no other exit, the player guarantees it ends.
    do {
        PlayerCall(2);
    } while (PlatformReadCounter() < 25u);
    PlatformWriteCounter(0);
}

int32_t ClockNow() {
    return PlayerPresent ? static_cast<int32_t>(PlatformReadCounter()) : 0;
}

void WaitClock(int32_t t) {
    while (ClockNow() < t) {
        AbortIfQuitRequested();
        PlatformYield();
    }
}
