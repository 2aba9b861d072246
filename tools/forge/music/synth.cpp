#include "forge/music/synth.h"

#include <algorithm>
#include <array>

namespace {

// Fixed point with 30 fraction bits for envelopes and the sine series.
constexpr int64_t kOne = int64_t{1} << 30;
constexpr int kSineBits = 14;
constexpr int kSineSize = 1 << kSineBits;

// Quarter-wave by the Taylor series of sine in Q30, Horner form; the full table by symmetry.
std::array<int16_t, kSineSize> BuildSineTable() {
    constexpr int kQuarter = kSineSize / 4;
    constexpr int64_t kHalfPi = 1686629713;  // pi/2 in Q30
    std::array<int16_t, kQuarter + 1> quarter{};
    for (int k = 0; k <= kQuarter; ++k) {
        int64_t x = kHalfPi * k / kQuarter;
        int64_t x2 = (x * x) >> 30;
        int64_t t = kOne;
        for (int64_t d : {156, 110, 72, 42, 20, 6}) t = kOne - ((x2 * t) >> 30) / d;
        int64_t s = (x * t) >> 30;
        quarter[k] = static_cast<int16_t>(std::min<int64_t>(32767, (s * 32767 + kOne / 2) >> 30));
    }
    std::array<int16_t, kSineSize> table{};
    for (int i = 0; i < kSineSize; ++i) {
        int j = i % kQuarter;
        switch (i / kQuarter) {
            case 0:
                table[i] = quarter[j];
                break;
            case 1:
                table[i] = quarter[kQuarter - j];
                break;
            case 2:
                table[i] = static_cast<int16_t>(-quarter[j]);
                break;
            default:
                table[i] = static_cast<int16_t>(-quarter[kQuarter - j]);
                break;
        }
    }
    return table;
}

const std::array<int16_t, kSineSize>& SineTable() {
    static const std::array<int16_t, kSineSize> table = BuildSineTable();
    return table;
}

// Per-sample decay factor in Q30 that shrinks an envelope by about 1/e every tau samples.
int64_t DecayFactor(int64_t tau) {
    return kOne - kOne / std::max<int64_t>(tau, 1);
}

// e^-x for x >= 0 in Q30: e^-(x/8) as the inverse of the series of e^(x/8), whose terms are
// all positive and small, then squared three times.
int64_t ExpNegative(int64_t x30) {
    const int64_t y = x30 / 8;
    int64_t term = kOne, sum = kOne;
    for (int n = 1; n < 24 && term > 0; ++n) {
        term = (term * y >> 30) / n;
        sum += term;
    }
    int64_t e = (kOne << 30) / sum;
    for (int k = 0; k < 3; ++k) e = e * e >> 30;
    return e;
}

// One-pole low-pass coefficient in Q16 for a cut-off fc at rate fs: 1 - e^(-2*pi*fc/fs), which
// stays below 1 for every cut-off, so the filter always filters.
int32_t LowPassCoefficient(int32_t fc, int32_t fs) {
    constexpr int64_t kTwoPi = 6746518852;  // 2*pi in Q30
    const int64_t x = kTwoPi * fc / fs;
    return static_cast<int32_t>((kOne - ExpNegative(x)) >> 14);
}

struct OnePole {
    int32_t a;  // Q16
    int64_t y = 0;
};
int32_t LowPass(OnePole& f, int32_t x) {
    f.y += ((x - f.y) * f.a) >> 16;
    return static_cast<int32_t>(f.y);
}
int32_t HighPass(OnePole& f, int32_t x) {
    return x - LowPass(f, x);
}

// Phase increment (1/2^32 turns a sample) for a frequency in Hz times 100 at rate fs.
uint32_t PhaseStep(int64_t hz100, int64_t fs) {
    return static_cast<uint32_t>((hz100 << 32) / (fs * 100));
}

int32_t Sine32(uint32_t phase) {
    return SineTable()[phase >> (32 - kSineBits)];
}

// Scales a working buffer so its peak meets 127 and stores it as 8-bit samples.
std::vector<int8_t> ToPcm(const std::vector<int32_t>& work) {
    int64_t peak = 1;
    for (int32_t v : work) peak = std::max<int64_t>(peak, v < 0 ? -int64_t{v} : v);
    std::vector<int8_t> pcm(work.size());
    for (size_t i = 0; i < work.size(); ++i) {
        int64_t v = int64_t{work[i]} * 127;
        // Round half away from zero, symmetrically for both signs.
        int64_t q = v >= 0 ? (v + peak / 2) / peak : -((-v + peak / 2) / peak);
        pcm[i] = static_cast<int8_t>(std::clamp<int64_t>(q, -127, 127));
    }
    return pcm;
}

// A short linear fade at the very start of a one-shot sample, so it never starts with a step.
void FadeIn(std::vector<int32_t>& work, int n) {
    for (int i = 0; i < n && i < static_cast<int>(work.size()); ++i) {
        work[i] = static_cast<int32_t>(int64_t{work[i]} * i / n);
    }
}

// A fade over the last n samples, so a one-shot sample ends on silence.
void FadeOut(std::vector<int32_t>& work, int n) {
    int size = static_cast<int>(work.size());
    for (int i = 0; i < n && i < size; ++i) {
        work[size - 1 - i] = static_cast<int32_t>(int64_t{work[size - 1 - i]} * i / n);
    }
}

// Rate at which C-4 must play a waveform of `period` samples (times 10 for half samples) to
// sound middle C.
uint32_t MiddleCRate(int64_t period10) {
    return static_cast<uint32_t>((kMiddleC10000 * period10 + 50000) / 100000);
}

// Sum of harmonics 1..weights.size() of a wave whose phase is given in 1/65536 turns; weights
// in Q16 of the fundamental.
int64_t Harmonics(uint32_t phase16, const std::vector<int32_t>& weights) {
    int64_t sum = 0;
    for (size_t h = 0; h < weights.size(); ++h) {
        uint32_t p = (phase16 * static_cast<uint32_t>(h + 1)) & 0xFFFF;
        sum += int64_t{SineOfPhase(p)} * weights[h];
    }
    return sum >> 16;
}

// Saw-like weights 1/h, rolled off as a gentle low-pass at harmonic `corner` (Q8).
std::vector<int32_t> SawWeights(int count, int64_t corner8, int odd_boost16) {
    std::vector<int32_t> w(count);
    for (int h = 1; h <= count; ++h) {
        int64_t c2 = corner8 * corner8;
        int64_t h2 = int64_t{h} * h * 65536;
        int64_t shape = (c2 << 16) / (c2 + h2);  // Q16
        int64_t v = (int64_t{65536} / h) * shape >> 16;
        if (h % 2 == 1) v = v * (65536 + odd_boost16) >> 16;
        w[h - 1] = static_cast<int32_t>(v);
    }
    return w;
}

}  // namespace

