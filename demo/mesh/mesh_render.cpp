#include <cstring>

#include "gfx/fixed.h"
#include "gfx/gouraud.h"
#include "gfx/picture.h"
#include "gfx/processor.h"
#include "gfx/quad.h"
#include "gfx/sort.h"
#include "mesh/kept_frame.h"
#include "mesh/mesh.h"
#include "runtime/video.h"

void SetMeshPose(const MeshPose& record) {
    int32_t* pose = MeshRenderer.pose;
    pose[0] = record.tx;
    pose[1] = record.ty;
    pose[2] = record.tz;
    pose[3] = record.angle1;
    pose[4] = record.angle2;
    pose[5] = record.angle3;
}

namespace {

// The 64-bit depth divisor: (400 - (z << 16)) in 32 bits, times 400, bits 16..47. For every
// 16-bit z but -32768 this is 2 - 400 z.
inline int32_t DepthDivisor(int32_t z) {
    const int32_t a = WrapSub(400, ToFixed(z));
    const int64_t product = static_cast<int64_t>(a) * 400;
    return static_cast<int32_t>(static_cast<uint64_t>(product) >> 16);
}

using Words4 = uint32_t __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));

// The low 16 bits of each word as a signed number.
inline Ints4 Low16(Words4 w) {
    return reinterpret_cast<Ints4>(w << 16) >> 16;
}

// Bits 16..31 of each word as a signed number: Asr16Low on four words.
inline Words4 High16(Words4 w) {
    return reinterpret_cast<Words4>(reinterpret_cast<Ints4>(w) >> 16);
}

// RotatePointBy on four points at once, each coordinate in its own vector; products and sums
// wrap modulo 2^32 as the scalar form's do.
inline void RotateFourBy(const RotationCoefficients& k, Words4& x, Words4& y, Words4& z) {
    const Words4 sx = Words4{} + static_cast<uint32_t>(k.sx),
                 cx = Words4{} + static_cast<uint32_t>(k.cx);
    const Words4 sy = Words4{} + static_cast<uint32_t>(k.sy),
                 cy = Words4{} + static_cast<uint32_t>(k.cy);
    const Words4 sz = Words4{} + static_cast<uint32_t>(k.sz),
                 cz = Words4{} + static_cast<uint32_t>(k.cz);
    const Words4 y1 = High16(y * cx - z * sx);
    const Words4 z1 = High16(y * sx + z * cx);
    const Words4 x2 = High16(x * cy + z1 * sy);
    const Words4 z2 = High16(z1 * cy - x * sy);
    const Words4 x3 = High16(x2 * cz - y1 * sz);
    const Words4 y3 = High16(x2 * sz + y1 * cz);
    x = x3;
    y = y3;
    z = z2;
}

[[gnu::always_inline]] inline void TranslateAndRotateVertices(const MeshRendererState& m) {
    const int32_t tx = m.pose[0], ty = m.pose[1], tz = m.pose[2];
    RotationAngles.x = static_cast<uint16_t>(m.pose[3]);
    RotationAngles.y = static_cast<uint16_t>(m.pose[4]);
    RotationAngles.z = static_cast<uint16_t>(m.pose[5]);
    const RotationCoefficients k = CoefficientsOf(RotationAngles);
    const MeshVertex* v = m.vertices;
    uint32_t i = 0;
    for (; i + 4 <= m.vertex_count; i += 4) {
        // Four vertices are twelve words, x y z x | y z x y | z x y z: three loads, shuffled
        // into a vector per coordinate.
        Words4 r0, r1, r2;
        std::memcpy(&r0, &v[i], 16);
        std::memcpy(&r1, reinterpret_cast<const uint8_t*>(&v[i]) + 16, 16);
        std::memcpy(&r2, reinterpret_cast<const uint8_t*>(&v[i]) + 32, 16);
        Words4 x = {r0[0], r0[3], r1[2], r2[1]};
        Words4 y = {r0[1], r1[0], r1[3], r2[2]};
        Words4 z = {r0[2], r1[1], r2[0], r2[3]};
        // Only the low 16 bits of each translated coordinate take part in the rotation.
        x = reinterpret_cast<Words4>(Low16(x + static_cast<uint32_t>(tx)));
        y = reinterpret_cast<Words4>(Low16(y + static_cast<uint32_t>(ty)));
        z = reinterpret_cast<Words4>(Low16(z + static_cast<uint32_t>(tz)));
        RotateFourBy(k, x, y, z);
        const Words4 w0 = {x[0], y[0], z[0], x[1]}, w1 = {y[1], z[1], x[2], y[2]},
                     w2 = {z[2], x[3], y[3], z[3]};
        std::memcpy(&m.view[i], &w0, 16);
        std::memcpy(reinterpret_cast<uint8_t*>(&m.view[i]) + 16, &w1, 16);
        std::memcpy(reinterpret_cast<uint8_t*>(&m.view[i]) + 32, &w2, 16);
    }
    for (; i < m.vertex_count; ++i) {
        RotationPoint p{static_cast<int16_t>(WrapAdd(v[i].x, tx)),
                        static_cast<int16_t>(WrapAdd(v[i].y, ty)),
                        static_cast<int16_t>(WrapAdd(v[i].z, tz))};
        RotatePointBy(k, p);
        m.view[i] = {p.x, p.y, p.z};
    }
}

