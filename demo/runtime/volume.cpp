#include "runtime/volume.h"

#include <cstring>

#include "platform/platform.h"
#include "runtime/abort_demo.h"
#include "runtime/arena.h"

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
