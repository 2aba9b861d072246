// Scene 11: three credit lines in grey on black, one still frame held until its end clock, then
// the whole screen fades to black. The show then waits for Esc.
#include "gfx/caption.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "scenes/scene_buffers.h"
#include "scenes/scene_texts.h"
#include "scenes/scenes.h"

const char* const Scene11Credits[kCreditLineCount] = {"THE END", "MADE WITH", "OBSESSION"};

namespace {

struct CaptionLine {
    int32_t x;
    int32_t y;
};

const CaptionLine kCreditPlaces[kCreditLineCount] = {{10, 10}, {10, 45}, {130, 170}};

constexpr int32_t kFadeSteps = 30;
// FadeRun shows one step more than it counts; those are the refreshes after the end clock.
static_assert(kFadeSteps + 1 == SceneTable[10].fade_frames);

}  // namespace

void RunScene11() {
    ArenaMark();  // the scene takes nothing from the arena
    ClearBackBuffer();
    PresentFrame();
    // The rest of ScenePalette is still scene 10's.
    uint8_t* grey = ScenePalette + 250 * 3;
    grey[0] = 60;
    grey[1] = 60;
    grey[2] = 60;
    ClearBackBuffer();
    PresentFrame();
    SetPalette(ScenePalette);
    CaptionColour = 250;

    // The first shuffle only moves the random sequence on; each line has a dance of its own.
    ShuffleCaptionJitter();
    for (int i = 0; i < kCreditLineCount; ++i) {
        ShuffleCaptionJitter();
        DrawCaption(Scene11Credits[i], kCreditPlaces[i].x, kCreditPlaces[i].y, BackBuffer);
    }
    WaitRetrace();
    PresentFrame();  // the only frame of the scene

    WaitClock(SceneEnds(11));
    // 31 steps, one a retrace; a falling component lands exactly on black.
    FadeBegin(ScenePalette, BlackPalette, kFadeSteps);
    FadeRun(kFadeSteps);
    ArenaRelease();
}
