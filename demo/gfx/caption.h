// The caption renderer: a proportional font of 26 hand-drawn capitals and the space, stored as
// byte masks, with a per-character vertical offset that makes the letters dance.
#pragma once

#include <cstdint>

constexpr int kGlyphRows = 28;
constexpr int kGlyphColumns = 25;
constexpr int kGlyphBytes = kGlyphRows * kGlyphColumns;  // 700
constexpr int kGlyphCount = 27;                          // the space, then A..Z
constexpr int kCaptionMaxChars = 32;

// 27 masks of 28 rows x 25 bytes, top row first; 0 is transparent, 255 ink.
extern const uint8_t CaptionFont[kGlyphCount * kGlyphBytes];
// Byte offset of each character code's mask; every code outside 'A'..'Z' draws the blank glyph.
extern const uint16_t GlyphOffsets[256];
// Ink width of each character code; the pen advances by width + 1. Only the space and 'A'..'Z'
// have a width; every other code, those above 90 included, has 0.
extern const uint8_t GlyphWidths[256];

// The palette index of the ink.
extern uint8_t CaptionColour;
// The vertical offset of each character position of a caption.
extern int32_t CaptionJitter[kCaptionMaxChars];

// Draws the ink of one mask at (x, y) of a buffer with 320-byte rows; nothing is clipped.
void DrawGlyph(int32_t x, int32_t y, uint8_t* target, uint8_t code);
// Draws a NUL-terminated caption; character i goes to row y + CaptionJitter[i].
void DrawCaption(const char* text, int32_t x, int32_t y, uint8_t* target);
// Draws the first count characters of text (count >= 1) without looking for a NUL.
void DrawCaptionChars(const char* text, int32_t count, int32_t x, int32_t y, uint8_t* target);
// Gives each of the 32 offsets a new random value in -2..5 (32 draws of NextRandom).
void ShuffleCaptionJitter();
