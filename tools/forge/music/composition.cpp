#include "forge/music/composition.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "forge/music/synth.h"
#include "scenes/scenes.h"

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
    kChArp,   // the plucked arpeggio, or the lead's echo
    kChBell,  // bells and the typed letters' blips
    kChImpact,
    kChRiser,
    kChCrash,
    kChHook,     // the square's chord stabs, and the wind that builds before them
    kChControl,  // speed changes and pattern breaks only
    kChannelCount
};

// Pan position 0 (left) .. 15 (right) of each channel: the drums and the bass in the middle,
// the pads spread wide, the lead left of centre and its echo or the arpeggio right of it.
constexpr uint8_t kChannelPan[kChannelCount] = {7, 6, 11, 8, 1, 14, 9, 4, 11, 3, 7, 10, 12, 10, 7};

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
    kInsBlip,
    kInsFlute,
    kInsSquare,
    kInsWind,
    // The bell and the impact again, copies that each start a little later than the one
    // before: see PlaceAccent.
    kInsBellLater1,
    kInsBellLater2,
    kInsBellLater3,
    kInsBellLater4,
    kInsImpactLater1,
    kInsImpactLater2,
};

// An accent's sample and its later copies: how many, and how many frames of its sample each
// starts after the one before.
struct StartingCopies {
    uint8_t plain, first_copy;
    int count;  // the plain sample included
    uint32_t step_frames;

    uint8_t Instrument(int copy) const {
        return static_cast<uint8_t>(copy == 0 ? plain : first_copy + copy - 1);
    }
};
constexpr StartingCopies kBellCopies = {kInsBell, kInsBellLater1, 5, 256};
constexpr StartingCopies kImpactCopies = {kInsImpact, kInsImpactLater1, 3, 147};

std::vector<SynthSample> MakeInstruments() {
    std::vector<SynthSample> samples = {
        MakeKick(),  MakeSnare(), MakeClosedHat(), MakeOpenHat(), MakeBass(),  MakePad(),
        MakeLead(),  MakePluck(), MakeBell(),      MakeImpact(),  MakeRiser(), MakeChoir(),
        MakeCrash(), MakeBlip(),  MakeFlute(),     MakeSquare(),  MakeWind()};
    for (const StartingCopies& c : {kBellCopies, kImpactCopies}) {
        const SynthSample plain = samples[c.plain - 1];
        for (int k = 1; k < c.count; ++k)
            samples.push_back(StartingLater(plain, k * c.step_frames));
    }
    return samples;
}

constexpr int kStepsPerBar = 16;
constexpr int kRowTicks = 6;  // speed 6 at tempo 125: 125 beats a minute at four rows a beat
constexpr int kBarTicks = kStepsPerBar * kRowTicks;
constexpr int kBeatTicks = 4 * kRowTicks;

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
const Progression kFlightShort = {
    {{D, {F, A, E, C}}, {Bb, {D, F, A, Bb}}, {C, {E, G, D, C}}, {D, {F, A, E, D}}}, 1};
const Progression kSex = {{{D, {F, A, C, D}}}, 1};
const Progression kRamp = {{{Bb, {D, F, A, Bb}}}, 1};
const Progression kDrugs = {{{G, {Bb, D, F, G}}}, 1};
const Progression kAlcohol = {{{A, {Cs, E, G, A}}}, 1};
const Progression kQuestion = {
    {{G, {Bb, D, F, G}}, {D, {F, A, C, D}}, {Eb, {G, Bb, D, Eb}}, {A, {Cs, E, G, A}}}, 1};
const Progression kClimax = {{{Bb, {D, F, A, Bb}},
                              {C, {E, G, D, C}},
                              {A, {Cs, E, G, A}},
                              {D, {F, A, C, D}},
                              {D, {F, A, E, D}}},
                             1};
const Progression kDark = {
    {{D, {F, A, D, C}}, {Bb, {D, F, Bb, A}}, {Eb, {G, Bb, Eb, D}}, {A, {Cs, E, A, G}}}, 1};
const Progression kCredits = {{{Bb, {D, F, A, C}}, {D, {F, A, E, D}}}, 1};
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

// The square's stabs: 'x' strikes the chord, '-' holds it, '.' lets it go.
const char kStabs[] = "x-.x-.x-x-.x-.x-";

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
// Melodies: "note:rows" tokens, "r" for a rest, "~" before a note to glide into it; bar lines
// are only for the eye. A melody plays once from its first bar; one of a bar or less repeats.

const char kLeadTheme[] =
    "D5:4 F5:2 A5:6 G5:2 F5:2 | E5:6 D5:2 C5:4 E5:4 | D5:6 F5:2 A#4:4 C5:2 D5:2 | C#5:8 E5:4 "
    "A4:4 | A5:4 G5:2 F5:2 E5:4 F5:2 G5:2 | E5:4 G5:4 E5:4 C5:4 | D5:4 F5:4 A5:4 G5:2 F5:2 | "
    "E5:12 r:4";
// The theme's first half, the question it later answers.
const char kLeadThemeOpening[] =
    "D5:4 F5:2 A5:6 G5:2 F5:2 | E5:6 D5:2 C5:4 E5:4 | D5:6 F5:2 A#4:4 C5:2 D5:2 | C#5:8 E5:4 "
    "A4:4";
const char kLeadFlight[] =
    "E5:8 F5:4 A5:4 | D5:12 C5:4 | C5:6 A4:2 C5:4 F5:4 | E5:8 G5:8 | F5:6 D5:2 A#4:4 D5:4 | "
    "F5:8 A5:4 F5:4 | E5:6 C#5:2 E5:4 A5:4 | G5:4 F5:4 E5:8";
