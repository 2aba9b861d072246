// module-wav [--rate HZ] [--mono] [--no-stems] [--stem NAME] [--marks S,S,...] MODULE [OUT.wav]
// Renders a module once from start to end, writes it as a 16-bit PCM WAV file when OUT.wav is
// given, and prints what a listener will hear of it: level, loudness and loudness range, the
// loudest ten seconds, the balance of the bands, stereo correlation and DC, loudness and
// correlation along the piece, and each sample alone (its stem) against the mix.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "module_analysis.h"
#include "shared/wav_writer.h"

namespace {

const ProgramUsage kProgram = {
    "module-wav",
    "usage: module-wav [--rate HZ] [--mono] [--no-stems] [--stem NAME] [--marks S,S,...] MODULE\n"
    "                  [OUT.wav]\n"
    "renders MODULE (default 48000 Hz stereo), writes OUT.wav when given and prints its figures;\n"
    "--marks lists loudness and correlation between the given seconds instead of every 10 s,\n"
    "--no-stems leaves out the per-sample stems, --stem NAME renders that sample alone\n"
    "  --help, --version\n"};

// Seconds from a list "S,S,...", ascending; false when one is not a number.
bool ParseMarks(const std::string& text, std::vector<double>& marks) {
    size_t at = 0;
    // The test is <= so that a trailing comma is noticed: "10," leaves an empty item at the end of
    // the text, which is refused. After a proper last item, `at` is one past the size and the loop
    // ends.
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(at, end - at);
        char* stop = nullptr;
        double v = std::strtod(item.c_str(), &stop);
        // The number must use up the whole item and be larger than the one before, so "5x" and
        // "10,10" both fail. Marks read before the bad item stay in the vector.
        if (item.empty() || *stop != '\0' || v < 0 || (!marks.empty() && v <= marks.back()))
            return false;
        marks.push_back(v);
        at = end + 1;
    }
    return true;
}

bool WriteWav(const std::string& path, int rate, int channels, const std::vector<float>& pcm,
              uint32_t* clipped) {
    const uint32_t frames = static_cast<uint32_t>(pcm.size() / channels);
    // The header states the size of the data in bytes, two for each 16-bit sample, so the length
    // must be known before any sample is added.
    std::vector<uint8_t> out = WavHeader(static_cast<uint32_t>(rate),
                                         static_cast<uint16_t>(channels), frames * channels * 2);
    out.reserve(out.size() + pcm.size() * 2);
    *clipped = 0;
    for (float v : pcm) {
        // Full scale is 32767 on both sides: 1.0 becomes 32767 and -1.0 becomes -32767. A value of
        // 1.1 gives 36044, is counted as clipped and written as 32767.
        long s = std::lround(v * 32767.0f);
        if (s > 32767 || s < -32768) ++*clipped;
        const uint16_t sample =
            static_cast<uint16_t>(static_cast<int16_t>(std::clamp<long>(s, -32768, 32767)));
        // WAV data is little-endian; splitting the bytes by hand gives that order on any host.
        out.push_back(static_cast<uint8_t>(sample));
        out.push_back(static_cast<uint8_t>(sample >> 8));
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "module-wav: cannot create %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "module-wav: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        // A partly written file is removed so that it cannot pass for a finished render.
        std::remove(path.c_str());
    }
    return ok;
}

