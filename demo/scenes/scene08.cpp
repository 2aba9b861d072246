// Scene 8: four full-screen pictures in turn, each entering with a white flash and then shaking
// row by row under a dark red caption. Returns on a black screen at its end clock.
#include "gfx/caption.h"
#include "gfx/picture.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"
#include "scenes/scene_buffers.h"
#include "scenes/scene_texts.h"
#include "scenes/scenes.h"
#include "scenes/show_picture.h"

const char Scene8LineA[] = "THE SILENCE";
const char Scene8LineB[] = "GROWS";

namespace {

struct CaptionLine {
    const char* text;
    int32_t x;
    int32_t y;
};

struct Part {
    int32_t entry;  // the picture
    CaptionLine lines[2];
    int line_count;
    int32_t ends;  // the part repeats its frame until the clock reaches this
};

constexpr int kPartCount = 4;
const Part kParts[kPartCount] = {
    {kLampPicture, {{"WHATS UP", 160, 160}}, 1, 7670},
    {kCityPicture, {{Scene8LineA, 100, 125}, {Scene8LineB, 210, 160}}, 2, 7920},
    {kCorridorPicture, {{"YOU MUST", 160, 160}}, 1, 8190},
    {kGravesPicture, {{"DIE", 270, 160}}, 1, SceneEnds(8)},
};

constexpr uint32_t kPictureBlock = 65536;

}  // namespace

void RunScene8() {
    ArenaMark();
    LoadEntry(kNightPalette, ScenePalette);
    uint8_t* pictures[kPartCount];
    for (int k = 0; k < kPartCount; ++k) {
        pictures[k] = ArenaAlloc(kPictureBlock);
        LoadEntry(kParts[k].entry, pictures[k]);
    }
    uint8_t* red = ScenePalette + 255 * 3;  // the caption colour, a dark red
    red[0] = 60;
    red[1] = 10;
    red[2] = 10;
    ClearBackBuffer();
    PresentFrame();

    for (int k = 0; k < kPartCount; ++k) {
        const Part& part = kParts[k];
        // The flash: white from the first retrace, the new picture in its own colours two
        // retraces later (the explicit wait, then the one inside SetPalette).
        SetPalette(WhitePalette);
        ShowPicture(pictures[k]);
        PresentFrame();
        WaitRetrace();
        SetPalette(ScenePalette);
        if (k == 0) CaptionColour = 255;

        // One jitter table a frame, shared by every line of the part. Presenting comes before
        // waiting here, and the clock is tested at the end of the frame.
        do {
            ShuffleCaptionJitter();
            ShowPicture(pictures[k]);
            JitterRows(1, BackBuffer);
            for (int i = 0; i < part.line_count; ++i) {
                DrawCaption(part.lines[i].text, part.lines[i].x, part.lines[i].y, BackBuffer);
            }
            PresentFrame();
            WaitRetrace();
        } while (ClockNow() < part.ends);
    }

    ClearBackBuffer();
    PresentFrame();
    ArenaRelease();
}
