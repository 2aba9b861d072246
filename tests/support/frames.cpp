/*
 * Cuts pictures and palettes out of volume bytes and computes the fade palettes that frames are
 * held against. Entries are located through MainVolumeDirectory, and results are copies, so the
 * caller's bytes stay unchanged.
 */
#include "support/frames.h"

#include <algorithm>

#include "runtime/video.h"
#include "runtime/volume_directory.h"

Bytes ReadShowFile(const char* name) {
    return ReadFileBytes(std::string(SHOW_DIR) + "/" + name);
}

Bytes MainEntry(const Bytes& volume, int n) {
    const VolumeEntry& e = MainVolumeDirectory[n - 1];
    // The zeros have the entry's full size, so code that slices the result still finds its bytes.
    if (volume.size() < e.offset + e.size) return Bytes(e.size, 0);
    return Bytes(volume.begin() + e.offset, volume.begin() + e.offset + e.size);
}

Bytes ScreenPixels(const Bytes& picture) {
    return Bytes(picture.begin() + 4, picture.begin() + 4 + kScreenBytes);
}

Palette ToPalette(const uint8_t* dac) {
    Palette p;
    std::copy(dac, dac + 768, p.begin());
    return p;
}

Palette EntryPalette(const Bytes& volume, int n) {
    // The temporary entry lives until the whole expression ends, after ToPalette has copied its
    // 768 bytes.
    return ToPalette(MainEntry(volume, n).data());
}

Palette WithEntry(Palette palette, int index, uint8_t r, uint8_t g, uint8_t b) {
    palette[index * 3] = r;
    palette[index * 3 + 1] = g;
    palette[index * 3 + 2] = b;
    return palette;
}

Palette FadeStepPalette(const Palette& from, const Palette& to, int32_t steps, int k) {
    Palette p;
    for (int i = 0; i < 768; ++i) {
        // Values are 16.16 fixed point and step 1 is `from` itself: 0 to 63 in 4 steps gives 0,
        // 15, 31, 47, and only k = 5 would reach 63.
        int64_t increment = (static_cast<int64_t>(to[i]) - from[i]) * 65536 / steps;
        int64_t value = static_cast<int64_t>(from[i]) * 65536 + (k - 1) * increment;
        p[i] = static_cast<uint8_t>(value >> 16);
    }
    return p;
}

Palette Black() {
    return ToPalette(BlackPalette);
}

Palette White() {
    return ToPalette(WhitePalette);
}

bool AllZero(const Bytes& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t v) { return v == 0; });
}

bool AllZero(const uint8_t* memory) {
    return std::all_of(memory, memory + kScreenBytes, [](uint8_t v) { return v == 0; });
}
