#include "runtime/volume.h"

#include <cstring>

#include "platform/platform.h"
#include "runtime/arena.h"
#include "runtime/sequence.h"

const VolumeEntry MainVolumeDirectory[kMainVolumeEntries] = {
    {0, 51204},      {51204, 768},    {51972, 18220},  {70192, 768},    {70960, 64004},
    {134964, 768},   {135732, 768},   {136500, 64004}, {200504, 64004}, {264508, 64004},
    {328512, 64004}, {392516, 64004}, {456520, 10484}, {467004, 10164}, {477168, 10484},
    {487652, 10164}, {497816, 10484}, {508300, 10164}, {518464, 10484}, {528948, 10164},
    {539112, 768},   {539880, 1486},  {541366, 15579}, {556945, 768},   {557713, 64004},
    {621717, 35640}, {657357, 64004}, {721361, 64004}, {785365, 64004}, {849369, 768},
    {850137, 64004}, {914141, 64004}, {978145, 768},
};

const VolumeEntry TextureVolumeDirectory[kTextureVolumeEntries] = {
    {0 * 51204, 51204}, {1 * 51204, 51204}, {2 * 51204, 51204}, {3 * 51204, 51204},
    {4 * 51204, 51204}, {5 * 51204, 51204}, {6 * 51204, 51204}, {7 * 51204, 51204},
};

uint8_t* EntryStaging;

namespace {
int current_file = -1;
const VolumeEntry* current_directory;
}  // namespace

void InitVolumes() {
    EntryStaging = LowMemAlloc(kEntryStagingSize);
    if (AllocFailed) AbortDemo();
}

void OpenVolume(const char* name, const VolumeEntry* directory) {
    current_directory = directory;
    current_file = PlatformOpenFile(name);
    if (current_file < 0) AbortDemo();
}

void CloseVolume() {
    if (!PlatformCloseFile(current_file)) AbortDemo();
    current_file = -1;
}

void LoadEntry(int32_t n, uint8_t* destination) {
    const VolumeEntry& entry = current_directory[n - 1];
    // A failed seek or short read is not reported: the copy below takes the directory's size
    // whatever arrived, so the tail holds what an earlier entry left in the staging buffer.
    PlatformSeekFile(current_file, entry.offset);
    // The staging buffer bounds every read, whatever a directory might claim.
    uint32_t size = entry.size < kEntryStagingSize ? entry.size : kEntryStagingSize;
    uint32_t arrived = 0;
    while (arrived < size) {
        uint32_t want = size - arrived < kReadChunk ? size - arrived : kReadChunk;
        uint32_t got = PlatformReadFile(current_file, EntryStaging + arrived, want);
        if (got == 0) break;
        arrived += got;
    }
    std::memcpy(destination, EntryStaging, size);
}
