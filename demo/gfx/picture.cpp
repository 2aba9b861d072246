#include "gfx/picture.h"

#include <algorithm>
#include <cstring>

#include "gfx/byte_blocks.h"
#include "gfx/random.h"
#include "runtime/arena.h"
#include "runtime/volume.h"

int32_t SpriteX;
int32_t SpriteY;
uint8_t* TextureStaging;
TextureExtentRecord TextureExtent;

const uint8_t JitterMasks[8] = {1, 3, 7, 15, 31, 63, 127, 255};

namespace {

// The n >= 1 pixels of in that are not 0, laid over out. Eight at a time where the row allows;
// the last eight of a row may overlap the ones before, which lays the same pixels again.
void LayOpaquePixels(uint8_t* out, const uint8_t* in, int32_t n) {
    if (n < 8) {
        for (int32_t i = 0; i < n; ++i)
            if (in[i] != 0) out[i] = in[i];
        return;
    }
    auto lay8 = [&](int32_t i) {
        const uint64_t pixels = Load8Bytes(in + i);
        Store8Bytes(out + i, Overlay8(Load8Bytes(out + i), pixels, NonZeroBytes(pixels)));
    };
    for (int32_t i = 0; i < n - 8; i += 8) lay8(i);
    lay8(n - 8);
}

}  // namespace

void BlitSprite(const uint8_t* picture, uint8_t* target) {
    // The sizes are read as signed numbers here.
    const int32_t w = static_cast<int16_t>(PictureWidth(picture));
    const int32_t h = static_cast<int16_t>(PictureHeight(picture));
    // Only the columns that fall on the screen are visited.
    const int32_t c_first = SpriteX < 0 ? -SpriteX : 0;
    const int32_t c_end = (320 - SpriteX) < w ? 320 - SpriteX : w;
    if (c_first >= c_end) return;
    const uint8_t* source = PicturePixels(picture);
    for (int32_t r = 0; r < h; ++r, source += w) {
        const int32_t y = SpriteY + r;
        if (y < 0 || y > 199) continue;
        LayOpaquePixels(target + y * 320 + (SpriteX + c_first), source + c_first, c_end - c_first);
    }
}

void FitPictureToBlock(uint8_t* picture, uint32_t block_bytes) {
    const int32_t w = static_cast<int16_t>(PictureWidth(picture));
    const int32_t h = static_cast<int16_t>(PictureHeight(picture));
    const uint32_t held = block_bytes > kPictureHeaderBytes ? block_bytes - kPictureHeaderBytes : 0;
    if (w < 1 || h < 1) {
        SetPictureSize(picture, PictureWidth(picture), 0);
        return;
    }
    const uint32_t rows_held = held / static_cast<uint32_t>(w);
    if (static_cast<uint32_t>(h) > rows_held)
        SetPictureSize(picture, PictureWidth(picture), static_cast<uint16_t>(rows_held));
}

void InitTextureStaging() {
    TextureStaging = ArenaAlloc(kTextureStagingBytes);
}

uint8_t* LoadTexturePage(int32_t entry) {
    LoadEntry(entry, TextureStaging);
    uint8_t* page = ArenaAlloc(kTexturePageBytes);
    std::memset(page, 0, kTexturePageBytes);
    // A header from a file may claim more than the page, or the staging buffer, holds.
    const uint32_t w = std::min<uint32_t>(PictureWidth(TextureStaging), 256);
    const uint32_t h = std::min<uint32_t>(PictureHeight(TextureStaging), 256);
    TextureExtent = {w, h};
    const uint8_t* source = PicturePixels(TextureStaging);
    for (uint32_t i = 0; i < h; ++i) std::memcpy(page + i * 256, source + i * w, w);
    return page;
}

namespace {

// Four bytes as a little-endian word, the first byte lowest.
inline uint32_t Load32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void Store32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void JitterRows(uint32_t level, uint8_t* image) {
    const uint32_t mask = JitterMasks[level];
    uint8_t* row = image;
    for (int y = 0; y < 200; ++y, row += 320) {
        const uint32_t r = NextRandom() & mask;
        // Each 4-byte step reads after the earlier steps have written, so a shift that is not a
        // multiple of four smears instead of moving the row cleanly; the first step reaches back
        // into the end of the row above, already jittered.
        if (r == 0) continue;
        if (r < 4) {
            // Step i reads the last r bytes that step i - 1 wrote and the first 4 - r bytes of
            // the row's own group i, not yet overwritten: the same bytes, taken from registers.
            // Only the r bytes just before the row are read, as the steps themselves would.
            uint32_t written = 0;
            for (uint32_t b = 0; b < r; ++b)
                written |= uint32_t{row[static_cast<int>(b) - static_cast<int>(r)]}
                           << (8 * (4 - r + b));
            for (int i = 0; i < 80; ++i) {
                const uint32_t group = Load32(row + 4 * i);
                written = (written >> (8 * (4 - r))) | (group << (8 * r));
                Store32(row + 4 * i, written);
            }
            continue;
        }
        for (int i = 0; i < 80; ++i) std::memmove(row + 4 * i, row + 4 * i - r, 4);
    }
}
