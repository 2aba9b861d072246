#include "gfx/caption.h"

#include <array>

#include "gfx/byte_blocks.h"
#include "gfx/random.h"

// The masks, offsets and widths are constant data in caption_font.cpp.

uint8_t CaptionColour;
int32_t CaptionJitter[kCaptionMaxChars];

namespace {

// How far each mask's ink reaches from its top-left corner: the rows and the columns that hold
// ink, counted from row 0 and column 0. Every byte beyond them is transparent.
struct GlyphInkExtent {
    int32_t rows;
    int32_t columns;
};

std::array<GlyphInkExtent, kGlyphCount> MeasureGlyphInk() {
    std::array<GlyphInkExtent, kGlyphCount> extents{};
    for (int g = 0; g < kGlyphCount; ++g) {
        const uint8_t* mask = CaptionFont + g * kGlyphBytes;
        for (int r = 0; r < kGlyphRows; ++r)
            for (int c = 0; c < kGlyphColumns; ++c)
                if (mask[r * kGlyphColumns + c] != 0) {
                    extents[g].rows = r + 1;
                    if (c + 1 > extents[g].columns) extents[g].columns = c + 1;
                }
    }
    return extents;
}

const std::array<GlyphInkExtent, kGlyphCount> GlyphInk = MeasureGlyphInk();

}  // namespace

void DrawGlyph(int32_t x, int32_t y, uint8_t* target, uint8_t code) {
    const uint8_t* mask = CaptionFont + GlyphOffsets[code];
    uint8_t* row = target + y * 320 + x;
    const uint8_t colour = CaptionColour;
    // Only the mask's inked rows and columns are visited: the bytes beyond are transparent and
    // would leave the target as it is. Nothing is clipped.
    const GlyphInkExtent ink = GlyphInk[GlyphOffsets[code] / kGlyphBytes];
    if (ink.columns < 8) {
        for (int r = 0; r < ink.rows; ++r, row += 320, mask += kGlyphColumns)
            for (int c = 0; c < ink.columns; ++c)
                if (mask[c] != 0) row[c] = colour;
        return;
    }
    // Sixteen or eight bytes at a time, the last block of a row overlapping the ones before: ink
    // takes the colour and a transparent byte keeps what the target held, so the overlap gets the
    // same bytes from both blocks. The last block is made before the others are stored, so that
    // no load waits on a store that it only partly overlaps.
#if defined(__SSE2__)
    static_assert(kGlyphColumns <= 32, "two blocks of sixteen cover a mask row");
    if (ink.columns >= 16) {
        const __m128i ink_colour = _mm_set1_epi8(static_cast<char>(colour));
        const int last = ink.columns - 16;
        for (int r = 0; r < ink.rows; ++r, row += 320, mask += kGlyphColumns) {
            const __m128i tail =
                Overlay16(Load16Bytes(row + last), ink_colour, Load16Bytes(mask + last));
            Store16Bytes(row, Overlay16(Load16Bytes(row), ink_colour, Load16Bytes(mask)));
            Store16Bytes(row + last, tail);
        }
        return;
    }
#endif
    const uint64_t ink_colour = kEveryByte * colour;
    const int last = ink.columns - 8;
    for (int r = 0; r < ink.rows; ++r, row += 320, mask += kGlyphColumns) {
        auto made8 = [&](int c) {
            return Overlay8(Load8Bytes(row + c), ink_colour, NonZeroBytes(Load8Bytes(mask + c)));
        };
        const uint64_t tail = made8(last);
        for (int c = 0; c < last; c += 8) Store8Bytes(row + c, made8(c));
        Store8Bytes(row + last, tail);
    }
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