const char kLeadFlightShort[] = "E5:8 F5:4 A5:4 | D5:12 C5:4 | C5:6 A4:2 C5:4 ~E5:4 | D5:16";
const char kLeadFlightHigh[] =
    "A5:6 G5:2 F5:4 E5:4 | F5:8 D5:8 | C6:6 A5:2 G5:4 F5:4 | G5:8 E5:8 | A#5:6 A5:2 F5:4 D5:4 | "
    "F5:6 G5:2 A5:8 | A5:4 G5:4 E5:4 C#5:4 | D5:16";
const char kLeadQuestion[] = "G4:8 A#4:4 D5:4 | A4:12 F4:4 | G4:6 A#4:2 D#5:8 | C#5:8 ~E5:8";
const char kLeadClimax[] =
    "F5:4 A#5:4 A5:2 G5:2 F5:4 | G5:4 C6:4 A#5:2 A5:2 G5:4 | E5:4 A5:4 C#6:4 ~E6:4 | "
    "D6:6 C6:2 A5:4 F5:4 | D6:16";
const char kLeadDark[] =
    "D5:3 D5:3 F5:2 A5:8 | A#5:6 A5:2 F5:8 | G5:3 G5:3 D#5:2 A#4:8 | C#5:8 E5:4 A4:4 | "
    "D5:3 D5:3 F5:2 A5:8 | D6:6 C6:2 A#5:8 | G5:3 G5:3 A#5:2 ~D#5:8 | C#5:4 E5:4 A5:8";
// One-bar riffs, one for each picture of the appetites.
const char kRiffSex[] = "D5:2 r:1 D5:1 F5:2 A5:2 r:2 G5:2 F5:2 E5:2";
const char kRiffRamp[] = "D5:2 r:1 D5:1 F5:2 A#5:2 r:2 A5:2 F5:2 D5:2";
const char kRiffDrugs[] = "D5:2 r:1 D5:1 G5:2 A#5:2 r:2 A5:2 G5:2 F5:2";
const char kRiffAlcohol[] = "C#5:2 r:1 C#5:1 E5:2 A5:2 r:2 G5:2 E5:2 C#5:2";
// The closing line: it comes home to D before the credits fade.
const char kLeadCredits[] = "F5:6 G5:2 A5:4 G5:2 F5:2 | E5:4 C#5:4 D5:8";

struct MelodyStep {
    int note;    // MIDI key, kHold or kCut
    bool glide;  // reached by tone portamento from the note before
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
        const bool glide = token[0] == '~';
        if (glide) token.erase(0, 1);
        size_t colon = token.find(':');
        std::string name = token.substr(0, colon);
        int rows = std::atoi(token.c_str() + colon + 1);
        int note = name == "r" ? kCut : ParseNote(name);
        for (int r = 0; r < rows; ++r) steps.push_back({r == 0 ? note : kHold, r == 0 && glide});
    }
    return steps;
}

// ---------------------------------------------------------------------------------------------
// Sections: one per change of the show, placed by clock position.
//
// A section is whole bars of sixteen rows of six ticks, then a tail of what is left before the
// next one begins. Drums play only in whole bars, and the tail (the one place where a row may
// be longer or shorter than six ticks) lets the drums rest, so a groove never stretches a row
// and never restarts a bar: the next section's first bar begins on its own tick. The other
// voices ring on through the tail; the arpeggio keeps its sixteenths.

enum SectionFlag {
    kFill = 1,       // a snare roll over the last drum rows
    kFadeIn = 2,     // every voice rises from silence over the section
    kFadeOut = 4,    // every voice sinks to silence over the section
    kEcho = 8,       // the lead repeats three rows later, softer, on the arpeggio's channel
    kChoir = 16,     // the pads sing instead of playing strings
    kHighArp = 32,   // the arpeggio a fifth higher
    kContinue = 64,  // bars, chords and melody go on from the section before
    kBuild = 128,    // wind rising through the section, the snare rolling into the next
    kRingOut = 256,  // pads and bass die away with fine volume slides
};

struct Section {
    int32_t clock;  // start; the section runs to the next one's start
    const Progression* harmony;
    int flags = 0;
    const char* kick = nullptr;
    const char* snare = nullptr;
    const char* hat = nullptr;
    int drums = 64;  // level of the drums, 64 full
    const BassLine* bass = nullptr;
    int bass_volume = 40;
    int pads = 0;  // pad volume, 0: no pads
    int arp = 0;   // volume of the arpeggio's accented notes, 0: no arpeggio
    const char* lead = nullptr;
    int lead_volume = 0;
    uint8_t lead_instrument = kInsLead;
    int lead_bar = 0;  // bar of the section at which a new melody begins
    int stabs = 0;     // volume of the square's chord stabs, 0: none
};

