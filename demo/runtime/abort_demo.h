// The way out of the demo from anywhere below the show: Esc during a wait, a volume that cannot
// be opened or closed, memory that ran out at start-up.
#pragma once

// Back to text mode and out of the program with status 0; nothing is printed.
[[noreturn]] void AbortDemo();

// AbortDemo when the window has been closed or the program has been asked to end (SIGTERM,
// SIGINT). Every wait asks, not only the retrace wait that looks at Esc, so that the demo ends
// at once whatever it waits for: a player that does not answer, a clock that does not count.
void AbortIfQuitRequested();
