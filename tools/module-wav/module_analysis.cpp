/*
 * Renders module bytes to float PCM through libopenmpt and reduces that PCM to figures. The gated
 * and sliding loudness measures pass both channels through a K-weighting filter, add the squares
 * up in 0.1 s segments and slide windows over those segments. Stretch measures turn seconds into
 * clamped frame numbers and walk the samples directly. Stems come from overwriting the other
 * samples' data in a copy of the module before it is rendered, which keeps a stem aligned with the
 * mix so that one can be subtracted from the other. Filters start from zero in each measurement,
 * so no state passes between calls.
 */
#include "module_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <libopenmpt/libopenmpt.hpp>

namespace {

// In LUFS. Windows at or below this level count neither for the integrated loudness nor for the
// range.
constexpr double kAbsoluteGate = -70.0;
constexpr double kSegment = 0.1;  // seconds: the step of every gated or sliding measure

// Little-endian: bytes 34 12 give 0x1234. A read that would pass the end gives 0, so callers need
// no bounds check of their own.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return at + 1 < b.size() ? b[at] | (b[at + 1] << 8) : 0;
}
// Each half is bounds-checked separately, so a value cut off after two bytes keeps its low half.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return Get16(b, at) | (Get16(b, at + 2) << 16);
}

// `read` fills the buffer with up to 4096 frames and returns how many it wrote; 0 ends the loop.
// The buffer has room for stereo, and a mono reader uses only its first half.
template <typename Read>
std::vector<float> Render(const std::vector<uint8_t>& module, int channels, Read read) {
    openmpt::module mod(std::vector<char>(module.begin(), module.end()));
    // Zero repeats plays the module once. With endless repeat the loop below would never receive 0
    // frames.
    mod.set_repeat_count(0);
    std::vector<float> out, buffer(4096 * 2);
    for (;;) {
        size_t got = read(mod, buffer.data());
        if (got == 0) break;
        // `got` counts frames, not floats: 4096 stereo frames append 8192 values.
        out.insert(out.end(), buffer.begin(), buffer.begin() + got * channels);
    }
    return out;
}

// A biquad in direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value has to move first; setting x1 before x2 would lose the previous input.
        // The same holds for y1 and y2.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting of BS.1770 at any rate: a high shelf for the head, then the RLB high-pass.