int32_t SineOfPhase(uint32_t phase16) {
    return SineTable()[(phase16 & 0xFFFF) >> 2];
}

int32_t NextNoise(Noise& noise) {
    uint32_t x = noise.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise.state = x;
    return static_cast<int32_t>(x >> 16) - 32768;
}

namespace {

// Drums and cymbals are sampled at 44.1 kHz, so their noise reaches the top of the hearing.
constexpr int kDrumRate = 44100;

// x in Q15 driven into a soft limit that never folds back: x is held to full scale first, then
// rounded off as 1.5x - 0.5x^3, whose slope falls to zero at full scale.
int64_t SoftLimit(int64_t x) {
    x = std::clamp<int64_t>(x, -32767, 32767);
    return (x * 3 - x * x / 32768 * x / 32768) / 2;
}

// Chamberlin state-variable filter in Q16: the low-pass output of a cut-off given as a fraction
// of the sample rate (Q16 of a turn per sample, below 1/6) and a damping (Q16, 2 = no resonance).
struct StateVariable {
    int64_t low = 0, band = 0;
};
int64_t ResonantLowPass(StateVariable& f, int64_t x, uint32_t cutoff16, int64_t damping16) {
    // f = 2 sin(pi * fc / fs)
    const int64_t k = 2 * int64_t{SineOfPhase(cutoff16 / 2)} * 2;  // Q16
    f.low += (k * f.band) >> 16;
    const int64_t high = x - f.low - ((damping16 * f.band) >> 16);
    f.band += (k * high) >> 16;
    return f.low;
}

}  // namespace

