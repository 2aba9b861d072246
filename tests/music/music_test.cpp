// The soundtrack: the file's structure, what players make of it, its mix and its timing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <string>
#include <vector>

#include "forge/music/composition.h"
#include "forge/music/module.h"
#include "forge/music/s3m_writer.h"
#include "forge/music/synth.h"
#include "module_analysis.h"
#include "scenes/scenes.h"

namespace {

uint32_t Get16(const Bytes& b, size_t at) {
    return b.at(at) | (b.at(at + 1) << 8);
}
uint32_t Get32(const Bytes& b, size_t at) {
    return Get16(b, at) | (Get16(b, at + 2) << 16);
}

const Bytes& Module() {
    static const Bytes module = MakeModule();
    return module;
}

std::vector<char> AsChars(const Bytes& b) {
    return std::vector<char>(b.begin(), b.end());
}

// Renders a module whole; mono when channels is 1.
std::vector<float> Render(const Bytes& file, int rate, int channels) {
    openmpt::module mod(AsChars(file));
    std::vector<float> out, buffer(4096 * 2);
    for (;;) {
        size_t got = channels == 1 ? mod.read(rate, 4096, buffer.data())
                                   : mod.read_interleaved_stereo(rate, 4096, buffer.data());
        if (got == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got * channels);
    }
    return out;
}

// The show: clock 0 at tick 25, the last scene's fade over its refreshes after its end clock.
constexpr double kTicksPerSecond = 50.0;
constexpr double kShowEndSeconds =
    (25 + SceneEnds(11) + SceneTable[10].fade_frames * 50.0 / 70.086) / kTicksPerSecond;

double Db(double power) {
    return 10 * std::log10(power + 1e-20);
}

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        status = -1;
        return out;
    }
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    status = pclose(p);
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Seconds into the module of a show clock position.
double Seconds(int clock) {
    return (clock + kClockOffsetTicks) / kTicksPerSecond;
}

const StereoRender& Mix() {
    static const StereoRender mix = RenderModule(Module(), 48000);
    return mix;
}

// One instrument alone, by name (all its copies), with every other sample silenced.
const StereoRender& Stem(const std::string& name) {
    static std::map<std::string, StereoRender> stems;
    auto it = stems.find(name);
    if (it != stems.end()) return it->second;
    const std::vector<ModuleSample> samples = ReadS3mSamples(Module());
    if (std::none_of(samples.begin(), samples.end(),
                     [&](const ModuleSample& s) { return s.name == name; })) {
        ADD_FAILURE() << "no sample " << name;
        return stems[name];
    }
    return stems[name] = RenderModule(KeepOnlySamplesNamed(Module(), name), 48000);
}

// The module's rows in the order they play: their first tick, their speed, their row in the
// pattern and the cells of the channels that are used.
struct PlayedCell {
    uint8_t note = kNoNote, instrument = 0, volume = kNoVolume, command = 0, info = 0;
};
struct PlayedRow {
    int tick = 0, speed = 0, pattern_row = 0;
    std::vector<PlayedCell> cells;
};

std::vector<PlayedRow> PlayRows(const Bytes& m) {
    const uint32_t orders = Get16(m, 0x20), instruments = Get16(m, 0x22);
    const size_t pat_ptrs = 0x60 + orders + 2 * instruments;
    std::vector<PlayedRow> out;
    int speed = m[0x31], tick = 0;
    for (uint32_t o = 0; o < orders && m[0x60 + o] != 255; ++o) {
        size_t pos = Get16(m, pat_ptrs + 2 * m[0x60 + o]) * 16 + 2;
        std::vector<std::vector<PlayedCell>> rows(64, std::vector<PlayedCell>(kS3mChannels));
        for (int r = 0; r < 64;) {
            const uint8_t what = m[pos++];
            if (what == 0) {
                ++r;
                continue;
            }
            PlayedCell& c = rows[r][what & 31];
            if (what & 32) c.note = m[pos++], c.instrument = m[pos++];
            if (what & 64) c.volume = m[pos++];
            if (what & 128) c.command = m[pos++], c.info = m[pos++];
        }
        for (int r = 0; r < 64; ++r) {
            bool brk = false;
            for (const PlayedCell& c : rows[r]) {
                if (c.command == kCmdSpeed) speed = c.info;
                brk = brk || c.command == kCmdBreak;
            }
            out.push_back({tick, speed, r, rows[r]});
            tick += speed;
            if (brk) break;
        }
    }
    return out;
}

