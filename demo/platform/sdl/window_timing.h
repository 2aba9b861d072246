// When the window backend draws the window: the screen shows video memory from each retrace on.
#pragma once

#include <cstdint>

// Takes what the screen showed at a retrace that has begun since the last one was taken, and
// draws the window with it. Called after the demo has read the clock, which it does at a retrace
// before it draws anything, so that drawing the window does not delay the reading.
void DrawWindowAfterClockRead();

// Where the virtual machine reads the clock when the demo reads it next: when the last call was
// a present that followed a retrace wait, just after its copy (monotonic ns, on the counter's
// units as the player gives them); 0 otherwise. Taking it forgets it. A reading that comes later
// than that, because the demo woke late, is taken as of then.
int64_t TakeClockReadInstant();