SynthSample MakeKick() {
    // A sine that falls from 170 Hz to 52 Hz, gently limited so its first cycles are its
    // loudest, with a knock in its first milliseconds: a short high blip and a tick of noise.
    constexpr int kRate = 22050;
    constexpr int kLength = kRate * 40 / 100;
    std::vector<int32_t> work(kLength);
    uint32_t phase = 0, knock_phase = 0;
    const uint32_t high = PhaseStep(17000, kRate), low = PhaseStep(5200, kRate);
    int64_t pitch_env = kOne, amp_env = kOne, knock_env = kOne;
    const int64_t pitch_k = DecayFactor(kRate * 30 / 1000), amp_k = DecayFactor(kRate * 12 / 100),
                  knock_k = DecayFactor(kRate * 25 / 10000);
    Noise noise{0x1234567u};
    OnePole knock_lp{LowPassCoefficient(4000, kRate)};
    for (int i = 0; i < kLength; ++i) {
        phase += low + static_cast<uint32_t>(((int64_t{high} - low) * pitch_env) >> 30);
        knock_phase += PhaseStep(160000, kRate);
        int64_t body = SoftLimit(int64_t{Sine32(phase)} * amp_env >> 30);
        int64_t knock = int64_t{Sine32(knock_phase)} / 2 + LowPass(knock_lp, NextNoise(noise));
        knock = (knock * knock_env) >> 30;
        work[i] = static_cast<int32_t>(body + knock * 3 / 4);
        pitch_env = (pitch_env * pitch_k) >> 30;
        amp_env = (amp_env * amp_k) >> 30;
        knock_env = (knock_env * knock_k) >> 30;
    }
    FadeIn(work, 4);
    FadeOut(work, kRate / 50);
    return {"kick", ToPcm(work), 0, 0, 64, kRate};
}

SynthSample MakeSnare() {
    // A drum body of two falling tones near 190 and 240 Hz under a burst of noise, and a
    // brighter, shorter hiss on top that makes the crack.
    constexpr int kRate = kDrumRate;
    constexpr int kLength = kRate * 26 / 100;
    std::vector<int32_t> work(kLength);
    uint32_t p1 = 0, p2 = 0;
    int64_t tone_env = kOne, bend = kOne, noise_env = kOne, bright_env = kOne;
    const int64_t tone_k = DecayFactor(kRate * 70 / 1000), bend_k = DecayFactor(kRate * 12 / 1000),
                  noise_k = DecayFactor(kRate * 85 / 1000),
                  bright_k = DecayFactor(kRate * 35 / 1000);
    Noise noise{0x9E3779B9u};
    OnePole body_hp{LowPassCoefficient(1000, kRate)}, body_lp{LowPassCoefficient(7000, kRate)},
        bright_hp{LowPassCoefficient(5000, kRate)};
    for (int i = 0; i < kLength; ++i) {
        // Both tones start a fifth sharp and settle within a few milliseconds.
        const int64_t sharp = 65536 + ((32768 * bend) >> 30);  // Q16
        p1 += static_cast<uint32_t>(int64_t{PhaseStep(19000, kRate)} * sharp >> 16);
        p2 += static_cast<uint32_t>(int64_t{PhaseStep(24000, kRate)} * sharp >> 16);
        int64_t tone = (int64_t{Sine32(p1)} * 7 + int64_t{Sine32(p2)} * 4) / 10;
        tone = (tone * tone_env) >> 30;
        const int32_t n = NextNoise(noise);
        int64_t rattle = LowPass(body_lp, HighPass(body_hp, n));
        rattle = (rattle * noise_env) >> 30;
        int64_t bright = HighPass(bright_hp, n);
        bright = (bright * bright_env) >> 30;
        // Driven a little into the limit, so its body carries for longer at the same peak.
        work[i] = static_cast<int32_t>(SoftLimit((tone + rattle * 4 / 5 + bright / 2) * 3 / 2));
        tone_env = (tone_env * tone_k) >> 30;
        bend = (bend * bend_k) >> 30;
        noise_env = (noise_env * noise_k) >> 30;
        bright_env = (bright_env * bright_k) >> 30;
    }
    FadeIn(work, 8);
    FadeOut(work, kRate / 40);
    return {"snare", ToPcm(work), 0, 0, 64, kRate};
}

