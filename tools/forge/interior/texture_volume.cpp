#include "forge/interior/texture_volume.h"

// Placeholder until the textures are painted: a 256 x 200 picture of colour 0.
Bytes MakeTextureEntry(int) {
    Bytes entry(51204, 0);
    entry[1] = 1;    // width 256, little-endian
    entry[2] = 200;  // height 200
    return entry;
}
