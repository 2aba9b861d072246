// Arbitrary bytes as morkanth.vol, through the whole show on the virtual machine: start-up, every
// scene with the pictures, palettes and flight path that the bytes make, the wait for Esc.
//
// With the lowest bit of the first byte clear, the bytes are the file as they stand: shorter than
// the volume's directory (as they almost always are), a damaged volume that the demo must refuse
// before the show. With it set, they are repeated to the directory's length, so that every entry,
// scene 7's flight path among them, is made of them. The texture volume is a plain one of our own.
//
// The player's counter runs eight times as fast as the music, so that a run takes a fraction of
// the show's time, and the scenes' tables are read with rows skipped, as after a slow frame.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/virtual/virtual_machine.h"
#include "runtime/volume_directory.h"
#include "show/virtual_show.h"

namespace {

std::string dir;

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
}

void SetUpOnce() {
    LoadShowOnVirtualMachine();
    char name[] = "/tmp/morkanth-show-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    dir = name;
    std::atexit([] {
        std::remove((dir + "/morkanth.vol").c_str());
        std::remove((dir + "/virtual.vol").c_str());
        rmdir(dir.c_str());
    });
    // Eight texture pictures of 256 x 200, a ramp of every colour.
    std::vector<uint8_t> textures(VolumeLength(TextureVolumeDirectory, kTextureVolumeEntries));
    for (const VolumeEntry& e : TextureVolumeDirectory) {
        uint8_t* p = textures.data() + e.offset;
        p[0] = 0;
        p[1] = 1;
        p[2] = 200;
        for (uint32_t i = 4; i < e.size; ++i) p[i] = static_cast<uint8_t>(i);
    }
    WriteFile("virtual.vol", textures);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (dir.empty()) SetUpOnce();
    if (size == 0) return 0;
    const size_t length = VolumeLength(MainVolumeDirectory, kMainVolumeEntries);
    std::vector<uint8_t> volume(data, data + size);
    if ((data[0] & 1) != 0) {
        volume.resize(length);
        for (size_t i = size; i < length; ++i) volume[i] = data[i % size];
    }
    WriteFile("morkanth.vol", volume);

    VirtualConfig config;
    config.file_dir = dir;
    config.esc_after_show = kTicksPerSecond / 10;
    config.counter_seen = [](int64_t, uint32_t counter) { return counter * 8; };
    VirtualResult result = RunVirtualDemo(config);
    // The show runs to its end or is refused; it never hangs and never ends another way.
    if (result.timed_out || result.exit_status != 0) std::abort();
    const bool whole = volume.size() >= length;
    if (whole != (result.console == "safe exit rulez 4 zawsze!\r\n")) std::abort();
    return 0;
}