namespace {

// Hi-hats: noise through two high-passes with a metallic ring of detuned square partials, and
// a low-pass high up that only takes the edge off.
SynthSample MakeHat(const char* name, int length_ms, int tau_ms, uint32_t seed) {
    constexpr int kRate = kDrumRate;
    const int length = kRate * length_ms / 1000;
    std::vector<int32_t> work(length);
    Noise noise{seed};
    OnePole hp1{LowPassCoefficient(7000, kRate)}, hp2{LowPassCoefficient(5500, kRate)},
        lp{LowPassCoefficient(11000, kRate)};
    static const int64_t kPartials[] = {41060, 60880, 73920, 104540, 108000, 160000};
    uint32_t phases[6] = {};
    int64_t env = kOne;
    const int64_t k = DecayFactor(kRate * tau_ms / 1000);
    for (int i = 0; i < length; ++i) {
        int64_t ring = 0;
        for (int j = 0; j < 6; ++j) {
            phases[j] += PhaseStep(kPartials[j] * 2, kRate);
            ring += (phases[j] & 0x80000000u) ? 3000 : -3000;
        }
        int64_t x = NextNoise(noise) / 2 + ring;
        int64_t y = LowPass(lp, HighPass(hp2, HighPass(hp1, static_cast<int32_t>(x))));
        work[i] = static_cast<int32_t>((y * env) >> 30);
        env = (env * k) >> 30;
    }
    FadeIn(work, 4);
    FadeOut(work, kRate / 100);
    return {name, ToPcm(work), 0, 0, 64, kRate};
}

}  // namespace

SynthSample MakeClosedHat() {
    return MakeHat("closed hat", 80, 18, 0xC0FFEEu);
}
SynthSample MakeOpenHat() {
    return MakeHat("open hat", 420, 120, 0xBADF00Du);
}

SynthSample MakeBass() {
    // A saw through a resonant low-pass whose cut-off falls from the twentieth harmonic to the
    // third over the first thirty cycles: the note opens bright and closes with a "wow". It
    // then holds, and the loop is its last cycle. A later sample offset starts a note darker.
    constexpr int kPeriod = 128;
    constexpr int kCycles = 48;
    constexpr int kSweepCycles = 30;
    const std::vector<int32_t> saw = SawWeights(40, 60 * 256, 0);
    std::vector<int32_t> wave(kPeriod);
    for (int i = 0; i < kPeriod; ++i) {
        wave[i] = static_cast<int32_t>(Harmonics(static_cast<uint32_t>(i * 65536 / kPeriod), saw));
    }
    std::vector<int32_t> work(kPeriod * kCycles);
    StateVariable filter;
    int64_t sweep = kOne;
    const int64_t sweep_k = DecayFactor(kPeriod * kSweepCycles / 5);
    for (int i = 0; i < kPeriod * kCycles; ++i) {
        // Cut-off in harmonics of the wave (Q16): 3 + 17 * sweep, held once the sweep is done.
        const int64_t harmonic16 = 3 * 65536 + ((17 * 65536 * sweep) >> 30);
        const uint32_t cutoff16 = static_cast<uint32_t>(harmonic16 / kPeriod);
        const int64_t y = ResonantLowPass(filter, wave[i % kPeriod] / 2, cutoff16, 26000);
        work[i] = static_cast<int32_t>(y);
        if (i < kPeriod * kSweepCycles) sweep = (sweep * sweep_k) >> 30;
    }
    FadeIn(work, 24);
    SynthSample s{"bass", ToPcm(work), 0, 0, 64, MiddleCRate(kPeriod * 10)};
    s.loop_begin = (kCycles - 1) * kPeriod;
    s.loop_end = kCycles * kPeriod;
    return s;
}