// Longest run of 10 ms blocks whose loudest sample stays below -50 dBFS, in seconds.
double LongestQuiet(const std::vector<float>& pcm, int rate, int channels) {
    // Counted in floats, not frames: 10 ms of 48000 Hz stereo is 960 values. A last partial block
    // is not looked at.
    const size_t block = static_cast<size_t>(rate / 100) * channels;
    int run = 0, longest = 0;
    for (size_t f = 0; f + block <= pcm.size(); f += block) {
        float m = 0;
        for (size_t k = f; k < f + block; ++k) m = std::max(m, std::fabs(pcm[k]));
        // 0.00316 is -50 dBFS as an amplitude, 10^(-50/20). One louder sample in a block ends the
        // run.
        run = m < 0.00316f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest / 100.0;
}

// Everything but the samples table is measured from `mix`. With `stems` set, each sample costs a
// full render of the module, which makes that part by far the slowest.
void PrintFigures(const std::vector<uint8_t>& module, const StereoRender& mix,
                  const std::vector<double>& marks, bool stems) {
    const Loudness loudness = MeasureLoudness(mix);
    // Stays 0 for a piece shorter than ten seconds, as LoudestStretch then returns -200 without
    // setting it.
    double loudest_at = 0;
    const double loudest = LoudestStretch(mix, 10, &loudest_at);
    std::printf("loudness %.1f LUFS, range %.1f LU, loudest 10 s %.1f LUFS from %.1f s\n",
                loudness.integrated, loudness.range, loudest, loudest_at);
    const BandBalance bands = MeasureBands(mix);
    std::printf("bands (dB of total):");
    for (int b = 0; b < BandBalance::kBands; ++b) {
        const double lo = BandBalance::kEdges[b], hi = BandBalance::kEdges[b + 1];
        // The last edge is only a large number that closes the array, so the top band is printed
        // as "above" its lower edge.
        if (b + 1 < BandBalance::kBands) {
            std::printf(" %g-%g Hz %.1f,", lo, hi, bands.db[b]);
        } else {
            std::printf(" above %g Hz %.1f\n", lo, bands.db[b]);
        }
    }
    const double seconds = static_cast<double>(mix.Frames()) / mix.rate;
    std::printf("stereo correlation %.3f, DC offset %.4f\n", StereoCorrelation(mix, 0, seconds),
                DcOffset(mix));

    // The mix's ungated loudness and plain level, kept as the reference each stem is compared with
    // below.
    const double whole = StretchLoudness(mix, 0, seconds), level = StretchLevel(mix, 0, seconds);
    std::vector<double> edges = marks;
    // Without marks a 25 s piece gets edges 0, 10 and 20, and its end is added below, giving rows
    // 0-10, 10-20 and 20-25.
    if (edges.empty()) {
        for (double t = 0; t < seconds; t += 10) edges.push_back(t);
    }
    edges.push_back(seconds);
    std::printf("along the piece: from s, to s, LUFS, correlation\n");
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        // Marks may lie past the end. For 5 and 40 in a 30 s piece the edges are 5, 40, 30: the
        // first row is cut to 5-30, and the edge at 40 stops the loop before a backward stretch is
        // measured. Time before the first mark gets no row.
        if (edges[i] >= seconds) break;
        const double to = std::min(edges[i + 1], seconds);
        std::printf("  %7.2f %7.2f %6.1f %6.3f\n", edges[i], to, StretchLoudness(mix, edges[i], to),
                    StereoCorrelation(mix, edges[i], to));
    }

    const std::vector<ModuleSample> samples = ReadS3mSamples(module);
    // Modules other than S3M yield no samples, so their report ends with the table along the
    // piece.
    if (samples.empty()) return;
    std::printf(
        "samples: number, name, data peak dBFS%s\n",
        stems ? ", stem LUFS, vs mix (ungated LU, level dB), onsets, over the rest 250 ms after an "
                "onset (least, median) dB"
              : "");
    for (size_t i = 0; i < samples.size(); ++i) {
        const ModuleSample& s = samples[i];
        // 128 is full scale for the 8-bit data, so a peak of 64 reads -6.0 dBFS. An empty or
        // silent sample prints -999 and is flagged SILENT.
        const double peak = s.peak > 0 ? 20 * std::log10(s.peak / 128.0) : -999.0;
        std::printf("  %2zu %-12s %7.1f%s", i + 1, s.name.c_str(), peak,
                    s.peak == 0 ? " SILENT" : "");
        if (stems) {
            // Rendered at the mix's own rate, since StemOverRest subtracts the stem from the mix
            // value by value.
            const StereoRender stem = RenderModule(KeepOnlySample(module, i), mix.rate);
            // Ungated over the whole piece: what the sample adds to the mix as a whole, as the
            // ear weighs it and as plain level.
            const double stem_lufs = StretchLoudness(stem, 0, seconds);
            const double stem_level = StretchLevel(stem, 0, seconds) - level;
            std::vector<double> over;
            // Compares the stem with everything else over the 250 ms after each onset, which shows
            // whether its attacks stand out even where its overall loudness is low.
            for (double at : FindOnsets(stem)) over.push_back(StemOverRest(stem, mix, at, 0.25));
            std::sort(over.begin(), over.end());
            std::printf(" %7.1f %6.1f %6.1f %5zu", stem_lufs, stem_lufs - whole, stem_level,
                        over.size());
            // Sorted ascending, so the front is the onset most covered by the rest. For an even
            // count the upper of the two middle values is taken: of four, the third.
            if (!over.empty()) std::printf(" %6.1f %6.1f", over.front(), over[over.size() / 2]);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    int rate = 48000;
    bool mono = false, stems = true;
    std::vector<double> marks;
    std::string stem_name;
    std::vector<std::string> files = ReadCommandLine(
        argc, argv, kProgram,
        {{"rate", true}, {"marks", true}, {"stem", true}, {"mono", false}, {"no-stems", false}},
        [&](std::string_view name, const char* value) -> std::string {
            // The callback's result is an error text, empty when the option is fine; WholeNumber
            // reports a value outside 4000 to 192000 in this way.
            if (name == "rate") return WholeNumber("--rate", value, 4000, 192000, rate);
            if (name == "marks" && !ParseMarks(value, marks)) {
                return "--marks wants ascending seconds, not \"" + std::string(value) + "\"";
            }
            if (name == "stem") stem_name = value;
            if (name == "mono") mono = true;
            if (name == "no-stems") stems = false;
            return {};
        });
    if (files.empty() || files.size() > 2) UsageError(kProgram, "wants MODULE [OUT.wav]");
    const std::string& in_path = files[0];
    std::ifstream in(in_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "module-wav: cannot open %s: %s\n", in_path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> module((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    if (!stem_name.empty()) {
        // Only the named sample sounds: the render is its stem.
        const std::vector<ModuleSample> samples = ReadS3mSamples(module);
        // The size of the list stands for "not found". The loop only proves that the name exists;
        // the muting below goes by name and so keeps every copy of the instrument.
        size_t keep = samples.size();
        for (size_t k = 0; k < samples.size(); ++k) {
            if (samples[k].name == stem_name) keep = k;
        }
        if (keep == samples.size()) {
            std::fprintf(stderr, "module-wav: %s has no sample named %s\n", in_path.c_str(),
                         stem_name.c_str());
            return 1;
        }
        module = KeepOnlySamplesNamed(module, stem_name);
        // All other samples are silent by now, so a stem of each against this mix would say
        // nothing.
        stems = false;
    }
    StereoRender mix;
    std::vector<float> pcm;
    try {
        // The stereo render is made even with --mono, because the figures need both channels.
        // `pcm` is what gets written and checked for clipping and quiet.
        mix = RenderModule(module, rate);
        pcm = mono ? RenderModuleMono(module, rate) : mix.pcm;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "module-wav: %s is not a module libopenmpt can play: %s\n",
                     in_path.c_str(), e.what());
        return 1;
    }
    const int channels = mono ? 1 : 2;
    uint32_t clipped = 0;
    // Gives the clipping count when no file is written; WriteWav resets it and counts again while
    // converting. The limit is the point where rounding would leave the 16-bit range.
    for (float v : pcm) clipped += std::fabs(v) * 32767.0f > 32767.5f ? 1 : 0;
    if (files.size() == 2 && !WriteWav(files[1], rate, channels, pcm, &clipped)) return 1;
    size_t peak_at = 0;
    for (size_t k = 0; k < mix.pcm.size(); ++k) {
        // The strict comparison keeps the first of several equal peaks.
        if (std::fabs(mix.pcm[k]) > std::fabs(mix.pcm[peak_at])) peak_at = k;
    }
    const double peak = Peak(mix);
    // `peak_at` indexes interleaved stereo values, so it is halved before the rate turns it into
    // seconds. Peak and its time come from the stereo mix even with --mono, while length, clipping
    // and quiet come from `pcm`.
    std::printf(
        "%s: %.2f s, %d Hz %s, peak %.1f dBFS (%.3f) at %.2f s, %u samples clipped, longest "
        "quiet %.2f s\n",
        files.size() == 2 ? files[1].c_str() : in_path.c_str(),
        static_cast<double>(pcm.size() / channels) / rate, rate, mono ? "mono" : "stereo",
        peak > 0 ? 20.0 * std::log10(peak) : -999.0, peak, peak_at / 2.0 / rate, clipped,
        LongestQuiet(pcm, rate, channels));
    PrintFigures(module, mix, marks, stems);
    return 0;
}
