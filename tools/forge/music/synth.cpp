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

SynthSample MakeKick() {
    constexpr int kRate = 22050;
    constexpr int kLength = kRate * 45 / 100;
    std::vector<int32_t> work(kLength);
    uint32_t phase = 0;
    const uint32_t high = PhaseStep(15500, kRate), low = PhaseStep(4300, kRate);
    int64_t pitch_env = kOne, amp_env = kOne, click_env = kOne;
    const int64_t pitch_k = DecayFactor(kRate * 32 / 1000), amp_k = DecayFactor(kRate * 17 / 100),
                  click_k = DecayFactor(kRate * 2 / 1000);
    Noise noise{0x1234567u};
    OnePole click_lp{LowPassCoefficient(3000, kRate)};
    for (int i = 0; i < kLength; ++i) {
        uint32_t step = low + static_cast<uint32_t>(((int64_t{high} - low) * pitch_env) >> 30);
        phase += step;
        int64_t body = (int64_t{Sine32(phase)} * amp_env) >> 30;
        // A little drive rounds the body into a fuller thump.
        body = body * 3 / 2;
        body = body - (body * body / 32768 * body / 32768) / 3;
        int64_t click = (int64_t{LowPass(click_lp, NextNoise(noise))} * click_env) >> 30;
        work[i] = static_cast<int32_t>(body + click / 2);
        pitch_env = (pitch_env * pitch_k) >> 30;
        amp_env = (amp_env * amp_k) >> 30;
        click_env = (click_env * click_k) >> 30;
    }
    FadeIn(work, 8);
    FadeOut(work, kRate / 50);
    return {"kick", ToPcm(work), 0, 0, 64, kRate};
}

SynthSample MakeSnare() {
    constexpr int kRate = 22050;
    constexpr int kLength = kRate * 30 / 100;
    std::vector<int32_t> work(kLength);
    uint32_t p1 = 0, p2 = 0;
    int64_t tone_env = kOne, noise_env = kOne;
    const int64_t tone_k = DecayFactor(kRate * 45 / 1000), noise_k = DecayFactor(kRate * 8 / 100);
    Noise noise{0x9E3779B9u};
    OnePole hp{LowPassCoefficient(900, kRate)}, lp{LowPassCoefficient(6500, kRate)};
    for (int i = 0; i < kLength; ++i) {
        p1 += PhaseStep(18500, kRate);
        p2 += PhaseStep(33000, kRate);
        int64_t tone = (int64_t{Sine32(p1)} * 6 + int64_t{Sine32(p2)} * 3) / 10;
        tone = (tone * tone_env) >> 30;
        int64_t n = LowPass(lp, HighPass(hp, NextNoise(noise)));
        n = (n * noise_env) >> 30;
        work[i] = static_cast<int32_t>(tone + n * 9 / 10);
        tone_env = (tone_env * tone_k) >> 30;
        noise_env = (noise_env * noise_k) >> 30;
    }
    FadeIn(work, 8);
    FadeOut(work, kRate / 50);
    return {"snare", ToPcm(work), 0, 0, 64, kRate};
}