// 1-based instrument numbers of the samples with these names.
std::vector<int> InstrumentsNamed(const std::vector<std::string>& names) {
    std::vector<int> out;
    const std::vector<ModuleSample> samples = ReadS3mSamples(Module());
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::find(names.begin(), names.end(), samples[i].name) != names.end())
            out.push_back(static_cast<int>(i) + 1);
    }
    return out;
}

int MidiOf(uint8_t note) {
    return 12 * ((note >> 4) + 1) + (note & 15);
}

TEST(ModuleFile, IsAScreamTracker3ModuleWithConsistentBlocks) {
    const Bytes& m = Module();
    ASSERT_GE(m.size(), 0x60u);
    EXPECT_EQ(m[0x1C], 0x1A);
    EXPECT_EQ(m[0x1D], 16);
    EXPECT_EQ(std::string(m.begin() + 0x2C, m.begin() + 0x30), "SCRM");
    EXPECT_EQ(m[0x31], 6) << "initial speed";
    EXPECT_EQ(m[0x32], 125) << "initial tempo";
    const uint32_t orders = Get16(m, 0x20), instruments = Get16(m, 0x22), patterns = Get16(m, 0x24);
    EXPECT_EQ(orders % 2, 0u);
    EXPECT_LE(patterns, 100u);  // the tracker's own limit
    const size_t ins_ptrs = 0x60 + orders, pat_ptrs = ins_ptrs + 2 * instruments;
    for (uint32_t o = 0; o < orders; ++o) {
        uint8_t order = m[0x60 + o];
        EXPECT_TRUE(order < patterns || order == 255) << "order " << o;
    }
    for (uint32_t i = 0; i < instruments; ++i) {
        size_t at = Get16(m, ins_ptrs + 2 * i) * 16;
        ASSERT_LE(at + 0x50, m.size());
        EXPECT_EQ(m[at], 1) << "instrument " << i + 1 << " is a sample";
        EXPECT_EQ(std::string(m.begin() + at + 0x4C, m.begin() + at + 0x50), "SCRS");
        uint32_t data = ((m[at + 0x0D] << 16) | Get16(m, at + 0x0E)) * 16;
        uint32_t length = Get32(m, at + 0x10), loop_begin = Get32(m, at + 0x14),
                 loop_end = Get32(m, at + 0x18);
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, 64000u) << "the tracker keeps a sample in one 64 KB segment";
        EXPECT_LE(data + length, m.size());
        if (m[at + 0x1F] & 1) {
            EXPECT_LT(loop_begin, loop_end);
            EXPECT_LE(loop_end, length);
        }
        EXPECT_LE(m[at + 0x1C], 64);
    }
    for (uint32_t p = 0; p < patterns; ++p) {
        size_t at = Get16(m, pat_ptrs + 2 * p) * 16;
        size_t length = Get16(m, at), end = at + length, pos = at + 2;
        ASSERT_LE(end, m.size());
        int rows = 0;
        while (pos < end) {
            uint8_t what = m[pos++];
            if (what == 0) {
                ++rows;
                continue;
            }
            pos += ((what & 32) ? 2 : 0) + ((what & 64) ? 1 : 0) + ((what & 128) ? 2 : 0);
        }
        EXPECT_EQ(pos, end) << "pattern " << p;
        EXPECT_EQ(rows, 64) << "pattern " << p;
    }
}

TEST(ModuleFile, EverySampleHasLevel) {
    // A filter that passes everything it should stop can cancel a sample to silence; every
    // sample must reach full scale and hold real level somewhere, not only a stray peak.
    const std::vector<ModuleSample> samples = ReadS3mSamples(Module());
    ASSERT_FALSE(samples.empty());
    for (const ModuleSample& s : samples) {
        EXPECT_GE(s.peak, 120) << s.name;
        const size_t window = std::min<size_t>(s.length, 441);  // 10 ms at 44.1 kHz
        double loudest = 0;
        for (size_t at = 0; at + window <= s.length; at += window / 2) {
            double sum = 0;
            for (size_t k = at; k < at + window; ++k) {
                double v = Module()[s.data_at + k] - 128.0;
                sum += v * v;
            }
            loudest = std::max(loudest, sum / window);
        }
        EXPECT_GT(10 * std::log10(loudest / (128.0 * 128.0)), -20.0) << s.name;
    }
}

