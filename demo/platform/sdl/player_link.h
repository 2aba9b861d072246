// What the window backend reads from kelbra.prg's block beyond the platform operations.
#pragma once

#include <cstdint>

// Where the player's counter units fall: the monotonic instant (ns) at which the counter read 0
// at the sound device's pace, and the length of a unit in monotonic picoseconds at that pace. A
// zero of 0 when there is no player or its music is held.
struct PlayerCounterClock {
    int64_t zero_ns;
    int64_t unit_ps;
};
PlayerCounterClock ReadPlayerCounterClock();