#if defined(MORKANTH_PROCESSOR_CHOICE) && !defined(__SSE4_1__)
// The four-at-a-time products are 32-bit multiplies, one instruction each with SSE4.1 and five
// or six without: the vertices turn with it where the processor has it.
[[gnu::target("sse4.1")]] void TranslateAndRotateSse41(const MeshRendererState& m) {
    TranslateAndRotateVertices(m);
}

void TranslateAndRotate(const MeshRendererState& m) {
    if (ProcessorHasSse41) {
        TranslateAndRotateSse41(m);
    } else {
        TranslateAndRotateVertices(m);
    }
}
#else
void TranslateAndRotate(const MeshRendererState& m) {
    TranslateAndRotateVertices(m);
}
#endif

void Project(const MeshRendererState& m) {
    const ProjectedVertexArrays& p = m.projected;
    for (uint32_t i = 0; i < m.vertex_count; ++i) {
        const MeshVertex& w = m.view[i];
        const int32_t d = DepthDivisor(w.z);
        // Behind the near limit (z >= -163) nothing is written: last frame's values stay.
        if (d <= 65536) {
            p.visible[i] = 0;
            continue;
        }
        uint8_t visible = 1;
        // d is above 65536 here, so the 32-bit quotient truncated toward zero always exists.
        const int32_t sx = ToFixed(-w.x) / d + 160;
        const int32_t sy = ToFixed(-w.y) / d + 100;
        uint32_t shade = static_cast<uint32_t>(-w.z) >> 7;
        if (shade >= kShadeLevels) {
            shade = kShadeLevels - 1;
            visible = 0;
        }
        // Unsigned comparisons: a negative column or row fails too.
        if (visible) {
            visible = static_cast<uint32_t>(sx) < 320 && static_cast<uint32_t>(sy) < 200;
        }
        p.sx[i] = sx;
        p.sy[i] = sy;
        p.shade[i] = static_cast<uint8_t>(shade);
        p.visible[i] = visible;
    }
}

// Key = bits 2..17 of the sum of the corners' view z, face index in the high half.
void KeyAndSort(const MeshRendererState& m) {
    const MeshVertex* view = m.view;
    for (uint32_t i = 0; i < m.face_count; ++i) {
        const MeshFace& f = m.work_faces[i];
        int32_t sum = WrapAdd(WrapAdd(view[f.corner0].z, view[f.corner1].z),
                              WrapAdd(view[f.corner2].z, view[f.corner3].z));
        const uint32_t key = (static_cast<uint32_t>(sum) >> 2) & 0xFFFFu;
        SortList.entries[i] = (i << 16) | key;
    }
    SortList.count = m.face_count;
    RadixSortKeys();
}

void BuildVisibility(const MeshRendererState& m) {
    const uint8_t* visible = m.projected.visible;
    for (uint32_t i = 0; i < m.face_count; ++i) {
        MeshFace& f = m.work_faces[i];
        f.visibility = (static_cast<uint32_t>(visible[f.corner0]) << 24) |
                       (static_cast<uint32_t>(visible[f.corner1]) << 16) |
                       (static_cast<uint32_t>(visible[f.corner2]) << 8) |
                       static_cast<uint32_t>(visible[f.corner3]);
    }
}

