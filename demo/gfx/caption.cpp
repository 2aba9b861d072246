#include "gfx/caption.h"

#include "gfx/random.h"

// The masks, offsets and widths are constant data in caption_font.cpp.

uint8_t CaptionColour;
int32_t CaptionJitter[kCaptionMaxChars];

void DrawGlyph(int32_t x, int32_t y, uint8_t* target, uint8_t code) {
    const uint8_t* mask = CaptionFont + GlyphOffsets[code];
    uint8_t* row = target + y * 320 + x;
    const uint8_t colour = CaptionColour;
    // All 700 bytes are visited, whatever the letter's width; nothing is clipped.
    for (int r = 0; r < kGlyphRows; ++r, row += 320, mask += kGlyphColumns)
        for (int c = 0; c < kGlyphColumns; ++c)
            if (mask[c] != 0) row[c] = colour;
}

void DrawCaption(const char* text, int32_t x, int32_t y, uint8_t* target) {
    int32_t pen = x;
    for (int i = 0; text[i] != 0; ++i) {
        const uint8_t code = static_cast<uint8_t>(text[i]);
        // The offset belongs to the character position, spaces included.
        DrawGlyph(pen, y + CaptionJitter[i], target, code);
        pen += GlyphWidths[code] + 1;
    }
}

void DrawCaptionChars(const char* text, int32_t count, int32_t x, int32_t y, uint8_t* target) {
    int32_t pen = x;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t code = static_cast<uint8_t>(text[i]);
        DrawGlyph(pen, y + CaptionJitter[i], target, code);
        pen += GlyphWidths[code] + 1;
    }
}

void ShuffleCaptionJitter() {
    for (int32_t& offset : CaptionJitter) offset = static_cast<int32_t>(NextRandom() & 7) - 2;
}
