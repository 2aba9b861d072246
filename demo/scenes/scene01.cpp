// Scene 1, the opening: a picture spins and grows from a speck to the upright full screen, "BE
// CAREFUL" is typed over it and then shakes, a white flash brings a shaking sprite over the
// picture, the picture fades away under the second palette and the sprite jumps about on black.
// Returns at its end clock on a black screen with SecondPalette in the DAC.
#include <cstdint>
#include <cstring>

#include "gfx/caption.h"
#include "gfx/picture.h"
#include "gfx/quad.h"
#include "gfx/random.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"
#include "scenes/scene_buffers.h"
#include "scenes/scenes.h"
#include "scenes/zoom_quad_path.h"

namespace {

constexpr uint32_t kSpriteBlock = 32000;
// The word and four spaces: the typing runs on for four more steps without new letters.
const char kCaption[] = "BE CAREFUL    ";
constexpr int32_t kCaptionChars = 14;
constexpr int32_t kTypeStepShift = 4;  // one more character every 16 clock units

uint8_t* Sprite;

// The picture saved after the spin with the caption shaking over it, each letter keeping the
// offset it was typed with.
void BuildCaptionFrame() {
    std::memcpy(BackBuffer, SpareScreen, kScreenBytes);
    const int32_t x = 20 + static_cast<int32_t>(NextRandom() & 7);
    const int32_t y = 20 + static_cast<int32_t>(NextRandom() & 7);
    DrawCaption(kCaption, x, y, BackBuffer);
}

// The sprite shaking over the saved picture, or over colour 0 when background is false.
void BuildSpriteFrame(bool background) {
    if (background) {
        std::memcpy(BackBuffer, SpareScreen, kScreenBytes);
    } else {
        ClearBackBuffer();
    }
    SpriteX = 20 + static_cast<int32_t>(NextRandom() & 15);
    SpriteY = 60 + static_cast<int32_t>(NextRandom() & 15);
    BlitSprite(Sprite, BackBuffer);
}

}  // namespace

void RunScene1() {
    ArenaMark();
    LoadEntry(kCliffsPalette, ScenePalette);
    LoadEntry(kEyePalette, SecondPalette);
    Sprite = ArenaAlloc(kSpriteBlock);
    LoadEntry(kEyeSprite, Sprite);
    FitPictureToBlock(Sprite, kSpriteBlock);
    const uint8_t* page = LoadTexturePage(kCliffsPicture);
    ClearBackBuffer();
    PresentFrame();
    SetPalette(ScenePalette);

    // Phase 1: the spin, one ZoomQuadPath row per clock unit since it began.
    WaitClock(100);
    int32_t start = ClockNow();
    do {
        ClearBackBuffer();
        // The row is read after the loop test, so a clock that jumps can ask past the table's
        // end; the last row keeps the picture full-screen, and a clock set back the first.
        const int32_t row = TableRow(ClockSince(start), kZoomQuadRows);
        const ZoomQuadRow& r = ZoomQuadPath[row];
        QuadCorners[0] = {r.x0, r.y0};
        QuadCorners[1] = {r.x1, r.y1};
        QuadCorners[2] = {r.x2, r.y2};
        QuadCorners[3] = {r.x3, r.y3};
        DrawTexturedQuad(page, BackBuffer);
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < 330);
    // The last spin frame is the background of everything up to the fade.
    std::memcpy(SpareScreen, BackBuffer, kScreenBytes);

    // Phase 2: the caption typed into the back buffer, which keeps the picture and the letters
    // of earlier passes. No retrace wait: the passes run as fast as the frame copy allows.
    WaitClock(400);
    start = ClockNow();
    CaptionColour = 252;
    ShuffleCaptionJitter();
    do {
        // A steady clock asks for at most 13; a jump would ask past the end of the text, and a
        // clock set back for less than the first letter.
        const int32_t count =
            (TableRow(ClockSince(start), kCaptionChars << kTypeStepShift) >> kTypeStepShift) + 1;
        DrawCaptionChars(kCaption, count, 20, 20, BackBuffer);
        PresentFrame();
    } while (ClockNow() < 600);

    // Phase 3: a white flash, then the caption shakes. Each SetPalette waits for a retrace, so
    // the white lasts exactly one refresh.
    WaitClock(700);
    SetPalette(WhitePalette);
    BuildCaptionFrame();
    PresentFrame();
    SetPalette(ScenePalette);
    do {
        BuildCaptionFrame();
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < 800);

    // Phase 4: one more caption frame, the second flash, then the sprite shakes over the
    // picture without the caption.
    BuildCaptionFrame();
    PresentFrame();
    SetPalette(WhitePalette);
    BuildSpriteFrame(true);
    PresentFrame();
    SetPalette(ScenePalette);
    do {
        BuildSpriteFrame(true);
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < 1100);

    // Phase 5: 60 frames of fade to the second palette, under which the picture is gone, then
    // the sprite alone on colour 0.
    FadeBegin(ScenePalette, SecondPalette, 60);
    for (int frame = 0; frame < 60; ++frame) {
        BuildSpriteFrame(true);
        FadeStep();
        PresentFrame();
    }
    SetPalette(SecondPalette);
    do {
        BuildSpriteFrame(false);
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < 1200);

    // Phase 6: the sprite jumps about the whole screen; BlitSprite clips what sticks out.
    do {
        ClearBackBuffer();
        SpriteX = static_cast<int32_t>(NextRandom() & 255) - 60;
        SpriteY = static_cast<int32_t>(NextRandom() & 255) - 20;
        BlitSprite(Sprite, BackBuffer);
        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < SceneEnds(1));

    ClearBackBuffer();
    PresentFrame();
    ArenaRelease();
}
