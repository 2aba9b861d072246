// Scene 9: the sprite swarm of scene 6 again, without captions and without a fade, from
// the end of scene 8 until its own end clock. Returns on its last frame.
#include "gfx/caption.h"
#include "gfx/picture.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"
#include "scenes/scatter_sprite.h"
#include "scenes/scene_buffers.h"
#include "scenes/scenes.h"

namespace {

constexpr uint32_t kSpriteBlock = 32000;

}  // namespace

void RunScene9() {
    ArenaMark();
    uint8_t* sprite = ArenaAlloc(kSpriteBlock);
    LoadEntry(kEyeSprite, sprite);
    FitPictureToBlock(sprite, kSpriteBlock);
    ScatterSpriteSlot = sprite;
    LoadEntry(kCliffsPalette, ScenePalette);
    uint8_t* grey = ScenePalette + 250 * 3;
    grey[0] = 60;
    grey[1] = 60;
    grey[2] = 60;
    ClearBackBuffer();
    PresentFrame();
    SetPalette(ScenePalette);
    CaptionColour = 250;  // as scene 6 left it; no caption is drawn here

    // Tested after presenting: at least one frame even when the clock has passed the end.
    do {
        ClearBackBuffer();
        for (int i = 0; i < 3; ++i) ScatterSprite();
        JitterRows(1, BackBuffer);
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < SceneEnds(9));

    ArenaRelease();
}
