// Scene 10: a full-screen picture broken into a flickering mosaic of 4 x 4 blocks, with one
// caption at a time in sharp letters over it: three messages, then over a second picture nine
// greetings of 70 clock units each. Returns on a black screen at its end clock, leaving its palette
// in ScenePalette for the credits.
#include "gfx/caption.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"
#include "scenes/mosaic.h"
#include "scenes/scene_buffers.h"
#include "scenes/scene_texts.h"
#include "scenes/scenes.h"
#include "scenes/show_picture.h"

// Invented names of imaginary groups, of 6, 7, 4, 7, 6, 5, 4, 7 and 8 letters.
const char* const Scene10Greetings[kGreetingCount] = {
    "FLURMO", "VEXQUIN", "NUXO", "GLAMPRI", "OBRASK", "PRYNX", "WEMB", "KALDRUM", "MIRVOLTA",
};

namespace {

struct Phase {
    const char* text;
    int32_t x;
    int32_t y;
    int32_t ends;  // the phase repeats its frame until the clock reaches this
};

// Over the first picture.
constexpr int kMessageCount = 3;
const Phase kMessages[kMessageCount] = {
    {"DONT BE AFRAID", 27, 80, 9100},
    {"SHOW YOUR FACE", 23, 80, 9200},
    {"SAY HELLO", 70, 80, 9300},
};

// Over the second picture: greeting i (from 0) until 9370 + 70 i.
constexpr int32_t kGreetingsBegin = 9300;
constexpr int32_t kGreetingUnits = 70;
static_assert(kGreetingsBegin + kGreetingCount * kGreetingUnits == SceneEnds(10));
constexpr int32_t kGreetingX = 30;
constexpr int32_t kGreetingY = 30;

// The picture in SpareScreen, in blocks, the caption sharp on top: the caption comes after the
// mosaic. Tested after presenting, so a phase whose end has passed still shows one frame.
void RunPhase(const Phase& phase) {
    do {
        ShowPicture(SpareScreen);
        MosaicBackBuffer();
        ShuffleCaptionJitter();
        DrawCaption(phase.text, phase.x, phase.y, BackBuffer);
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < phase.ends);
}

}  // namespace

void RunScene10() {
    ArenaMark();  // the scene takes nothing from the arena
    LoadEntry(kDawnPicture, SpareScreen);
    ClearBackBuffer();
    PresentFrame();
    LoadEntry(kDawnPalette, ScenePalette);
    uint8_t* grey = ScenePalette + 250 * 3;  // the caption colour
    grey[0] = 60;
    grey[1] = 60;
    grey[2] = 60;
    ClearBackBuffer();
    PresentFrame();
    SetPalette(ScenePalette);
    CaptionColour = 250;
    ShuffleCaptionJitter();

    for (const Phase& message : kMessages) RunPhase(message);

    LoadEntry(kPlanetPicture, SpareScreen);
    for (int i = 0; i < kGreetingCount; ++i) {
        RunPhase({Scene10Greetings[i], kGreetingX, kGreetingY,
                  kGreetingsBegin + (i + 1) * kGreetingUnits});
    }

    ClearBackBuffer();
    PresentFrame();
    ArenaRelease();
}
