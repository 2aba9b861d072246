#include "forge/music/composition.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "forge/music/synth.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Channels and instruments

enum Channel {
    kChKick,
    kChSnare,
    kChHat,
    kChBass,
    kChPad1,
    kChPad2,
    kChPad3,
    kChLead,
    kChArp,
    kChBell,
    kChImpact,
    kChRiser,
    kChCrash,
    kChControl,  // speed changes and the final break only
    kChannelCount
};

// Hardware channel (0..7 left, 8..15 right) and pan position 0..15 of each channel.
constexpr uint8_t kChannelSetting[kChannelCount] = {0, 8, 9, 1, 2, 10, 3, 11, 4, 12, 5, 13, 14, 6};
constexpr uint8_t kChannelPan[kChannelCount] = {7, 8, 10, 7, 4, 11, 6, 9, 5, 10, 7, 8, 9, 7};

// 1-based instrument numbers, in the order of the instrument list below.
enum Instrument : uint8_t {
    kInsKick = 1,
    kInsSnare,
    kInsClosedHat,
    kInsOpenHat,
    kInsBass,
    kInsPad,
    kInsLead,
    kInsPluck,
    kInsBell,
    kInsImpact,
    kInsRiser,
    kInsChoir,
    kInsCrash,
};

std::vector<SynthSample> MakeInstruments() {
    return {MakeKick(),  MakeSnare(), MakeClosedHat(), MakeOpenHat(), MakeBass(),
            MakePad(),   MakeLead(),  MakePluck(),     MakeBell(),    MakeImpact(),
            MakeRiser(), MakeChoir(), MakeCrash()};
}

constexpr int kStepsPerBar = 16;
constexpr int kRowTicks = 6;  // speed 6 at tempo 125: 125 beats a minute at four rows a beat

// ---------------------------------------------------------------------------------------------
// Harmony: D minor and its neighbours

enum PitchClass {
    C = 0,
    Cs = 1,
    D = 2,
    Eb = 3,
    E = 4,
    F = 5,
    Fs = 6,
    G = 7,
    Ab = 8,
    A = 9,
    Bb = 10,
    B = 11
};

struct Chord {
    int root;
    int tones[4];  // pitch classes voiced by the pads (first three) and the arpeggio (all four)
};

struct Progression {
    std::vector<Chord> chords;
    int bars_per_chord;
};

const Progression kIntro = {
    {{D, {F, A, E, D}}, {Bb, {D, F, A, Bb}}, {G, {Bb, D, F, G}}, {A, {Cs, E, G, A}}}, 2};
const Progression kGroove = {
    {{D, {F, A, C, D}}, {C, {E, G, D, C}}, {Bb, {D, F, C, Bb}}, {A, {Cs, E, G, A}}}, 1};
const Progression kFlight = {{{D, {F, A, E, C}},
                              {Bb, {D, F, A, Bb}},
                              {F, {A, C, G, F}},
                              {C, {E, G, D, C}},
                              {G, {Bb, D, F, A}},
                              {Bb, {D, F, C, Bb}},
                              {A, {Cs, E, G, A}},
                              {A, {D, E, G, A}}},
                             1};
const Progression kSex = {{{D, {F, A, C, D}}}, 1};
const Progression kRamp = {{{Bb, {D, F, A, Bb}}}, 1};
const Progression kDrugs = {{{G, {Bb, D, F, G}}}, 1};
const Progression kAlcohol = {{{A, {Cs, E, G, A}}}, 1};
const Progression kQuestion = {
    {{G, {Bb, D, F, G}}, {D, {F, A, C, D}}, {Eb, {G, Bb, D, Eb}}, {A, {Cs, E, G, A}}}, 1};
const Progression kDark = {
    {{D, {F, A, D, C}}, {Bb, {D, F, Bb, A}}, {Eb, {G, Bb, Eb, D}}, {A, {Cs, E, A, G}}}, 1};
const Progression kMosaic = {
    {{Bb, {D, F, A, C}}, {A, {C, E, G, A}}, {G, {Bb, D, F, A}}, {D, {F, A, E, C}}}, 1};
const Progression kGreetings = {
    {{F, {A, C, E, G}}, {A, {C, E, G, A}}, {Bb, {D, F, A, C}}, {C, {E, G, D, Bb}}}, 1};
const Progression kCredits = {
    {{F, {A, C, E, F}}, {C, {E, G, D, C}}, {D, {F, A, E, D}}, {Bb, {D, F, C, Bb}}}, 2};
const Progression kFarewell = {{{D, {F, A, E, D}}}, 8};

// ---------------------------------------------------------------------------------------------
// Rhythm: one bar of sixteen steps per pattern.
// Drums: 'x' full, 'o' medium, 'g' ghost, 'O' open hat, '.' nothing.

