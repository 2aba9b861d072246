// The sprite swarm of scenes 6 and 9: one sprite thrown at a random place of the back buffer.
#pragma once

#include <cstdint>

// The picture that ScatterSprite draws. Scenes 6 and 9 load volume entry 3 into a block of their
// own and point this slot at it; after the scene's release it points at freed arena space until
// the next scene that scatters sets it again.
extern const uint8_t* ScatterSpriteSlot;

// SpriteX from the first of two draws (-60..195), SpriteY from the second (-20..235), then the
// sprite is drawn into the back buffer, clipped to the screen.
void ScatterSprite();
