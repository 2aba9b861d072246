// Builds the built-in interior model from its plan (interior_layout.h): floors as shared grids,
// walls, ramps, pillars and murals as quads, then the counts the program expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BuiltVertex {
    int32_t x, y, z;
};

struct BuiltFace {
    uint32_t corner[4];  // top-left, top-right, bottom-right, bottom-left of the patch
    uint32_t patch;
};

struct BuiltModel {
    std::vector<BuiltVertex> vertices;
    std::vector<BuiltFace> faces;
};

// The interior with exactly `vertex_count` vertices and `face_count` faces; false with the
// reason when the plan does not fit those counts.
bool BuildInterior(uint32_t vertex_count, uint32_t face_count, BuiltModel& model,
                   std::string& error);

// One line per kind of face (floors by level, walls by plane, oblique) and per patch.
std::string DescribeModel(const BuiltModel& model);

// The C++ source of the program's constant tables BuiltInVertices and BuiltInFaces.
std::string ModelSource(const BuiltModel& model);