const char kKickFour[] = "x...x...x...x...";
const char kKickBroken[] = "x.....x...x..o..";
const char kKickHalf[] = "x.........x.....";
const char kKickDrive[] = "x..x..x.x...x..o";
const char kSnareBack[] = "....x.......x...";
const char kSnareBackGhost[] = "....x..g....x..g";
const char kSnareHalf[] = "........x.......";
const char kHatSixteen[] = "xgxgxgxgxgxgxgxg";
const char kHatEight[] = "x.x.x.x.x.x.x.x.";
const char kHatOff[] = "..x...x...x...x.";
const char kHatOpen[] = "x.O.x.O.x.O.x.Ox";
const char kHatSparse[] = "..g...g...g...o.";

// Bass: interval above the chord root, or one of these.
constexpr int kHold = -1;  // let the note ring on
constexpr int kCut = -2;   // silence the channel

using BassLine = std::array<int, kStepsPerBar>;
const BassLine kBassWhole = {0,     kHold, kHold, kHold, kHold, kHold, kHold, kHold,
                             kHold, kHold, kHold, kHold, kHold, kHold, kHold, kHold};
const BassLine kBassHalf = {0,     kHold, kHold, kHold, kHold, kHold, kCut, kHold,
                            kHold, kHold, 0,     kHold, kHold, kHold, 12,   kCut};
const BassLine kBassPulse = {0, kCut, 0, kCut, 0, kCut, 12, kCut,
                             0, kCut, 0, kCut, 7, kCut, 10, kCut};
const BassLine kBassDrive = {0, kHold, 0, 12, kCut, 0,  kHold, 7,
                             0, kHold, 0, 12, kCut, 10, kHold, 7};
const BassLine kBassRoll = {0, 0, 12, 0, 0, 12, 0, 7, 0, 0, 12, 0, 10, 0, 7, 12};

// ---------------------------------------------------------------------------------------------
// Melodies: "note:rows" tokens, "r" for a rest; bar lines are only for the eye.

const char kLeadTheme[] =
    "D5:4 F5:2 A5:6 G5:2 F5:2 | E5:6 D5:2 C5:4 E5:4 | D5:6 F5:2 A#4:4 C5:2 D5:2 | C#5:8 E5:4 "
    "A4:4 | A5:4 G5:2 F5:2 E5:4 F5:2 G5:2 | E5:4 G5:4 E5:4 C5:4 | D5:4 F5:4 A5:4 G5:2 F5:2 | "
    "E5:12 r:4";
const char kLeadFlight[] =
    "E5:8 F5:4 A5:4 | D5:12 C5:4 | C5:6 A4:2 C5:4 F5:4 | E5:8 G5:8 | F5:6 D5:2 A#4:4 D5:4 | "
    "F5:8 A5:4 F5:4 | E5:6 C#5:2 E5:4 A5:4 | G5:4 F5:4 E5:8";
const char kLeadFlightHigh[] =
    "A5:6 G5:2 F5:4 E5:4 | F5:8 D5:8 | C6:6 A5:2 G5:4 F5:4 | G5:8 E5:8 | A#5:6 A5:2 F5:4 D5:4 | "
    "F5:6 G5:2 A5:8 | A5:4 G5:4 E5:4 C#5:4 | D5:16";
const char kLeadQuestion[] = "G4:8 A#4:4 D5:4 | A4:12 F4:4 | G4:6 A#4:2 D#5:8 | C#5:8 E5:8";
const char kLeadDark[] =
    "D5:3 D5:3 F5:2 A5:8 | A#5:6 A5:2 F5:8 | G5:3 G5:3 D#5:2 A#4:8 | C#5:8 E5:4 A4:4";
// One-bar riffs, one for each picture of the appetites.
const char kRiffSex[] = "D5:2 r:1 D5:1 F5:2 A5:2 r:2 G5:2 F5:2 E5:2";
const char kRiffRamp[] = "D5:2 r:1 D5:1 F5:2 A#5:2 r:2 A5:2 F5:2 D5:2";
const char kRiffDrugs[] = "D5:2 r:1 D5:1 G5:2 A#5:2 r:2 A5:2 G5:2 F5:2";
const char kRiffAlcohol[] = "C#5:2 r:1 C#5:1 E5:2 A5:2 r:2 G5:2 E5:2 C#5:2";
const char kLeadCredits[] =
    "A5:12 G5:4 | F5:8 E5:8 | E5:12 D5:4 | C5:8 G5:8 | F5:12 E5:4 | D5:8 A4:8 | D5:12 C5:4 | "
    "D5:16";

struct MelodyStep {
    int note;  // MIDI key, kHold or kCut
    int rows_left;
};

