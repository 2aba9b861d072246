#include "runtime/video.h"

#include <cstring>

#include "platform/platform.h"
#include "runtime/abort_demo.h"
#include "runtime/arena.h"

uint8_t* BackBuffer;
FadeStateRecord FadeState;

#define FULL4 63, 63, 63, 63
#define FULL16 FULL4, FULL4, FULL4, FULL4
#define FULL64 FULL16, FULL16, FULL16, FULL16
#define FULL256 FULL64, FULL64, FULL64, FULL64
const uint8_t WhitePalette[kPaletteBytes] = {FULL256, FULL256, FULL256};
const uint8_t BlackPalette[kPaletteBytes] = {};

void SetGraphicsMode() {
    PlatformSetGraphicsMode();
}

void SetTextMode() {
    PlatformSetTextMode();
}

void WaitRetrace() {
    if (PlatformEscDown()) AbortDemo();
    AbortIfQuitRequested();
    PlatformWaitRetrace();
}

void SetPaletteRange(uint8_t first, int count, const uint8_t* data) {
    // The DAC write index is selected before the wait, the entries written after it.
    WaitRetrace();
    PlatformLoadDac(first, count, data);
}

void SetPalette(const uint8_t* data) {
    SetPaletteRange(0, 256, data);
}

void AllocBackBuffer() {
    uint8_t* block = ArenaAlloc(kBackBufferBlock);
    std::memset(block, 0, kBackBufferBlock);
    BackBuffer = block + kBackBufferMargin;
}

void ClearBackBuffer() {
    std::memset(BackBuffer, 0, kScreenBytes);
}

void PresentFrame() {
    // Some passes present without a retrace wait (the typed caption): they end on request too.
    AbortIfQuitRequested();
    PlatformPresent(BackBuffer);
}

void FadeBegin(const uint8_t* from, const uint8_t* to, int32_t steps) {
    for (int i = 0; i < kPaletteBytes; ++i) {
        FadeState.current[i] = static_cast<int32_t>(from[i]) * 65536;
        // Truncated toward zero: a rising component can end one unit short of its target.
        FadeState.increment[i] = ((static_cast<int32_t>(to[i]) - from[i]) * 65536) / steps;
    }
}

void FadeStep() {
    for (int i = 0; i < kPaletteBytes; ++i) {
        // The value shown is taken before the increment is added. Past the end of a fade the
        // sum goes on in 32-bit wrap-around, as the old register arithmetic did.
        FadeState.output[i] =
            static_cast<uint8_t>(static_cast<uint32_t>(FadeState.current[i]) >> 16);
        FadeState.current[i] = static_cast<int32_t>(static_cast<uint32_t>(FadeState.current[i]) +
                                                    static_cast<uint32_t>(FadeState.increment[i]));
    }
    SetPaletteRange(0, 256, FadeState.output);
}

void FadeRun(int32_t n) {
    for (int32_t k = 0; k <= n; ++k) FadeStep();
}
