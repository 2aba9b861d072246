#pragma once

// The opening screen and the option pages on which the viewer picks the sound device.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct SoundSetupRecord {
    uint8_t card;   // 1 no sound, 2 SoundBlaster, 3 SoundBlaster Pro, 4 Gravis UltraSound
    uint8_t port;   // 210 ... 250: the decimal number whose digits are the I/O base in hex
    uint8_t irq;    // 5, 7, 8, 10, 11 or 12
    uint8_t dma;    // 0 ... 3
    uint16_t rate;  // sampling rate in Hz
};

inline constexpr uint8_t kNoSound = 1;
inline constexpr uint8_t kSoundBlaster = 2;
inline constexpr uint8_t kSoundBlasterPro = 3;
inline constexpr uint8_t kGravisUltraSound = 4;

// The texts of the current page's options; a page fills slots 1..count before SelectOption.
struct OptionTableRecord {
    std::array<std::string_view, 9> option;  // slot i is option[i - 1]
    uint16_t count;
};

extern SoundSetupRecord SoundSetup;
extern OptionTableRecord OptionTable;

// text centred in exactly width characters: (width - length) div 2 fill characters before it,
// the rest after it. The text is never longer than width.
std::string CenterText(std::string_view text, int width, char fill);

void DrawOpeningScreen();
void DrawBanner();
void DrawOptionList(int selected);
// The chosen slot, 1..count; Esc ends the program.
int SelectOption(std::string_view title);
void ChooseSoundSetup();
