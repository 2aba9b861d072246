// Shared set-up of the mesh tests: the demo's start-up on a fresh virtual machine (which reads
// the texture pages from the show directory's "virtual.vol"), then a model of the test's own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "mesh/mesh.h"

// Runs body after StartUp on the virtual machine; false when start-up did not get that far.
bool WithRenderer(const std::function<void()>& body);

// A small model the test owns; faces use patch 1 unless told.
struct TestModel {
    std::vector<MeshVertex> vertices;
    std::vector<MeshFace> faces;
    void Quad(MeshVertex a, MeshVertex b, MeshVertex c, MeshVertex d, uint32_t patch = 1);
    void Use();  // SetMeshModel with these arrays
};

void SetPose(int16_t tx, int16_t ty, int16_t tz, int16_t a1 = 0, int16_t a2 = 0, int16_t a3 = 0);

// Entry 26 of the show directory's "morkanth.vol" as pose records.
std::vector<MeshPose> LoadFlightPath();