// clang-format off
const Section kSections[] = {
    // Scene 1: strings rise from nothing; the picture spins in; the caption types over a held
    // chord (the letters are heard alone); two flashes; the first groove brings in the theme's
    // opening, the choir carries it over the drums' rest, and a roll ends the scene.
    {.clock = -25, .harmony = &kIntro, .flags = kFadeIn, .bass = &kBassWhole, .bass_volume = 22, .pads = 26},
    {.clock = 100, .harmony = &kIntro, .flags = kContinue, .bass = &kBassWhole, .bass_volume = 18, .pads = 16, .arp = 14},
    {.clock = 400, .harmony = &kIntro, .flags = kContinue, .hat = kHatSparse, .drums = 44, .bass = &kBassWhole, .bass_volume = 6, .pads = 5},
    {.clock = 700, .harmony = &kIntro, .flags = kContinue, .kick = kKickHalf, .snare = kSnareHalf, .hat = kHatOff, .drums = 52, .bass = &kBassHalf, .bass_volume = 34, .pads = 22, .arp = 20},
    {.clock = 800, .harmony = &kGroove, .kick = kKickBroken, .snare = kSnareBack, .hat = kHatSixteen, .drums = 54, .bass = &kBassDrive, .bass_volume = 38, .arp = 18, .lead = kLeadThemeOpening, .lead_volume = 42},
    {.clock = 1100, .harmony = &kGroove, .flags = kChoir | kContinue, .bass = &kBassWhole, .bass_volume = 30, .pads = 26, .lead = kLeadThemeOpening, .lead_volume = 42},
    {.clock = 1200, .harmony = &kGroove, .flags = kFill | kContinue, .kick = kKickDrive, .snare = kSnareBackGhost, .hat = kHatSixteen, .drums = 56, .bass = &kBassRoll, .bass_volume = 38, .pads = 20, .arp = 20},
    // Scene 2: the question, word by word (the words are bells below), over the choir.
    {.clock = SceneEnds(1), .harmony = &kFarewell, .flags = kChoir, .bass = &kBassWhole, .bass_volume = 18, .pads = 18},
    // Scene 3: the first flight and its melody, four bars that come home; then the chord is
    // held while the picture fades, and a riser leads into the white.
    {.clock = 1518, .harmony = &kFlightShort, .flags = kEcho, .kick = kKickBroken, .snare = kSnareBack, .hat = kHatSixteen, .drums = 56, .bass = &kBassDrive, .bass_volume = 38, .pads = 18, .lead = kLeadFlightShort, .lead_volume = 44},
    {.clock = 1950, .harmony = &kFlightShort, .flags = kFadeOut | kChoir | kContinue, .bass = &kBassWhole, .bass_volume = 28, .pads = 24},
    // Scene 4: four pictures, one chord and one riff each, two bars of groove and a stop that
    // rides on the arpeggio into the flash before the next.
    {.clock = SceneEnds(3), .harmony = &kSex, .kick = kKickFour, .snare = kSnareBack, .hat = kHatOpen, .drums = 58, .bass = &kBassPulse, .bass_volume = 40, .pads = 20, .arp = 22, .lead = kRiffSex, .lead_volume = 36},
    {.clock = 2300, .harmony = &kRamp, .kick = kKickFour, .snare = kSnareBack, .hat = kHatOpen, .drums = 58, .bass = &kBassPulse, .bass_volume = 40, .pads = 20, .arp = 22, .lead = kRiffRamp, .lead_volume = 36},
    {.clock = 2550, .harmony = &kDrugs, .flags = kHighArp, .kick = kKickFour, .snare = kSnareBackGhost, .hat = kHatOpen, .drums = 60, .bass = &kBassDrive, .bass_volume = 40, .pads = 20, .arp = 22, .lead = kRiffDrugs, .lead_volume = 38},
    {.clock = 2810, .harmony = &kAlcohol, .flags = kHighArp | kFill, .kick = kKickDrive, .snare = kSnareBackGhost, .hat = kHatSixteen, .drums = 60, .bass = &kBassRoll, .bass_volume = 40, .pads = 20, .arp = 22, .lead = kRiffAlcohol, .lead_volume = 40},
    // Scene 5: the collage that fades by itself and its question, softly, on the flute.
    {.clock = SceneEnds(4), .harmony = &kQuestion, .flags = kChoir | kEcho, .kick = kKickHalf, .snare = kSnareHalf, .hat = kHatEight, .drums = 38, .bass = &kBassHalf, .bass_volume = 28, .pads = 18, .lead = kLeadQuestion, .lead_volume = 46, .lead_instrument = kInsFlute, .lead_bar = 1},
    // Scene 6: the swarm: a bar of groove, then the whole theme over it; black at the end.
    {.clock = SceneEnds(5), .harmony = &kGroove, .flags = kEcho, .kick = kKickBroken, .snare = kSnareBackGhost, .hat = kHatSixteen, .drums = 58, .bass = &kBassDrive, .bass_volume = 40, .pads = 18, .lead = kLeadTheme, .lead_volume = 44, .lead_bar = 1},
    {.clock = 4500, .harmony = &kGroove, .flags = kFadeOut | kChoir | kContinue, .bass = &kBassWhole, .bass_volume = 28, .pads = 24},
    // Scene 7: the long flight: a build with no melody, the flight's theme, the theme high
    // with the arpeggio, a break where the wind and a roll rise, then the climax: the square
    // comes in with chord stabs, a new line soars over four-on-the-floor and comes home.
    {.clock = SceneEnds(6), .harmony = &kFlight, .kick = kKickHalf, .hat = kHatEight, .drums = 46, .bass = &kBassPulse, .bass_volume = 32, .pads = 12, .arp = 16},
    {.clock = 4984, .harmony = &kFlight, .flags = kEcho | kContinue, .kick = kKickBroken, .snare = kSnareBack, .hat = kHatSixteen, .drums = 58, .bass = &kBassDrive, .bass_volume = 40, .pads = 20, .lead = kLeadFlight, .lead_volume = 44},
    {.clock = 5752, .harmony = &kFlight, .flags = kContinue, .kick = kKickBroken, .snare = kSnareBackGhost, .hat = kHatSixteen, .drums = 60, .bass = &kBassDrive, .bass_volume = 40, .pads = 20, .arp = 22, .lead = kLeadFlightHigh, .lead_volume = 42},
    {.clock = 6520, .harmony = &kFlight, .flags = kChoir | kContinue | kBuild, .hat = kHatSparse, .drums = 56, .bass = &kBassWhole, .bass_volume = 30, .pads = 22, .arp = 20},
    {.clock = 6904, .harmony = &kClimax, .flags = kChoir | kHighArp | kFill, .kick = kKickFour, .snare = kSnareBackGhost, .hat = kHatOpen, .drums = 58, .bass = &kBassRoll, .bass_volume = 44, .pads = 30, .arp = 26, .lead = kLeadClimax, .lead_volume = 50, .stabs = 34},
    // Scene 8: four flashing pictures, the darkest part, its own line over the choir.
    {.clock = SceneEnds(7), .harmony = &kDark, .flags = kChoir, .kick = kKickHalf, .snare = kSnareHalf, .hat = kHatEight, .drums = 52, .bass = &kBassHalf, .bass_volume = 36, .pads = 24, .lead = kLeadDark, .lead_volume = 40},
    {.clock = 7670, .harmony = &kDark, .flags = kChoir | kEcho | kContinue, .kick = kKickBroken, .snare = kSnareBack, .hat = kHatSixteen, .drums = 56, .bass = &kBassDrive, .bass_volume = 38, .pads = 24, .lead = kLeadDark, .lead_volume = 42},
    {.clock = 7920, .harmony = &kDark, .flags = kChoir | kEcho | kContinue, .kick = kKickDrive, .snare = kSnareBackGhost, .hat = kHatSixteen, .drums = 58, .bass = &kBassRoll, .bass_volume = 40, .pads = 24, .lead = kLeadDark, .lead_volume = 42},
    {.clock = 8190, .harmony = &kDark, .flags = kChoir | kContinue, .kick = kKickHalf, .snare = kSnareHalf, .drums = 48, .bass = &kBassWhole, .bass_volume = 32, .pads = 26, .lead = kLeadDark, .lead_volume = 40},
    // Scene 9: the swarm again: the climax's line and the square's stabs come back.
    {.clock = SceneEnds(8), .harmony = &kClimax, .flags = kHighArp, .kick = kKickDrive, .snare = kSnareBackGhost, .hat = kHatSixteen, .drums = 60, .bass = &kBassRoll, .bass_volume = 44, .pads = 22, .arp = 22, .lead = kLeadClimax, .lead_volume = 44, .stabs = 28},
    // Scene 10: mosaic messages, then the greetings: the whole theme once more, lighter, so
    // every greeting's bell rings clear above it.
    {.clock = SceneEnds(9), .harmony = &kGroove, .flags = kEcho, .kick = kKickHalf, .snare = kSnareHalf, .hat = kHatOff, .drums = 36, .bass = &kBassHalf, .bass_volume = 20, .pads = 12, .lead = kLeadTheme, .lead_volume = 30, .lead_instrument = kInsFlute, .lead_bar = 1},
    // Scene 11: the credits' line on the flute, home on D; then the last chord rings out.
    {.clock = SceneEnds(10), .harmony = &kCredits, .flags = kChoir | kEcho, .bass = &kBassWhole, .bass_volume = 24, .pads = 18, .lead = kLeadCredits, .lead_volume = 46, .lead_instrument = kInsFlute},
    {.clock = SceneEnds(11), .harmony = &kFarewell, .flags = kChoir | kRingOut, .bass = &kBassWhole, .bass_volume = 28, .pads = 28},
};
// clang-format on