namespace {

// A sustained ensemble: several detuned voices of one harmonic recipe, all whole numbers of
// cycles in one loop of `loop` samples, after an attack of `attack` samples. `shape(h, t)`
// gives harmonic h's weight (Q16) at loop position t (Q16 of a turn), so the timbre moves
// through the loop and comes back where it began.
template <typename Shape>
SynthSample MakeEnsemble(const char* name, int harmonics, Shape shape,
                         const std::vector<int>& cycles, const std::vector<int>& gains16,
                         int period, int loop, int attack) {
    std::vector<int32_t> work(attack + loop);
    std::vector<int32_t> weights(harmonics);
    for (int i = 0; i < attack + loop; ++i) {
        const uint32_t at =
            static_cast<uint32_t>(int64_t{(i - attack + loop) % loop} * 65536 / loop);
        for (int h = 0; h < harmonics; ++h) weights[h] = shape(h + 1, at);
        int64_t sum = 0;
        for (size_t v = 0; v < cycles.size(); ++v) {
            uint32_t phase16 =
                static_cast<uint32_t>((int64_t{i} * cycles[v] * 65536 / loop) & 0xFFFF);
            sum += Harmonics(phase16, weights) * gains16[v] >> 16;
        }
        if (i < attack) sum = sum * i / attack;
        work[i] = static_cast<int32_t>(sum);
    }
    SynthSample s{name, ToPcm(work), 0, 0, 64, MiddleCRate(int64_t{period} * 10)};
    s.loop_begin = attack;
    s.loop_end = attack + loop;
    return s;
}

// w scaled by 1 - depth/2 + depth/2 * sin(turn), depth in Q16.
int32_t Swing(int32_t w, uint32_t turn16, int32_t depth16) {
    const int64_t gain = 65536 - depth16 / 2 + (int64_t{depth16} / 2 * SineOfPhase(turn16) >> 15);
    return static_cast<int32_t>(int64_t{w} * gain >> 16);
}

}  // namespace

SynthSample MakePad() {
    // Strings: a soft saw whose upper harmonics swell and ebb one after another through the
    // loop, like a slow phaser.
    constexpr int kPeriod = 64;
    const std::vector<int32_t> saw = SawWeights(14, 6 * 256, 0);
    auto shape = [&saw](int h, uint32_t at) {
        return h <= 2 ? saw[h - 1]
                      : Swing(saw[h - 1], at * 2 + static_cast<uint32_t>(h) * 9000, 52000);
    };
    return MakeEnsemble("pad", 14, shape, {128, 129, 127}, {65536, 52000, 52000}, kPeriod,
                        kPeriod * 128, 2048);
}

