/*
 * Holds the mesh renderer's shared state and constant tables, and makes that state ready for
 * RenderMesh. InitMeshRenderer takes the working storage and loads the texture pages, while
 * SetMeshModel, directly or through UseBuiltInModel, points the state at a model. Both must have
 * run before a render, in either order, since neither writes the fields the other sets. Each
 * render then reads MeshRenderer, picks a page and rectangle for a face from TexturePatches and
 * darkens the picture through DepthShadeTable. RestoreMeshRendererState empties the state, after
 * which both steps are needed again.
 */
#include <cstring>

#include "gfx/picture.h"
#include "mesh/kept_frame.h"
#include "mesh/mesh.h"
#include "runtime/arena.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"

MeshRendererState MeshRenderer;
// Null until InitMeshRenderer runs. Paint clears it at the start of each full render, so it needs
// no clearing when it is taken.
uint8_t* ShadeFrame;

// Eight ramps of 32 colours: red to white, rose, slate blue, sea green, grey, steel blue, rust to
// sky, and warm stone. Red, green, blue per entry, 6 bits each.
const uint8_t MeshPalette[768] = {
    0,  0,  0,  3,  0,  0,  6,  0,  0,  9,  0,  0,  12, 0,  0,  15, 0,  0,  18, 0,  0,  21, 0,  0,
    24, 0,  0,  26, 0,  0,  29, 0,  0,  32, 0,  0,  35, 0,  0,  38, 0,  0,  41, 0,  0,  44, 0,  0,
    47, 0,  0,  50, 0,  0,  51, 4,  4,  52, 9,  9,  53, 13, 13, 54, 18, 18, 55, 22, 22, 56, 27, 27,
    57, 32, 32, 58, 36, 36, 59, 41, 41, 60, 45, 45, 61, 50, 50, 62, 54, 54, 62, 59, 59, 63, 63, 63,
    0,  0,  0,  2,  1,  1,  4,  3,  3,  6,  4,  5,  8,  6,  6,  10, 7,  8,  12, 9,  9,  14, 10, 11,
    16, 12, 13, 18, 13, 14, 20, 15, 16, 22, 16, 18, 24, 18, 19, 26, 19, 21, 29, 21, 22, 31, 22, 24,
    33, 24, 26, 35, 27, 28, 37, 29, 31, 39, 32, 33, 41, 34, 36, 43, 37, 38, 45, 40, 41, 47, 42, 43,
    49, 45, 46, 51, 48, 48, 53, 50, 51, 55, 53, 53, 57, 55, 56, 59, 58, 58, 61, 61, 61, 63, 63, 63,
    0,  0,  0,  1,  1,  2,  2,  3,  4,  4,  5,  7,  5,  6,  9,  7,  8,  11, 8,  9,  13, 9,  11, 16,
    11, 13, 18, 12, 14, 20, 13, 16, 23, 15, 18, 25, 16, 19, 27, 18, 21, 29, 19, 23, 32, 20, 24, 34,
    22, 26, 36, 24, 28, 38, 27, 31, 40, 30, 33, 42, 33, 36, 44, 36, 38, 45, 38, 41, 47, 41, 43, 49,
    44, 46, 51, 47, 48, 53, 49, 51, 54, 52, 53, 56, 55, 56, 58, 58, 58, 60, 61, 61, 62, 63, 63, 63,
    0,  0,  0,  0,  1,  1,  0,  2,  2,  0,  4,  3,  0,  5,  5,  0,  7,  6,  0,  8,  7,  0,  9,  8,
    0,  11, 9,  0,  12, 11, 0,  13, 12, 0,  15, 13, 0,  16, 14, 0,  18, 15, 0,  19, 17, 0,  20, 18,
    0,  22, 19, 4,  24, 22, 8,  27, 25, 12, 30, 28, 17, 33, 31, 21, 36, 34, 25, 38, 37, 29, 41, 40,
    34, 44, 43, 38, 47, 46, 42, 49, 49, 46, 52, 52, 51, 55, 55, 55, 58, 57, 59, 61, 60, 63, 63, 63,
    0,  0,  0,  1,  1,  1,  3,  3,  3,  5,  4,  4,  6,  6,  6,  8,  8,  7,  9,  9,  9,  11, 11, 10,
    13, 12, 12, 14, 14, 14, 16, 15, 15, 18, 17, 17, 19, 19, 18, 21, 20, 20, 23, 22, 21, 24, 23, 23,
    26, 25, 24, 28, 27, 27, 31, 30, 30, 33, 33, 32, 36, 35, 35, 38, 38, 37, 41, 40, 40, 43, 43, 43,
    46, 45, 45, 48, 48, 48, 51, 51, 50, 53, 53, 53, 56, 56, 56, 58, 58, 58, 61, 61, 61, 63, 63, 63,
    0,  0,  0,  0,  1,  1,  0,  2,  3,  0,  3,  5,  1,  5,  6,  1,  6,  8,  1,  7,  10, 1,  8,  11,
    2,  10, 13, 2,  11, 15, 2,  12, 17, 3,  13, 18, 3,  14, 20, 3,  16, 22, 3,  17, 23, 4,  18, 25,
    4,  20, 27, 8,  22, 29, 12, 25, 32, 16, 28, 34, 20, 31, 36, 24, 34, 39, 28, 37, 41, 32, 40, 44,
    36, 43, 46, 40, 46, 49, 44, 49, 51, 48, 52, 54, 51, 55, 56, 55, 58, 58, 59, 60, 61, 63, 63, 63,
    0,  0,  0,  2,  1,  1,  5,  2,  2,  7,  4,  2,  10, 5,  3,  12, 7,  4,  15, 8,  5,  17, 9,  6,
    20, 11, 7,  23, 12, 8,  25, 13, 9,  28, 15, 10, 30, 16, 11, 33, 18, 12, 35, 19, 13, 38, 20, 14,
    40, 22, 15, 41, 24, 18, 42, 27, 21, 42, 30, 24, 43, 32, 28, 43, 35, 31, 44, 38, 34, 44, 40, 37,
    45, 43, 41, 46, 45, 44, 46, 48, 47, 47, 51, 50, 47, 53, 54, 48, 56, 57, 49, 59, 60, 49, 61, 63,
    6,  3,  2,  8,  5,  4,  9,  7,  6,  10, 9,  8,  12, 10, 10, 13, 12, 12, 14, 14, 14, 16, 16, 16,
    17, 18, 18, 19, 20, 20, 20, 22, 22, 21, 24, 24, 23, 26, 26, 24, 27, 28, 26, 29, 30, 27, 31, 32,
    28, 33, 33, 30, 35, 35, 31, 37, 37, 32, 39, 39, 34, 41, 41, 35, 43, 43, 37, 44, 45, 38, 46, 47,
    39, 48, 49, 41, 50, 51, 42, 52, 53, 44, 54, 55, 45, 56, 57, 46, 58, 59, 48, 59, 61, 49, 61, 63,
};

