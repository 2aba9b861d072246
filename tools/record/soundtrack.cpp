#include "record/soundtrack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <vector>

#include "record/output_file.h"

namespace {

// The most a module is taken to hold.
constexpr off_t kModuleLimit = 8 << 20;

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

bool ReadModule(const std::string& module_path, std::vector<char>& data, std::string& error) {
    // Opened without waiting on a pipe, and read only when it is a file of a module's size.
    int fd = open(module_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    std::string why;
    if (fd < 0 || fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder, not a module";
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (st.st_size > kModuleLimit) {
        why = "it is larger than " + std::to_string(kModuleLimit) + " bytes";
    }
    data.clear();
    char buffer[65536];
    while (why.empty()) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        if (n <= 0) break;
        if (data.size() + static_cast<size_t>(n) > kModuleLimit) {
            why = "it is larger than " + std::to_string(kModuleLimit) + " bytes";
        }
        data.insert(data.end(), buffer, buffer + n);
    }
    if (fd >= 0) close(fd);
    if (why.empty()) return true;
    error = "cannot read " + module_path + ": " + why;
    return false;
}

}  // namespace

bool CheckModule(const std::string& module_path, std::string& error) {
    std::vector<char> data;
    if (!ReadModule(module_path, data, error)) return false;
    try {
        openmpt::module module(data);
    } catch (const std::exception& e) {
        error = "cannot play " + module_path + ": " + e.what();
        return false;
    }
    return true;
}

bool RenderSoundtrack(const std::string& module_path, const std::string& wav_path,
                      int64_t first_sample, int64_t samples, std::string& error) {
    std::vector<char> data;
    if (!ReadModule(module_path, data, error)) return false;
    OutputFile wav;
    if (!OpenOutputFile(wav_path, wav, error)) return false;
    FILE* out = wav.file;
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
    if (!ok) {
        AbandonOutputFile(wav);
        return false;
    }
    return CommitOutputFile(wav, error);
}