int ParseNote(const std::string& name) {
    static const int kLetter[7] = {A, B, C, D, E, F, G};
    int pc = kLetter[name[0] - 'A'];
    size_t at = 1;
    if (at < name.size() && name[at] == '#') {
        ++pc;
        ++at;
    } else if (at < name.size() && name[at] == 'b') {
        --pc;
        ++at;
    }
    int octave = name[at] - '0';
    return 12 * (octave + 1) + pc;
}

// One entry per row of the melody: the key that starts there (or kHold / kCut).
std::vector<MelodyStep> ParseMelody(const char* text) {
    std::vector<MelodyStep> steps;
    std::string s(text);
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find(' ', at);
        if (end == std::string::npos) end = s.size();
        std::string token = s.substr(at, end - at);
        at = end + 1;
        if (token.empty() || token == "|") continue;
        size_t colon = token.find(':');
        std::string name = token.substr(0, colon);
        int rows = std::atoi(token.c_str() + colon + 1);
        int note = name == "r" ? kCut : ParseNote(name);
        for (int r = 0; r < rows; ++r) steps.push_back({r == 0 ? note : kHold, rows - r});
    }
    return steps;
}

// ---------------------------------------------------------------------------------------------
// Sections: one per change of the show, placed by clock position.

enum SectionFlag {
    kFill = 1,        // a snare roll over the last rows
    kFadeIn = 2,      // every voice rises from silence over the section
    kFadeOut = 4,     // every voice sinks to silence over the section
    kEcho = 8,        // the lead repeats three rows later, softer, on the arpeggio's channel
    kArp = 16,        // plucked arpeggio of the chord in sixteenths
    kChoir = 32,      // the pads sing instead of playing strings
    kHighArp = 64,    // the arpeggio a fifth higher
    kContinue = 128,  // bars, chords and melody go on from the section before
};

struct Section {
    int32_t clock;  // start; the section runs to the next one's start
    const Progression* harmony;
    const char* kick;
    const char* snare;
    const char* hat;
    const BassLine* bass;
    uint8_t pad_volume;  // 0: no pads
    const char* lead;
    uint8_t lead_volume;
    int flags;
};

