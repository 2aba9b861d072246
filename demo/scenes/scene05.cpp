// Scene 5: a collage that fades by itself. Every 25 clock units one of eight pictures is stamped
// at a random place into a persistent collage, and every frame each pixel of colour 1..127 steps
// one index down, so older stamps sink towards colour 0. Over the collage, and never part of it,
// the question "WHAT IS WRONG WITH YOUR LIFE" shakes as one block and a sprite jumps about. Returns
// at its end clock; the back buffer and SpareScreen keep the collage.
#include <cstdint>
#include <cstring>

#include "gfx/caption.h"
#include "gfx/picture.h"
#include "gfx/random.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"
#include "scenes/scene_buffers.h"
#include "scenes/scenes.h"

namespace {

struct Word {
    const char* text;
    int32_t x, y;  // base position; the whole block shakes by 0..7 pixels each way
};
const Word kWords[] = {
    {"WHAT IS", 178, 50},
    {"WRONG", 198, 85},
    {"WITH", 233, 120},
    {"YOUR LIFE", 158, 155},
};
constexpr int kWordCount = 4;

constexpr uint32_t kSpriteBlock = 10000;
constexpr uint32_t kStampSlot = 32768;
constexpr int32_t kStampInterval = 25;
const uint8_t kCaptionRgb[3] = {60, 60, 60};

// Each word keeps the letter offsets shuffled for it at set-up.
int32_t SavedJitter[kWordCount][kCaptionMaxChars];

// The collage decays: colours 1..127 step one index down, 0 and 128..255 stay (the byte is
// compared as a signed 8-bit number: only values above zero decay). The decayed collage is
// copied into the frame in the same pass.
void DecayCollage(uint8_t* __restrict collage, uint8_t* __restrict frame) {
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        const uint8_t v = collage[i];
        const uint8_t decayed = static_cast<uint8_t>(v - (static_cast<int8_t>(v) > 0));
        collage[i] = decayed;
        frame[i] = decayed;
    }
}

}  // namespace

void RunScene5() {
    ArenaMark();
    LoadEntry(kCollagePalette, ScenePalette);
    uint8_t* sprite = ArenaAlloc(kSpriteBlock);
    LoadEntry(kCapsuleSprite, sprite);
    FitPictureToBlock(sprite, kSpriteBlock);
    uint8_t* stamps = ArenaAlloc(kStampCount * kStampSlot);
    for (int k = 0; k < kStampCount; ++k) {
        LoadEntry(kFirstStamp + k, stamps + k * kStampSlot);
        FitPictureToBlock(stamps + k * kStampSlot, kStampSlot);
    }
    int32_t last_stamp = ClockNow();
    for (int w = 0; w < kWordCount; ++w) {
        ShuffleCaptionJitter();
        std::memcpy(SavedJitter[w], CaptionJitter, sizeof CaptionJitter);
    }
    std::memcpy(ScenePalette + 255 * 3, kCaptionRgb, 3);
    CaptionColour = 255;
    SetPalette(ScenePalette);
    // The collage lives in SpareScreen and each frame starts from a copy of it, so the words and
    // the sprite drawn over the frame never enter it.
    ClearBackBuffer();
    std::memset(SpareScreen, 0, kScreenBytes);

    do {
        // Stamp: at most one a frame, at least 25 units after the last (or after set-up).
        if (ClockSince(last_stamp) >= kStampInterval) {
            last_stamp = ClockNow();
            SpriteX = static_cast<int32_t>(NextRandom() & 255) - 32;
            SpriteY = static_cast<int32_t>(NextRandom() & 127);
            const uint32_t k = NextRandom() & 7;
            BlitSprite(stamps + k * kStampSlot, SpareScreen);
        }
        DecayCollage(SpareScreen, BackBuffer);

        // The words move together by one (dx, dy) a frame.
        const int32_t dx = static_cast<int32_t>(NextRandom() & 7);
        const int32_t dy = static_cast<int32_t>(NextRandom() & 7);
        for (int w = 0; w < kWordCount; ++w) {
            std::memcpy(CaptionJitter, SavedJitter[w], sizeof CaptionJitter);
            DrawCaption(kWords[w].text, kWords[w].x + dx, kWords[w].y + dy, BackBuffer);
        }
        SpriteX = static_cast<int32_t>(NextRandom() & 255) + 10;
        SpriteY = static_cast<int32_t>(NextRandom() & 127) + 20;
        BlitSprite(sprite, BackBuffer);

        WaitRetrace();
        PresentFrame();
    } while (ClockNow() < SceneEnds(5));

    // The back buffer is left holding the collage without the words and the sprite.
    std::memcpy(BackBuffer, SpareScreen, kScreenBytes);
    ArenaRelease();
}
