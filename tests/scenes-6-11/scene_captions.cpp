#include "scene_captions.h"

#include <algorithm>

#include "scenes/scene_texts.h"

std::vector<CaptionSet> Scene6Captions() {
    return {
        {{"NOTHING ELSE", 40}},
        {{"YOUR STRANGE", 55}, {"REALITY", 100}},
        {{"SO DONT PANIC", 23}},
    };
}
std::vector<int32_t> Scene6Ends() {
    return {3840, 4100, 4500};
}

std::vector<CaptionSet> Scene8Captions() {
    return {
        {{"WHATS UP", 160}},
        {{Scene8LineA, 100}, {Scene8LineB, 210}},
        {{"YOU MUST", 160}},
        {{"DIE", 270}},
    };
}
std::vector<int32_t> Scene8Ends() {
    return {7670, 7920, 8190, 8420};
}

std::vector<CaptionSet> Scene10Captions() {
    std::vector<CaptionSet> sets = {
        {{"DONT BE AFRAID", 27}}, {{"SHOW YOUR FACE", 23}}, {{"SAY HELLO", 70}}};
    for (const char* name : Scene10Greetings) sets.push_back({{name, 30}});
    return sets;
}
std::vector<int32_t> Scene10Ends() {
    std::vector<int32_t> ends = {9100, 9200, 9300};
    for (int i = 1; i <= kGreetingCount; ++i) ends.push_back(9300 + 70 * i);
    return ends;
}

std::vector<CaptionSet> Scene11Captions() {
    return {{{Scene11Credits[0], 10}, {Scene11Credits[1], 10}, {Scene11Credits[2], 130}}};
}

std::vector<ColumnProfile> Profiles(const std::vector<CaptionSet>& sets) {
    std::vector<ColumnProfile> profiles;
    for (const CaptionSet& set : sets) {
        ColumnProfile p{};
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
            match = seen[c] <= sets[i][c] && seen[c] >= sets[i][c] - below;
        }
        if (match) return static_cast<int>(i);
    }
    return -2;
}