// ---------------------------------------------------------------------------------------------
// Accents: single notes on any tick, marking the strong moments of the show.

enum AccentKind {
    kAccentImpact,     // boom and crash on the clock position
    kAccentRiserInto,  // a reversed cymbal that ends on the clock position
    kAccentBell,       // one bell note
    kAccentBlip,       // one typed letter
};

struct Accent {
    int32_t clock;
    AccentKind kind;
    int note;  // MIDI key for bells and blips
    uint8_t volume;
    // Tenths of a millisecond by which the sound moves from its tick (later when positive), for
    // a moment whose picture reaches the screen sooner or later after its clock position than
    // the soundtrack's lag behind the clock allows for: each lands 10 ms or so after its picture.
    // The recorder's sync test measures where each picture falls.
    int32_t nudge = 0;
};

// clang-format off
const Accent kAccents[] = {
    // Scene 1: the picture starts to spin at 100 and stands full at 300; the caption types one
    // letter every 16 units from 400; flashes at 700 and 800.
    {100, kAccentBell, 62, 40}, {300, kAccentBell, 69, 40},
    {400, kAccentBlip, 93, 64}, {416, kAccentBlip, 89, 64}, {432, kAccentBlip, 86, 64},
    {448, kAccentBlip, 88, 64}, {464, kAccentBlip, 93, 64}, {480, kAccentBlip, 89, 64},
    {496, kAccentBlip, 86, 64}, {512, kAccentBlip, 94, 64}, {528, kAccentBlip, 89, 64},
    {544, kAccentBlip, 86, 64}, {560, kAccentBlip, 82, 64}, {576, kAccentBlip, 88, 64},
    {592, kAccentBlip, 85, 64},
    {700, kAccentRiserInto, 0, 30, -70}, {700, kAccentImpact, 0, 56, -70},
    {800, kAccentRiserInto, 0, 34, 47}, {800, kAccentImpact, 0, 60, 47},
    {1100, kAccentBell, 74, 44}, {1200, kAccentImpact, 0, 40}, {SceneEnds(1), kAccentBell, 57, 48},
    // Scene 2: "WHERE" "IS" "YOUR" "REALITY"; the last word follows so closely that the bell
    // before it is struck softer, so the last one stands out.
    {1400, kAccentBell, 62, 54, -241}, {1440, kAccentBell, 65, 54, -255}, {1480, kAccentBell, 69, 32, -264},
    {1490, kAccentBell, 74, 64, -266}, {1490, kAccentImpact, 0, 50, -266}, {1518, kAccentRiserInto, 0, 30},
    // Scene 3 ends held; scene 4 opens and closes on white flashes.
    {SceneEnds(3), kAccentRiserInto, 0, 34, -109}, {SceneEnds(3), kAccentImpact, 0, 60, -109},
    {2300, kAccentRiserInto, 0, 26}, {2300, kAccentImpact, 0, 44},
    {2550, kAccentRiserInto, 0, 26}, {2550, kAccentImpact, 0, 44},
    {2810, kAccentRiserInto, 0, 28}, {2810, kAccentImpact, 0, 48},
    {SceneEnds(4), kAccentRiserInto, 0, 34, 59}, {SceneEnds(4), kAccentImpact, 0, 60, 59},
    // Scene 6: captions change, then the fade.
    {3840, kAccentBell, 69, 48}, {4100, kAccentBell, 74, 48}, {4500, kAccentImpact, 0, 40},
    // Scene 7 starts abruptly; the climax lands on the end of the wind.
    {SceneEnds(6), kAccentImpact, 0, 52}, {6904, kAccentRiserInto, 0, 36}, {6904, kAccentImpact, 0, 48},
    // Scene 8: a white flash for each picture.
    {SceneEnds(7), kAccentRiserInto, 0, 34, -12}, {SceneEnds(7), kAccentImpact, 0, 60, -12},
    {7670, kAccentRiserInto, 0, 30, 69}, {7670, kAccentImpact, 0, 56, 69},
    {7920, kAccentRiserInto, 0, 30, 7}, {7920, kAccentImpact, 0, 56, 7},
    {8190, kAccentRiserInto, 0, 34, 83}, {8190, kAccentImpact, 0, 62, 83},
    // Scene 9 bursts in; scene 10's messages; nine greetings every 70 units from 9300.
    {SceneEnds(8), kAccentImpact, 0, 44}, {SceneEnds(9), kAccentImpact, 0, 40},
    {9100, kAccentBell, 72, 52}, {9200, kAccentBell, 74, 52},
    {9300, kAccentBell, 69, 64, 96}, {9370, kAccentBell, 72, 64, 79}, {9440, kAccentBell, 76, 64, 62},
    {9510, kAccentBell, 74, 64, 44}, {9580, kAccentBell, 77, 64, 27}, {9650, kAccentBell, 76, 64, 10},
    {9720, kAccentBell, 72, 64, -7}, {9790, kAccentBell, 74, 64, -25}, {9860, kAccentBell, 77, 64, -42},
    // Scene 11: the credits stand, then fade with the last chord.
    {SceneEnds(10), kAccentImpact, 0, 44}, {SceneEnds(11), kAccentBell, 74, 48}, {SceneEnds(11), kAccentImpact, 0, 36},
};
// clang-format on

