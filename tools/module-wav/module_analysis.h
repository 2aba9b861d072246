// What a listener hears of a module, as numbers: loudness and loudness range after ITU-R BS.1770
// and EBU R 128, the level of each sample alone, the balance of the frequency bands, the stereo
// correlation and the DC offset. Renders go through libopenmpt; the maths is double precision,
// since none of it reaches a file that is shipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interleaved stereo frames at `rate`.
struct StereoRender {
    int rate = 48000;
    std::vector<float> pcm;
    size_t Frames() const { return pcm.size() / 2; }
};

// Renders the module whole, once through. Throws std::exception when libopenmpt cannot load it.
StereoRender RenderModule(const std::vector<uint8_t>& module, int rate);
// The same in mono (libopenmpt's own downmix).
std::vector<float> RenderModuleMono(const std::vector<uint8_t>& module, int rate);

// One sample (instrument) of a Scream Tracker 3 module as the file stores it.
struct ModuleSample {
    std::string name;
    size_t data_at = 0;  // byte offset of the PCM data
    uint32_t length = 0;
    int peak = 0;  // largest |value| of the 8-bit data, 0..128
};
// The samples of an S3M file; empty when the bytes are not one.
std::vector<ModuleSample> ReadS3mSamples(const std::vector<uint8_t>& module);
// A copy of the module in which every sample but `keep` (0-based) plays silence: rendered, it is
// that sample's stem.
std::vector<uint8_t> KeepOnlySample(const std::vector<uint8_t>& module, size_t keep);
// The same for every sample of that name (an instrument may come in several copies): the stem
// of the instrument.
std::vector<uint8_t> KeepOnlySamplesNamed(const std::vector<uint8_t>& module,
                                          const std::string& name);

// K-weighted loudness. Times in seconds, [from, to).
struct Loudness {
    double integrated = -70;  // LUFS, gated as BS.1770-4 gates it
    double range = 0;         // LU, EBU Tech 3342: short-term loudness, 10th to 95th percentile
};
Loudness MeasureLoudness(const StereoRender& render);
// Ungated loudness of a stretch: the K-weighted mean square of both channels, in LUFS.
double StretchLoudness(const StereoRender& render, double from, double to);
// The loudest stretch of `seconds`, stepped by 0.1 s: its loudness, and where it starts.
double LoudestStretch(const StereoRender& render, double seconds, double* starts_at);

// Share of the power (of the mono sum) in the bands [0, 60), [60, 250), [250, 2k), [2k, 8k),
// [8k, rate/2) Hz, in dB of the total.
struct BandBalance {
    static constexpr int kBands = 5;
    static const double kEdges[kBands + 1];
    double db[kBands] = {};
};
BandBalance MeasureBands(const StereoRender& render);
// Power of a mono signal in [lo, hi) Hz, averaged over Hann-windowed frames.
double BandPower(const std::vector<float>& mono, int rate, double lo, double hi);

// Pearson correlation of left and right over [from, to); 1 where either side is silent.
double StereoCorrelation(const StereoRender& render, double from, double to);
// The mean of each channel over the whole render; the larger in size of the two.
double DcOffset(const StereoRender& render);
// Unweighted mean square of both channels over [from, to), in dBFS.
double StretchLevel(const StereoRender& render, double from, double to);
// The largest |value| of any frame.
double Peak(const StereoRender& render);

// Where a stem starts to sound after a rest: its 10 ms level rises 20 dB above the 50 ms before
// and above -50 dBFS. Seconds from the start.
std::vector<double> FindOnsets(const StereoRender& stem);
// A stem against the rest of the mix (mix minus stem) over `seconds` after `at`, K-weighted, in
// dB: positive where the stem is the louder.
double StemOverRest(const StereoRender& stem, const StereoRender& mix, double at, double seconds);

double PowerToDb(double power);