// clang-format off
const Section kSections[] = {
    // Scene 1: the picture spins up from black, the warning types, two flashes, the sprite.
    {-25,  &kIntro,   nullptr,     nullptr,        nullptr,     &kBassWhole, 30, nullptr, 0, kFadeIn | kChoir},
    {100,  &kIntro,   nullptr,     nullptr,        nullptr,     &kBassWhole, 28, nullptr, 0, kContinue},
    {400,  &kIntro,   nullptr,     nullptr,        kHatSparse,  &kBassHalf,  28, nullptr, 0, kArp | kContinue},
    {700,  &kIntro,   kKickHalf,   kSnareHalf,     kHatOff,     &kBassHalf,  28, nullptr, 0, kArp},
    {800,  &kGroove,  kKickBroken, kSnareBack,     kHatSixteen, &kBassDrive, 24, kLeadTheme, 44, kArp},
    {1100, &kGroove,  nullptr,     nullptr,        kHatOff,     &kBassWhole, 28, nullptr, 0, kChoir | kContinue},
    {1200, &kGroove,  kKickDrive,  kSnareBackGhost,kHatSixteen, &kBassRoll,  24, nullptr, 0, kFill | kArp | kContinue},
    // Scene 2: the question, word by word (the words are accents below), then the slide.
    {1300, &kFarewell,nullptr,     nullptr,        nullptr,     &kBassWhole, 30, nullptr, 0, kChoir},
    // Scene 3: the first flight, fading out at 1950 and held to 2020.
    {1518, &kFlight,  kKickBroken, kSnareBack,     kHatSixteen, &kBassDrive, 24, kLeadFlight, 42, kEcho},
    {1950, &kFlight,  nullptr,     nullptr,        nullptr,     &kBassWhole, 28, nullptr, 0, kFadeOut | kChoir | kContinue},
    // Scene 4: four pictures, one chord each, a flash between them.
    {2020, &kSex,     kKickFour,   kSnareBack,     kHatOpen,    &kBassPulse, 26, kRiffSex, 34, kArp},
    {2300, &kRamp,    kKickFour,   kSnareBack,     kHatOpen,    &kBassPulse, 26, kRiffRamp, 34, kArp | kContinue},
    {2550, &kDrugs,   kKickFour,   kSnareBackGhost,kHatOpen,    &kBassDrive, 26, kRiffDrugs, 36, kArp | kHighArp | kContinue},
    {2810, &kAlcohol, kKickDrive,  kSnareBackGhost,kHatSixteen, &kBassRoll,  26, kRiffAlcohol, 38, kArp | kHighArp | kFill | kContinue},
    // Scene 5: the collage that fades by itself and its question.
    {3075, &kQuestion,kKickHalf,   kSnareHalf,     kHatEight,   &kBassHalf,  28, kLeadQuestion, 44, kChoir | kEcho},
    // Scene 6: the swarm and its three captions, then black.
    {3585, &kGroove,  kKickBroken, kSnareBack,     kHatEight,   &kBassPulse, 24, nullptr, 0, kArp},
    {3840, &kGroove,  kKickBroken, kSnareBackGhost,kHatSixteen, &kBassDrive, 24, kLeadTheme, 44, kEcho | kContinue},
    {4100, &kGroove,  kKickFour,   kSnareBackGhost,kHatOpen,    &kBassDrive, 24, kLeadTheme, 44, kArp | kContinue},
    {4500, &kGroove,  nullptr,     nullptr,        nullptr,     &kBassWhole, 28, nullptr, 0, kFadeOut | kChoir | kContinue},
    // Scene 7: the long flight: build, theme, high theme, break, climax.
    {4600, &kFlight,  kKickHalf,   nullptr,        kHatEight,   &kBassPulse, 22, nullptr, 0, kArp},
    {4984, &kFlight,  kKickBroken, kSnareBack,     kHatSixteen, &kBassDrive, 24, kLeadFlight, 44, kEcho | kContinue},
    {5752, &kFlight,  kKickBroken, kSnareBackGhost,kHatSixteen, &kBassDrive, 24, kLeadFlightHigh, 42, kArp | kContinue},
    {6520, &kFlight,  nullptr,     nullptr,        kHatSparse,  &kBassWhole, 28, nullptr, 0, kArp | kChoir | kContinue},
    {6904, &kFlight,  kKickFour,   kSnareBackGhost,kHatOpen,    &kBassRoll,  24, kLeadFlight, 44, kArp | kHighArp | kFill | kContinue},
    // Scene 8: four flashing pictures, the darkest part.
    {7420, &kDark,    kKickHalf,   kSnareHalf,     kHatEight,   &kBassHalf,  28, nullptr, 0, kChoir},
    {7670, &kDark,    kKickBroken, kSnareBack,     kHatSixteen, &kBassDrive, 26, kLeadDark, 44, kChoir | kEcho | kContinue},
    {7920, &kDark,    kKickDrive,  kSnareBackGhost,kHatSixteen, &kBassRoll,  26, kLeadDark, 44, kChoir | kEcho | kContinue},
    {8190, &kDark,    kKickHalf,   kSnareHalf,     nullptr,     &kBassWhole, 30, nullptr, 0, kChoir | kFadeOut | kContinue},
    // Scene 9: the swarm again, drums and bass.
    {8420, &kGroove,  kKickDrive,  kSnareBackGhost,kHatSixteen, &kBassRoll,  0, nullptr, 0, kFill | kArp | kHighArp},
    // Scene 10: mosaic messages, then the greetings.
    {8960, &kMosaic,  kKickHalf,   nullptr,        kHatOff,     &kBassHalf,  26, nullptr, 0, kArp},
    {9300, &kGreetings,kKickBroken,kSnareBack,     kHatEight,   &kBassPulse, 24, nullptr, 0, kArp | kHighArp | kContinue},
    // Scene 11: the credits, then the last chord rings out.
    {9930, &kCredits, nullptr,     nullptr,        nullptr,     &kBassWhole, 28, kLeadCredits, 40, kEcho | kChoir},
    {10188,&kFarewell,nullptr,     nullptr,        nullptr,     &kBassWhole, 30, nullptr, 0, kFadeOut | kChoir},
};
// clang-format on

// ---------------------------------------------------------------------------------------------
// Accents: single notes on any tick, marking the strong moments of the show.

enum AccentKind {
    kAccentImpact,     // boom and crash on the clock position
    kAccentRiserInto,  // a reversed cymbal that ends on the clock position
    kAccentBell,       // one bell note
    kAccentPluck,      // one high plucked note
};

struct Accent {
    int32_t clock;
    AccentKind kind;
    int note;  // MIDI key for bells and plucks
    uint8_t volume;
};

