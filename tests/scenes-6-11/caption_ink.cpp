/*
 * Measures caption ink in two ways, from the pixels of a finished frame and from the font's masks
 * and widths, so that a test can compare them.
 */
#include "caption_ink.h"

#include "gfx/caption.h"

ColumnProfile ColourColumns(const uint8_t* memory, uint8_t colour) {
    ColumnProfile profile{};
    for (int i = 0; i < 64000; ++i) {
        if (memory[i] == colour) ++profile[i % 320];
    }
    return profile;
}

// Adds to the counts already there, so the caller clears the profile first. Columns off the screen
// are skipped, but the pen still advances.
void AddCaptionColumns(ColumnProfile& profile, const char* text, int32_t x) {
    int32_t pen = x;
    for (const char* c = text; *c; ++c) {
        uint8_t code = static_cast<uint8_t>(*c);
        const uint8_t* mask = CaptionFont + GlyphOffsets[code];
        for (int row = 0; row < kGlyphRows; ++row) {
            for (int col = 0; col < kGlyphColumns; ++col) {
                if (mask[row * kGlyphColumns + col] && pen + col >= 0 && pen + col < 320) {
                    ++profile[pen + col];
                }
            }
        }
        pen += GlyphWidths[code] + 1;
    }
}

int TopRowOf(const uint8_t* memory, uint8_t colour) {
    for (int i = 0; i < 64000; ++i) {
        if (memory[i] == colour) return i / 320;
    }
    return -1;
}

int32_t CaptionRightEnd(const char* text, int32_t x) {
    int32_t pen = x;
    // Stays at x - 1 without ink. A glyph 5 wide at 20 ends at 24, and the next pen is 26.
    int32_t right = x - 1;
    for (const char* c = text; *c; ++c) {
        uint8_t code = static_cast<uint8_t>(*c);
        if (GlyphWidths[code] > 0 && code != ' ') right = pen + GlyphWidths[code] - 1;
        pen += GlyphWidths[code] + 1;
    }
    return right;
}
