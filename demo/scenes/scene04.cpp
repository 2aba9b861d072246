// Scene 4: after a white flash, four full-screen pictures in turn, each with one word in the
// lower right part of the screen. Every frame the picture's rows tremble sideways and the word's
// letters jump up and down. Ends on a white screen: colour 0 everywhere under WhitePalette.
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

struct Segment {
    int32_t entry;  // the full-screen picture
    const char* word;
    int32_t x, y;
    int32_t ends;  // clock position
};
const Segment kSegments[] = {
    {kSkinPicture, "SEX", 260, 160, 2300},
    {kRampPicture, "RAMP", 235, 160, 2550},
    {kPoisonPicture, "DRUGS", 230, 160, 2810},
    {kBarPicture, "ALCOHOL", 163, 160, SceneEnds(4)},
};
constexpr int kSegmentCount = 4;

constexpr uint32_t kPictureBlock = 65536;
constexpr uint32_t kJitterLevel = 1;  // rows shift by 0..3 pixels
const uint8_t kCaptionRgb[3] = {60, 60, 60};

}  // namespace

void RunScene4() {
    ArenaMark();
    LoadEntry(kAppetitesPalette, ScenePalette);
    uint8_t* pictures[kSegmentCount];
    for (int k = 0; k < kSegmentCount; ++k) {
        pictures[k] = ArenaAlloc(kPictureBlock);
        LoadEntry(kSegments[k].entry, pictures[k]);
    }
    std::memcpy(ScenePalette + 255 * 3, kCaptionRgb, 3);

    // The opening flash: white over a black frame, the first picture copied in under the white,
    // then its palette one refresh later.
    ClearBackBuffer();
    PresentFrame();
    SetPalette(WhitePalette);
    std::memcpy(BackBuffer, PicturePixels(pictures[0]), kScreenBytes);
    PresentFrame();
    WaitRetrace();
    SetPalette(ScenePalette);
    CaptionColour = 255;

    // The four segments. Each frame starts from a fresh copy of the picture, so the row shifts
    // never add up; the word is drawn after the shift and does not tremble sideways.
    for (int k = 0; k < kSegmentCount; ++k) {
        const Segment& segment = kSegments[k];
        do {
            ShuffleCaptionJitter();
            std::memcpy(BackBuffer, PicturePixels(pictures[k]), kScreenBytes);
            JitterRows(kJitterLevel, BackBuffer);
            DrawCaption(segment.word, segment.x, segment.y, BackBuffer);
            PresentFrame();
            WaitRetrace();
        } while (ClockNow() < segment.ends);
    }

    SetPalette(WhitePalette);
    ClearBackBuffer();
    PresentFrame();
    ArenaRelease();
}
