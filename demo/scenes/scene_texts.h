// The words that the last scenes choose for themselves, each stored with its scene. Declared
// here so that a test can hold them to their shapes and to the screen.
#pragma once

// Scene 8, second picture: a three-letter word, a space and a seven-letter word, then one
// word of five letters.
extern const char Scene8LineA[];
extern const char Scene8LineB[];

// Scene 10: the nine greetings over the second mosaic picture, in the order shown.
constexpr int kGreetingCount = 9;
extern const char* const Scene10Greetings[kGreetingCount];

// Scene 11: the three credit lines.
constexpr int kCreditLineCount = 3;
extern const char* const Scene11Credits[kCreditLineCount];
