/*
 * Runs test bodies on a started virtual machine, builds small quad models and reads flight records
 * straight from the volume file. Quad gathers geometry and Use hands its pointers and counts to
 * the renderer, so Use comes after the last Quad.
 */
#include "mesh_fixture.h"

#include <cstdio>
#include <cstring>

#include "platform/virtual/virtual_machine.h"
#include "runtime/volume_directory.h"
#include "show/sequence.h"

bool WithRenderer(const std::function<void()>& body) {
    VirtualConfig config;
    config.file_dir = SHOW_DIR;
    bool ran = false;
    RunOnVirtualMachine(config, [&] {
        StartUp();
        // Reached only once StartUp returns, so a false result means the body never ran.
        ran = true;
        body();
    });
    return ran;
}

void TestModel::Quad(MeshVertex a, MeshVertex b, MeshVertex c, MeshVertex d, uint32_t patch) {
    // Corner indices start at the current vertex count, so a second quad gets 4 to 7.
    const uint32_t first = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    faces.push_back({first, first + 1, first + 2, first + 3, 0, patch, 0, 0});
}

void TestModel::Use() {
    SetMeshModel(vertices.data(), faces.data(), static_cast<uint32_t>(vertices.size()),
                 static_cast<uint32_t>(faces.size()));
}

void SetPose(int16_t tx, int16_t ty, int16_t tz, int16_t a1, int16_t a2, int16_t a3) {
    SetMeshPose(MeshPose{tx, ty, tz, a1, a2, a3});
}

std::vector<MeshPose> LoadFlightPath() {
    const VolumeEntry& e = MainVolumeDirectory[25];
    std::vector<MeshPose> path(e.size / sizeof(MeshPose));
    FILE* f = std::fopen(SHOW_DIR "/morkanth.vol", "rb");
    if (f == nullptr) return {};
    const bool ok =
        std::fseek(f, e.offset, SEEK_SET) == 0 && std::fread(path.data(), 1, e.size, f) == e.size;
    std::fclose(f);
    // A failed seek or short read gives an empty path, not a partial one.
    if (!ok) return {};
    return path;
}
