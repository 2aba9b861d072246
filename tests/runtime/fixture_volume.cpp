/*
 * Makes the volume files that tests run on; a source or target that cannot be opened throws, so
 * the test stops there instead of running on without its volume.
 */
#include "fixture_volume.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "runtime/volume_directory.h"

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot create " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + from);
    WriteFile(to, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

std::vector<uint8_t> MainVolumeBytes() {
    std::vector<uint8_t> bytes(VolumeLength(MainVolumeDirectory, kMainVolumeEntries));
    for (int n = 1; n <= kMainVolumeEntries; ++n) {
        const VolumeEntry& e = MainVolumeDirectory[n - 1];
        // The cast keeps the low byte: entry 2 at i = 250 gives 264, stored as 8. Neighbouring
        // entries start 7 apart, so bytes loaded from the wrong entry show up.
        for (uint32_t i = 0; i < e.size; ++i) bytes[e.offset + i] = static_cast<uint8_t>(n * 7 + i);
    }
    return bytes;
}
