#include "record/soundtrack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <vector>

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> WavHeader(uint32_t data_bytes) {
    std::vector<uint8_t> h;
    auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
    tag("RIFF");
    PutLe(h, 36 + data_bytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLe(h, 16, 4);
    PutLe(h, 1, 2);  // PCM
    PutLe(h, 2, 2);  // stereo
    PutLe(h, kSoundRate, 4);
    PutLe(h, kSoundRate * 4, 4);
    PutLe(h, 4, 2);
    PutLe(h, 16, 2);
    tag("data");
    PutLe(h, data_bytes, 4);
    return h;
}

}  // namespace

bool RenderSoundtrack(const std::string& module_path, const std::string& wav_path,
                      int64_t first_sample, int64_t samples, std::string& error) {
    std::ifstream in(module_path, std::ios::binary);
    if (!in) {
        error = "cannot read " + module_path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FILE* out = std::fopen(wav_path.c_str(), "wb");
    if (out == nullptr) {
        error = "cannot create " + wav_path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    try {
        openmpt::module module(data);
        std::vector<int16_t> buffer(2 * 4096);
        // Skip what was played before the file starts, sample for sample.
        for (int64_t skip = first_sample; skip > 0 && ok;) {
            size_t want = static_cast<size_t>(skip < 4096 ? skip : 4096);
            size_t got = module.read_interleaved_stereo(kSoundRate, want, buffer.data());
            if (got == 0) break;
            skip -= static_cast<int64_t>(got);
        }
        std::vector<uint8_t> header = WavHeader(static_cast<uint32_t>(samples * 4));
        ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
        int64_t silence = first_sample < 0 ? -first_sample : 0;
        bool ended = false;
        for (int64_t done = 0; done < samples && ok;) {
            size_t want = static_cast<size_t>(samples - done < 4096 ? samples - done : 4096);
            std::fill(buffer.begin(), buffer.end(), 0);
            if (silence > 0) {
                if (static_cast<int64_t>(want) > silence) want = static_cast<size_t>(silence);
                silence -= static_cast<int64_t>(want);
            } else if (!ended) {
                size_t got = module.read_interleaved_stereo(kSoundRate, want, buffer.data());
                if (got == 0) ended = true;
            }
            // WAV samples are little-endian, as this machine's are.
            ok = std::fwrite(buffer.data(), 4, want, out) == want;
            done += static_cast<int64_t>(want);
        }
        if (!ok) error = "cannot write " + wav_path + ": " + std::strerror(errno);
    } catch (const std::exception& e) {
        error = "cannot play " + module_path + ": " + e.what();
        ok = false;
    }
    if (std::fclose(out) != 0 && ok) {
        error = "cannot write " + wav_path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(wav_path.c_str());
    return ok;
}
