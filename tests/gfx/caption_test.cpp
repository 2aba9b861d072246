#include "gfx/caption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/random.h"

namespace {

// The ink box of every letter, read from its mask: the widths and the rows holding ink.
TEST(CaptionFont, EachLetterInksExactlyItsWidthAndRowsFromTheTopLeft) {
    struct Letter {
        char letter;
        int width, rows;
    };
    const Letter letters[] = {
        {'A', 23, 28}, {'B', 18, 26}, {'C', 21, 23}, {'D', 16, 23}, {'E', 14, 21}, {'F', 20, 22},
        {'G', 24, 25}, {'H', 20, 23}, {'I', 11, 22}, {'J', 11, 25}, {'K', 22, 25}, {'L', 14, 22},
        {'M', 23, 24}, {'N', 23, 23}, {'O', 25, 24}, {'P', 25, 27}, {'Q', 12, 18}, {'R', 9, 17},
        {'S', 15, 22}, {'T', 15, 17}, {'U', 14, 18}, {'V', 15, 18}, {'W', 18, 13}, {'X', 10, 22},
        {'Y', 15, 16}, {'Z', 19, 19},
    };
    for (const Letter& l : letters) {
        const uint8_t* mask = CaptionFont + (l.letter - 'A' + 1) * kGlyphBytes;
        int x0 = kGlyphColumns, x1 = -1, y0 = kGlyphRows, y1 = -1, ink = 0;
        bool row_inked[kGlyphRows] = {}, column_inked[kGlyphColumns] = {};
        for (int r = 0; r < kGlyphRows; ++r)
            for (int c = 0; c < kGlyphColumns; ++c) {
                const uint8_t b = mask[r * kGlyphColumns + c];
                ASSERT_TRUE(b == 0 || b == 255) << l.letter;
                if (b == 0) continue;
                ++ink;
                row_inked[r] = column_inked[c] = true;
                x0 = std::min(x0, c), x1 = std::max(x1, c);
                y0 = std::min(y0, r), y1 = std::max(y1, r);
            }
        EXPECT_EQ(x0, 0) << l.letter;
        EXPECT_EQ(y0, 0) << l.letter;
        EXPECT_EQ(x1 + 1, l.width) << l.letter;
        EXPECT_EQ(y1 + 1, l.rows) << l.letter;
        // Every row and column of the box holds ink: the letter does not fall apart in bands.
        for (int r = 0; r < l.rows; ++r) EXPECT_TRUE(row_inked[r]) << l.letter << " row " << r;
        for (int c = 0; c < l.width; ++c) EXPECT_TRUE(column_inked[c]) << l.letter << " col " << c;
        // A letter, not a few specks or a filled box.
        EXPECT_GT(ink, l.width * l.rows / 8) << l.letter;
        EXPECT_LT(ink, l.width * l.rows * 2 / 3) << l.letter;
        // The width table agrees with the ink, and the offset table finds the mask.
        EXPECT_EQ(GlyphWidths[static_cast<uint8_t>(l.letter)], l.width) << l.letter;
        EXPECT_EQ(CaptionFont + GlyphOffsets[static_cast<uint8_t>(l.letter)], mask) << l.letter;
    }
}

TEST(CaptionFont, EveryOtherCodeIsBlank) {
    for (int i = 0; i < kGlyphBytes; ++i) ASSERT_EQ(CaptionFont[i], 0) << i;
    for (int code = 0; code < 256; ++code) {
        if (code >= 'A' && code <= 'Z') continue;
        EXPECT_EQ(GlyphOffsets[code], 0) << code;
        EXPECT_EQ(GlyphWidths[code], code == ' ' ? 14 : 0) << code;
    }
}

// A frame with margins, as the back buffer has; glyphs lifted above row 0 land in the margin.
struct Frame {
    std::vector<uint8_t> block = std::vector<uint8_t>(84000, 9);
    uint8_t* image() { return block.data() + 10000; }
};

// Where each character's glyph is drawn: its column and row offset, to compare with DrawGlyph.
struct Placed {
    char code;
    int x, y;
};

std::vector<uint8_t> DrawPlaced(const std::vector<Placed>& placed) {
    Frame f;
    for (const Placed& p : placed) DrawGlyph(p.x, p.y, f.image(), static_cast<uint8_t>(p.code));
    return f.block;
}

TEST(DrawCaption, PlacesEachCharacterByWidthAndJitter) {
    CaptionColour = 77;
    std::memset(CaptionJitter, 0, sizeof CaptionJitter);
    struct Case {
        const char* text;
        int x, y;
        std::vector<int> jitter;
        std::vector<Placed> placed;
    };
    const Case cases[] = {
        // A letter advances by its width + 1: 'S' of "IS" at 40 + 11 + 1.
        {"IS", 40, 50, {}, {{'I', 40, 50}, {'S', 52, 50}}},
        // A space draws nothing, advances 15, and takes its own jitter entry.
        {"A B", 10, 60, {3, -2, 5}, {{'A', 10, 63}, {'B', 10 + 24 + 15, 65}}},
        {"", 10, 60, {}, {}},
        // Jitter may lift a letter above row 0, into the margin.
        {"WE", 0, 1, {-2, 1}, {{'W', 0, -1}, {'E', 19, 2}}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < c.jitter.size(); ++i) CaptionJitter[i] = c.jitter[i];
        Frame f;
        DrawCaption(c.text, c.x, c.y, f.image());
        EXPECT_EQ(f.block, DrawPlaced(c.placed)) << c.text;
        std::memset(CaptionJitter, 0, sizeof CaptionJitter);
    }
}

TEST(DrawCaption, InkTakesTheColourAndTransparentBytesKeepThePicture) {
    CaptionColour = 200;
    std::memset(CaptionJitter, 0, sizeof CaptionJitter);
    Frame f;
    for (int i = 0; i < 64000; ++i) f.image()[i] = static_cast<uint8_t>(i % 199);
    const std::vector<uint8_t> before = f.block;
    DrawCaption("O", 100, 80, f.image());
    const uint8_t* mask = CaptionFont + GlyphOffsets[int{'O'}];
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int r = y - 80, c = x - 100;
            const bool ink = r >= 0 && r < kGlyphRows && c >= 0 && c < kGlyphColumns &&
                             mask[r * kGlyphColumns + c] != 0;
            ASSERT_EQ(f.image()[y * 320 + x], ink ? 200 : before[10000 + y * 320 + x])
                << x << "," << y;
        }
    // The letter's top row is row y when the jitter is 0.
    bool top = false;
    for (int c = 0; c < 25; ++c) top |= f.image()[80 * 320 + 100 + c] == 200;
    EXPECT_TRUE(top);
}

