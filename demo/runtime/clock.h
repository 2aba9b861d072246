// The demo clock: the player's position counter, zeroed once before the show.
#pragma once

#include <cstdint>

// Read afresh at every call; 0 when no player was found.
int32_t ClockNow();
// Returns as soon as a reading is t or more (signed comparison). Neither waits for the
// retrace nor looks at Esc; a request to end the program (the window closed, a signal) ends it
// here too.
void WaitClock(int32_t t);

// The clock units since start, in the counter's own 32-bit arithmetic: a counter that the player
// sets back or jumps ahead wraps around instead of overflowing. Negative when it was set back.
inline int32_t ClockSince(int32_t start) {
    return static_cast<int32_t>(static_cast<uint32_t>(ClockNow()) - static_cast<uint32_t>(start));
}

// A row of a table of rows rows for the clock units since a phase began: a clock set back holds
// the first row, one that has run past the table the last.
inline int32_t TableRow(int32_t elapsed, int32_t rows) {
    return elapsed < 0 ? 0 : elapsed >= rows ? rows - 1 : elapsed;
}
