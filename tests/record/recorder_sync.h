// The recorder's sound against its picture at every accent of the show.
#pragma once

#include "sync_accents.h"

// Runs the whole show on the virtual machine (already loaded with the show), renders the
// accents' sound as the recorder places it, and prints and returns each accent's offset.
AccentOffsets MeasureRecorderSync();
