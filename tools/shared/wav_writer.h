// The header of a WAV file of 16-bit PCM, for every tool that writes sound.
#pragma once

#include <cstdint>
#include <vector>

// The 44 bytes before data_bytes of little-endian 16-bit samples, channels interleaved.
std::vector<uint8_t> WavHeader(uint32_t rate, uint16_t channels, uint32_t data_bytes);
