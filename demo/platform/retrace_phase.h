// Where the retraces fall against the demo clock. On the virtual machine they run from the
// machine's start, and the counter's zero falls wherever start-up puts it. The window keeps the
// same phase against the counter, so that the live show samples the clock where the recorder
// does: it draws the recorder's frames, and its sound meets each picture as in the recording.
#pragma once

#include <cstdint>

// A retrace begins this many ticks of 1/1007 MHz (the virtual machine's clock) after each instant
// that lies a whole number of refreshes (800 x 449 dots of 1/25.175 MHz) from the counter's zero.
constexpr int64_t kRetracePhaseTicks = 13743972;