TEST(ModuleFile, SameBytesOnEveryRun) {
    EXPECT_EQ(MakeModule(), Module());
}

TEST(ModuleFile, PacksCellsAndEndsOrders) {
    // One pattern with a note, a volume and an effect in channel 2, then an empty row.
    S3mSong song;
    song.channel_settings.fill(255);
    song.channel_settings[2] = 1;
    song.orders = {0};
    song.patterns.resize(1);
    song.patterns[0].rows[0][2] = {S3mNote(69), 1, 40, kCmdSpecial, 0xD3};
    song.samples.push_back({"s", std::vector<int8_t>(32, 0), 0, 0, 64, 8363});
    Bytes m = WriteS3m(song);
    EXPECT_EQ(Get16(m, 0x20), 2u) << "one order and its end mark";
    EXPECT_EQ(m[0x61], 255);
    size_t at = Get16(m, 0x60 + 2 + 2) * 16;
    const std::vector<uint8_t> first = {0xE2, 0x49, 1, 40, 19, 0xD3, 0};
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + at + 2, m.begin() + at + 9), first);
    EXPECT_EQ(Get16(m, at), 2u + first.size() + 63) << "63 empty rows of one byte each";
}

TEST(ModulePlayback, LibopenmptLoadsItWithoutWarnings) {
    std::vector<std::string> log;
    openmpt::module mod(AsChars(Module()));
    EXPECT_EQ(mod.get_metadata("type"), "s3m");
    EXPECT_EQ(mod.get_metadata("warnings"), "");
    EXPECT_EQ(mod.get_current_tempo(), 125);
    EXPECT_EQ(mod.get_current_speed(), 6);
    // Long enough for the whole show and its last fade, ending cleanly a few seconds after.
    EXPECT_GT(mod.get_duration_seconds(), kShowEndSeconds + 1.0);
    EXPECT_LT(mod.get_duration_seconds(), kShowEndSeconds + 8.0);
    const std::vector<std::string> expected = {
        "kick", "snare",  "closed hat", "open hat", "bass",  "pad",    "lead",  "pluck",
        "bell", "impact", "riser",      "choir",    "crash", "blip",   "flute", "square",
        "wind", "bell",   "bell",       "bell",     "bell",  "impact", "impact"};
    EXPECT_EQ(mod.get_sample_names(), expected);
    EXPECT_EQ(mod.get_num_samples(), static_cast<int>(expected.size()));
    EXPECT_LE(mod.get_num_channels(), 16) << "the tracker mixes sixteen sample channels";
}

TEST(ModulePlayback, MelodicInstrumentsAreInTune) {
    // Each melodic instrument alone on A-4 must sound at 440 Hz.
    std::vector<SynthSample> samples = {MakeBass(), MakePad(),   MakeLead(),  MakePluck(),
                                        MakeBell(), MakeChoir(), MakeFlute(), MakeSquare()};
    for (const SynthSample& s : samples) {
        S3mSong song;
        song.channel_settings.fill(255);
        song.channel_settings[0] = 0;
        song.orders = {0};
        song.patterns.resize(1);
        song.patterns[0].rows[0][0] = {S3mNote(69), 1, 64, kCmdNone, 0};
        song.patterns[0].rows[8][0] = {kNoNote, 0, kNoVolume, kCmdBreak, 0};
        song.samples = {s};
        std::vector<float> pcm = Render(WriteS3m(song), 48000, 1);
        ASSERT_GT(pcm.size(), 24000u) << s.name;
        // Autocorrelation peak over 0.2 s after the attack, lags 80..140 samples (340..600 Hz).
        const size_t from = 4800, n = 9600;
        int best_lag = 0;
        double best = -1;
        for (int lag = 80; lag <= 140; ++lag) {
            double sum = 0;
            for (size_t i = from; i < from + n; ++i) sum += pcm[i] * pcm[i + lag];
            if (sum > best) {
                best = sum;
                best_lag = lag;
            }
        }
        // A parabola through the peak and its neighbours places it between whole lags.
        auto at = [&](int lag) {
            double sum = 0;
            for (size_t i = from; i < from + n; ++i) sum += pcm[i] * pcm[i + lag];
            return sum;
        };
        double l = at(best_lag - 1), c = at(best_lag), r = at(best_lag + 1);
        double lag = best_lag + 0.5 * (l - r) / (l - 2 * c + r);
        EXPECT_NEAR(48000.0 / lag, 440.0, 440.0 * 0.005) << s.name;
    }
}