// The riser sample lasts 1.6 s at C-4: 80 ticks.
constexpr int32_t kRiserTicks = 80;

// ---------------------------------------------------------------------------------------------
// The score: rows of cells with their start tick and length.

struct Row {
    int32_t tick;
    int speed;
    bool section_start;  // a new pattern begins here, so bars stand on rows 0, 16, 32, 48
    std::array<S3mCell, kChannelCount> cells;
};

struct Score {
    std::vector<Row> rows;
};

// Adds rows for [start, end): `bars` whole bars of six-tick rows, then the tail, in six-tick
// rows with the last one taking what is left (or one short row when less than six remain).
int AddRows(Score& score, int32_t start, int32_t end, int bars) {
    const int first = static_cast<int>(score.rows.size());
    int32_t tick = start;
    auto add = [&](int speed) {
        Row row{};
        row.tick = tick;
        row.speed = speed;
        row.section_start = tick == start;
        score.rows.push_back(row);
        tick += speed;
    };
    for (int i = 0; i < bars * kStepsPerBar; ++i) add(kRowTicks);
    const int32_t tail = end - tick;
    if (tail > 0) {
        const int rows = std::max(1, tail / kRowTicks);
        for (int i = 0; i + 1 < rows; ++i) add(kRowTicks);
        add(end - tick);
    }
    return first;
}

void SetNote(S3mCell& cell, int midi, uint8_t instrument, int volume) {
    cell.note = S3mNote(midi);
    cell.instrument = instrument;
    cell.volume = static_cast<uint8_t>(std::clamp(volume, 0, 64));
}