// clang-format off
const Accent kAccents[] = {
    // Scene 1: the picture starts to spin at 100 and stands full at 300; the caption types one
    // letter every 16 units from 400; flashes at 700 and 800.
    {100, kAccentBell, 62, 30}, {300, kAccentBell, 69, 28},
    {400, kAccentPluck, 81, 24}, {416, kAccentPluck, 77, 20}, {432, kAccentPluck, 74, 20},
    {448, kAccentPluck, 76, 22}, {464, kAccentPluck, 81, 20}, {480, kAccentPluck, 77, 20},
    {496, kAccentPluck, 74, 20}, {512, kAccentPluck, 82, 22}, {528, kAccentPluck, 77, 20},
    {544, kAccentPluck, 74, 20}, {560, kAccentPluck, 70, 20}, {576, kAccentPluck, 76, 22},
    {592, kAccentPluck, 73, 20},
    {700, kAccentRiserInto, 0, 30}, {700, kAccentImpact, 0, 56},
    {800, kAccentRiserInto, 0, 34}, {800, kAccentImpact, 0, 60},
    {1100, kAccentBell, 74, 30}, {1200, kAccentImpact, 0, 40}, {1300, kAccentBell, 57, 34},
    // Scene 2: "WHERE" "IS" "YOUR" "REALITY".
    {1400, kAccentBell, 62, 44}, {1440, kAccentBell, 65, 44}, {1480, kAccentBell, 69, 44},
    {1490, kAccentBell, 74, 50}, {1490, kAccentImpact, 0, 50}, {1518, kAccentRiserInto, 0, 30},
    // Scene 3 ends held; scene 4 opens and closes on white flashes.
    {2020, kAccentRiserInto, 0, 30}, {2020, kAccentImpact, 0, 60},
    {2300, kAccentImpact, 0, 44}, {2550, kAccentImpact, 0, 44}, {2810, kAccentImpact, 0, 48},
    {3075, kAccentRiserInto, 0, 34}, {3075, kAccentImpact, 0, 60},
    // Scene 6: captions change, then the fade.
    {3840, kAccentBell, 69, 36}, {4100, kAccentBell, 74, 36}, {4500, kAccentImpact, 0, 40},
    // Scene 7 starts abruptly.
    {4600, kAccentImpact, 0, 52}, {6904, kAccentRiserInto, 0, 30}, {6904, kAccentImpact, 0, 50},
    // Scene 8: a white flash for each picture.
    {7420, kAccentRiserInto, 0, 34}, {7420, kAccentImpact, 0, 60},
    {7670, kAccentRiserInto, 0, 30}, {7670, kAccentImpact, 0, 56},
    {7920, kAccentRiserInto, 0, 30}, {7920, kAccentImpact, 0, 56},
    {8190, kAccentRiserInto, 0, 34}, {8190, kAccentImpact, 0, 62},
    // Scene 9 bursts in; scene 10's messages; nine greetings every 70 units from 9300.
    {8420, kAccentImpact, 0, 44}, {8960, kAccentImpact, 0, 40},
    {9100, kAccentBell, 72, 34}, {9200, kAccentBell, 74, 34},
    {9300, kAccentBell, 69, 36}, {9370, kAccentBell, 72, 32}, {9440, kAccentBell, 76, 32},
    {9510, kAccentBell, 74, 32}, {9580, kAccentBell, 77, 34}, {9650, kAccentBell, 76, 32},
    {9720, kAccentBell, 72, 32}, {9790, kAccentBell, 74, 34}, {9860, kAccentBell, 77, 36},
    // Scene 11: the credits stand, then fade with the last chord.
    {9930, kAccentImpact, 0, 44}, {10188, kAccentBell, 74, 40}, {10188, kAccentImpact, 0, 36},
};
// clang-format on

// The riser sample lasts 1.6 s at C-4: 80 ticks.
constexpr int32_t kRiserTicks = 80;

// ---------------------------------------------------------------------------------------------
// The score: rows of cells with their start tick and length.

struct Row {
    int32_t tick;
    int speed;
    std::array<S3mCell, kChannelCount> cells;
};

struct Score {
    std::vector<Row> rows;
};

// Adds rows for [start, end): whole rows of six ticks, the last one longer by the remainder,
// so the next section starts exactly on its tick.
int AddRows(Score& score, int32_t start, int32_t end) {
    int32_t length = end - start;
    int count = std::max(1, length / kRowTicks);
    int first = static_cast<int>(score.rows.size());
    for (int i = 0; i < count; ++i) {
        Row row{};
        row.tick = start + i * kRowTicks;
        row.speed = kRowTicks;
        score.rows.push_back(row);
    }
    score.rows.back().speed = length - (count - 1) * kRowTicks;
    return first;
}

void SetNote(S3mCell& cell, int midi, uint8_t instrument, int volume) {
    cell.note = S3mNote(midi);
    cell.instrument = instrument;
    cell.volume = static_cast<uint8_t>(std::clamp(volume, 0, 64));
}

// Puts a note on an exact tick: the row that holds the tick, delayed within the row.
void PlaceNote(Score& score, int channel, int32_t tick, int midi, uint8_t instrument, int volume) {
    auto it = std::upper_bound(score.rows.begin(), score.rows.end(), tick,
                               [](int32_t t, const Row& r) { return t < r.tick; });
    if (it == score.rows.begin()) return;
    Row& row = *(it - 1);
    S3mCell& cell = row.cells[channel];
    SetNote(cell, midi, instrument, volume);
    int delay = tick - row.tick;
    if (delay > 0 && delay < row.speed) {
        cell.command = kCmdSpecial;
        cell.info = static_cast<uint8_t>(0xD0 | delay);
    } else {
        cell.command = kCmdNone;
        cell.info = 0;
    }
}