TEST(ModulePlayback, NeverClipsAndNeverFallsSilentDuringTheShow) {
    struct Case {
        int rate, channels;
    };
    for (Case c : {Case{48000, 2}, Case{6000, 1}}) {
        std::vector<float> pcm = Render(Module(), c.rate, c.channels);
        float peak = 0;
        for (float v : pcm) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 0.95f) << c.rate << " Hz";
        EXPECT_GT(peak, 0.3f) << c.rate << " Hz: the mix uses its range";
        // Longest run of 10 ms blocks below -50 dBFS, up to the end of the show.
        const size_t block = c.rate / 100 * c.channels;
        const size_t show_end = static_cast<size_t>(kShowEndSeconds * c.rate) * c.channels;
        int run = 0, longest = 0;
        for (size_t at = 0; at + block <= std::min(pcm.size(), show_end); at += block) {
            float m = 0;
            for (size_t k = at; k < at + block; ++k) m = std::max(m, std::fabs(pcm[k]));
            run = m < 0.00316f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, 200) << c.rate << " Hz: " << longest * 10 << " ms of silence";
    }
}

TEST(ModulePlayback, StaysMellowAtTheLowestRate) {
    // At 6000 Hz mono, what folds back below 3 kHz must not pile up: the top band holds about
    // what a clean 48 kHz render holds there, and stays well under the body of the mix.
    std::vector<float> low = Render(Module(), 6000, 1), high = Render(Module(), 48000, 1);
    const double top_low = Db(BandPower(low, 6000, 2000, 2900));
    const double top_high = Db(BandPower(high, 48000, 2000, 2900));
    const double body_low = Db(BandPower(low, 6000, 60, 1000));
    EXPECT_LT(top_low, top_high + 3.0) << "aliasing adds to the top band";
    EXPECT_LT(top_low, body_low - 12.0) << "the top band stands out";
}

TEST(ModulePlayback, FlashesAndWordsSoundOnTheirClock) {
    // The accent channels (bell 10, impact 11, crash 13) wake up within two ticks of each
    // moment: a moment whose picture reaches the screen sooner or later than most is struck a
    // little before or after its tick (the recorder's sync test holds each to its picture).
    // Clock positions of the show; the module's tick is clock + 25.
    struct Moment {
        int clock;
        int channel;
    };
    const Moment moments[] = {
        {700, 10},  {800, 10},                            // scene 1's flashes
        {1400, 9},  {1440, 9},   {1480, 9},  {1490, 9},   // "WHERE" "IS" "YOUR" "REALITY"
        {2020, 10}, {3075, 10},                           // scene 4 opens and closes white
        {7420, 10}, {7670, 10},  {7920, 10}, {8190, 10},  // scene 8's flashes
        {9930, 10}, {10188, 10},                          // the credits stand, then fade
        {1300, 9},  {1518, 12},  {3585, 12}, {4600, 10},  // scene changes
        {8420, 10}, {8960, 10},
    };
    openmpt::module mod(AsChars(Module()));
    const int rate = 50 * 96;  // 96 frames a tick
    std::vector<float> buffer(96);
    std::map<int, std::vector<float>> vu;  // channel -> VU after each tick
    const int ticks = 10300;
    for (int t = 0; t < ticks; ++t) {
        if (mod.read(rate, 96, buffer.data()) == 0) break;
        for (int ch : {9, 10, 12}) vu[ch].push_back(mod.get_current_channel_vu_mono(ch));
    }
    for (const Moment& m : moments) {
        const int tick = m.clock + kClockOffsetTicks;
        const std::vector<float>& v = vu[m.channel];
        ASSERT_LT(tick + 2, static_cast<int>(v.size()));
        float before = v[tick - 4];
        float after = *std::max_element(v.begin() + tick - 2, v.begin() + tick + 2);
        EXPECT_GT(after, 0.05f) << "clock " << m.clock;
        EXPECT_GT(after, before * 1.5f) << "clock " << m.clock;
    }
}

