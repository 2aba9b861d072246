// The words the last scenes choose for themselves: their shapes, and that their ink stays on
// the screen where the scenes draw them.
#include "scenes/scene_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "caption_ink.h"
#include "gfx/caption.h"

namespace {

// Lowest row of the text's ink below its pen row, with the largest jitter (+5).
int LowestInkRow(const char* text) {
    int lowest = -1;
    for (const char* c = text; *c; ++c) {
        const uint8_t* mask = CaptionFont + GlyphOffsets[static_cast<uint8_t>(*c)];
        for (int i = 0; i < kGlyphBytes; ++i) {
            if (mask[i] && i / kGlyphColumns > lowest) lowest = i / kGlyphColumns;
        }
    }
    return lowest + 5;
}

struct Placed {
    const char* text;
    const char* shape;  // 'A' for a capital, ' ' for a space
    int32_t x;
    int32_t y;
    bool rows_on_screen;  // the credits' last line may dip into the margin below the frame
};

TEST(SceneTexts, HaveTheirShapesAndStayOnTheScreen) {
    const Placed kTexts[] = {
        {Scene8LineA, "AAA AAAAAAA", 100, 125, true},
        {Scene8LineB, "AAAAA", 210, 160, true},
        {Scene10Greetings[0], "AAAAAA", 30, 30, true},
        {Scene10Greetings[1], "AAAAAAA", 30, 30, true},
        {Scene10Greetings[2], "AAAA", 30, 30, true},
        {Scene10Greetings[3], "AAAAAAA", 30, 30, true},
        {Scene10Greetings[4], "AAAAAA", 30, 30, true},
        {Scene10Greetings[5], "AAAAA", 30, 30, true},
        {Scene10Greetings[6], "AAAA", 30, 30, true},
        {Scene10Greetings[7], "AAAAAAA", 30, 30, true},
        {Scene10Greetings[8], "AAAAAAAA", 30, 30, true},
        {Scene11Credits[0], "AAA AAA", 10, 10, true},
        {Scene11Credits[1], "AAAA AAAA", 10, 45, true},
        {Scene11Credits[2], "AAAAAAAAA", 130, 170, false},
    };
    for (const Placed& t : kTexts) {
        SCOPED_TRACE(t.text);
        std::string text = t.text;
        ASSERT_EQ(text.size(), std::string(t.shape).size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (t.shape[i] == ' ') {
                EXPECT_EQ(text[i], ' ');
            } else {
                EXPECT_TRUE(text[i] >= 'A' && text[i] <= 'Z') << "character " << i;
            }
        }
        EXPECT_LE(CaptionRightEnd(t.text, t.x), 319);
        if (t.rows_on_screen) {
            EXPECT_LE(t.y + LowestInkRow(t.text), 199);
        }
    }
}

}  // namespace
