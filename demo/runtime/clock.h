// The demo clock: the player's position counter, zeroed once before the show.
#pragma once

#include <cstdint>

// Read afresh at every call; 0 when no player was found.
int32_t ClockNow();
// Returns as soon as a reading is t or more (signed comparison). Neither waits for the
// retrace nor looks at Esc.
void WaitClock(int32_t t);