// The bass's key for a chord root: D2 .. C#3.
int BassKey(int root) {
    return 38 + (root - D + 12) % 12;
}

// The notes of D minor. A bass interval that leaves them moves a semitone up, or else down:
// over B flat the seventh becomes A, over A it stays G.
bool InKey(int pc) {
    static const bool kScale[12] = {true,  false, true,  false, true, true,
                                    false, true,  false, true,  true, false};
    return kScale[((pc % 12) + 12) % 12];
}

int BassInterval(int root, int interval) {
    if (interval == 0 || interval == 12 || InKey(root + interval)) return interval;
    if (InKey(root + interval + 1)) return interval + 1;
    return interval - 1;
}

// Three pad voices near the previous ones, each within G3 .. D5.
std::array<int, 3> VoiceChord(const Chord& chord, const std::array<int, 3>& previous) {
    std::array<int, 3> best{};
    int best_cost = 1 << 30;
    for (int rotation = 0; rotation < 3; ++rotation) {
        for (int base = 55; base < 67; ++base) {
            std::array<int, 3> v{};
            int pc0 = chord.tones[rotation];
            if ((base - pc0) % 12 != 0) continue;
            v[0] = base;
            for (int k = 1; k < 3; ++k) {
                int pc = chord.tones[(rotation + k) % 3];
                int n = v[k - 1] + 1;
                while ((n - pc) % 12 != 0) ++n;
                v[k] = n;
            }
            if (v[2] > 74) continue;
            int cost = 0;
            for (int k = 0; k < 3; ++k) cost += std::abs(v[k] - previous[k]);
            if (cost < best_cost) {
                best_cost = cost;
                best = v;
            }
        }
    }
    return best;
}

// The four chord tones spread over two octaves upwards from `low`.
std::array<int, 8> ArpeggioKeys(const Chord& chord, int low) {
    std::array<int, 4> pcs = {chord.tones[0], chord.tones[1], chord.tones[2], chord.tones[3]};
    std::array<int, 4> keys{};
    for (int k = 0; k < 4; ++k) {
        int n = low;
        while ((n - pcs[k]) % 12 != 0) ++n;
        keys[k] = n;
    }
    std::sort(keys.begin(), keys.end());
    std::array<int, 8> out{};
    for (int k = 0; k < 4; ++k) {
        out[k] = keys[k];
        out[k + 4] = keys[k] + 12;
    }
    return out;
}

int DrumVolume(char c, int full) {
    switch (c) {
        case 'x':
            return full;
        case 'o':
            return full * 3 / 4;
        case 'g':
            return full * 3 / 8;
        case 'O':
            return full * 4 / 5;
        default:
            return 0;
    }
}

// Where a section's music stands on its first row: sections that continue the one before go
// on with its bars, chords and melody; the others start their own from the top.
struct Position {
    int rows = 0;
    const char* lead = nullptr;
    int lead_start = 0;  // music row at which the running melody began
    const Progression* harmony = nullptr;
    int harmony_start = 0;  // music row of the bar line where the running progression began
};

