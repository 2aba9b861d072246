// Scene 2: a full-screen picture fades in from black, the question "WHERE IS YOUR REALITY" is
// written one word at a time at four clock positions, then the words slide left a pixel a frame
// while the picture fades towards black. Ends on a cleared screen, the DAC 37/40 of the way to
// black.
#include <cstdint>
#include <cstring>

#include "gfx/caption.h"
#include "gfx/picture.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"
#include "scenes/scene_buffers.h"
#include "scenes/scenes.h"

namespace {

struct Word {
    int32_t appears;  // clock position at which the word is written
    const char* text;
    int32_t y;
};
const Word kWords[] = {
    {1400, "WHERE", 30},
    {1440, "IS", 65},
    {1480, "YOUR", 100},
    {SceneEnds(2), "REALITY", 135},
};
constexpr int kWordCount = 4;

constexpr uint32_t kPictureBlock = 65536;
constexpr int32_t kWordX = 40;
constexpr int32_t kSlideEndX = 3;  // the slide draws x = 40 down to 3: 38 frames
static_assert(kWordX - kSlideEndX + 1 == SceneTable[1].fade_frames);
constexpr int32_t kFadeOutSteps = 40;
const uint8_t kCaptionRgb[3] = {20, 40, 40};

// Each word keeps the letter offsets it was first drawn with.
int32_t SavedJitter[kWordCount][kCaptionMaxChars];

}  // namespace

void RunScene2() {
    ArenaMark();
    LoadEntry(kDoorPalette, ScenePalette);
    uint8_t* picture = ArenaAlloc(kPictureBlock);
    LoadEntry(kDoorPicture, picture);
    std::memcpy(ScenePalette + 255 * 3, kCaptionRgb, 3);

    // Phase 1: the picture on screen under black, then four fade steps up to its palette.
    SetPalette(BlackPalette);
    std::memcpy(BackBuffer, PicturePixels(picture), kScreenBytes);
    PresentFrame();
    FadeBegin(BlackPalette, ScenePalette, 3);
    FadeRun(3);
    SetPalette(ScenePalette);

    // Phase 2: the words on top of the picture and of each other; the back buffer is not cleared.
    for (int k = 0; k < kWordCount; ++k) {
        WaitClock(kWords[k].appears);
        if (k == 0) CaptionColour = 255;
        ShuffleCaptionJitter();
        std::memcpy(SavedJitter[k], CaptionJitter, sizeof CaptionJitter);
        DrawCaption(kWords[k].text, kWordX, kWords[k].y, BackBuffer);
        PresentFrame();
    }

    // Phase 3: the frame count, not the clock, ends the slide; the 38th fade step shows 37/40 of
    // the fade, so the palette never reaches black.
    FadeBegin(ScenePalette, BlackPalette, kFadeOutSteps);
    int32_t x = kWordX;
    do {
        std::memcpy(BackBuffer, PicturePixels(picture), kScreenBytes);
        for (int k = 0; k < kWordCount; ++k) {
            std::memcpy(CaptionJitter, SavedJitter[k], sizeof CaptionJitter);
            DrawCaption(kWords[k].text, x, kWords[k].y, BackBuffer);
        }
        FadeStep();
        PresentFrame();
        x -= 1;
    } while (x >= kSlideEndX);

    ClearBackBuffer();
    PresentFrame();
    ArenaRelease();
}
