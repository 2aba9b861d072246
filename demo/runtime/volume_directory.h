// The directories of the two data volumes, which the program carries itself: the files have no
// header. The asset forge writes its volumes to these same tables.
#pragma once

#include <cstdint>

struct VolumeEntry {
    uint32_t offset;
    uint32_t size;
};

constexpr int kMainVolumeEntries = 33;
constexpr int kTextureVolumeEntries = 8;

inline constexpr VolumeEntry MainVolumeDirectory[kMainVolumeEntries] = {
    {0, 51204},      {51204, 768},    {51972, 18220},  {70192, 768},    {70960, 64004},
    {134964, 768},   {135732, 768},   {136500, 64004}, {200504, 64004}, {264508, 64004},
    {328512, 64004}, {392516, 64004}, {456520, 10484}, {467004, 10164}, {477168, 10484},
    {487652, 10164}, {497816, 10484}, {508300, 10164}, {518464, 10484}, {528948, 10164},
    {539112, 768},   {539880, 1486},  {541366, 15579}, {556945, 768},   {557713, 64004},
    {621717, 35640}, {657357, 64004}, {721361, 64004}, {785365, 64004}, {849369, 768},
    {850137, 64004}, {914141, 64004}, {978145, 768},
};

inline constexpr VolumeEntry TextureVolumeDirectory[kTextureVolumeEntries] = {
    {0 * 51204, 51204}, {1 * 51204, 51204}, {2 * 51204, 51204}, {3 * 51204, 51204},
    {4 * 51204, 51204}, {5 * 51204, 51204}, {6 * 51204, 51204}, {7 * 51204, 51204},
};

constexpr uint32_t VolumeLength(const VolumeEntry* directory, int entries) {
    return directory[entries - 1].offset + directory[entries - 1].size;
}

// The first entry that a file of length bytes does not hold whole; 0 when it holds them all.
constexpr int FirstEntryCut(const VolumeEntry* directory, int entries, uint64_t length) {
    for (int n = 1; n <= entries; ++n) {
        if (uint64_t{directory[n - 1].offset} + directory[n - 1].size > length) return n;
    }
    return 0;
}
static_assert(VolumeLength(MainVolumeDirectory, kMainVolumeEntries) == 978913);
static_assert(VolumeLength(TextureVolumeDirectory, kTextureVolumeEntries) == 409632);
