#include "scenes/scatter_sprite.h"

#include "gfx/picture.h"
#include "gfx/random.h"
#include "runtime/video.h"

const uint8_t* ScatterSpriteSlot;

void ScatterSprite() {
    // Two statements, so the column is always drawn before the row.
    SpriteX = static_cast<int32_t>(NextRandom() & 255) - 60;
    SpriteY = static_cast<int32_t>(NextRandom() & 255) - 20;
    BlitSprite(ScatterSpriteSlot, BackBuffer);
}