void RenderSection(Score& score, const Section& s, int32_t end_clock, Position& position,
                   std::array<int, 3>& pad_voices) {
    const int32_t start = s.clock + kClockOffsetTicks;
    const int32_t end = end_clock + kClockOffsetTicks;
    const int first = AddRows(score, start, end);
    const int count = static_cast<int>(score.rows.size()) - first;
    const int offset = (s.flags & kContinue) ? position.rows : 0;
    position.rows = offset + count;
    // A melody or progression that changes within the running bars starts on a bar line: the
    // melody at the next one, the progression's first chord at once but counted from the last.
    const int bar_floor = offset - offset % kStepsPerBar;
    const int bar_ceiling = offset % kStepsPerBar == 0 ? offset : bar_floor + kStepsPerBar;
    std::vector<MelodyStep> melody;
    if (s.lead != nullptr) melody = ParseMelody(s.lead);
    // A one-bar riff joins the bar where it stands; a longer melody waits for the next bar.
    const bool riff = !melody.empty() && melody.size() <= kStepsPerBar;
    if (!(s.flags & kContinue) || s.lead != position.lead) {
        position.lead_start = riff ? bar_floor : bar_ceiling;
    }
    if (!(s.flags & kContinue) || s.harmony != position.harmony) {
        position.harmony_start = bar_floor;
    }
    position.lead = s.lead;
    position.harmony = s.harmony;
    const int lead_start = position.lead_start;
    const int harmony_start = position.harmony_start;
    const Progression& harmony = *s.harmony;
    const int chord_rows = kStepsPerBar * harmony.bars_per_chord;
    const int fill_rows = (s.flags & kFill) ? std::min(8, count) : 0;
    const uint8_t pad_instrument = (s.flags & kChoir) ? kInsChoir : kInsPad;
    const bool drums = s.kick != nullptr;
    const int bass_volume = s.bass == &kBassWhole ? 32 : 40;

    for (int i = 0; i < count; ++i) {
        Row& row = score.rows[first + i];
        const int mi = offset + i;  // row of the music, across continued sections
        const int step = mi % kStepsPerBar;
        const int bar = mi / kStepsPerBar;
        const int hi = mi - harmony_start;  // row of the progression
        const int chord_index = (hi / chord_rows) % static_cast<int>(harmony.chords.size());
        const Chord& chord = harmony.chords[chord_index];
        const bool chord_start = hi % chord_rows == 0 || i == 0;
        int level = 64;
        if (s.flags & kFadeIn) level = 64 * (i + 1) / count;
        if (s.flags & kFadeOut) level = 64 * (count - i) / count;
        auto scaled = [level](int v) { return v * level / 64; };
        const bool in_fill = i >= count - fill_rows;
        // The last beat of every fourth bar rolls into the next phrase.
        const bool phrase_fill = drums && s.snare != nullptr && !in_fill && bar % 4 == 3 &&
                                 step >= 12 && i + (16 - step) < count;

        // Drums.
        if (drums && !in_fill) {
            int v = DrumVolume(s.kick[step], 60);
            if (v > 0) SetNote(row.cells[kChKick], 60, kInsKick, scaled(v));
            if ((bar % 4 == 0 && step == 0) || i == 0) {
                SetNote(row.cells[kChCrash], 60, kInsCrash, scaled(i == 0 ? 30 : 22));
            }
        }
        if (in_fill) {
            int k = i - (count - fill_rows);
            if (k == 0) SetNote(row.cells[kChKick], 60, kInsKick, scaled(56));
            SetNote(row.cells[kChSnare], 60, kInsSnare, scaled(16 + 36 * (k + 1) / fill_rows));
        } else if (phrase_fill) {
            static const int kRoll[4] = {18, 28, 38, 48};
            SetNote(row.cells[kChSnare], 60, kInsSnare, scaled(kRoll[step - 12]));
        } else if (s.snare != nullptr) {
            int v = DrumVolume(s.snare[step], 48);
            if (v > 0) SetNote(row.cells[kChSnare], 60, kInsSnare, scaled(v));
        }
        if (s.hat != nullptr) {
            char c = phrase_fill && step == 14 ? 'O' : s.hat[step];
            int v = DrumVolume(c, 20);
            if (v > 0) {
                SetNote(row.cells[kChHat], 60, c == 'O' ? kInsOpenHat : kInsClosedHat, scaled(v));
            }
        }

        // Bass.
        if (s.bass != nullptr) {
            int b = (*s.bass)[step];
            if (i == 0 && b == kHold) b = 0;
            if (b >= 0) {
                SetNote(row.cells[kChBass], BassKey(chord.root) + BassInterval(chord.root, b),
                        kInsBass, scaled(bass_volume));
            } else if (b == kCut) {
                row.cells[kChBass].note = kNoteOff;
            } else if (s.flags & (kFadeIn | kFadeOut)) {
                row.cells[kChBass].volume = static_cast<uint8_t>(scaled(bass_volume));
            }
        }

        // Pads: a new voicing on each chord, the level written on every row.
        if (s.pad_volume > 0) {
            if (chord_start) pad_voices = VoiceChord(chord, pad_voices);
            for (int k = 0; k < 3; ++k) {
                S3mCell& cell = row.cells[kChPad1 + k];
                int v = scaled(s.pad_volume);
                if (chord_start) {
                    SetNote(cell, pad_voices[k], pad_instrument, v);
                } else {
                    cell.volume = static_cast<uint8_t>(v);
                }
            }
        } else if (i == 0) {
            for (int k = 0; k < 3; ++k) row.cells[kChPad1 + k].note = kNoteOff;
        }

        // Arpeggio: up and back through the chord, accented on the beat.
        if (s.flags & kArp) {
            static const int kOrder[8] = {0, 2, 1, 3, 4, 3, 6, 5};
            static const int kAccent[4] = {30, 14, 22, 14};
            std::array<int, 8> keys = ArpeggioKeys(chord, (s.flags & kHighArp) ? 64 : 57);
            int key = keys[kOrder[(mi + bar) % 8]];
            SetNote(row.cells[kChArp], key, kInsPluck, scaled(kAccent[step % 4]));
        }

        // Lead, with vibrato on long notes and an optional echo.
        if (!melody.empty()) {
            const int length = static_cast<int>(melody.size());
            const int li = mi - lead_start;  // row of the melody
            auto at = [&](int j) { return melody[((j % length) + length) % length].note; };
            // How long the present note (or rest) has been held, and what it is.
            int since = 0;
            while (li >= 0 && since < length && at(li - since) == kHold) ++since;
            const int origin = li >= 0 ? at(li - since) : kCut;
            S3mCell& cell = row.cells[kChLead];
            if (li < 0) {
                if (i == 0) cell.note = kNoteOff;
            } else if (since == 0 || i == 0 || li == 0) {
                // A note starts here, or the section comes in on one already sounding.
                if (origin >= 0) {
                    SetNote(cell, origin, kInsLead, scaled(s.lead_volume));
                } else {
                    cell.note = kNoteOff;
                }
            } else if (origin >= 0) {
                if (since >= 2) {
                    cell.command = kCmdVibrato;
                    cell.info = 0x43;
                }
                if (s.flags & (kFadeIn | kFadeOut)) {
                    cell.volume = static_cast<uint8_t>(scaled(s.lead_volume));
                }
            }
            if ((s.flags & kEcho) && !(s.flags & kArp) && i >= 3 && li >= 3) {
                const MelodyStep& e = melody[(li - 3) % length];
                if (e.note >= 0) {
                    SetNote(row.cells[kChArp], e.note, kInsLead, scaled(s.lead_volume) * 2 / 5);
                } else if (e.note == kCut) {
                    row.cells[kChArp].note = kNoteOff;
                }
            }
        } else if (i == 0) {
            row.cells[kChLead].note = kNoteOff;
        }
        if (i == 0 && !(s.flags & kArp) && !((s.flags & kEcho) && !melody.empty())) {
            row.cells[kChArp].note = kNoteOff;
        }
    }
}

