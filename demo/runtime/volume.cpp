#include "runtime/volume.h"

#include <cstring>

#include "platform/platform.h"
#include "runtime/abort_demo.h"
#include "runtime/arena.h"

uint8_t* EntryStaging;

namespace {

int current_file = -1;
const VolumeEntry* current_directory;

// The length a file of one of the program's directories must have; 0 for any other directory.
uint32_t LengthFor(const VolumeEntry* directory) {
    if (directory == MainVolumeDirectory) return VolumeLength(directory, kMainVolumeEntries);
    if (directory == TextureVolumeDirectory) return VolumeLength(directory, kTextureVolumeEntries);
    return 0;
}

}  // namespace

void InitVolumes() {
    EntryStaging = LowMemAlloc(kEntryStagingSize);
    if (AllocFailed) AbortDemo();
}

void OpenVolume(const char* name, const VolumeEntry* directory) {
    current_directory = directory;
    current_file = PlatformOpenFile(name);
    if (current_file < 0) AbortDemo();
    // A file shorter than its directory is damaged, and goes the way of one that is missing:
    // its entries would come with the bytes of earlier ones in their tails.
    const uint32_t length = LengthFor(directory);
    uint8_t last;
    if (length > 0 && (!PlatformSeekFile(current_file, length - 1) ||
                       PlatformReadFile(current_file, &last, 1) != 1)) {
        AbortDemo();
    }
}

void CloseVolume() {
    if (!PlatformCloseFile(current_file)) AbortDemo();
    current_file = -1;
}

void LoadEntry(int32_t n, uint8_t* destination) {
    const VolumeEntry& entry = current_directory[n - 1];
    // The staging buffer bounds every read, whatever a directory might claim.
    uint32_t size = entry.size < kEntryStagingSize ? entry.size : kEntryStagingSize;
    // An entry that cannot be read whole would keep an earlier entry's bytes in its tail: the
    // volume is damaged (cut short since it was opened, or unreadable), and the demo ends.
    if (!PlatformSeekFile(current_file, entry.offset)) AbortDemo();
    uint32_t arrived = 0;
    while (arrived < size) {
        uint32_t want = size - arrived < kReadChunk ? size - arrived : kReadChunk;
        uint32_t got = PlatformReadFile(current_file, EntryStaging + arrived, want);
        if (got == 0) AbortDemo();
        arrived += got;
    }
    std::memcpy(destination, EntryStaging, size);
}
