// The virtual VGA that both backends keep: video memory and the DAC, and how the two make the
// picture that the viewer sees.
#pragma once

#include <cstdint>

struct VirtualVga {
    uint8_t memory[64000];
    uint8_t dac[768];  // 6-bit components, red, green, blue per entry
};

// A 6-bit component widened to 8 bits, so that 63 becomes 255 and 0 stays 0.
inline uint8_t WidenComponent(uint8_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The screen as 64000 pixels of 8-bit red, green, blue (192000 bytes).
void VgaToRgb(const uint8_t* memory, const uint8_t* dac, uint8_t* rgb);
// The same as 0x00RRGGBB words.
void VgaToXrgb(const uint8_t* memory, const uint8_t* dac, uint32_t* pixels);

// Writes count entries from first on, as the DAC data port does: the index wraps at 256 and
// only the low 6 bits of each component are kept.
void VgaLoadDac(VirtualVga& vga, uint8_t first, int count, const uint8_t* rgb);