namespace {

// Hi-hats: noise through two high-passes and a softening low-pass, with a metallic ring of
// detuned square partials.
SynthSample MakeHat(const char* name, int length_ms, int tau_ms, uint32_t seed) {
    constexpr int kRate = 22050;
    const int length = kRate * length_ms / 1000;
    std::vector<int32_t> work(length);
    Noise noise{seed};
    OnePole hp1{LowPassCoefficient(5000, kRate)}, hp2{LowPassCoefficient(4000, kRate)},
        lp{LowPassCoefficient(8500, kRate)};
    static const int64_t kPartials[] = {41060, 60880, 73920, 104540, 108000, 160000};
    uint32_t phases[6] = {};
    int64_t env = kOne;
    const int64_t k = DecayFactor(kRate * tau_ms / 1000);
    for (int i = 0; i < length; ++i) {
        int64_t ring = 0;
        for (int j = 0; j < 6; ++j) {
            phases[j] += PhaseStep(kPartials[j], kRate);
            ring += (phases[j] & 0x80000000u) ? 4000 : -4000;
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
    return MakeHat("closed hat", 90, 22, 0xC0FFEEu);
}
SynthSample MakeOpenHat() {
    return MakeHat("open hat", 450, 140, 0xBADF00Du);
}

SynthSample MakeBass() {
    // Additive saw whose brightness falls cycle by cycle, then holds on the last cycle (the loop).
    constexpr int kPeriod = 128;
    constexpr int kCycles = 48;
    std::vector<int32_t> work(kPeriod * kCycles);
    int64_t bright = kOne;
    const int64_t bright_k = DecayFactor(9);
    for (int c = 0; c < kCycles; ++c) {
        int64_t corner8 = 2 * 256 + ((14 * 256 * bright) >> 30);
        std::vector<int32_t> w = SawWeights(40, corner8, 16384);
        int64_t level = 65536 - (16384 * (kOne - bright) >> 30);  // Q16: 1.0 down to 0.75
        for (int i = 0; i < kPeriod; ++i) {
            uint32_t phase16 = static_cast<uint32_t>(i * 65536 / kPeriod);
            int64_t v = Harmonics(phase16, w);
            work[c * kPeriod + i] = static_cast<int32_t>(v * level >> 16);
        }
        if (c + 1 < kCycles - 1) bright = (bright * bright_k) >> 30;
    }
    FadeIn(work, 24);
    SynthSample s{"bass", ToPcm(work), 0, 0, 64, MiddleCRate(kPeriod * 10)};
    s.loop_begin = (kCycles - 1) * kPeriod;
    s.loop_end = kCycles * kPeriod;
    return s;
}

namespace {

// A sustained ensemble: several detuned voices of the same harmonic recipe, all whole numbers
// of cycles in one loop of `loop` samples, after an attack of `attack` samples.
SynthSample MakeEnsemble(const char* name, const std::vector<int32_t>& weights,
                         const std::vector<int>& cycles, const std::vector<int>& gains16,
                         int period, int loop, int attack) {
    std::vector<int32_t> work(attack + loop);
    const uint32_t turn_per_loop = 65536;
    for (int i = 0; i < attack + loop; ++i) {
        int64_t sum = 0;
        for (size_t v = 0; v < cycles.size(); ++v) {
            uint32_t phase16 =
                static_cast<uint32_t>((int64_t{i} * cycles[v] * turn_per_loop / loop) & 0xFFFF);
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

}  // namespace

SynthSample MakePad() {
    constexpr int kPeriod = 64;
    constexpr int kLoopCycles = 128;
    std::vector<int32_t> w = SawWeights(12, 5 * 256, 0);
    return MakeEnsemble("pad", w, {128, 129, 127, 64}, {65536, 52000, 52000, 0}, kPeriod,
                        kPeriod * kLoopCycles, 2048);
}

SynthSample MakeChoir() {
    // Vowel-like: the third to fifth harmonics stand out, as an "ah" does around middle C.
    constexpr int kPeriod = 64;
    static const int32_t kShape[] = {30000, 26000, 52000, 46000, 30000, 14000,
                                     9000,  7000,  3000,  2000,  1000};
    std::vector<int32_t> w(std::begin(kShape), std::end(kShape));
    return MakeEnsemble("choir", w, {127, 129, 126, 130}, {65536, 60000, 50000, 50000}, kPeriod,
                        kPeriod * 128, 4096);
}

SynthSample MakeLead() {
    constexpr int kPeriod = 64;
    std::vector<int32_t> w = SawWeights(9, 5 * 256, 20000);
    return MakeEnsemble("lead", w, {255, 257}, {65536, 46000}, kPeriod, kPeriod * 256, 256);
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
    OnePole hp{LowPassCoefficient(2500, rate)}, lp{LowPassCoefficient(7500, rate)};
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
    constexpr int kRate = 22050;
    constexpr int kLength = kRate * 15 / 10;
    std::vector<int32_t> work = Crash(kRate, kLength, 420, 0xC2A5Au);
    FadeIn(work, 6);
    FadeOut(work, kRate / 5);
    return {"crash", ToPcm(work), 0, 0, 64, kRate};
}
