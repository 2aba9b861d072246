// Video mode, back buffer, palette loads and fades.
#pragma once

#include <cstdint>

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr uint32_t kScreenBytes = 64000;
constexpr uint32_t kBackBufferMargin = 10000;
constexpr uint32_t kBackBufferBlock = kScreenBytes + 2 * kBackBufferMargin;  // 84000
constexpr int kPaletteBytes = 768;

// The first visible pixel, 10000 bytes into its 84000-byte block. The margins before and after
// the frame are never shown; drawing may spill into them.
extern uint8_t* BackBuffer;

extern const uint8_t WhitePalette[kPaletteBytes];
extern const uint8_t BlackPalette[kPaletteBytes];

// 16.16 fixed point per component; output is the palette that each step loads.
struct FadeStateRecord {
    int32_t current[kPaletteBytes];
    int32_t increment[kPaletteBytes];
    uint8_t output[kPaletteBytes];
};
extern FadeStateRecord FadeState;

void SetGraphicsMode();
void SetTextMode();
// Ends the program through AbortDemo when Esc is down; otherwise returns at the start of the next
// retrace.
void WaitRetrace();
void SetPaletteRange(uint8_t first, int count, const uint8_t* data);
void SetPalette(const uint8_t* data);
void AllocBackBuffer();
void ClearBackBuffer();
void PresentFrame();
void FadeBegin(const uint8_t* from, const uint8_t* to, int32_t steps);
void FadeStep();
void FadeRun(int32_t n);
