#include "gfx/caption.h"

#include "gfx/random.h"

// Not built yet: the font is blank until its generator has run.
const uint8_t CaptionFont[kGlyphCount * kGlyphBytes] = {};
const uint16_t GlyphOffsets[256] = {};
const uint8_t GlyphWidths[256] = {};

uint8_t CaptionColour;
int32_t CaptionJitter[kCaptionMaxChars];

void DrawGlyph(int32_t, int32_t, uint8_t*, uint8_t) {}
void DrawCaption(const char*, int32_t, int32_t, uint8_t*) {}
void DrawCaptionChars(const char*, int32_t, int32_t, int32_t, uint8_t*) {}
void ShuffleCaptionJitter() {
    for (int32_t& j : CaptionJitter) j = static_cast<int32_t>(NextRandom() & 7) - 2;
}
