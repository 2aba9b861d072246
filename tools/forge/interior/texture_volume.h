// The eight texture pictures of "virtual.vol".
#pragma once

#include "forge/volume_writer.h"

// Entry k (1..8), a 256 x 200 picture: 51204 bytes.
Bytes MakeTextureEntry(int k);
