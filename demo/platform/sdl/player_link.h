// What the window backend reads from kelbra.prg's block beyond the platform operations.
#pragma once

#include <cstdint>

// The monotonic instant (ns) at which the player's counter read exactly 0, or 0 when there is
// no player or its music is held.
int64_t PlayerCounterZeroNs();
