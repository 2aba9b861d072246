// The pictures and palettes of "morkanth.vol".
#pragma once

#include "forge/volume_writer.h"

// Entry n (1..33) of the main volume, exactly its directory size.
Bytes MakeMainEntry(int n);
