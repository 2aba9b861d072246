// Scene 6: on black, three copies of one sprite at random places every frame, the rows shaking,
// and three captions in turn; the last one's frame fades to black. Returns at its end clock.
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

struct CaptionLine {
    const char* text;
    int32_t x;
    int32_t y;
};

struct Phase {
    CaptionLine lines[2];
    int line_count;
    int32_t ends;  // the phase repeats its frame until the clock reaches this
};

constexpr int kPhaseCount = 3;
const Phase kPhases[kPhaseCount] = {
    {{{"NOTHING ELSE", 40, 80}}, 1, 3840},
    {{{"YOUR STRANGE", 55, 60}, {"REALITY", 100, 100}}, 2, 4100},
    {{{"SO DONT PANIC", 23, 80}}, 1, 4500},
};

constexpr int32_t kFadeSteps = 30;
constexpr int kFadeFrames = 29;  // the last shows the palette 28/30 of the way to black

// Black, three sprites, the rows shaken, then the phase's captions, each with fresh jitter.
void DrawFrame(const Phase& phase) {
    ClearBackBuffer();
    for (int i = 0; i < 3; ++i) ScatterSprite();
    JitterRows(1, BackBuffer);
    for (int i = 0; i < phase.line_count; ++i) {
        const CaptionLine& line = phase.lines[i];
        ShuffleCaptionJitter();
        DrawCaption(line.text, line.x, line.y, BackBuffer);
    }
}

}  // namespace

void RunScene6() {
    ArenaMark();
    uint8_t* sprite = ArenaAlloc(kSpriteBlock);
    LoadEntry(kEyeSprite, sprite);
    FitPictureToBlock(sprite, kSpriteBlock);
    ScatterSpriteSlot = sprite;
    LoadEntry(kCliffsPalette, ScenePalette);
    uint8_t* grey = ScenePalette + 250 * 3;  // the caption colour
    grey[0] = 60;
    grey[1] = 60;
    grey[2] = 60;
    ClearBackBuffer();
    PresentFrame();
    SetPalette(ScenePalette);
    CaptionColour = 250;

    // The clock is tested after presenting, so every phase shows at least one frame.
    for (const Phase& phase : kPhases) {
        do {
            DrawFrame(phase);
            WaitRetrace();
            PresentFrame();
        } while (ClockNow() < phase.ends);
    }

    // The last phase's frame goes on while the palette fades; FadeStep waits for the retrace.
    FadeBegin(ScenePalette, BlackPalette, kFadeSteps);
    for (int i = 0; i < kFadeFrames; ++i) {
        DrawFrame(kPhases[kPhaseCount - 1]);
        FadeStep();
        PresentFrame();
    }

    SetPalette(BlackPalette);
    ClearBackBuffer();
    PresentFrame();
    WaitClock(SceneEnds(6));
    ArenaRelease();
}