TEST(ModulePlayback, DebianPlayersLoadItWithoutComplaint) {
    const std::string path = TempPath("morkanth-test") + ".s3m";
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(Module().data()), Module().size());
    }
    int players = 0;
    if (std::system("command -v openmpt123 >/dev/null 2>&1") == 0) {
        ++players;
        int status = 0;
        std::string out = RunCommand("openmpt123 --info '" + path + "'", status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(Lower(out).find("warn"), std::string::npos) << out;
        EXPECT_EQ(Lower(out).find("error"), std::string::npos) << out;
        const std::string wav = path + ".wav";
        out = RunCommand("openmpt123 --batch --quiet --force -o '" + wav + "' '" + path + "'",
                         status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(Lower(out).find("warn"), std::string::npos) << out;
        std::remove(wav.c_str());
    }
    if (std::system("command -v xmp >/dev/null 2>&1") == 0) {
        ++players;
        int status = 0;
        const std::string wav = path + ".xmp.wav";
        std::string out = RunCommand("xmp --nocmd --norc -o '" + wav + "' '" + path + "'", status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("Scream Tracker 3"), std::string::npos) << out;
        EXPECT_EQ(Lower(out).find("warn"), std::string::npos) << out;
        EXPECT_EQ(Lower(out).find("error"), std::string::npos) << out;
        std::remove(wav.c_str());
    }
    std::remove(path.c_str());
    if (players == 0) GTEST_SKIP() << "neither openmpt123 nor xmp is installed";
}

TEST(ModuleMix, LoudWhereTheShowIsLoudAndQuietWhereItIsQuiet) {
    const Loudness loudness = MeasureLoudness(Mix());
    EXPECT_GE(loudness.integrated, -16.0);
    EXPECT_LE(loudness.integrated, -13.0);
    EXPECT_GE(loudness.range, 6.0) << "quiet scenes quiet, the climax loud";
    // The climax of the long flight is the loudest stretch, well above the first groove, and
    // brings in an instrument heard nowhere before it.
    double at = 0;
    const double loudest = LoudestStretch(Mix(), 10, &at);
    const double first_groove = StretchLoudness(Mix(), Seconds(800), Seconds(1100));
    EXPECT_GE(loudest - first_groove, 2.0);
    EXPECT_GE(at, Seconds(6904) - 5);
    EXPECT_LE(at + 10, Seconds(7420) + 5);
    const std::vector<double> square = FindOnsets(Stem("square"));
    ASSERT_FALSE(square.empty());
    EXPECT_NEAR(square.front(), Seconds(6904), 0.1);
}

TEST(ModuleMix, BrightOpenAndCentred) {
    const BandBalance bands = MeasureBands(Mix());
    EXPECT_GE(bands.db[4], -24.0) << "energy above 8 kHz, dB of the total";
    EXPECT_LE(bands.db[0], -8.0) << "energy below 60 Hz, dB of the total";
    EXPECT_LE(StereoCorrelation(Mix(), 0, kShowEndSeconds), 0.85);
    // The scenes' ends, read from the scene table while compiling.
    constexpr std::array<int32_t, kSceneCount + 1> kBounds = [] {
        std::array<int32_t, kSceneCount + 1> b{};
        for (int n = 1; n <= kSceneCount; ++n) b[n] = SceneEnds(n);
        return b;
    }();
    for (int n = 1; n <= kSceneCount; ++n) {
        EXPECT_LE(StereoCorrelation(Mix(), Seconds(kBounds[n - 1]), Seconds(kBounds[n])), 0.9)
            << "scene " << n << " is all but mono";
    }
    EXPECT_LT(std::fabs(DcOffset(Mix())), 0.002);
}

TEST(ModuleMix, SnareStandsNearTheKick) {
    const double end = kShowEndSeconds;
    const double snare = StretchLevel(Stem("snare"), 0, end),
                 kick = StretchLevel(Stem("kick"), 0, end);
    EXPECT_LE(std::fabs(snare - kick), 6.0) << "snare " << snare << " dB, kick " << kick << " dB";
}

TEST(ModuleMix, CuesRingAboveTheMusic) {
    // Each typed letter and each greeting's bell is louder than everything else for the
    // quarter second after it, and so are the question's words.
    struct Cue {
        const char* sample;
        int clock;
    };
    std::vector<Cue> cues;
    for (int k = 0; k < 13; ++k) cues.push_back({"blip", 400 + 16 * k});
    for (int clock : {1400, 1440, 1480}) cues.push_back({"bell", clock});
    for (int k = 0; k < 9; ++k) cues.push_back({"bell", 9300 + 70 * k});
    for (const Cue& c : cues) {
        EXPECT_GE(StemOverRest(Stem(c.sample), Mix(), Seconds(c.clock), 0.25), 0.0)
            << c.sample << " at clock " << c.clock;
    }
}

TEST(ModuleScore, DrumsKeepTimeAcrossCuts) {
    // Two drum notes less than a beat and a row apart are one groove: every row between them
    // lasts six ticks, and the bar runs on between them without starting again.
    const std::vector<int> drums = InstrumentsNamed({"kick", "snare", "closed hat", "open hat"});
    ASSERT_EQ(drums.size(), 4u);
    const std::vector<PlayedRow> rows = PlayRows(Module());
    std::vector<size_t> hits;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const PlayedCell& c : rows[r].cells) {
            if (c.note < kNoteOff &&
                std::find(drums.begin(), drums.end(), c.instrument) != drums.end()) {
                hits.push_back(r);
                break;
            }
        }
    }
    ASSERT_GT(hits.size(), 1000u);
    int stumbles = 0;
    for (size_t k = 0; k + 1 < hits.size(); ++k) {
        const PlayedRow &a = rows[hits[k]], &b = rows[hits[k + 1]];
        if (b.tick - a.tick >= 30) continue;
        bool even = true;
        for (size_t r = hits[k]; r < hits[k + 1]; ++r) even = even && rows[r].speed == 6;
        const int rows_between = static_cast<int>(hits[k + 1] - hits[k]);
        const bool same_bar = (b.pattern_row - a.pattern_row - rows_between) % 16 == 0;
        if (!even || !same_bar) {
            ++stumbles;
            ADD_FAILURE() << "drums stumble between ticks " << a.tick << " and " << b.tick
                          << (even ? ": the bar starts again" : ": a row is stretched");
        }
        if (stumbles > 5) break;
    }
}