struct KWeighting {
    Biquad shelf, rlb;
    explicit KWeighting(int rate) {
        // The tangent prewarps the corner frequency for the bilinear transform, which lets the
        // same analogue constants serve any sample rate.
        double k = std::tan(M_PI * 1681.974450955533 / rate);
        const double q = 0.7071752369554196;
        double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
        double a0 = 1 + k / q + k * k;
        // The order is b0, b1, b2, a1, a2, as Biquad declares them. Everything is divided by a0
        // because Step assumes a leading coefficient of 1. The delay fields keep their zero
        // defaults.
        shelf = {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                 (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
        k = std::tan(M_PI * 38.13547087602444 / rate);
        const double q2 = 0.5003270373238773;
        a0 = 1 + k / q2 + k * k;
        // The numerator 1, -2, 1 sums to zero, so a constant offset in the signal does not count
        // as loudness.
        rlb = {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q2 + k * k) / a0};
    }
    double Step(double x) { return rlb.Step(shelf.Step(x)); }
};

// Sum over each 0.1 s segment of the squared K-weighted samples of both channels, and the
// frames of one segment.
std::vector<double> SegmentEnergies(const StereoRender& r, size_t first, size_t frames,
                                    size_t* per_segment) {
    // 4800 frames at 48000 Hz; a fraction is cut off.
    const size_t n = static_cast<size_t>(r.rate * kSegment);
    *per_segment = n;
    KWeighting left(r.rate), right(r.rate);
    std::vector<double> energy;
    double sum = 0;
    size_t in = 0;
    // Both the requested count and the end of the render stop the loop. A last segment with fewer
    // than n frames is never pushed.
    for (size_t f = first; f < first + frames && f < r.Frames(); ++f) {
        double a = left.Step(r.pcm[2 * f]), b = right.Step(r.pcm[2 * f + 1]);
        sum += a * a + b * b;
        if (++in == n) {
            energy.push_back(sum);
            sum = 0;
            in = 0;
        }
    }
    return energy;
}

// The argument is the sum of both channels' mean squares. Silence gives -200 instead of the
// logarithm of zero, which lies below every gate used here.
double Lufs(double mean_square) {
    return mean_square > 0 ? -0.691 + 10 * std::log10(mean_square) : -200.0;
}

// Loudness of every window of `width` segments, stepped by one segment.
std::vector<double> WindowLoudness(const std::vector<double>& energy, size_t per_segment,
                                   size_t width) {
    std::vector<double> out;
    double sum = 0;
    for (size_t i = 0; i < energy.size(); ++i) {
        sum += energy[i];
        // Keeps a running sum: the segment that leaves the window is subtracted. With width 4 the
        // first result appears at i = 3 and covers segments 0 to 3, so out[i] starts at segment i.
        if (i >= width) sum -= energy[i - width];
        // Repeated adding and subtracting can leave a tiny negative remainder in silence, hence
        // the clamp.
        if (i + 1 >= width) out.push_back(Lufs(std::max(0.0, sum) / (width * per_segment)));
    }
    return out;
}

// Averages power, not decibels: each loudness above the gate is turned back into a mean square,
// the inverse of Lufs. When nothing passes the gate the result is -200.
double MeanPowerLufs(const std::vector<double>& loudness, double gate) {
    double sum = 0;
    size_t n = 0;
    for (double l : loudness) {
        if (l > gate) {
            sum += std::pow(10.0, (l + 0.691) / 10);
            ++n;
        }
    }
    return n > 0 ? Lufs(sum / n) : -200.0;
}

// In-place radix-2 transform; the size must be a power of two. The result is not scaled, so
// BandPower divides the factor n out.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Puts the input in bit-reversed order, with j counting in reversed bits. For n = 8, i = 1
    // gives j = 4 and the two are swapped; at i = 4, j is 1 and the i < j test keeps them from
    // being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins pairs of half-length transforms, doubling the length each round; w walks round the
    // unit circle by one step per k.
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Negative times give frame 0 and times past the end give Frames(), so callers may ask for a
// lead-in before the start or a stretch beyond the end.
size_t FrameAt(const StereoRender& r, double seconds) {
    if (seconds <= 0) return 0;
    return std::min(r.Frames(), static_cast<size_t>(seconds * r.rate));
}

}  // namespace

// The last edge lies far above half of any audio rate, so the top band takes all that is left.
const double BandBalance::kEdges[kBands + 1] = {0, 60, 250, 2000, 8000, 1e9};

StereoRender RenderModule(const std::vector<uint8_t>& module, int rate) {
    StereoRender r;
    r.rate = rate;
    r.pcm = Render(module, 2, [rate](openmpt::module& m, float* buffer) {
        return m.read_interleaved_stereo(rate, 4096, buffer);
    });
    return r;
}

std::vector<float> RenderModuleMono(const std::vector<uint8_t>& module, int rate) {
    return Render(module, 1,
                  [rate](openmpt::module& m, float* buffer) { return m.read(rate, 4096, buffer); });
}

