// A very small S3M module for the player's tests: one looped square-wave instrument, one
// pattern of 64 rows with a note every eight rows on two channels, one order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<uint8_t> MakeTinyModule() {
    constexpr size_t kHeader = 0x60;
    constexpr uint16_t kOrders = 2;  // the order list is even in length: pattern 0, then the end
    constexpr size_t kPointers = kHeader + kOrders + 2 + 2;
    constexpr size_t kInstrument = 0x70;  // paragraph 7
    constexpr size_t kPattern = 0xC0;     // paragraph 12
    constexpr uint32_t kSampleLength = 64;

    std::vector<uint8_t> m(kPattern, 0);
    auto put16 = [&](size_t at, uint16_t v) {
        m[at] = static_cast<uint8_t>(v);
        m[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, static_cast<uint16_t>(v));
        put16(at + 2, static_cast<uint16_t>(v >> 16));
    };
    std::memcpy(&m[0], "tiny", 4);
    m[0x1C] = 0x1A;
    m[0x1D] = 16;  // scream tracker 3 module
    put16(0x20, kOrders);
    put16(0x22, 1);  // instruments
    put16(0x24, 1);  // patterns
    put16(0x28, 0x1320);
    put16(0x2A, 2);  // unsigned samples
    std::memcpy(&m[0x2C], "SCRM", 4);
    m[0x30] = 64;    // global volume
    m[0x31] = 6;     // speed
    m[0x32] = 125;   // tempo: 50 ticks a second
    m[0x33] = 0xB0;  // stereo, master volume 48
    for (int c = 0; c < 32; ++c) m[0x40 + c] = c == 0 ? 0 : c == 1 ? 8 : 0xFF;
    m[kHeader] = 0;
    m[kHeader + 1] = 0xFF;
    put16(kHeader + kOrders, kInstrument / 16);
    put16(kHeader + kOrders + 2, kPattern / 16);
    static_assert(kPointers <= kInstrument);

    // The instrument: its sample follows the pattern, at a paragraph boundary.
    size_t i = kInstrument;
    m[i] = 1;
    std::memcpy(&m[i + 1], "square", 6);
    put32(i + 0x10, kSampleLength);
    put32(i + 0x14, 0);
    put32(i + 0x18, kSampleLength);
    m[i + 0x1C] = 48;  // volume
    m[i + 0x1F] = 1;   // looped
    put32(i + 0x20, 8363);
    std::memcpy(&m[i + 0x30], "square", 6);
    std::memcpy(&m[i + 0x4C], "SCRS", 4);

    // The pattern, packed: a note with instrument 1 on channels 0 and 1 every eighth row.
    std::vector<uint8_t> rows;
    for (int row = 0; row < 64; ++row) {
        if (row % 8 == 0) {
            uint8_t note = static_cast<uint8_t>(0x40 + (row / 8) % 12);  // octave 4
            for (uint8_t channel = 0; channel < 2; ++channel) {
                rows.push_back(static_cast<uint8_t>(0x20 | channel));
                rows.push_back(note);
                rows.push_back(1);
            }
        }
        rows.push_back(0);
    }
    uint16_t packed = static_cast<uint16_t>(rows.size() + 2);
    m.push_back(static_cast<uint8_t>(packed));
    m.push_back(static_cast<uint8_t>(packed >> 8));
    m.insert(m.end(), rows.begin(), rows.end());
    while (m.size() % 16 != 0) m.push_back(0);

    size_t sample = m.size();
    m[i + 0x0D] = static_cast<uint8_t>((sample / 16) >> 16);
    m[i + 0x0E] = static_cast<uint8_t>(sample / 16);
    m[i + 0x0F] = static_cast<uint8_t>((sample / 16) >> 8);
    for (uint32_t k = 0; k < kSampleLength; ++k) m.push_back(k < kSampleLength / 2 ? 0xC0 : 0x40);
    return m;
}
