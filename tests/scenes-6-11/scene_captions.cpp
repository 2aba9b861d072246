/*
 * Supplies the captions and phase end clocks expected of the last scenes, and tells which caption
 * a frame shows. Profiles reduces each set to ink counts per screen column, and RecognisedCaption
 * compares a frame's counts with them in set order, so a match doubles as the phase number. Column
 * counts ignore vertical movement; LetterOffsets recovers it by searching the rows around each
 * letter's expected place.
 */
#include "scene_captions.h"

#include <algorithm>

#include "gfx/caption.h"
#include "scenes/scene_texts.h"
#include "scenes/scenes.h"

std::vector<CaptionSet> Scene6Captions() {
    return {
        {{"NOTHING ELSE", 40, 80}},
        {{"YOUR STRANGE", 55, 60}, {"REALITY", 100, 100}},
        {{"SO DONT PANIC", 23, 80}},
    };
}
std::vector<int32_t> Scene6Ends() {
    return {3840, 4100, 4500};
}

std::vector<CaptionSet> Scene8Captions() {
    return {
        {{"WHATS UP", 160, 160}},
        {{Scene8LineA, 100, 125}, {Scene8LineB, 210, 160}},
        {{"YOU MUST", 160, 160}},
        {{"DIE", 270, 160}},
    };
}
std::vector<int32_t> Scene8Ends() {
    return {7670, 7920, 8190, SceneEnds(8)};
}

std::vector<CaptionSet> Scene10Captions() {
    std::vector<CaptionSet> sets = {
        {{"DONT BE AFRAID", 27, 80}}, {{"SHOW YOUR FACE", 23, 80}}, {{"SAY HELLO", 70, 80}}};
    for (const char* name : Scene10Greetings) sets.push_back({{name, 30, 30}});
    return sets;
}
std::vector<int32_t> Scene10Ends() {
    std::vector<int32_t> ends = {9100, 9200, 9300};
    // The first greeting ends at 9370, and its set, at index 3 after the three messages, lines up
    // with ends[3].
    for (int i = 1; i <= kGreetingCount; ++i) ends.push_back(9300 + 70 * i);
    return ends;
}

std::vector<CaptionSet> Scene11Captions() {
    return {
        {{Scene11Credits[0], 10, 10}, {Scene11Credits[1], 10, 45}, {Scene11Credits[2], 130, 170}}};
}

std::vector<ColumnProfile> Profiles(const std::vector<CaptionSet>& sets) {
    std::vector<ColumnProfile> profiles;
    for (const CaptionSet& set : sets) {
        ColumnProfile p{};
        // The lines of a set add up, so a column crossed by two of them expects the ink of both.
        for (const Caption& c : set) AddCaptionColumns(p, c.text, c.x);
        profiles.push_back(p);
    }
    return profiles;
}

int RecognisedCaption(const uint8_t* memory, uint8_t colour, const std::vector<ColumnProfile>& sets,
                      int below) {
    ColumnProfile seen = ColourColumns(memory, colour);
    if (std::all_of(seen.begin(), seen.end(), [](int n) { return n == 0; })) return -1;
    for (size_t i = 0; i < sets.size(); ++i) {
        bool match = true;
        for (int c = 0; c < 320 && match; ++c) {
            // Surplus ink fails the match; with below = 2, a column expected to hold 7 pixels
            // passes with 5, 6 or 7.
            match = seen[c] <= sets[i][c] && seen[c] >= sets[i][c] - below;
        }
        if (match) return static_cast<int>(i);
    }
    return -2;
}

std::vector<int> LetterOffsets(const uint8_t* memory, uint8_t colour, const char* text, int32_t x,
                               int32_t y) {
    std::vector<int> offsets;
    int32_t pen = x;
    for (const char* c = text; *c; ++c) {
        uint8_t code = static_cast<uint8_t>(*c);
        int width = GlyphWidths[code];
        const uint8_t* mask = CaptionFont + GlyphOffsets[code];
        int glyph_top = -1;
        for (int i = 0; i < kGlyphBytes && glyph_top < 0; ++i) {
            if (mask[i]) glyph_top = i / kGlyphColumns;
        }
        int offset = glyph_top < 0 ? kSpace : kNoLetter;
        // Rows are tried from the top down, so the first with ink in the letter's own columns is
        // taken as its top; with y = 80 and glyph_top = 1 the search starts at row 79.
        for (int j = -2; j <= 5 && glyph_top >= 0 && offset == kNoLetter; ++j) {
            int row = y + j + glyph_top;
            if (row < 0 || row > 199) continue;
            for (int col = pen; col < pen + width && col < 320; ++col) {
                if (memory[row * 320 + col] == colour) {
                    offset = j;
                    break;
                }
            }
        }
        offsets.push_back(offset);
        pen += width + 1;
    }
    return offsets;
}