TEST(ModuleScore, ThemesAreHeardWholeAndTheEndIsSung) {
    const std::vector<int> melodic = InstrumentsNamed({"lead", "flute"});
    const std::vector<PlayedRow> rows = PlayRows(Module());
    // Per channel, the melody notes struck in order (note-offs as -1) and their ticks.
    std::map<int, std::vector<std::pair<int, int>>> lines;
    int last_key = -1, last_tick = -1;
    for (const PlayedRow& row : rows) {
        for (int ch = 0; ch < kS3mChannels; ++ch) {
            const PlayedCell& c = row.cells[ch];
            if (c.note == kNoteOff) lines[ch].push_back({-1, row.tick});
            if (c.note >= kNoteOff || c.instrument == 0) continue;
            if (std::find(melodic.begin(), melodic.end(), c.instrument) == melodic.end()) {
                continue;
            }
            const int tick =
                row.tick + ((c.command == kCmdSpecial && (c.info >> 4) == 0xD) ? (c.info & 15) : 0);
            lines[ch].push_back({MidiOf(c.note), tick});
            if (tick < 10188 + kClockOffsetTicks && tick >= last_tick) {
                last_key = MidiOf(c.note);
                last_tick = tick;
            }
        }
    }
    const std::vector<int> theme = MainThemeKeys();
    std::vector<double> heard;  // seconds at which the whole theme began
    for (const auto& [ch, line] : lines) {
        for (size_t at = 0; at + theme.size() <= line.size(); ++at) {
            bool whole = true;
            for (size_t k = 0; k < theme.size() && whole; ++k)
                whole = line[at + k].first == theme[k];
            const double t = line[at].second / kTicksPerSecond;
            // An echo of the same theme a few rows later is the same hearing of it.
            bool again = false;
            for (double h : heard) again = again || std::fabs(h - t) < 2;
            if (whole && !again) heard.push_back(t);
        }
    }
    ASSERT_GE(heard.size(), 2u) << "the main theme is heard whole at least twice";
    EXPECT_GE(*std::max_element(heard.begin(), heard.end()), kShowEndSeconds - 60);
    // A melody sings in the last forty seconds, and the last line comes home to D before the
    // credits fade.
    EXPECT_GE(last_tick / kTicksPerSecond, kShowEndSeconds - 40);
    EXPECT_EQ(last_key % 12, 2) << "key " << last_key << " at tick " << last_tick;
}
