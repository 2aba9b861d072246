// The textured, depth-shaded mesh renderer: one quad model seen from a moving pose, painted far
// to near with texture patches and darkened per pixel by distance.
#pragma once

#include <cstdint>

// A model vertex in model units.
struct MeshVertex {
    int32_t x;
    int32_t y;
    int32_t z;
};

// A quad face. The corners run around the quad; corner0 shows the patch's top-left texel,
// corner1 its top-right, corner2 its bottom-right and corner3 its bottom-left.
struct MeshFace {
    uint32_t corner0;
    uint32_t corner1;
    uint32_t corner2;
    uint32_t corner3;
    uint32_t reserved0;
    uint32_t patch;  // index into TexturePatches
    uint32_t
        visibility;  // rebuilt every frame: corner0's flag in bits 24..31 ... corner3's in 0..7
    uint32_t reserved1;
};
static_assert(sizeof(MeshVertex) == 12);
static_assert(sizeof(MeshFace) == 32);

// A pose: translation (minus the viewer's position) and three angles in whole degrees 0..359.
struct MeshPose {
    int16_t tx;
    int16_t ty;
    int16_t tz;
    int16_t angle1;
    int16_t angle2;
    int16_t angle3;
};
static_assert(sizeof(MeshPose) == 12);

// A rectangle of a texture page, in texels.
struct TexturePatch {
    uint16_t page;
    uint16_t u;
    uint16_t v;
    uint16_t w;
    uint16_t h;
};

constexpr int kTexturePatches = 63;
constexpr int kMeshPages = 8;
constexpr int kShadeLevels = 64;
constexpr uint32_t kShadeFrameBytes = 64000;

extern const TexturePatch TexturePatches[kTexturePatches];
// Eight ramps of 32 colours, darkest first; the textures are drawn in it.
extern const uint8_t MeshPalette[768];
// Row s darkens every colour by s places within its own ramp; below the ramp's first entry it
// becomes colour 0.
extern const uint8_t (&DepthShadeTable)[kShadeLevels][256];

// The projected vertices, one block of vertex capacity x 10 bytes laid out as four arrays.
// A vertex that fails the near test keeps last frame's sx, sy and shade.
struct ProjectedVertexArrays {
    int32_t* sx;
    int32_t* sy;
    uint8_t* visible;
    uint8_t* shade;
};

struct MeshRendererState {
    const MeshVertex* vertices;
    const MeshFace* faces;
    uint32_t vertex_count;
    uint32_t face_count;
    uint32_t vertex_capacity;
    uint32_t face_capacity;
    int32_t pose[6];  // tx, ty, tz, angle1, angle2, angle3
    uint8_t* pages[kMeshPages];
    ProjectedVertexArrays projected;
    MeshVertex* view;      // translated and rotated vertices
    MeshFace* work_faces;  // this frame's copy of the model's faces
};
extern MeshRendererState MeshRenderer;

// One shade value 0..63 per pixel of the 320 x 200 screen.
extern uint8_t* ShadeFrame;

// The model that start-up makes current.
constexpr uint32_t kBuiltInVertexCount = 2389;
constexpr uint32_t kBuiltInFaceCount = 1239;
extern const MeshVertex BuiltInVertices[kBuiltInVertexCount];
extern const MeshFace BuiltInFaces[kBuiltInFaceCount];

// The pose path of the first flight, one record per clock unit.
constexpr int kPosePathRecords = 541;
extern const MeshPose (&PosePath)[kPosePathRecords];

// Takes the working storage, reads the eight texture pages from "virtual.vol" and takes the
// shade frame, in that order.
void InitMeshRenderer(uint32_t vertexCapacity, uint32_t faceCapacity);
void UseBuiltInModel();
// Records the model by reference: no copy, no check.
void SetMeshModel(const MeshVertex* vertices, const MeshFace* faces, uint32_t vertexCount,
                  uint32_t faceCount);
void SetMeshPose(const MeshPose& record);
// Draws the current model in the current pose into the back buffer.
void RenderMesh();

// Puts the renderer's program-wide state back as at load: no model, no storage, a zero pose.
void RestoreMeshRendererState();