SynthSample MakeChoir() {
    // Voices that move between "ah" (third to fifth harmonics strong) and "oh" (second and
    // third) and back over the loop.
    constexpr int kPeriod = 64;
    static const int32_t kAh[] = {30000, 26000, 52000, 46000, 30000, 14000,
                                  9000,  7000,  3000,  2000,  1000};
    static const int32_t kOh[] = {40000, 50000, 40000, 16000, 8000, 4000,
                                  2500,  2000,  1000,  500,   300};
    auto shape = [](int h, uint32_t at) {
        const int64_t blend = 32768 + (int64_t{SineOfPhase(at)} >> 1);  // Q16, 0..1
        return static_cast<int32_t>((kAh[h - 1] * blend + kOh[h - 1] * (65536 - blend)) >> 16);
    };
    return MakeEnsemble("choir", 11, shape, {127, 129, 126, 130}, {65536, 60000, 50000, 50000},
                        kPeriod, kPeriod * 128, 4096);
}

SynthSample MakeLead() {
    // A bright saw of two voices whose odd harmonics come and go through the loop: it turns
    // hollow and back, a little like a pulse whose width wanders.
    constexpr int kPeriod = 64;
    const std::vector<int32_t> saw = SawWeights(12, 7 * 256, 0);
    auto shape = [&saw](int h, uint32_t at) {
        return h % 2 == 1 && h > 1 ? Swing(saw[h - 1], at, 60000) * 3 / 2 : saw[h - 1];
    };
    return MakeEnsemble("lead", 12, shape, {255, 257}, {65536, 46000}, kPeriod, kPeriod * 256, 256);
}

SynthSample MakeFlute() {
    // The soft colour of the lead: nearly a sine, a faint second and third harmonic that
    // breathe through the loop, and a puff of noise at the start.
    constexpr int kPeriod = 64;
    auto shape = [](int h, uint32_t at) {
        static const int32_t kWeights[] = {65536, 12000, 6000, 1500};
        return h == 1 ? kWeights[0] : Swing(kWeights[h - 1], at + h * 20000, 40000);
    };
    SynthSample s =
        MakeEnsemble("flute", 4, shape, {128, 129}, {65536, 30000}, kPeriod, kPeriod * 128, 512);
    // The breath: noise over the attack, fading as the tone comes up.
    Noise noise{0xF107Eu};
    OnePole soft{LowPassCoefficient(3000, static_cast<int32_t>(s.c4_rate))};
    for (int i = 0; i < 1200; ++i) {
        const int v =
            s.pcm[i] + static_cast<int>(LowPass(soft, NextNoise(noise)) * (1200 - i) / 1200 / 1200);
        s.pcm[i] = static_cast<int8_t>(std::clamp(v, -127, 127));
    }
    return s;
}

SynthSample MakeSquare() {
    // A hollow square of odd harmonics in two voices a few cents apart: the hook that comes in
    // at the climax, and plays chords as fast arpeggios.
    constexpr int kPeriod = 64;
    auto shape = [](int h, uint32_t) {
        return h % 2 == 1 ? static_cast<int32_t>(65536 / h * 18 / (18 + h)) : 0;
    };
    return MakeEnsemble("square", 15, shape, {255, 257}, {65536, 50000}, kPeriod, kPeriod * 256,
                        128);
}

SynthSample MakeBlip() {
    // A short bright blip for each typed letter: a sine with its second and third harmonics
    // and a click of its own, gone in less than half a second.
    constexpr int kPeriod = 64;
    const int kRate = static_cast<int>(MiddleCRate(kPeriod * 10));
    const int length = kRate * 40 / 100;
    std::vector<int32_t> work(length);
    int64_t env = kOne, bright = kOne;
    const int64_t env_k = DecayFactor(kRate * 16 / 100), bright_k = DecayFactor(kRate * 3 / 100);
    for (int i = 0; i < length; ++i) {
        const uint32_t phase = static_cast<uint32_t>(int64_t{i} * 65536 / kPeriod);
        int64_t v = SineOfPhase(phase & 0xFFFF) + ((int64_t{SineOfPhase((phase * 2) & 0xFFFF)} / 2 +
                                                    SineOfPhase((phase * 3) & 0xFFFF) / 2) *
                                                       bright >>
                                                   30);
        work[i] = static_cast<int32_t>((v * env) >> 30);
        env = (env * env_k) >> 30;
        bright = (bright * bright_k) >> 30;
    }
    FadeIn(work, 8);
    FadeOut(work, kRate / 50);
    return {"blip", ToPcm(work), 0, 0, 64, static_cast<uint32_t>(kRate)};
}