std::vector<ModuleSample> ReadS3mSamples(const std::vector<uint8_t>& m) {
    std::vector<ModuleSample> out;
    // The S3M signature sits at 0x2C; the header is 0x60 bytes long and the order list follows it.
    if (m.size() < 0x60 || std::string(m.begin() + 0x2C, m.begin() + 0x30) != "SCRM") return out;
    const uint32_t orders = Get16(m, 0x20), instruments = Get16(m, 0x22);
    for (uint32_t i = 0; i < instruments; ++i) {
        // The pointer table comes after the orders and counts in 16-byte paragraphs. With 20
        // orders, instrument 2 has its pointer at 0x60 + 20 + 4 = 0x78, and a value of 0x0010
        // there means offset 0x100.
        size_t at = Get16(m, 0x60 + orders + 2 * i) * size_t{16};
        // The whole 0x50-byte instrument header must fit, which covers the direct m[at + ...]
        // reads below. One bad instrument empties the entire list.
        if (at + 0x50 > m.size()) return {};
        ModuleSample s;
        for (size_t k = 0; k < 28 && m[at + 0x30 + k] != 0; ++k) s.name += char(m[at + 0x30 + k]);
        // A 24-bit paragraph number stored high byte first, then the low 16 bits: 01 and 0x0002
        // give 0x10002 * 16 = 0x100020.
        s.data_at = ((size_t{m[at + 0x0D]} << 16) | Get16(m, at + 0x0E)) * 16;
        // Only type 1 holds PCM. Other types stay in the list with length 0, so an index here is
        // still the instrument number less one.
        s.length = m[at] == 1 ? Get32(m, at + 0x10) : 0;
        if (s.data_at + s.length > m.size()) return {};
        // The data is unsigned with 128 as silence: a byte of 0 gives 128 and 255 gives 127.
        for (uint32_t k = 0; k < s.length; ++k)
            s.peak = std::max(s.peak, std::abs(int{m[s.data_at + k]} - 128));
        out.push_back(s);
    }
    return out;
}

namespace {

// Overwrites the data of rejected samples with the silent midpoint 128. Sizes, offsets and
// patterns stay as they were, so the copy plays with the timing of the original. A module without
// readable samples comes back unchanged.
template <typename Keep>
std::vector<uint8_t> KeepOnlySamplesWhere(const std::vector<uint8_t>& module, Keep keep) {
    std::vector<uint8_t> out = module;
    std::vector<ModuleSample> samples = ReadS3mSamples(module);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (keep(i, samples[i])) continue;
        std::fill_n(out.begin() + samples[i].data_at, samples[i].length, uint8_t{128});
    }
    return out;
}

}  // namespace

std::vector<uint8_t> KeepOnlySample(const std::vector<uint8_t>& module, size_t keep) {
    return KeepOnlySamplesWhere(module, [&](size_t i, const ModuleSample&) { return i == keep; });
}

std::vector<uint8_t> KeepOnlySamplesNamed(const std::vector<uint8_t>& module,
                                          const std::string& name) {
    return KeepOnlySamplesWhere(module,
                                [&](size_t, const ModuleSample& s) { return s.name == name; });
}

Loudness MeasureLoudness(const StereoRender& r) {
    size_t n = 0;
    std::vector<double> energy = SegmentEnergies(r, 0, r.Frames(), &n);
    Loudness out;
    // Integrated: 400 ms blocks overlapping by 75 %, gated at -70 LUFS and 10 LU below.
    std::vector<double> blocks = WindowLoudness(energy, n, 4);
    // The first pass uses the absolute gate alone; its result sets the relative gate of the
    // second. At -14 the gate becomes -24, at -65 the absolute -70 still wins.
    double ungated = MeanPowerLufs(blocks, kAbsoluteGate);
    out.integrated = MeanPowerLufs(blocks, std::max(kAbsoluteGate, ungated - 10));
    // Range: 3 s windows, gated at -70 LUFS and 20 LU below their own mean.
    std::vector<double> shorts = WindowLoudness(energy, n, 30);
    double mean = MeanPowerLufs(shorts, kAbsoluteGate);
    std::vector<double> kept;
    for (double l : shorts) {
        if (l > kAbsoluteGate && l > mean - 20) kept.push_back(l);
    }
    if (!kept.empty()) {
        std::sort(kept.begin(), kept.end());
        // Takes the nearest rank instead of interpolating: with 41 windows, 0.95 picks index 38
        // and 0.10 index 4. With no window kept, the range stays 0.
        auto at = [&](double p) { return kept[static_cast<size_t>(p * (kept.size() - 1) + 0.5)]; };
        out.range = at(0.95) - at(0.10);
    }
    return out;
}