void SetEffect(S3mCell& cell, uint8_t command, uint8_t info) {
    cell.command = command;
    cell.info = info;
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
        SetEffect(cell, kCmdSpecial, static_cast<uint8_t>(0xD0 | delay));
    } else {
        SetEffect(cell, kCmdNone, 0);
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

// Where the music stands: its whole bars so far, and where the running melody and progression
// began (in rows of those bars). Tails are not counted: the music holds its breath in them.
struct Position {
    int rows = 0;
    const char* lead = nullptr;
    int lead_start = 0;
    const Progression* harmony = nullptr;
    int harmony_start = 0;
    uint8_t pad_instrument = 0;  // what the pads hold at the end of the bars so far, 0: nothing
};

// The drum levels of one bar's step, before the section's level and fades.
constexpr int kKickLevel = 58, kSnareLevel = 46, kHatLevel = 26, kCrashLevel = 34;
// The bass and the lead against the rest: the table's volumes scaled by these (Q8).
constexpr int kBassGain = 320, kLeadGain = 224;

void RenderSection(Score& score, const Section& s, int32_t end_clock, const Section* next,
                   Position& position, std::array<int, 3>& pad_voices) {
    const int32_t start = s.clock + kClockOffsetTicks;
    const int32_t end = end_clock + kClockOffsetTicks;
    const int bars = (end - start) / kBarTicks;
    const int32_t tail_ticks = end - start - bars * kBarTicks;
    const int first = AddRows(score, start, end, bars);
    const int count = static_cast<int>(score.rows.size()) - first;
    const int bar_rows = bars * kStepsPerBar;
    const int offset = (s.flags & kContinue) ? position.rows : 0;
    position.rows = offset + bar_rows;
    if (!(s.flags & kContinue) || s.lead != position.lead) {
        position.lead_start = offset + s.lead_bar * kStepsPerBar;
    }
    if (!(s.flags & kContinue) || s.harmony != position.harmony) position.harmony_start = offset;
    position.lead = s.lead;
    position.harmony = s.harmony;
    std::vector<MelodyStep> melody;
    if (s.lead != nullptr) melody = ParseMelody(s.lead);
    const int lead_volume = s.lead_volume * kLeadGain / 256;
    const int length = static_cast<int>(melody.size());
    const bool riff = length > 0 && length <= kStepsPerBar;

    // Drums play in the whole bars only. When the tail is too short to be heard as a rest and
    // the next section comes in with drums, they also leave out the last beat, so the odd
    // ticks fall where nothing keeps time.
    auto has_drums = [](const Section& x) {
        return x.kick != nullptr || x.snare != nullptr || x.hat != nullptr;
    };
    const bool next_drums = next != nullptr && has_drums(*next);
    const int drum_rows =
        !has_drums(s)
            ? 0
            : bar_rows - (tail_ticks > 0 && tail_ticks < kBeatTicks && next_drums ? 4 : 0);
    const int fill_rows = (s.flags & kFill) ? std::min(8, drum_rows) : 0;
    const uint8_t pad_instrument = (s.flags & kChoir) ? kInsChoir : kInsPad;
    // Pads that go on with the same sound across a cut are not struck again until the chord
    // changes, so their swell is not heard twice.
    const bool pads_ring_on =
        (s.flags & kContinue) && s.pads > 0 && position.pad_instrument == pad_instrument;
    position.pad_instrument = s.pads > 0 ? pad_instrument : 0;
    const Progression& harmony = *s.harmony;
    const int chord_rows = kStepsPerBar * harmony.bars_per_chord;

    for (int i = 0; i < count; ++i) {
        Row& row = score.rows[first + i];
        const bool in_tail = i >= bar_rows;
        // Row of the music; in the tail the last bar's row, for all but the arpeggio.
        const int mi = offset + std::min(i, std::max(bar_rows - 1, 0));
        const int step = (offset + i) % kStepsPerBar;
        const int bar = mi / kStepsPerBar;
        const int hi = std::max(0, mi - position.harmony_start);
        const int chord_index = (hi / chord_rows) % static_cast<int>(harmony.chords.size());
        const Chord& chord = harmony.chords[chord_index];
        const bool chord_start = (!in_tail && hi % chord_rows == 0) || (i == 0 && !pads_ring_on);
        int level = 64;
        if (s.flags & kFadeIn) level = 64 * (i + 1) / count;
        if (s.flags & kFadeOut) level = 64 * (count - i) / count;
        auto scaled = [level](int v) { return v * level / 64; };
        const int drum_level = s.drums * level / 64;
        auto drum = [drum_level](int v) { return v * drum_level / 64; };
        const bool drums = i < drum_rows;
        const bool in_fill = drums && i >= drum_rows - fill_rows;
        // The last beat of every fourth bar rolls into the next phrase.
        const bool phrase_fill =
            drums && s.snare != nullptr && !in_fill && bar % 4 == 3 && step >= 12;

        // Drums; the crash marks the groove's first bar and every fourth.
        if (drums && !in_fill && s.kick != nullptr) {
            int v = DrumVolume(s.kick[step], kKickLevel);
            if (v > 0) SetNote(row.cells[kChKick], 60, kInsKick, drum(v));
            if ((bar % 4 == 0 && step == 0) || i == 0) {
                SetNote(row.cells[kChCrash], 60, kInsCrash, drum(kCrashLevel));
            }
        }
        if (in_fill) {
            // Rolled with retriggers, faster and louder towards the end.
            const int k = i - (drum_rows - fill_rows);
            if (k == 0) SetNote(row.cells[kChKick], 60, kInsKick, drum(kKickLevel));
            S3mCell& cell = row.cells[kChSnare];
            SetNote(cell, 60, kInsSnare, drum(24 + 40 * (k + 1) / fill_rows));
            SetEffect(cell, kCmdRetrigger, k < fill_rows / 2 ? 0x03 : 0x02);
        } else if (phrase_fill) {
            static const int kRoll[4] = {26, 36, 46, 56};
            S3mCell& cell = row.cells[kChSnare];
            SetNote(cell, 60, kInsSnare, drum(kRoll[step - 12]));
            if (step == 15) SetEffect(cell, kCmdRetrigger, 0x03);
        } else if (drums && s.snare != nullptr) {
            int v = DrumVolume(s.snare[step], kSnareLevel);
            if (v > 0) SetNote(row.cells[kChSnare], 60, kInsSnare, drum(v));
        }
        if (drums && s.hat != nullptr) {
            char c = phrase_fill && step == 14 ? 'O' : s.hat[step];
            int v = DrumVolume(c, kHatLevel);
            if (v > 0) {
                SetNote(row.cells[kChHat], 60, c == 'O' ? kInsOpenHat : kInsClosedHat, drum(v));
            }
        }

        // The build: wind from low, sliding up and swelling, and a snare that rolls in
        // eighths, then sixteenths, then retriggered, over the last two bars.
        if (s.flags & kBuild) {
            S3mCell& wind = row.cells[kChHook];
            const int swell = 6 + 44 * (i + 1) / count;
            if (i == 0) {
                SetNote(wind, 36, kInsWind, swell);
            } else {
                wind.volume = static_cast<uint8_t>(swell);
            }
            SetEffect(wind, kCmdPortaUp, 0x02);
            const int k = i - (bar_rows - 2 * kStepsPerBar);
            if (!in_tail && k >= 0 && (k >= kStepsPerBar || k % 2 == 0)) {
                S3mCell& cell = row.cells[kChSnare];
                SetNote(cell, 60, kInsSnare, drum(18 + 46 * (k + 1) / (2 * kStepsPerBar)));
                if (k >= kStepsPerBar + 8) SetEffect(cell, kCmdRetrigger, k >= 28 ? 0x02 : 0x03);
            }
        }

        // Bass: off-beat notes start later in the sample, where the filter has closed.
        if (s.bass != nullptr && !in_tail) {
            int b = (*s.bass)[step];
            if (i == 0 && b == kHold) b = 0;
            S3mCell& cell = row.cells[kChBass];
            if (b >= 0) {
                SetNote(cell, BassKey(chord.root) + BassInterval(chord.root, b), kInsBass,
                        scaled(s.bass_volume * kBassGain / 256));
                if (step % 4 != 0) SetEffect(cell, kCmdOffset, 0x03);
            } else if (b == kCut) {
                cell.note = kNoteOff;
            } else if (s.flags & (kFadeIn | kFadeOut)) {
                cell.volume = static_cast<uint8_t>(scaled(s.bass_volume * kBassGain / 256));
            } else if (s.flags & kRingOut) {
                SetEffect(cell, kCmdVolumeSlide, 0xF1);
            }
        } else if (s.bass != nullptr && (s.flags & (kFadeIn | kFadeOut))) {
            row.cells[kChBass].volume =
                static_cast<uint8_t>(scaled(s.bass_volume * kBassGain / 256));
        } else if (s.bass != nullptr && (s.flags & kRingOut)) {
            SetEffect(row.cells[kChBass], kCmdVolumeSlide, 0xF1);
        }

        // Pads: a new voicing on each chord, the level written on every row of a fade.
        if (s.pads > 0) {
            if (chord_start) pad_voices = VoiceChord(chord, pad_voices);
            for (int k = 0; k < 3; ++k) {
                S3mCell& cell = row.cells[kChPad1 + k];
                int v = scaled(s.pads);
                if (chord_start) {
                    SetNote(cell, pad_voices[k], pad_instrument, v);
                } else if (i == 0 || (s.flags & (kFadeIn | kFadeOut))) {
                    cell.volume = static_cast<uint8_t>(v);
                } else if (s.flags & kRingOut) {
                    SetEffect(cell, kCmdVolumeSlide, 0xF1);
                }
            }
        } else if (i == 0) {
            for (int k = 0; k < 3; ++k) row.cells[kChPad1 + k].note = kNoteOff;
        }

        // Arpeggio: up and back through the chord, accented on the beat; it runs on through
        // the tail, whose rows keep its pace.
        if (s.arp > 0) {
            static const int kOrder[8] = {0, 2, 1, 3, 4, 3, 6, 5};
            static const int kAccent[4] = {64, 30, 46, 30};
            const int ai = offset + i;
            std::array<int, 8> keys = ArpeggioKeys(chord, (s.flags & kHighArp) ? 64 : 57);
            int key = keys[kOrder[(ai + ai / kStepsPerBar) % 8]];
            SetNote(row.cells[kChArp], key, kInsPluck, scaled(s.arp * kAccent[step % 4] / 64));
        }

        // The square's chord stabs: the chord's root with its third and fifth as a fast
        // arpeggio, in a rhythm that pushes against the beat.
        if (s.stabs > 0 && !in_tail) {
            S3mCell& cell = row.cells[kChHook];
            const int third = (chord.tones[0] - chord.root + 12) % 12;
            const int fifth = (chord.tones[1] - chord.root + 12) % 12;
            const uint8_t arp = static_cast<uint8_t>((third << 4) | fifth);
            const char c = kStabs[step];
            if (c == 'x') {
                SetNote(cell, 69 + (chord.root - A + 12) % 12, kInsSquare, scaled(s.stabs));
                SetEffect(cell, kCmdArpeggio, arp);
            } else if (c == '-') {
                SetEffect(cell, kCmdArpeggio, arp);
            } else {
                cell.note = kNoteOff;
            }
        } else if (s.stabs > 0 && i == bar_rows) {
            row.cells[kChHook].note = kNoteOff;
        } else if (i == 0 && !(s.flags & kBuild)) {
            row.cells[kChHook].note = kNoteOff;
        }

        // Lead, with vibrato on long notes, glides where the melody asks and an optional echo.
        // In the tail it holds what it plays.
        if (length > 0 && !in_tail) {
            const int li = mi - position.lead_start;  // row of the melody
            const bool playing = li >= 0 && (riff || li < length);
            auto at = [&](int j) { return melody[((j % length) + length) % length]; };
            S3mCell& cell = row.cells[kChLead];
            if (playing) {
                // How long the present note (or rest) has been held, and what it is.
                int since = 0;
                while (since < length && at(li - since).note == kHold) ++since;
                const MelodyStep& origin = at(li - since);
                if (since == 0 || i == 0) {
                    // A note starts here, or the section comes in on one already sounding.
                    if (origin.note >= 0) {
                        SetNote(cell, origin.note, s.lead_instrument, scaled(lead_volume));
                        if (origin.glide && i > 0) SetEffect(cell, kCmdTonePorta, 0x30);
                    } else {
                        cell.note = kNoteOff;
                    }
                } else if (origin.note >= 0) {
                    if (origin.glide && since < 2) {
                        SetEffect(cell, kCmdTonePorta, 0x30);
                    } else if (since >= 2) {
                        SetEffect(cell, kCmdVibrato, 0x43);
                    }
                    if (s.flags & (kFadeIn | kFadeOut)) {
                        cell.volume = static_cast<uint8_t>(scaled(lead_volume));
                    }
                }
            } else if (i == 0 || li == length) {
                // Before the melody begins, or once it has been played through: the last
                // note is let go at the end of its length.
                if (li < 0 || li == length) cell.note = kNoteOff;
            }
            if ((s.flags & kEcho) && s.arp == 0 && li >= 3 && (riff || li - 3 < length)) {
                const MelodyStep& e = at(li - 3);
                if (e.note >= 0) {
                    SetNote(row.cells[kChArp], e.note, s.lead_instrument,
                            scaled(lead_volume) * 2 / 5);
                } else if (e.note == kCut) {
                    row.cells[kChArp].note = kNoteOff;
                }
            }
        } else if (length == 0 && i == 0) {
            row.cells[kChLead].note = kNoteOff;
        } else if (riff && i == bar_rows) {
            // A riff stops with the drums; a melody holds its note through the tail.
            row.cells[kChLead].note = kNoteOff;
        }
        if (i == 0 && s.arp == 0 && !((s.flags & kEcho) && length > 0)) {
            row.cells[kChArp].note = kNoteOff;
        }
    }
}

// The rate at which a sample made to play C-4 at c4_rate plays a MIDI key, in frames a second:
// equal temperament from a table of semitones (times 10000), so no libm reaches the file.
int64_t PlayingRate(uint32_t c4_rate, int key) {
    static constexpr int64_t kSemitone10000[12] = {10000, 10595, 11225, 11892, 12599, 13348,
                                                   14142, 14983, 15874, 16818, 17818, 18877};
    const int steps = key - 60;
    const int octave = steps >= 0 ? steps / 12 : -((11 - steps) / 12);
    const int64_t rate = int64_t{c4_rate} * kSemitone10000[steps - 12 * octave] / 10000;
    return octave >= 0 ? rate << octave : rate >> -octave;
}

// Where a nudged accent sounds: a whole number of ticks from its clock position, then the
// plain sample or one of its later-starting copies, whichever lands nearest the nudge.
struct NudgedStart {
    int32_t ticks;
    uint8_t instrument;
};

NudgedStart NudgedStartOf(const Accent& a, const StartingCopies& copies, uint32_t c4_rate,
                          int key) {
    constexpr int32_t kTickTenths = 200;  // a tick lasts 20 ms at tempo 125
    const int64_t rate = PlayingRate(c4_rate, key);
    NudgedStart best{0, copies.plain};
    int64_t best_miss = -1;
    for (int32_t ticks = -3; ticks <= 3; ++ticks) {
        for (int copy = 0; copy < copies.count; ++copy) {
            const int64_t at =
                int64_t{ticks} * kTickTenths + int64_t{copy} * copies.step_frames * 10000 / rate;
            const int64_t miss = std::abs(at - a.nudge);
            if (best_miss < 0 || miss < best_miss) {
                best = {ticks, copies.Instrument(copy)};
                best_miss = miss;
            }
        }
    }
    return best;
}

void PlaceAccent(Score& score, const Accent& a) {
    const int32_t tick = a.clock + kClockOffsetTicks;
    static const uint32_t bell_rate = MakeBell().c4_rate, impact_rate = MakeImpact().c4_rate;
    const NudgedStart bell = NudgedStartOf(a, kBellCopies, bell_rate, a.note);
    const NudgedStart impact = NudgedStartOf(a, kImpactCopies, impact_rate, 60);
    switch (a.kind) {
        case kAccentImpact:
            PlaceNote(score, kChImpact, tick + impact.ticks, 60, impact.instrument, a.volume);
            break;
        case kAccentRiserInto:
            // The riser swells into the impact of the same moment, so it moves with it.
            PlaceNote(score, kChRiser, tick + impact.ticks - kRiserTicks, 60, kInsRiser, a.volume);
            break;
        case kAccentBell:
            PlaceNote(score, kChBell, tick + bell.ticks, a.note, bell.instrument, a.volume);
            break;
        case kAccentBlip:
            PlaceNote(score, kChBell, tick, a.note, kInsBlip, a.volume);
            break;
    }
}

// Writes the speed of every row that differs from the one before.
void WriteTiming(Score& score) {
    int speed = kRowTicks;
    for (Row& row : score.rows) {
        if (row.speed != speed) {
            SetEffect(row.cells[kChControl], kCmdSpeed, static_cast<uint8_t>(row.speed));
            speed = row.speed;
        }
    }
}

// Ends a pattern early with a break on its last row, on the first channel from the control
// channel down that has no effect of its own.
void BreakAfter(S3mPattern& pattern, int row) {
    for (int c = kChControl; c >= 0; --c) {
        S3mCell& cell = pattern.rows[row][c];
        if (cell.command == kCmdNone) {
            SetEffect(cell, kCmdBreak, 0);
            return;
        }
    }
}

}  // namespace