// Every glyph at columns that put its mask across the eight-byte blocks differently, over a
// noisy picture: the same frame as visiting all 700 mask bytes one by one.
TEST(DrawGlyph, MatchesAByteByByteWalkOfTheWholeMask) {
    std::mt19937 rng(11);
    CaptionColour = 123;
    for (int g = 0; g < kGlyphCount; ++g) {
        const uint8_t code = static_cast<uint8_t>(g == 0 ? ' ' : 'A' + g - 1);
        for (int x : {0, 3, 7, 150, 290}) {
            Frame f;
            for (uint8_t& b : f.block) b = static_cast<uint8_t>(rng());
            std::vector<uint8_t> want = f.block;
            const int y = static_cast<int>(rng() % 172);
            DrawGlyph(x, y, f.image(), code);
            const uint8_t* mask = CaptionFont + GlyphOffsets[code];
            for (int r = 0; r < kGlyphRows; ++r)
                for (int c = 0; c < kGlyphColumns; ++c)
                    if (mask[r * kGlyphColumns + c] != 0)
                        want[10000 + (y + r) * 320 + x + c] = CaptionColour;
            ASSERT_EQ(f.block, want) << "'" << code << "' at " << x << "," << y;
        }
    }
}

TEST(DrawCaptionChars, DrawsOnlyTheFirstCountCharacters) {
    CaptionColour = 5;
    std::memset(CaptionJitter, 0, sizeof CaptionJitter);
    CaptionJitter[3] = 4;
    Frame f;
    DrawCaptionChars("BE CAREFUL", 3, 20, 30, f.image());
    EXPECT_EQ(f.block, DrawPlaced({{'B', 20, 30}, {'E', 39, 30}}));
    // No NUL is looked for: the count alone ends the text.
    const char unterminated[4] = {'T', 'E', 'S', 'T'};
    Frame g;
    DrawCaptionChars(unterminated, 4, 0, 100, g.image());
    EXPECT_EQ(g.block, DrawPlaced({{'T', 0, 100}, {'E', 16, 100}, {'S', 31, 100}, {'T', 47, 104}}));
    std::memset(CaptionJitter, 0, sizeof CaptionJitter);
}

TEST(ShuffleCaptionJitter, TakesThirtyTwoDrawsIntoMinus2To5) {
    RestoreRandomState();
    ShuffleCaptionJitter();
    EXPECT_EQ(CaptionJitter[0], (0x53e4e4d0 & 7) - 2);  // -2
    EXPECT_EQ(RandomState.j, (29u + 32) & 63);
    // Over many shuffles every value of -2..5 turns up and no other.
    int seen[8] = {};
    for (int n = 0; n < 50; ++n) {
        ShuffleCaptionJitter();
        for (int32_t v : CaptionJitter) {
            ASSERT_GE(v, -2);
            ASSERT_LE(v, 5);
            ++seen[v + 2];
        }
    }
    for (int count : seen) EXPECT_GT(count, 0);
    RestoreRandomState();
    std::memset(CaptionJitter, 0, sizeof CaptionJitter);
}

}  // namespace