double StretchLoudness(const StereoRender& r, double from, double to) {
    // Start the filter 0.2 s early so it has settled where the stretch begins.
    const size_t lead = FrameAt(r, from) - FrameAt(r, from - 0.2);
    // Near the start the lead-in shrinks to what exists: from = 0.1 s has 0.1 s of it, from = 0
    // none.
    const size_t first = FrameAt(r, from) - lead, last = FrameAt(r, to);
    KWeighting left(r.rate), right(r.rate);
    double sum = 0;
    for (size_t f = first; f < last; ++f) {
        double a = left.Step(r.pcm[2 * f]), b = right.Step(r.pcm[2 * f + 1]);
        // Lead-in frames run through the filters but are not summed.
        if (f >= first + lead) sum += a * a + b * b;
    }
    const size_t frames = last - first - lead;
    return frames > 0 ? Lufs(sum / frames) : -200.0;
}

double LoudestStretch(const StereoRender& r, double seconds, double* starts_at) {
    size_t n = 0;
    std::vector<double> energy = SegmentEnergies(r, 0, r.Frames(), &n);
    // Rounds to whole segments, since 0.3 / 0.1 falls just below 3 in double precision and would
    // be cut to 2.
    const size_t width = std::max<size_t>(1, static_cast<size_t>(seconds / kSegment + 0.5));
    std::vector<double> loudness = WindowLoudness(energy, n, width);
    // A render shorter than the window has no result, and *starts_at is left untouched.
    if (loudness.empty()) return -200.0;
    size_t best = std::max_element(loudness.begin(), loudness.end()) - loudness.begin();
    if (starts_at != nullptr) *starts_at = best * kSegment;
    return loudness[best];
}

double BandPower(const std::vector<float>& mono, int rate, double lo, double hi) {
    // Fft needs a power of two. At 48000 Hz a bin is about 5.9 Hz wide, fine enough for the band
    // below 60 Hz.
    const size_t n = rate >= 24000 ? 8192 : 1024;
    std::vector<double> window(n);
    double window_power = 0;
    for (size_t i = 0; i < n; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
        window_power += window[i] * window[i];
    }
    double total = 0;
    int frames = 0;
    std::vector<std::complex<double>> a(n);
    // Frames do not overlap, and a tail shorter than n is left out.
    for (size_t at = 0; at + n <= mono.size(); at += n) {
        for (size_t i = 0; i < n; ++i) a[i] = mono[at + i] * window[i];
        Fft(a);
        // Starts at bin 1, so a DC offset does not count towards the lowest band.
        for (size_t k = 1; k < n / 2; ++k) {
            double f = static_cast<double>(k) * rate / n;
            // The 2 stands for the mirrored negative frequencies. Dividing by n and the window's
            // power undoes the scaling of transform and window, leaving a mean square.
            if (f >= lo && f < hi) total += 2 * std::norm(a[k]) / (n * window_power);
        }
        ++frames;
    }
    return frames > 0 ? total / frames : 0;
}

BandBalance MeasureBands(const StereoRender& r) {
    std::vector<float> mono(r.Frames());
    for (size_t f = 0; f < mono.size(); ++f) mono[f] = 0.5f * (r.pcm[2 * f] + r.pcm[2 * f + 1]);
    BandBalance out;
    double power[BandBalance::kBands], total = 0;
    for (int b = 0; b < BandBalance::kBands; ++b) {
        power[b] = BandPower(mono, r.rate, BandBalance::kEdges[b], BandBalance::kEdges[b + 1]);
        total += power[b];
    }
    // The total is the sum of the bands, so a band with half the power reads about -3 dB.
    for (int b = 0; b < BandBalance::kBands; ++b) out.db[b] = PowerToDb(power[b] / total);
    return out;
}

double StereoCorrelation(const StereoRender& r, double from, double to) {
    double ll = 0, rr = 0, lr = 0, sl = 0, sr = 0;
    const size_t first = FrameAt(r, from), last = FrameAt(r, to);
    for (size_t f = first; f < last; ++f) {
        double a = r.pcm[2 * f], b = r.pcm[2 * f + 1];
        sl += a;
        sr += b;
        ll += a * a;
        rr += b * b;
        lr += a * b;
    }
    const double n = static_cast<double>(last - first);
    if (n <= 0) return 1;
    // Removes the means after a single pass: sum(a²) - (sum a)² / n is n times the variance. That
    // n cancels in the quotient below.
    ll -= sl * sl / n;
    rr -= sr * sr / n;
    lr -= sl * sr / n;
    return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
}