// MeshFace.patch is an index into this table, so the order is fixed by the models: inserting or
// moving an entry retextures their faces. The order does not follow the pages (34 and 47 lie on
// page 2), and entries 57..62 repeat 28..33, so equal rectangles can still be separate indices.
const TexturePatch TexturePatches[kTexturePatches] = {
    {0, 2, 0, 64, 62},      // 0
    {0, 64, 0, 64, 64},     // 1
    {0, 128, 0, 64, 64},    // 2
    {0, 192, 0, 64, 62},    // 3
    {0, 2, 64, 64, 62},     // 4
    {0, 64, 64, 64, 64},    // 5
    {0, 128, 64, 64, 64},   // 6
    {0, 192, 64, 64, 62},   // 7
    {0, 2, 128, 64, 62},    // 8
    {0, 64, 128, 64, 64},   // 9
    {0, 128, 128, 64, 64},  // 10
    {0, 192, 128, 64, 62},  // 11
    {1, 2, 0, 64, 62},      // 12
    {1, 64, 0, 64, 64},     // 13
    {1, 128, 0, 64, 64},    // 14
    {1, 192, 0, 64, 62},    // 15
    {1, 2, 64, 64, 62},     // 16
    {1, 64, 64, 64, 64},    // 17
    {1, 128, 64, 64, 64},   // 18
    {1, 192, 64, 64, 62},   // 19
    {1, 2, 128, 64, 62},    // 20
    {1, 64, 128, 64, 64},   // 21
    {1, 128, 128, 64, 64},  // 22
    {1, 192, 128, 64, 62},  // 23
    {2, 0, 0, 64, 20},      // 24
    {2, 64, 0, 64, 20},     // 25
    {2, 128, 0, 64, 20},    // 26
    {2, 4, 34, 64, 64},     // 27
    {3, 2, 2, 62, 62},      // 28
    {3, 64, 2, 62, 62},     // 29
    {3, 128, 2, 62, 62},    // 30
    {3, 2, 64, 62, 62},     // 31
    {3, 64, 64, 62, 62},    // 32
    {3, 128, 64, 62, 62},   // 33
    {2, 72, 34, 60, 74},    // 34
    {4, 2, 0, 62, 64},      // 35
    {4, 64, 0, 62, 64},     // 36
    {4, 128, 0, 62, 64},    // 37
    {4, 2, 64, 62, 64},     // 38
    {4, 64, 64, 62, 64},    // 39
    {4, 128, 64, 62, 64},   // 40
    {5, 2, 0, 62, 64},      // 41
    {5, 64, 0, 62, 64},     // 42
    {5, 128, 0, 62, 64},    // 43
    {5, 2, 64, 62, 64},     // 44
    {5, 64, 64, 62, 64},    // 45
    {5, 128, 64, 62, 64},   // 46
    {2, 135, 33, 62, 62},   // 47
    {6, 2, 2, 62, 62},      // 48
    {6, 64, 2, 62, 62},     // 49
    {6, 128, 2, 62, 62},    // 50
    {6, 2, 64, 62, 62},     // 51
    {6, 64, 64, 62, 62},    // 52
    {6, 128, 64, 62, 62},   // 53
    {7, 2, 2, 76, 60},      // 54
    {7, 62, 2, 76, 60},     // 55
    {7, 122, 2, 76, 60},    // 56
    {3, 2, 2, 62, 62},      // 57
    {3, 64, 2, 62, 62},     // 58
    {3, 128, 2, 62, 62},    // 59
    {3, 2, 64, 62, 62},     // 60
    {3, 64, 64, 62, 62},    // 61
    {3, 128, 64, 62, 62},   // 62
};

