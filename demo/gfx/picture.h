// Pictures, sprites and texture pages.
#pragma once

#include <cstdint>

// The staging buffer that texture pages are loaded through: 65540 bytes from the arena.
extern uint8_t* TextureStaging;

void InitTextureStaging();
