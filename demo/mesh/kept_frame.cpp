/*
 * Keeps one finished mesh render, its picture and the globals it left, and replays it when the
 * same inputs return. RepeatKeptFrame comes first; when it returns false it has written nothing,
 * and the caller brackets a real render with BeginKeptFrame and EndKeptFrame, passing the
 * candidate from one to the other. All of them share the single record `kept`, which counts only
 * while its valid flag is set.
 */
#include "mesh/kept_frame.h"

#include <cstring>

#include "gfx/fixed.h"
#include "gfx/gouraud.h"
#include "gfx/picture.h"
#include "gfx/quad.h"
#include "gfx/sort.h"
#include "mesh/mesh.h"
#include "runtime/video.h"

namespace {

struct KeptFrame {
    bool valid;
    // The inputs it was drawn from.
    int32_t pose[6];
    // Only the page addresses are kept and compared: texels changed behind the same pointers go
    // unnoticed until ForgetKeptFrame is called.
    uint8_t* pages[kMeshPages];
    uint8_t* back_buffer;
    uint8_t* shade_frame;
    int32_t* projected;
    uint32_t* sort_entries;
    // What the render left behind.
    RotationAngleSet angles;
    QuadCorner corners[4];
    TexOrigin origin;
    TextureExtentRecord extent;
    GouraudVertex gouraud[3];
    uint32_t sort_count;
    uint32_t bucket_counts[16];
    uint32_t sort_list[kBuiltInFaceCount];
    TexEdgeTableRecord edges;
    uint8_t picture[kScreenBytes];
};

KeptFrame kept;

bool BuiltInModelIsCurrent() {
    const MeshRendererState& m = MeshRenderer;
    return m.vertices == BuiltInVertices && m.faces == BuiltInFaces &&
           m.vertex_count == kBuiltInVertexCount && m.face_count == kBuiltInFaceCount;
}

// Four blocks of 16 bytes a turn into four sums, so that no read waits on the sum of the one
// before: three fifths of the time of a single sum.
bool BackBufferIsClear() {
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    static_assert(kScreenBytes % 64 == 0);
    Bytes16 any[4]{};
    for (uint32_t i = 0; i < kScreenBytes; i += 64) {
        Bytes16 b[4];
        std::memcpy(b, BackBuffer + i, 64);
        any[0] |= b[0];
        any[1] |= b[1];
        any[2] |= b[2];
        any[3] |= b[3];
    }
    const Bytes16 all = (any[0] | any[1]) | (any[2] | any[3]);
    uint64_t halves[2];
    std::memcpy(halves, &all, 16);
    return (halves[0] | halves[1]) == 0;
}

}  // namespace

bool RepeatKeptFrame() {
    const MeshRendererState& m = MeshRenderer;
    // The tests run from cheap to dear: 24 bytes of pose, the pointers, 4800 bytes of edge table,
    // then the whole back buffer.
    if (!kept.valid || std::memcmp(kept.pose, m.pose, sizeof kept.pose) != 0) return false;
    if (!BuiltInModelIsCurrent() || std::memcmp(kept.pages, m.pages, sizeof kept.pages) != 0 ||
        kept.back_buffer != BackBuffer || kept.shade_frame != ShadeFrame ||
        kept.projected != m.projected.sx || kept.sort_entries != SortList.entries) {
        return false;
    }
    // The table is compared with what the render left in it, so on a match it already holds the
    // result and needs no copying back.
    if (std::memcmp(&kept.edges, &TexEdgeTable, sizeof kept.edges) != 0) return false;
    // The kept picture replaces the whole buffer, which equals a fresh render only if that would
    // have started from zeros.
    if (!BackBufferIsClear()) return false;

    std::memcpy(BackBuffer, kept.picture, kScreenBytes);
    RotationAngles = kept.angles;
    std::memcpy(QuadCorners, kept.corners, sizeof QuadCorners);
    QuadTexOrigin = kept.origin;
    TextureExtent = kept.extent;
    std::memcpy(GouraudVertices, kept.gouraud, sizeof GouraudVertices);
    SortList.count = kept.sort_count;
    // Copies kBuiltInFaceCount entries whatever the count, so the list must have room for that
    // many.
    std::memcpy(SortList.entries, kept.sort_list, sizeof kept.sort_list);
    std::memcpy(SortBuckets.count, kept.bucket_counts, sizeof kept.bucket_counts);
    return true;
}

KeptFrameCandidate BeginKeptFrame() {
    // Dropped before the render, so a frame that EndKeptFrame refuses leaves nothing older to
    // replay.
    kept.valid = false;
    return {BuiltInModelIsCurrent() && BackBufferIsClear(), TexStaleRowsDrawn};
}

void EndKeptFrame(const KeptFrameCandidate& candidate) {
    // A changed stale-row count means some pixels came from earlier table contents, which the kept
    // inputs do not describe.
    if (!candidate.eligible || TexStaleRowsDrawn != candidate.stale_rows_before) return;
    const MeshRendererState& m = MeshRenderer;
    std::memcpy(kept.pose, m.pose, sizeof kept.pose);
    std::memcpy(kept.pages, m.pages, sizeof kept.pages);
    kept.back_buffer = BackBuffer;
    kept.shade_frame = ShadeFrame;
    kept.projected = m.projected.sx;
    kept.sort_entries = SortList.entries;
    kept.angles = RotationAngles;
    std::memcpy(kept.corners, QuadCorners, sizeof QuadCorners);
    kept.origin = QuadTexOrigin;
    kept.extent = TextureExtent;
    std::memcpy(kept.gouraud, GouraudVertices, sizeof GouraudVertices);
    kept.sort_count = SortList.count;
    std::memcpy(kept.sort_list, SortList.entries, sizeof kept.sort_list);
    std::memcpy(kept.bucket_counts, SortBuckets.count, sizeof kept.bucket_counts);
    kept.edges = TexEdgeTable;
    std::memcpy(kept.picture, BackBuffer, kScreenBytes);
    kept.valid = true;
}

void ForgetKeptFrame() {
    kept.valid = false;
}
