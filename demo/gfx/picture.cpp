#include "gfx/picture.h"

#include "runtime/arena.h"

uint8_t* TextureStaging;

void InitTextureStaging() { TextureStaging = ArenaAlloc(65540); }