void PlaceAccent(Score& score, const Accent& a) {
    const int32_t tick = a.clock + kClockOffsetTicks;
    switch (a.kind) {
        case kAccentImpact:
            PlaceNote(score, kChImpact, tick, 60, kInsImpact, a.volume);
            break;
        case kAccentRiserInto:
            PlaceNote(score, kChRiser, tick - kRiserTicks, 60, kInsRiser, a.volume);
            break;
        case kAccentBell:
            PlaceNote(score, kChBell, tick, a.note, kInsBell, a.volume);
            break;
        case kAccentPluck:
            PlaceNote(score, kChBell, tick, a.note, kInsPluck, a.volume);
            break;
    }
}

// Writes the speed of every row that differs from the one before, and ends the song with a
// pattern break on its last row.
void WriteTiming(Score& score) {
    int speed = kRowTicks;
    for (Row& row : score.rows) {
        if (row.speed != speed) {
            row.cells[kChControl].command = kCmdSpeed;
            row.cells[kChControl].info = static_cast<uint8_t>(row.speed);
            speed = row.speed;
        }
    }
    Row& last = score.rows.back();
    for (int c = kChControl; c >= 0; --c) {
        if (last.cells[c].command == kCmdNone) {
            last.cells[c].command = kCmdBreak;
            last.cells[c].info = 0;
            break;
        }
    }
}

}  // namespace

S3mSong ComposeSong() {
    Score score;
    std::array<int, 3> pad_voices = {57, 62, 65};
    Position position;
    const int sections = static_cast<int>(std::size(kSections));
    for (int k = 0; k < sections; ++k) {
        int32_t end =
            k + 1 < sections ? kSections[k + 1].clock : kModuleEndTick - kClockOffsetTicks;
        RenderSection(score, kSections[k], end, position, pad_voices);
    }
    for (const Accent& a : kAccents) PlaceAccent(score, a);
    WriteTiming(score);

    S3mSong song;
    song.title = "morkanth";
    song.initial_speed = kRowTicks;
    song.initial_tempo = 125;
    song.global_volume = 64;
    song.master_volume = 56;
    song.channel_settings.fill(255);
    for (int c = 0; c < kChannelCount; ++c) {
        song.channel_settings[c] = kChannelSetting[c];
        song.panning[c] = kChannelPan[c];
    }
    const int rows = static_cast<int>(score.rows.size());
    for (int p = 0; p * kS3mRows < rows; ++p) {
        S3mPattern pattern;
        for (int r = 0; r < kS3mRows && p * kS3mRows + r < rows; ++r) {
            const Row& row = score.rows[p * kS3mRows + r];
            for (int c = 0; c < kChannelCount; ++c) pattern.rows[r][c] = row.cells[c];
        }
        song.patterns.push_back(pattern);
        song.orders.push_back(static_cast<uint8_t>(p));
    }
    song.samples = MakeInstruments();
    return song;
}
