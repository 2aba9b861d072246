// Pictures, sprites, texture pages and row jitter.
//
// A picture is a 16-bit little-endian width, a 16-bit little-endian height, then width x height
// palette indices row by row from the top, with no padding.
#pragma once

#include <cstdint>

constexpr uint32_t kPictureHeaderBytes = 4;
constexpr uint32_t kTexturePageBytes = 65536;  // 256 rows of 256 texels
constexpr uint32_t kTextureStagingBytes = kPictureHeaderBytes + kTexturePageBytes;

inline uint16_t PictureWidth(const uint8_t* picture) {
    return static_cast<uint16_t>(picture[0] | (picture[1] << 8));
}
inline uint16_t PictureHeight(const uint8_t* picture) {
    return static_cast<uint16_t>(picture[2] | (picture[3] << 8));
}
inline const uint8_t* PicturePixels(const uint8_t* picture) {
    return picture + kPictureHeaderBytes;
}
inline uint8_t* PicturePixels(uint8_t* picture) {
    return picture + kPictureHeaderBytes;
}
// Writes the 4-byte header of a picture.
inline void SetPictureSize(uint8_t* picture, uint16_t width, uint16_t height) {
    picture[0] = static_cast<uint8_t>(width);
    picture[1] = static_cast<uint8_t>(width >> 8);
    picture[2] = static_cast<uint8_t>(height);
    picture[3] = static_cast<uint8_t>(height >> 8);
}

// Top-left corner at which BlitSprite draws; the caller sets them, BlitSprite leaves them.
extern int32_t SpriteX;
extern int32_t SpriteY;

// Draws the picture into a 320 x 200 target at (SpriteX, SpriteY); colour 0 is transparent and
// everything outside the target's rows and columns is clipped pixel by pixel.
void BlitSprite(const uint8_t* picture, uint8_t* target);

// Pictures come from files: after a picture is loaded into a block of `block_bytes`, a header
// that claims more rows than the block holds is lowered to the whole rows it does hold, so that
// BlitSprite never reads past the block. A picture that draws nothing (a width or height below
// 1) gets height 0. Every picture that fits is left exactly as it is.
void FitPictureToBlock(uint8_t* picture, uint32_t block_bytes);

// The buffer that texture pictures are read through: 65540 bytes from the arena.
extern uint8_t* TextureStaging;

void InitTextureStaging();

// Size of the picture that LoadTexturePage loaded last; the mesh renderer sets it per face.
struct TextureExtentRecord {
    uint32_t width;
    uint32_t height;
};
extern TextureExtentRecord TextureExtent;

// Reads picture entry `entry` of the open volume into a new zeroed 65536-byte page from the
// arena, at its top-left corner; sets TextureExtent and returns the page. A picture wider or
// higher than the page is cut to its top-left 256 x 256, and TextureExtent says so.
uint8_t* LoadTexturePage(int32_t entry);

// 1, 3, 7, ... 255 by jitter level 0..7.
extern const uint8_t JitterMasks[8];

// Shakes a 320 x 200 image in place, one random shift per row (200 draws of NextRandom). Row 0
// reads up to JitterMasks[level] bytes before the image.
void JitterRows(uint32_t level, uint8_t* image);
