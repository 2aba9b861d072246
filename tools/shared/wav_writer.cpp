/*
 * Fills a zeroed buffer at fixed offsets, byte by byte, so the host's byte order does not matter.
 */
#include "shared/wav_writer.h"

#include <cstddef>

namespace {

// Writes v as `bytes` little-endian bytes at h[at].
void PutLe(std::vector<uint8_t>& h, size_t at, uint32_t v, int bytes) {
    // Lowest byte first: 48000 (0xBB80) in 4 bytes gives 80 BB 00 00.
    for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutTag(std::vector<uint8_t>& h, size_t at, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(tag[i]);
}

}  // namespace

std::vector<uint8_t> WavHeader(uint32_t rate, uint16_t channels, uint32_t data_bytes) {
    std::vector<uint8_t> h(44);
    PutTag(h, 0, "RIFF");
    // The size leaves out the first 8 bytes: 44 - 8 = 36, plus the samples.
    PutLe(h, 4, 36 + data_bytes, 4);
    PutTag(h, 8, "WAVE");
    PutTag(h, 12, "fmt ");
    PutLe(h, 16, 16, 4);
    PutLe(h, 20, 1, 2);  // PCM
    PutLe(h, 22, channels, 2);
    PutLe(h, 24, rate, 4);
    PutLe(h, 28, rate * channels * 2, 4);  // bytes a second
    PutLe(h, 32, channels * 2u, 2);        // bytes a frame
    PutLe(h, 34, 16, 2);
    PutTag(h, 36, "data");
    PutLe(h, 40, data_bytes, 4);
    return h;
}
