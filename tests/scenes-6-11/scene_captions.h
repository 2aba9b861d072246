// The captions that a viewer sees in each phase of the last scenes, where their pens start, and
// how to tell from a frame which of them it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "caption_ink.h"

struct Caption {
    const char* text;
    int32_t x;  // where the pen starts
    int32_t y;  // the row the letters dance about
};
// The lines a viewer sees at once.
using CaptionSet = std::vector<Caption>;

// By scene: one set per phase, in order, and the clock positions at which the phases end.
std::vector<CaptionSet> Scene6Captions();
std::vector<int32_t> Scene6Ends();
std::vector<CaptionSet> Scene8Captions();
std::vector<int32_t> Scene8Ends();
std::vector<CaptionSet> Scene10Captions();
std::vector<int32_t> Scene10Ends();
std::vector<CaptionSet> Scene11Captions();  // one set: the three credit lines

std::vector<ColumnProfile> Profiles(const std::vector<CaptionSet>& sets);

// Which set the frame shows in the given colour: its index, -1 for no ink of that colour at all,
// -2 for ink that matches none of them. Up to `below` rows of each column may be missing: ink
// that the jitter pushed below row 199 into the back buffer's margin.
// The dance of a caption line drawn with its pen at (x, y): for each character position, the
// offset of its letter's top ink row from row y (the caption jitter it was drawn with), kSpace
// for a space, or kNoLetter for a letter not found at any offset in -2..5.
constexpr int kNoLetter = -100;
constexpr int kSpace = -101;
std::vector<int> LetterOffsets(const uint8_t* memory, uint8_t colour, const char* text, int32_t x,
                               int32_t y);

int RecognisedCaption(const uint8_t* memory, uint8_t colour, const std::vector<ColumnProfile>& sets,
                      int below = 0);