void Paint(const MeshRendererState& m) {
    std::memset(ShadeFrame, 0, kShadeFrameBytes);
    const ProjectedVertexArrays& p = m.projected;
    for (uint32_t n = 0; n < m.face_count; ++n) {
        const MeshFace& f = m.work_faces[SortList.entries[n] >> 16];
        if (f.visibility == 0) continue;
        const uint32_t c0 = f.corner0, c1 = f.corner1, c2 = f.corner2, c3 = f.corner3;
        const TexturePatch& patch = TexturePatches[f.patch];
        QuadTexOrigin = {patch.u, patch.v};
        TextureExtent = {patch.w, patch.h};
        // The quad mapper takes its corners in Z order: corner3 is the bottom-left.
        QuadCorners[0] = {p.sx[c0], p.sy[c0]};
        QuadCorners[1] = {p.sx[c1], p.sy[c1]};
        QuadCorners[2] = {p.sx[c3], p.sy[c3]};
        QuadCorners[3] = {p.sx[c2], p.sy[c2]};
        DrawTexturedQuad(m.pages[patch.page], BackBuffer);

        // Both halves share corners 1 and 3: they are read once.
        const GouraudVertex g1 = {p.sx[c1], p.sy[c1], p.shade[c1]};
        const GouraudVertex g3 = {p.sx[c3], p.sy[c3], p.shade[c3]};
        GouraudVertices[0] = {p.sx[c0], p.sy[c0], p.shade[c0]};
        GouraudVertices[1] = g1;
        GouraudVertices[2] = g3;
        DrawGouraudTriangle(ShadeFrame);
        GouraudVertices[0] = g1;
        GouraudVertices[1] = {p.sx[c2], p.sy[c2], p.shade[c2]};
        GouraudVertices[2] = g3;
        DrawGouraudTriangle(ShadeFrame);
    }
}

// The depth-shade table moves colour c down its ramp of 32 by s places, or to 0 once it would
// pass the ramp's first entry. That rule runs on sixteen pixels at a time.
constexpr uint8_t RampShade(uint32_t s, uint32_t c) {
    return static_cast<uint8_t>((c & 31) >= s ? c - s : 0);
}

bool TableIsRampShade() {
    for (uint32_t s = 0; s < kShadeLevels; ++s) {
        for (uint32_t c = 0; c < 256; ++c) {
            if (DepthShadeTable[s][c] != RampShade(s, c)) return false;
        }
    }
    return true;
}

// RampShade on a block of colours and their shades 0..63 at once, for the whole frame.
template <typename Bytes>
[[gnu::always_inline]] inline void ApplyRampShade(uint8_t* back, const uint8_t* shade) {
    static_assert(kShadeFrameBytes % sizeof(Bytes) == 0);
    for (uint32_t i = 0; i < kShadeFrameBytes; i += sizeof(Bytes)) {
        Bytes colours, shades;
        std::memcpy(&colours, back + i, sizeof colours);
        std::memcpy(&shades, shade + i, sizeof shades);
        const Bytes keep = reinterpret_cast<Bytes>((colours & 31) >= shades);
        colours = (colours - shades) & keep;
        std::memcpy(back + i, &colours, sizeof colours);
    }
}

using Bytes16 = uint8_t __attribute__((vector_size(16)));

#if defined(MORKANTH_PROCESSOR_CHOICE) && !defined(__AVX2__)
// Thirty-two pixels a step where the processor has AVX2: half the instructions of the sixteen.
using Bytes32 = uint8_t __attribute__((vector_size(32)));
[[gnu::target("avx2")]] void ApplyRampShadeAvx2(uint8_t* back, const uint8_t* shade) {
    ApplyRampShade<Bytes32>(back, shade);
}

void ApplyRampShadeOnThisProcessor(uint8_t* back, const uint8_t* shade) {
    if (ProcessorHasAvx2) {
        ApplyRampShadeAvx2(back, shade);
    } else {
        ApplyRampShade<Bytes16>(back, shade);
    }
}
#else
void ApplyRampShadeOnThisProcessor(uint8_t* back, const uint8_t* shade) {
    ApplyRampShade<Bytes16>(back, shade);
}
#endif

void ApplyShade() {
    uint8_t* back = BackBuffer;
    const uint8_t* shade = ShadeFrame;
    static const bool ramp = TableIsRampShade();
    if (!ramp) {
        for (uint32_t i = 0; i < kShadeFrameBytes; ++i) {
            back[i] = DepthShadeTable[shade[i]][back[i]];
        }
        return;
    }
    ApplyRampShadeOnThisProcessor(back, shade);
}

}  // namespace

// Every frame, in this order: copy the faces, translate, rotate, project, key and sort, face
// visibility, paint texture and shade far to near, then darken the picture by the shade frame. A
// render that would repeat the last one exactly hands back the frame that one kept.
void RenderMesh() {
    if (RepeatKeptFrame()) return;
    const KeptFrameCandidate candidate = BeginKeptFrame();
    const MeshRendererState& m = MeshRenderer;
    std::memcpy(m.work_faces, m.faces, m.face_count * sizeof(MeshFace));
    TranslateAndRotate(m);
    Project(m);
    KeyAndSort(m);
    BuildVisibility(m);
    Paint(m);
    ApplyShade();
    EndKeptFrame(candidate);
}