SynthSample MakePluck() {
    // Karplus-Strong: a delay line of 64 samples filled with soft noise, averaged and damped.
    constexpr int kDelay = 64;
    constexpr int kLength = 20000;
    std::vector<int32_t> work(kLength);
    Noise noise{0x5EED5u};
    OnePole soften{LowPassCoefficient(2500, 16000)};
    std::vector<int32_t> line(kDelay);
    for (int i = 0; i < kDelay; ++i) line[i] = LowPass(soften, NextNoise(noise));
    // The averaging keeps whatever mean the burst has: take it out, or the string rings on a
    // slowly decaying offset.
    int64_t mean = 0;
    for (int32_t v : line) mean += v;
    mean /= kDelay;
    for (int32_t& v : line) v -= static_cast<int32_t>(mean);
    int32_t previous = line[kDelay - 1];
    for (int i = 0; i < kLength; ++i) {
        int32_t out = line[i % kDelay];
        int32_t next = static_cast<int32_t>((int64_t{out} + previous) * 65210 / (2 * 65536));
        previous = out;
        line[i % kDelay] = next;
        work[i] = out;
    }
    FadeIn(work, 8);
    FadeOut(work, 2000);
    // The averaging delays the wave by half a sample: the period is 64.5 samples.
    return {"pluck", ToPcm(work), 0, 0, 64, MiddleCRate(645)};
}

SynthSample MakeBell() {
    // Two-operator FM: carrier at 64 samples a cycle, modulator at twice that, and a faint
    // inharmonic partial; the modulation index falls faster than the level.
    constexpr int kPeriod = 64;
    const int kRate = static_cast<int>(MiddleCRate(kPeriod * 10));
    const int length = kRate * 16 / 10;
    std::vector<int32_t> work(length);
    int64_t env = kOne, index_env = kOne;
    const int64_t env_k = DecayFactor(kRate * 55 / 100), index_k = DecayFactor(kRate * 12 / 100);
    for (int i = 0; i < length; ++i) {
        uint32_t carrier = static_cast<uint32_t>(int64_t{i} * 65536 / kPeriod);
        uint32_t modulator = carrier * 2;
        uint32_t partial = static_cast<uint32_t>(int64_t{i} * 65536 * 7 / (2 * kPeriod));
        int64_t index = 26000 + ((int64_t{26000} * index_env) >> 30);  // phase units
        int64_t m = int64_t{SineOfPhase(modulator & 0xFFFF)} * index / 32767;
        int64_t v = SineOfPhase(static_cast<uint32_t>(carrier + m) & 0xFFFF);
        v += (int64_t{SineOfPhase(partial & 0xFFFF)} * index_env >> 30) / 5;
        work[i] = static_cast<int32_t>((v * env) >> 30);
        env = (env * env_k) >> 30;
        index_env = (index_env * index_k) >> 30;
    }
    FadeIn(work, 16);
    FadeOut(work, kRate / 20);
    return {"bell", ToPcm(work), 0, 0, 64, static_cast<uint32_t>(kRate)};
}

namespace {

// A crash: bright noise with a metallic ring, decaying over tau_ms.
std::vector<int32_t> Crash(int rate, int length, int tau_ms, uint32_t seed) {
    std::vector<int32_t> work(length);
    Noise noise{seed};
    OnePole hp{LowPassCoefficient(2500, rate)}, lp{LowPassCoefficient(rate / 4, rate)};
    uint32_t ring = 0;
    int64_t env = kOne;
    const int64_t k = DecayFactor(int64_t{rate} * tau_ms / 1000);
    for (int i = 0; i < length; ++i) {
        ring += PhaseStep(43300, rate);
        int64_t x = NextNoise(noise);
        x = x * (3 + ((ring & 0x80000000u) ? 1 : -1)) / 3;
        int64_t y = LowPass(lp, HighPass(hp, static_cast<int32_t>(x)));
        work[i] = static_cast<int32_t>((y * env) >> 30);
        env = (env * k) >> 30;
    }
    return work;
}

}  // namespace

