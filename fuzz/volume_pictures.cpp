// The volume reader and every operation on a picture, given a volume file of arbitrary bytes.
//
// The input is a one-byte choice of load, four 16-bit sprite places, then the volume file. The
// file holds one entry at offset 0 of the size the choice gives (a file shorter than that is
// padded with zeros: a volume cut short ends the demo, which show_volume fuzzes). The entry is
// loaded as the show loads its pictures: into a block of the size its scene gives it, fitted, drawn
// as a sprite at both places; through the texture staging buffer into a page, mapped onto a corner
// of the screen; and, for a full-screen entry, copied whole into the back buffer. Every buffer that
// a picture operation touches is a heap block of its exact size (the page the last bytes of the
// arena), so a byte read or written outside is an AddressSanitizer report.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "gfx/quad.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/arena.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "scenes/show_picture.h"
#include "show/virtual_show.h"

namespace {

struct Load {
    uint32_t entry_bytes;  // the directory's size of the entry
    uint32_t block_bytes;  // the block the scene loads it into
};
// The show's picture loads: scene 1's, 6's and 9's sprite, scene 5's stamps and sprite, the
// texture pictures, the full screens.
const Load kLoads[] = {{18220, 32000}, {10484, 32768}, {10164, 32768},
                       {1486, 10000},  {51204, 51204}, {64004, 64004}};
constexpr size_t kLoadCount = sizeof kLoads / sizeof kLoads[0];
constexpr size_t kPrefixBytes = 9;

std::string dir;
uint8_t* sprite_target;
// A run of the virtual machine starts from the program's state at load; each run points the
// buffers at these again.
uint8_t* entry_staging;
uint8_t* texture_staging;
uint8_t* back_buffer;

void SetUpOnce() {
    char name[] = "/tmp/morkanth-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    dir = name;
    std::atexit([] {
        std::remove((dir + "/fuzz.vol").c_str());
        rmdir(dir.c_str());
    });
    VirtualConfig config;
    config.file_dir = dir;
    RunOnVirtualMachine(config, [] {
        InitMemory();
        InitVolumes();
    });
    entry_staging = new uint8_t[kEntryStagingSize];
    texture_staging = new uint8_t[kTextureStagingBytes];
    back_buffer = new uint8_t[kScreenBytes];
    sprite_target = new uint8_t[kScreenBytes];
}

int16_t Read16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (dir.empty()) {
        LoadShowOnVirtualMachine();
        SetUpOnce();
    }
    if (size < kPrefixBytes) return 0;
    const Load load = kLoads[data[0] % kLoadCount];
    const std::string path = dir + "/fuzz.vol";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(data + kPrefixBytes, 1, size - kPrefixBytes, file);
    // The entry is always there whole: a volume cut short ends the demo before any picture
    // operation sees it.
    std::fflush(file);
    if (size - kPrefixBytes < load.entry_bytes && ftruncate(fileno(file), load.entry_bytes) != 0)
        std::abort();
    std::fclose(file);
    const VolumeEntry directory[1] = {{0, load.entry_bytes}};

    VirtualConfig config;
    config.file_dir = dir;
    RunOnVirtualMachine(config, [&] {
        EntryStaging = entry_staging;
        TextureStaging = texture_staging;
        BackBuffer = back_buffer;
        OpenVolume("fuzz.vol", directory);

        std::vector<uint8_t> block(load.block_bytes);
        LoadEntry(1, block.data());
        if (load.block_bytes >= kPictureHeaderBytes + kScreenBytes) ShowPicture(block.data());
        FitPictureToBlock(block.data(), load.block_bytes);
        for (int k = 0; k < 2; ++k) {
            SpriteX = Read16(data + 1 + 4 * k);
            SpriteY = Read16(data + 3 + 4 * k);
            BlitSprite(block.data(), sprite_target);
        }

        ArenaMark();
        ArenaAlloc(static_cast<uint32_t>(Arena.end - Arena.top) - kTexturePageBytes);
        const uint8_t* page = LoadTexturePage(1);
        if (page + kTexturePageBytes != Arena.end) std::abort();
        // The page's whole rectangle, upright and small (the mapper's own pixels are not what
        // is fuzzed here, and a full screen of them would slow every run a hundredfold).
        QuadCorners[0] = {0, 0};
        QuadCorners[1] = {31, 0};
        QuadCorners[2] = {0, 19};
        QuadCorners[3] = {31, 19};
        QuadTexOrigin = {0, 0};
        DrawTexturedQuad(page, BackBuffer);
        ArenaRelease();

        CloseVolume();
    });
    return 0;
}