namespace {

// The struct is there because a function cannot return a bare array.
struct ShadeTableRows {
    uint8_t rows[kShadeLevels][256];
};

// Entry (s, c): c moved s places down its ramp, or 0 once it would pass the ramp's first entry.
constexpr ShadeTableRows MakeDepthShadeTable() {
    ShadeTableRows t{};
    for (int s = 0; s < kShadeLevels; ++s) {
        for (int c = 0; c < 256; ++c) {
            // The top three bits pick the ramp and the low five the place in it, so colour 71 is
            // ramp base 64, place 7.
            const int base = c & 0xE0;
            const int k = c & 31;
            // For colour 71, s = 3 gives 68, s = 7 gives 64 and s = 8 gives 0. Row 0 leaves every
            // colour as it is, and rows 32..63 are all 0 because k is at most 31. ApplyShade
            // compares the whole table with RampShade once; if the rule here changes alone, it
            // falls back to looking up each pixel in the table.
            t.rows[s][c] = static_cast<uint8_t>(k >= s ? base + (k - s) : 0);
        }
    }
    return t;
}

constexpr ShadeTableRows kDepthShadeRows = MakeDepthShadeTable();

}  // namespace

const uint8_t (&DepthShadeTable)[kShadeLevels][256] = kDepthShadeRows.rows;

void InitMeshRenderer(uint32_t vertexCapacity, uint32_t faceCapacity) {
    MeshRendererState& m = MeshRenderer;
    m.vertex_capacity = vertexCapacity;
    m.face_capacity = faceCapacity;

    // The projected vertices start zero-filled, so a corner that has never passed the near test
    // reads small coordinates and shade 0.
    uint8_t* projected = ArenaAlloc(vertexCapacity * 10);
    // Paint skips a face only when all four corner flags are 0, so one visible corner is enough to
    // draw with the stored values of a corner that was never projected.
    std::memset(projected, 0, vertexCapacity * 10);
    // The 4-byte arrays come first, which keeps their offsets multiples of 4 at every capacity.
    // With 2389 vertices, sy starts at byte 9556, visible at 19112 and shade at 21501, and the
    // block ends at 23890.
    m.projected.sx = reinterpret_cast<int32_t*>(projected);
    m.projected.sy = reinterpret_cast<int32_t*>(projected + vertexCapacity * 4);
    m.projected.visible = projected + vertexCapacity * 8;
    m.projected.shade = projected + vertexCapacity * 9;
    // Neither block is cleared: each render fills the entries it uses before reading them. The
    // faces are copied because BuildVisibility writes into them, and the model's own are const.
    m.view = reinterpret_cast<MeshVertex*>(ArenaAlloc(vertexCapacity * 12));
    m.work_faces = reinterpret_cast<MeshFace*>(ArenaAlloc(faceCapacity * 32));

    OpenVolume("virtual.vol", TextureVolumeDirectory);
    // Page k is the index that TexturePatch.page uses, so the volume's texture entries must be
    // consecutive and in that order.
    for (int k = 0; k < kMeshPages; ++k) m.pages[k] = LoadTexturePage(kFirstTexturePage + k);
    CloseVolume();

    ShadeFrame = ArenaAlloc(kShadeFrameBytes);
    // A picture kept earlier was drawn with the former storage and pages.
    ForgetKeptFrame();
}

// The arrays must outlive their use, since every full render reads them again. The counts must fit
// the capacities given to InitMeshRenderer, because a render writes vertex_count entries to the
// projected and view arrays and face_count entries to work_faces. The sort keeps a face's index in
// 16 bits, which limits a model to 65536 faces.
void SetMeshModel(const MeshVertex* vertices, const MeshFace* faces, uint32_t vertexCount,
                  uint32_t faceCount) {
    MeshRenderer.vertices = vertices;
    MeshRenderer.faces = faces;
    MeshRenderer.vertex_count = vertexCount;
    MeshRenderer.face_count = faceCount;
}

void UseBuiltInModel() {
    SetMeshModel(BuiltInVertices, BuiltInFaces, kBuiltInVertexCount, kBuiltInFaceCount);
}

void RestoreMeshRendererState() {
    // Only the pointers are dropped here; no block is handed back to the arena.
    MeshRenderer = {};
    ShadeFrame = nullptr;
    ForgetKeptFrame();
}