SynthSample MakeImpact() {
    // A falling boom under a long crash: the hit of a white flash.
    constexpr int kRate = 22050;
    constexpr int kLength = kRate * 26 / 10;
    std::vector<int32_t> work = Crash(kRate, kLength, 700, 0xF1A5Bu);
    uint32_t phase = 0;
    const uint32_t high = PhaseStep(9000, kRate), low = PhaseStep(3300, kRate);
    int64_t pitch_env = kOne, amp_env = kOne;
    const int64_t pitch_k = DecayFactor(kRate * 12 / 100), amp_k = DecayFactor(kRate * 55 / 100);
    for (int i = 0; i < kLength; ++i) {
        phase += low + static_cast<uint32_t>(((int64_t{high} - low) * pitch_env) >> 30);
        int64_t boom = (int64_t{Sine32(phase)} * amp_env) >> 30;
        work[i] = static_cast<int32_t>(int64_t{work[i]} * 5 / 10 + boom * 9 / 10);
        pitch_env = (pitch_env * pitch_k) >> 30;
        amp_env = (amp_env * amp_k) >> 30;
    }
    FadeIn(work, 8);
    FadeOut(work, kRate / 5);
    return {"impact", ToPcm(work), 0, 0, 64, kRate};
}

SynthSample MakeRiser() {
    // A crash played backwards: it swells and stops dead on the beat it leads into.
    constexpr int kRate = 22050;
    constexpr int kLength = kRate * 16 / 10;
    std::vector<int32_t> work = Crash(kRate, kLength, 450, 0xAB5E1u);
    std::reverse(work.begin(), work.end());
    FadeOut(work, 64);
    return {"riser", ToPcm(work), 0, 0, 64, kRate};
}

SynthSample MakeCrash() {
    constexpr int kRate = kDrumRate;
    constexpr int kLength = kRate * 14 / 10;
    std::vector<int32_t> work = Crash(kRate, kLength, 480, 0xC2A5Au);
    FadeIn(work, 6);
    FadeOut(work, kRate / 5);
    return {"crash", ToPcm(work), 0, 0, 64, kRate};
}

SynthSample MakeWind() {
    // Looped band-limited noise for long sweeps: played low and slid up while it swells, it
    // is the wind that builds to the climax. The loop's seam is crossfaded.
    constexpr int kRate = 22050;
    constexpr int kLoop = 16384, kFade = 2048;
    std::vector<int32_t> noise(kLoop + kFade);
    Noise source{0x3D5EEDu};
    OnePole hp{LowPassCoefficient(400, kRate)}, lp{LowPassCoefficient(3500, kRate)};
    for (int32_t& v : noise) v = LowPass(lp, HighPass(hp, NextNoise(source)));
    std::vector<int32_t> work(noise.begin(), noise.begin() + kLoop);
    for (int i = 0; i < kFade; ++i) {
        // The tail beyond the loop fades into its head, so the loop runs on without a click.
        work[i] = static_cast<int32_t>(
            (int64_t{noise[kLoop + i]} * (kFade - i) + int64_t{noise[i]} * i) / kFade);
    }
    SynthSample s{"wind", ToPcm(work), 0, 0, 64, kRate};
    s.loop_begin = 0;
    s.loop_end = kLoop;
    return s;
}

SynthSample StartingLater(SynthSample sample, uint32_t frames) {
    sample.pcm.insert(sample.pcm.begin(), frames, int8_t{0});
    if (sample.loop_end != 0) {
        sample.loop_begin += frames;
        sample.loop_end += frames;
    }
    return sample;
}
