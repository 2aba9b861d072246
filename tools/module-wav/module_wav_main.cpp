// module-wav [--rate HZ] [--mono] MODULE OUT.wav
// Renders a module once from start to end into a 16-bit PCM WAV file, then prints the length,
// the peak level and the longest stretch below -50 dBFS, so a mix can be judged by numbers.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <string>
#include <vector>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: module-wav [--rate HZ] [--mono] MODULE OUT.wav\n"
                 "renders MODULE to a 16-bit WAV file (default 48000 Hz stereo)\n");
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> WavHeader(uint32_t rate, uint16_t channels, uint32_t frames) {
    std::vector<uint8_t> h;
    uint32_t data = frames * channels * 2;
    for (char c : std::string("RIFF")) h.push_back(static_cast<uint8_t>(c));
    Put32(h, 36 + data);
    for (char c : std::string("WAVEfmt ")) h.push_back(static_cast<uint8_t>(c));
    Put32(h, 16);
    Put16(h, 1);  // PCM
    Put16(h, channels);
    Put32(h, rate);
    Put32(h, rate * channels * 2);
    Put16(h, static_cast<uint16_t>(channels * 2));
    Put16(h, 16);
    for (char c : std::string("data")) h.push_back(static_cast<uint8_t>(c));
    Put32(h, data);
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    int rate = 48000;
    bool mono = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rate" && i + 1 < argc) {
            char* end = nullptr;
            long r = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || r < 4000 || r > 192000) {
                std::fprintf(stderr, "module-wav: --rate wants 4000..192000, not %s\n", argv[i]);
                return 2;
            }
            rate = static_cast<int>(r);
        } else if (a == "--mono") {
            mono = true;
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "module-wav: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        Usage();
        return 2;
    }
    const std::string& in_path = files[0];
    const std::string& out_path = files[1];

    std::ifstream in(in_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "module-wav: cannot open %s: %s\n", in_path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> pcm;
    const int channels = mono ? 1 : 2;
    try {
        openmpt::module mod(bytes);
        mod.set_repeat_count(0);
        std::vector<float> buffer(4096 * 2);
        for (;;) {
            size_t got = mono ? mod.read(rate, 4096, buffer.data())
                              : mod.read_interleaved_stereo(rate, 4096, buffer.data());
            if (got == 0) break;
            pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * channels);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "module-wav: %s is not a module libopenmpt can play: %s\n",
                     in_path.c_str(), e.what());
        return 1;
    }

    const uint32_t frames = static_cast<uint32_t>(pcm.size() / channels);
    float peak = 0;
    for (float v : pcm) peak = std::max(peak, std::fabs(v));
    // Longest run of 10 ms blocks whose loudest sample stays below -50 dBFS.
    const uint32_t block = static_cast<uint32_t>(rate / 100);
    uint32_t run = 0, longest = 0;
    for (uint32_t f = 0; f + block <= frames; f += block) {
        float m = 0;
        for (uint32_t k = f * channels; k < (f + block) * channels; ++k)
            m = std::max(m, std::fabs(pcm[k]));
        run = m < 0.00316f ? run + 1 : 0;
        longest = std::max(longest, run);
    }

    std::vector<uint8_t> out =
        WavHeader(static_cast<uint32_t>(rate), static_cast<uint16_t>(channels), frames);
    out.reserve(out.size() + pcm.size() * 2);
    uint32_t clipped = 0;
    for (float v : pcm) {
        long s = std::lround(v * 32767.0f);
        if (s > 32767 || s < -32768) ++clipped;
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::clamp<long>(s, -32768, 32767))));
    }
    FILE* f = std::fopen(out_path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "module-wav: cannot create %s: %s\n", out_path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "module-wav: cannot write %s: %s\n", out_path.c_str(),
                     std::strerror(errno));
        std::remove(out_path.c_str());
        return 1;
    }
    std::printf(
        "%s: %.2f s, %d Hz %s, peak %.1f dBFS (%.3f), %u samples clipped, longest quiet %.2f s\n",
        out_path.c_str(), static_cast<double>(frames) / rate, rate, mono ? "mono" : "stereo",
        peak > 0 ? 20.0 * std::log10(peak) : -999.0, static_cast<double>(peak), clipped,
        longest / 100.0);
    return 0;
}
