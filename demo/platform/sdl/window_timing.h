// When the window backend draws the window: the screen shows video memory from each retrace on.
#pragma once

// Takes what the screen showed at a retrace that has begun since the last one was taken, and
// draws the window with it. Called after the demo has read the clock, which it does at a retrace
// before it draws anything, so that drawing the window does not delay the reading.
void DrawWindowAfterClockRead();