double DcOffset(const StereoRender& r) {
    double sl = 0, sr = 0;
    for (size_t f = 0; f < r.Frames(); ++f) {
        sl += r.pcm[2 * f];
        sr += r.pcm[2 * f + 1];
    }
    const double n = std::max<double>(1, r.Frames());
    // Compares by size but returns the signed mean.
    return std::fabs(sl) > std::fabs(sr) ? sl / n : sr / n;
}

double StretchLevel(const StereoRender& r, double from, double to) {
    const size_t first = FrameAt(r, from), last = FrameAt(r, to);
    double sum = 0;
    for (size_t k = 2 * first; k < 2 * last; ++k) sum += double{r.pcm[k]} * r.pcm[k];
    // Averages over both channels, where StretchLoudness adds them: 0.1 held in both gives -20 dB.
    return last > first ? PowerToDb(sum / (2 * (last - first))) : -200.0;
}

double Peak(const StereoRender& r) {
    float peak = 0;
    for (float v : r.pcm) peak = std::max(peak, std::fabs(v));
    return peak;
}

std::vector<double> FindOnsets(const StereoRender& stem) {
    const size_t block = static_cast<size_t>(stem.rate / 100);
    std::vector<double> level;
    for (size_t f = 0; f + block <= stem.Frames(); f += block) {
        double sum = 0;
        for (size_t k = f; k < f + block; ++k)
            sum += stem.pcm[2 * k] * stem.pcm[2 * k] + stem.pcm[2 * k + 1] * stem.pcm[2 * k + 1];
        level.push_back(PowerToDb(sum / (2 * block)));
    }
    std::vector<double> onsets;
    size_t last = 0;
    // Starts at 5 because a block is compared with the five before it, so a sound within the first
    // 50 ms is not reported.
    for (size_t i = 5; i < level.size(); ++i) {
        double before = *std::max_element(level.begin() + (i - 5), level.begin() + i);
        // After five blocks at -80 dB, one at -40 passes both tests. Onsets lie at least five
        // blocks apart; the empty test is needed because `last` starts at 0 without an onset
        // there.
        if (level[i] > -50 && level[i] > before + 20 && (onsets.empty() || i >= last + 5)) {
            onsets.push_back(i / 100.0);
            last = i;
        }
    }
    return onsets;
}

double StemOverRest(const StereoRender& stem, const StereoRender& mix, double at, double seconds) {
    StereoRender rest;
    rest.rate = mix.rate;
    // Cuts 0.2 s early to give StretchLoudness its lead-in.
    const size_t first = FrameAt(mix, at - 0.2), last = FrameAt(mix, at + seconds);
    rest.pcm.assign(mix.pcm.begin() + 2 * first, mix.pcm.begin() + 2 * last);
    StereoRender own;
    own.rate = stem.rate;
    own.pcm.assign(stem.pcm.begin() + 2 * std::min(first, stem.Frames()),
                   stem.pcm.begin() + 2 * std::min(last, stem.Frames()));
    // A stem that ends before the mix is padded with silence, so the subtraction has a partner for
    // each value. It needs both renders at the same rate and aligned.
    own.pcm.resize(rest.pcm.size(), 0.0f);
    for (size_t k = 0; k < rest.pcm.size(); ++k) rest.pcm[k] -= own.pcm[k];
    // The onset's place inside the cut: normally 0.2 s, but 0.1 s when `at` is 0.1 and the cut
    // begins at frame 0.
    const double from = at - first / static_cast<double>(mix.rate);
    return StretchLoudness(own, from, from + seconds) - StretchLoudness(rest, from, from + seconds);
}

double PowerToDb(double power) {
    // The small addend keeps silence at -200 dB instead of minus infinity.
    return 10 * std::log10(power + 1e-20);
}