std::vector<int> MainThemeKeys() {
    std::vector<int> keys;
    for (const MelodyStep& step : ParseMelody(kLeadTheme)) {
        if (step.note >= 0) keys.push_back(step.note);
    }
    return keys;
}

S3mSong ComposeSong() {
    Score score;
    std::array<int, 3> pad_voices = {57, 62, 65};
    Position position;
    const int sections = static_cast<int>(std::size(kSections));
    for (int k = 0; k < sections; ++k) {
        const bool last = k + 1 == sections;
        const int32_t end = last ? kModuleEndTick - kClockOffsetTicks : kSections[k + 1].clock;
        RenderSection(score, kSections[k], end, last ? nullptr : &kSections[k + 1], position,
                      pad_voices);
    }
    for (const Accent& a : kAccents) PlaceAccent(score, a);
    WriteTiming(score);

    S3mSong song;
    song.title = "morkanth";
    song.initial_speed = kRowTicks;
    song.initial_tempo = 125;
    song.global_volume = 64;
    song.master_volume = 70;
    song.channel_settings.fill(255);
    for (int c = 0; c < kChannelCount; ++c) {
        // Hardware channels 0..7 are the left ones, 8..15 the right.
        song.channel_settings[c] = static_cast<uint8_t>(kChannelPan[c] < 8 ? c % 8 : 8 + c % 8);
        song.panning[c] = kChannelPan[c];
    }
    // Every section begins a pattern, so the bars of a pattern stand on its rows 0, 16, 32 and
    // 48; a pattern that ends short breaks to the next.
    const int rows = static_cast<int>(score.rows.size());
    for (int r = 0; r < rows;) {
        S3mPattern pattern;
        int n = 0;
        while (r < rows && n < kS3mRows && (n == 0 || !score.rows[r].section_start)) {
            for (int c = 0; c < kChannelCount; ++c) pattern.rows[n][c] = score.rows[r].cells[c];
            ++n;
            ++r;
        }
        if (n < kS3mRows || r == rows) BreakAfter(pattern, n - 1);
        song.orders.push_back(static_cast<uint8_t>(song.patterns.size()));
        song.patterns.push_back(pattern);
    }
    song.samples = MakeInstruments();
    return song;
}
