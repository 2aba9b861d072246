// The way out of the demo from anywhere below the show: Esc during a wait, a volume that cannot
// be opened or closed, memory that ran out at start-up.
#pragma once

// Back to text mode and out of the program with status 0; nothing is printed.
[[noreturn]] void AbortDemo();
