#include "gfx/quad.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "gfx/fixed.h"
#include "gfx/picture.h"
#include "gfx/processor.h"
#include "gfx/texel_span.h"

#if defined(MORKANTH_PROCESSOR_CHOICE)
#include <immintrin.h>
#endif

namespace {

// The row's span from its left end (xs, us, vs) to its right end (xe, ue, ve), the ends in whole
// pixels and the texels in 16.16: the row keeps xe, and the span is clipped to the screen.
inline void ClipAndMapSpan(int32_t r, int32_t xs, int32_t us, int32_t vs, int32_t xe, int32_t ue,
                           int32_t ve, const uint8_t* page, uint8_t* target) {
    TexEdgeTable.second_x[r] = xe;
    if (xs >= 320 || xe < 0) return;
    int32_t n = xe - xs;
    if (n == 0) return;
    // The differences are floored to whole texels before the division.
    const int32_t du = FixedStep(Asr16(WrapSub(ue, us)), n);
    const int32_t dv = FixedStep(Asr16(WrapSub(ve, vs)), n);
    if (xs + n >= 320) n = 320 - xs;
    if (xs < 0) {
        const int32_t k = -xs;
        us = WrapAdd(us, WrapMul(du, k));
        vs = WrapAdd(vs, WrapMul(dv, k));
        n -= k;
        xs = 0;
        if (n == 0) return;
    }
    MapSpan(target + RowOffsets[r] + xs, n, PackUV(us, vs), PackUV(du, dv), page);
}

// Draws row r's span between two crossings: (xa, ua, va) is the row's first crossing and
// (xb, ub, vb) its second. The span runs from the smaller end to the larger, with the first
// crossing's (u, v) at the start when its x is the smaller; the row keeps its whole-pixel right
// end.
inline void FillSpan(int32_t r, int32_t xa, int32_t ua, int32_t va, int32_t xb, int32_t ub,
                     int32_t vb, const uint8_t* page, uint8_t* target) {
    int32_t xs = Asr16(xa), xe = Asr16(xb);
    int32_t us = ua, vs = va, ue = ub, ve = vb;
    const bool second_left = !(xs < xe);
    ExchangeIf(second_left, xs, xe);
    ExchangeIf(second_left, us, ue);
    ExchangeIf(second_left, vs, ve);
    ClipAndMapSpan(r, xs, us, vs, xe, ue, ve, page, target);
}

// A row as the table holds it: for a row that no edge crossed (a triangle's bottom row), whose
// second crossing is thus a stale whole-pixel end below one pixel, and for the rare row whose
// first crossing landed exactly on the empty mark.
void FillRowFromTable(int32_t r, const uint8_t* page, uint8_t* target) {
    const TexEdgeTableRecord& t = TexEdgeTable;
    FillSpan(r, t.first_x[r], t.first_u[r], t.first_v[r], t.second_x[r], t.second_u[r],
             t.second_v[r], page, target);
}

// An edge from its upper end: the rows it crosses, its steps per row, and its crossing on the row
// before its upper end, so that each row adds its step first (a crossing is the edge's position
// one row further down).
struct Edge {
    int32_t top, bottom;  // it crosses rows top .. bottom - 1
    int32_t x, u, v;
    int32_t dx, du, dv;
};

// The three steps of an edge share one reciprocal (or, for a tall edge, the divide).
inline Edge EdgeOf(TexVertex p, TexVertex q) {
    if (q.y < p.y) std::swap(p, q);
    const int32_t dy = q.y - p.y;
    Edge e{p.y, q.y, ToFixed(p.x), ToFixed(p.u), ToFixed(p.v), 0, 0, 0};
    if (static_cast<uint32_t>(dy) < static_cast<uint32_t>(kStepReciprocalCount)) {
        const uint64_t reciprocal = StepReciprocals.entries[dy];
        e.dx = StepByReciprocal(q.x - p.x, reciprocal);
        e.du = StepByReciprocal(q.u - p.u, reciprocal);
        e.dv = StepByReciprocal(q.v - p.v, reciprocal);
    } else {
        e.dx = FixedStep(q.x - p.x, dy);
        e.du = FixedStep(q.u - p.u, dy);
        e.dv = FixedStep(q.v - p.v, dy);
    }
    return e;
}

// The edge's walk from row r0 (top <= r0 < bottom): r0 - top steps taken, modulo 2^32.
struct EdgeWalk {
    int32_t x, u, v;
    int32_t dx, du, dv;
};
inline EdgeWalk WalkFrom(const Edge& e, int32_t r0) {
    const int32_t k = r0 - e.top;
    return {WrapAdd(e.x, WrapMul(e.dx, k)),
            WrapAdd(e.u, WrapMul(e.du, k)),
            WrapAdd(e.v, WrapMul(e.dv, k)),
            e.dx,
            e.du,
            e.dv};
}

// One row down the edge: its crossing on the next row.
inline void StepRow(EdgeWalk& e) {
    e.x = WrapAdd(e.x, e.dx);
    e.u = WrapAdd(e.u, e.du);
    e.v = WrapAdd(e.v, e.dv);
}

// Row r's crossings as the table keeps them: all of the first, the second's u and v (its end
// column is stored as the row is filled).
inline void StoreCrossings(TexEdgeTableRecord& t, int32_t r, const EdgeWalk& a, const EdgeWalk& b) {
    t.first_x[r] = a.x;
    t.first_u[r] = a.u;
    t.first_v[r] = a.v;
    t.second_u[r] = b.u;
    t.second_v[r] = b.v;
}

// 1 when the edge crosses every row r0..r1 (r0 <= r1).
inline uint32_t Crosses(const Edge& e, int32_t r0, int32_t r1) {
    return static_cast<uint32_t>(e.top <= r0) & static_cast<uint32_t>(e.bottom > r1);
}

// The first two edges of a three-bit set, and the sets that have two.
struct EdgePair {
    uint8_t first, second;
};
constexpr EdgePair kEdgePairs[8] = {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 2}, {1, 2}, {0, 1}};
constexpr uint32_t kPairMasks = (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7);

// FillSpan for a row whose first crossing is known to lie left of its second (kSecondLeft false)
// or right of it (true), so that no exchange is needed: where both fall in one column the span is
// empty whichever end is taken as the left, and the row's end is the same.
template <bool kSecondLeft>
inline void FillOrderedSpan(int32_t r, const EdgeWalk& a, const EdgeWalk& b, const uint8_t* page,
                            uint8_t* target) {
    const EdgeWalk& left = kSecondLeft ? b : a;
    const EdgeWalk& right = kSecondLeft ? a : b;
    ClipAndMapSpan(r, Asr16(left.x), left.u, left.v, Asr16(right.x), right.u, right.v, page,
                   target);
}

// Rows r0..r1, each crossed by edges a and b, a being the earlier of the two in walking order
// and so the one whose crossing the table takes as the first.
//
// kSide says which crossing lies left on every row, where that is known (see PlainSide); the
// rows then take the span without the exchange.
enum class KnownSide { kNone, kFirstLeft, kSecondLeft };
template <KnownSide kSide>
void FillSegmentAsTheTableDoes(int32_t r0, int32_t r1, EdgeWalk a, EdgeWalk b, const uint8_t* page,
                               uint8_t* target) {
    TexEdgeTableRecord& t = TexEdgeTable;
    for (int32_t r = r0; r <= r1; ++r) {
        StepRow(a);
        StepRow(b);
        if (a.x == kTexRowEmpty) [[unlikely]] {
            // The first crossing left the row looking empty, so the second was taken as the
            // first in its place, and the row's second crossing is whatever it held before.
            t.first_x[r] = b.x;
            t.first_u[r] = b.u;
            t.first_v[r] = b.v;
            ++TexStaleRowsDrawn;
            FillRowFromTable(r, page, target);
            continue;
        }
        StoreCrossings(t, r, a, b);
        if constexpr (kSide == KnownSide::kNone) {
            FillSpan(r, a.x, a.u, a.v, b.x, b.u, b.v, page, target);
        } else {
            FillOrderedSpan<kSide == KnownSide::kSecondLeft>(r, a, b, page, target);
        }
    }
}

// The same rows for a segment that PlainSide has vouched for: every crossing on the screen, the
// left edge the same on every row, and no first crossing on the empty mark. Where both crossings
// fall in one column the span is empty whichever end is taken as the left, so no row needs the
// exchange or the clipping, and every span is shorter than the reciprocal table. Most of a mesh
// frame's spans come through here, a few pixels each: the texel run is taken into the loop, so a
// span costs no call. Each form stays a function of its own: taken into FillPlainRows, the two
// loops shared one register allocation and spilled more per row.
template <bool kSecondLeft, bool kExtracted>
[[gnu::flatten, gnu::noinline]] void FillPlainSegment(int32_t r0, int32_t r1, EdgeWalk a,
                                                      EdgeWalk b, const uint8_t* page,
                                                      uint8_t* target) {
    TexEdgeTableRecord& t = TexEdgeTable;
    uint8_t* row = target + RowOffsets[r0];
    for (int32_t r = r0; r <= r1; ++r, row += 320) {
        StepRow(a);
        StepRow(b);
        StoreCrossings(t, r, a, b);
        const EdgeWalk& left = kSecondLeft ? b : a;
        const EdgeWalk& right = kSecondLeft ? a : b;
        const int32_t xs = Asr16(left.x), xe = Asr16(right.x);
        t.second_x[r] = xe;
        const int32_t n = xe - xs;
        if (n <= 0) continue;  // never below: the left crossing is known
        const uint64_t reciprocal = StepReciprocals.entries[n];
        const int32_t du = StepByReciprocal(Asr16(WrapSub(right.u, left.u)), reciprocal);
        const int32_t dv = StepByReciprocal(Asr16(WrapSub(right.v, left.v)), reciprocal);
        MapSpanWith<kExtracted>(row + xs, n, PackUV(left.u, left.v), PackUV(du, dv), page);
    }
}

#if defined(MORKANTH_PROCESSOR_CHOICE)
#define MORKANTH_PLAIN_ROWS_IN_LANES 1
// The rows of a segment whose left edge is known, four at a time, for processors with AVX2: those
// of FillPlainSegment, and those of FillSegmentAsTheTableDoes with the side known and no first
// crossing on the empty mark. The crossings are straight lines, x + j dx, so four rows'
// crossings, table entries, whole-pixel ends, span lengths, steps and packed words are made side
// by side; the texel spans then run one by one from that row buffer. The steps are divisions in
// doubles: the dividend is the difference with its low 16 bits cleared (ToFixed of the floored
// whole texels, at most 2^31 in size) and the divisor a span of whole-pixel ends below 2^16, so a
// quotient that is not whole lies at least 2^-16 from the next whole number, far more than the
// double's rounding error of 2^-22 at most, and one that is whole comes out exactly; truncating
// gives DivTrunc's quotient, which the reciprocal table gives for the shorter spans. A segment of
// four rows or more ends with the four rows up to its last, some of them made already: their table
// entries are written again with the same values, and their spans are not drawn twice. Four rows
// rather than eight: one divide takes four doubles, and most segments are a few rows tall.
using Lanes = uint32_t __attribute__((vector_size(16)));
using SignedLanes = int32_t __attribute__((vector_size(16)));

// An edge's crossings on four consecutive rows.
struct EdgeLanes {
    Lanes x, u, v;
};
inline EdgeLanes EdgeLanesFrom(const EdgeWalk& e, uint32_t steps) {
    const Lanes k = Lanes{0, 1, 2, 3} + steps;
    return {static_cast<uint32_t>(e.x) + k * static_cast<uint32_t>(e.dx),
            static_cast<uint32_t>(e.u) + k * static_cast<uint32_t>(e.du),
            static_cast<uint32_t>(e.v) + k * static_cast<uint32_t>(e.dv)};
}
inline EdgeLanes StepsOf(const EdgeWalk& e, uint32_t rows) {
    return {Lanes{} + static_cast<uint32_t>(e.dx) * rows,
            Lanes{} + static_cast<uint32_t>(e.du) * rows,
            Lanes{} + static_cast<uint32_t>(e.dv) * rows};
}
inline void operator+=(EdgeLanes& l, const EdgeLanes& d) {
    l.x += d.x;
    l.u += d.u;
    l.v += d.v;
}

inline void StoreLanes(uint8_t* to, Lanes l) {
    std::memcpy(to, &l, sizeof l);
}

// PackUV of four (u, v) pairs: the low half of a word holds u's integer part under v's
// fraction, the high half v's integer part under u's fraction.
inline void PackLanes(uint64_t* to, Lanes u, Lanes v) {
    const Lanes low = (u >> 16) | (v << 16), high = (v >> 16) | (u << 16);
    const Lanes first = __builtin_shufflevector(low, high, 0, 4, 1, 5);
    const Lanes second = __builtin_shufflevector(low, high, 2, 6, 3, 7);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + 2, &second, sizeof second);
}

// DivTrunc(ToFixed(Asr16(d)), n) in each lane, n >= 1.
[[gnu::target("avx2")]] inline Lanes SpanStepLanes(Lanes d, __m256d n) {
    const __m128i whole = reinterpret_cast<__m128i>(d & 0xFFFF0000u);
    return reinterpret_cast<Lanes>(
        _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(whole), n)));
}

// Four rows' spans: each one's right end from the first row's start, its length (0 for a row
// not to be drawn), and its packed word and step.
struct RowLanes {
    int32_t end[4], length[4];
    uint64_t word[4], step[4];
};

// Rows r..r + 3, crossed by a at la and by b at lb: their table entries, and into `rows` their
// spans, those of the rows that `drawn` marks (all ones) left out. kClipped clips the spans to the
// screen as ClipAndMapSpan does: from column max(xs, 0), the start stepped on by the pixels left of
// it, to column min(xe, 320), nothing where that is not to the right.
template <bool kSecondLeft, bool kClipped>
[[gnu::target("avx2"), gnu::always_inline]] inline void MakeRowLanes(int32_t r, const EdgeLanes& la,
                                                                     const EdgeLanes& lb,
                                                                     SignedLanes drawn,
                                                                     RowLanes& rows) {
    // The table's six columns from row r on, at fixed distances from one address.
    uint8_t* const entries = reinterpret_cast<uint8_t*>(&TexEdgeTable) + 4 * r;
    StoreLanes(entries + offsetof(TexEdgeTableRecord, first_x), la.x);
    StoreLanes(entries + offsetof(TexEdgeTableRecord, first_u), la.u);
    StoreLanes(entries + offsetof(TexEdgeTableRecord, first_v), la.v);
    StoreLanes(entries + offsetof(TexEdgeTableRecord, second_u), lb.u);
    StoreLanes(entries + offsetof(TexEdgeTableRecord, second_v), lb.v);
    const EdgeLanes& left = kSecondLeft ? lb : la;
    const EdgeLanes& right = kSecondLeft ? la : lb;
    const SignedLanes xs = reinterpret_cast<SignedLanes>(left.x) >> 16;
    const SignedLanes xe = reinterpret_cast<SignedLanes>(right.x) >> 16;
    StoreLanes(entries + offsetof(TexEdgeTableRecord, second_x), reinterpret_cast<Lanes>(xe));
    const SignedLanes n = xe - xs;
    const __m256d divisor = _mm256_cvtepi32_pd(reinterpret_cast<__m128i>(n - (n == 0)));
    const Lanes du = SpanStepLanes(right.u - left.u, divisor);
    const Lanes dv = SpanStepLanes(right.v - left.v, divisor);
    Lanes us = left.u, vs = left.v;
    SignedLanes first = xs, last = xe;
    if constexpr (kClipped) {
        const SignedLanes left_of_screen = (xs < 0);
        const SignedLanes right_of_screen = (xe > 320);
        const Lanes hidden = reinterpret_cast<Lanes>(-xs & left_of_screen);
        us += du * hidden;
        vs += dv * hidden;
        first = xs & ~left_of_screen;
        last = (xe & ~right_of_screen) | (320 & right_of_screen);
    }
    const SignedLanes end = last + SignedLanes{0, 320, 640, 960};
    const SignedLanes length = (last - first) & ~drawn;
    std::memcpy(rows.end, &end, sizeof end);
    std::memcpy(rows.length, &length, sizeof length);
    PackLanes(rows.word, us, vs);
    PackLanes(rows.step, du, dv);
}

template <bool kExtracted>
[[gnu::always_inline]] inline void MapRowLane(const RowLanes& rows, int32_t i, uint8_t* row,
                                              const uint8_t* page) {
    const int32_t length = rows.length[i];
    if (length > 0) {
        MapSpanWith<kExtracted>(row + rows.end[i] - length, length, rows.word[i], rows.step[i],
                                page);
    }
}
template <bool kExtracted>
[[gnu::always_inline]] inline void MapRowLanes(const RowLanes& rows, uint8_t* row,
                                               const uint8_t* page) {
    MapRowLane<kExtracted>(rows, 0, row, page);
    MapRowLane<kExtracted>(rows, 1, row, page);
    MapRowLane<kExtracted>(rows, 2, row, page);
    MapRowLane<kExtracted>(rows, 3, row, page);
}

template <bool kSecondLeft, bool kClipped, bool kExtracted>
[[gnu::target("avx2"), gnu::flatten, gnu::noinline]] void FillSegmentInLanes(int32_t r0, int32_t r1,
                                                                             const EdgeWalk& a,
                                                                             const EdgeWalk& b,
                                                                             const uint8_t* page,
                                                                             uint8_t* target) {
    EdgeLanes la = EdgeLanesFrom(a, 1), lb = EdgeLanesFrom(b, 1);
    const EdgeLanes a4 = StepsOf(a, 4), b4 = StepsOf(b, 4);
    uint8_t* row = target + RowOffsets[r0];
    RowLanes first, second;
    RowLanes *now = &first, *next = &second;
    MakeRowLanes<kSecondLeft, kClipped>(r0, la, lb, SignedLanes{}, *now);
    for (int32_t r = r0;; std::swap(now, next)) {
        if (r + 4 > r1) return MapRowLanes<kExtracted>(*now, row, page);
        // The next four rows are made before these four are drawn, so that their set-up is not
        // waited for once the last span here has ended.
        int32_t rows_on = 4;
        if (r + 7 <= r1) {
            la += a4;
            lb += b4;
            MakeRowLanes<kSecondLeft, kClipped>(r + 4, la, lb, SignedLanes{}, *next);
        } else {
            // The segment's last four rows, the first 4 - rows_on of them drawn already.
            rows_on = r1 - 3 - r;
            la += StepsOf(a, static_cast<uint32_t>(rows_on));
            lb += StepsOf(b, static_cast<uint32_t>(rows_on));
            const SignedLanes drawn = SignedLanes{0, 1, 2, 3} < 4 - rows_on;
            MakeRowLanes<kSecondLeft, kClipped>(r + rows_on, la, lb, drawn, *next);
        }
        MapRowLanes<kExtracted>(*now, row, page);
        row += 320 * rows_on;
        r += rows_on;
    }
}
#endif

// Rows r0..r1 four at a time, with the texel run chosen once for the segment, where there are four
// or more and TexInLanes holds; false where they are left to the caller.
template <bool kSecondLeft, bool kClipped>
bool FillRowsInLanes([[maybe_unused]] int32_t r0, [[maybe_unused]] int32_t r1,
                     [[maybe_unused]] const EdgeWalk& a, [[maybe_unused]] const EdgeWalk& b,
                     [[maybe_unused]] const uint8_t* page, [[maybe_unused]] uint8_t* target) {
#if defined(MORKANTH_PLAIN_ROWS_IN_LANES)
    if (r1 - r0 >= 3 && TexInLanes) {
        if (TexelRunExtracts) {
            FillSegmentInLanes<kSecondLeft, kClipped, true>(r0, r1, a, b, page, target);
        } else {
            FillSegmentInLanes<kSecondLeft, kClipped, false>(r0, r1, a, b, page, target);
        }
        return true;
    }
#endif
    return false;
}

// The plain rows with the texel run chosen once for the segment rather than for each span.
template <bool kSecondLeft>
void FillPlainRows(int32_t r0, int32_t r1, const EdgeWalk& a, const EdgeWalk& b,
                   const uint8_t* page, uint8_t* target) {
    if (FillRowsInLanes<kSecondLeft, false>(r0, r1, a, b, page, target)) return;
    if (TexelRunExtracts) return FillPlainSegment<kSecondLeft, true>(r0, r1, a, b, page, target);
    FillPlainSegment<kSecondLeft, false>(r0, r1, a, b, page, target);
}

// The rows of a segment whose left edge is known and whose first crossings never land on the empty
// mark, clipped to the screen.
template <bool kSecondLeft>
void FillClippedRows(int32_t r0, int32_t r1, const EdgeWalk& a, const EdgeWalk& b,
                     const uint8_t* page, uint8_t* target) {
    if (FillRowsInLanes<kSecondLeft, true>(r0, r1, a, b, page, target)) return;
    constexpr KnownSide kSide = kSecondLeft ? KnownSide::kSecondLeft : KnownSide::kFirstLeft;
    FillSegmentAsTheTableDoes<kSide>(r0, r1, a, b, page, target);
}

enum class SegmentSide {
    kFirstLeft,
    kSecondLeft,
    kFirstLeftClipped,
    kSecondLeftClipped,
    kFirstLeftMarked,
    kSecondLeftMarked,
    kMixed
};

// Which edge's crossings lie left on every row of the segment, when its rows need nothing of the
// general rules: the crossings of rows 1..rows (steps from the walks' start) are x + j dx, each a
// straight line, so when both ends of both edges lie in columns 0..319 so does every crossing,
// without wrapping, and an order that holds at both ends holds on every row. A first crossing
// that lands on the empty mark sends the segment the general way.
SegmentSide PlainSide(const EdgeWalk& a, const EdgeWalk& b, int32_t rows) {
    constexpr int64_t kRightEdge = int64_t{320} << 16;
    const int64_t a_first = int64_t{a.x} + a.dx, a_last = int64_t{a.x} + int64_t{a.dx} * rows;
    const int64_t b_first = int64_t{b.x} + b.dx, b_last = int64_t{b.x} + int64_t{b.dx} * rows;
    const int64_t lowest = std::min({a_first, a_last, b_first, b_last});
    const int64_t highest = std::max({a_first, a_last, b_first, b_last});
    const bool first_left = a_first <= b_first && a_last <= b_last;
    const bool second_left = b_first <= a_first && b_last <= a_last;
    const bool on_screen = lowest >= 0 && highest < kRightEdge;
    // Whether x + j dx is the mark for some j = 1..rows: only asked where the line passes it.
    const auto lands_on_mark = [&] {
        if (std::min(a_first, a_last) > kTexRowEmpty || std::max(a_first, a_last) < kTexRowEmpty) {
            return false;
        }
        const int64_t to_mark = int64_t{kTexRowEmpty} - a.x;
        if (a.dx == 0) return to_mark == 0;
        return to_mark % a.dx == 0 && to_mark / a.dx >= 1 && to_mark / a.dx <= rows;
    };
    const bool on_mark = lands_on_mark();
    if (on_screen && !on_mark) {
        if (first_left) return SegmentSide::kFirstLeft;
        if (second_left) return SegmentSide::kSecondLeft;
        return SegmentSide::kMixed;
    }
    // Crossings off the screen: while no crossing wraps, the order at both ends holds on every
    // row, and the rows need the clipping but not the exchange; where a first crossing may land
    // on the empty mark, they take the table's rule row by row.
    const bool no_wrap = lowest >= INT32_MIN && highest <= INT32_MAX;
    if (no_wrap && first_left) {
        return on_mark ? SegmentSide::kFirstLeftMarked : SegmentSide::kFirstLeftClipped;
    }
    if (no_wrap && second_left) {
        return on_mark ? SegmentSide::kSecondLeftMarked : SegmentSide::kSecondLeftClipped;
    }
    return SegmentSide::kMixed;
}

void FillSegment(int32_t r0, int32_t r1, const EdgeWalk& a, const EdgeWalk& b, const uint8_t* page,
                 uint8_t* target) {
    switch (PlainSide(a, b, r1 - r0 + 1)) {
        case SegmentSide::kFirstLeft:
            return FillPlainRows<false>(r0, r1, a, b, page, target);
        case SegmentSide::kSecondLeft:
            return FillPlainRows<true>(r0, r1, a, b, page, target);
        case SegmentSide::kFirstLeftClipped:
            return FillClippedRows<false>(r0, r1, a, b, page, target);
        case SegmentSide::kSecondLeftClipped:
            return FillClippedRows<true>(r0, r1, a, b, page, target);
        case SegmentSide::kFirstLeftMarked:
            return FillSegmentAsTheTableDoes<KnownSide::kFirstLeft>(r0, r1, a, b, page, target);
        case SegmentSide::kSecondLeftMarked:
            return FillSegmentAsTheTableDoes<KnownSide::kSecondLeft>(r0, r1, a, b, page, target);
        case SegmentSide::kMixed:
            return FillSegmentAsTheTableDoes<KnownSide::kNone>(r0, r1, a, b, page, target);
    }
}

// A triangle's bottom row, which no edge crosses: marked empty, it is drawn from the table. Its
// first x, the mark, is 0 whole pixels, and its second x is a whole-pixel end that an earlier
// span left there, 0 or -1 pixels when taken as 16.16, so the span it makes is empty or lies
// left of column 0: nothing is drawn and the row's end becomes 0. Any other value takes the rule.
inline void FillBottomRow(int32_t r, const uint8_t* page, uint8_t* target) {
    TexEdgeTableRecord& t = TexEdgeTable;
    t.first_x[r] = kTexRowEmpty;
    if (static_cast<uint32_t>(WrapAdd(t.second_x[r], 65536)) < 2u * 65536u) {
        t.second_x[r] = 0;
        return;
    }
    FillRowFromTable(r, page, target);
}

// The walk of the edge from p down to q (p.y <= q.y), begun k rows below p, with its steps per
// row from one reciprocal: q.y - p.y is a height within the screen.
inline EdgeWalk WalkDown(const TexVertex& p, const TexVertex& q, int32_t k) {
    const uint64_t reciprocal = StepReciprocals.entries[q.y - p.y];
    const int32_t dx = StepByReciprocal(q.x - p.x, reciprocal);
    const int32_t du = StepByReciprocal(q.u - p.u, reciprocal);
    const int32_t dv = StepByReciprocal(q.v - p.v, reciprocal);
    return {WrapAdd(ToFixed(p.x), WrapMul(dx, k)),
            WrapAdd(ToFixed(p.u), WrapMul(du, k)),
            WrapAdd(ToFixed(p.v), WrapMul(dv, k)),
            dx,
            du,
            dv};
}

#if defined(MORKANTH_PLAIN_ROWS_IN_LANES)
// WalkDown with a corner's x, y, u and v as one vector: the edge's differences are one subtraction,
// its steps one division in doubles, exact as the spans' are (see FillSegmentInLanes; the divisor
// is a height below 200), and its start one multiply and add.
[[gnu::target("avx2")]] inline EdgeWalk WalkDownInLanes(const TexVertex& p, const TexVertex& q,
                                                        int32_t k) {
    static_assert(sizeof(TexVertex) == sizeof(Lanes));
    Lanes from, to;
    std::memcpy(&from, &p, sizeof from);
    std::memcpy(&to, &q, sizeof to);
    const Lanes d = to - from;
    const Lanes height = __builtin_shufflevector(d, d, 1, 1, 1, 1);
    const __m256d divisor = _mm256_cvtepi32_pd(reinterpret_cast<__m128i>(height));
    const Lanes step = SpanStepLanes(d << 16, divisor);
    const Lanes start = (from << 16) + step * static_cast<uint32_t>(k);
    const Lanes first = __builtin_shufflevector(start, step, 0, 2, 3, 4);
    EdgeWalk e;
    static_assert(sizeof(EdgeWalk) == 6 * sizeof(int32_t));
    std::memcpy(&e, &first, sizeof first);
    e.du = static_cast<int32_t>(step[2]);
    e.dv = static_cast<int32_t>(step[3]);
    return e;
}
#endif

template <bool kLanes>
[[gnu::always_inline]] inline EdgeWalk WalkDownWith(const TexVertex& p, const TexVertex& q,
                                                    int32_t k) {
#if defined(MORKANTH_PLAIN_ROWS_IN_LANES)
    if constexpr (kLanes) return WalkDownInLanes(p, q, k);
#endif
    return WalkDown(p, q, k);
}

// Rows r0..r1 of a triangle on the screen (see DrawOnScreenTriangle), a being the edge earlier in
// walking order: the left edge is the one left on the first and the last row, both crossings
// being straight lines; where they swap sides (they meet at the bottom corner, each rounded its
// own way) the rows go the general way.
void FillOnScreenSegment(int32_t r0, int32_t r1, const EdgeWalk& a, const EdgeWalk& b,
                         const uint8_t* page, uint8_t* target) {
    const int32_t rows = r1 - r0 + 1;
    const int32_t a_first = WrapAdd(a.x, a.dx), a_last = WrapAdd(a.x, WrapMul(a.dx, rows));
    const int32_t b_first = WrapAdd(b.x, b.dx), b_last = WrapAdd(b.x, WrapMul(b.dx, rows));
    if (a_first <= b_first && a_last <= b_last) {
        return FillPlainRows<false>(r0, r1, a, b, page, target);
    }
    if (b_first <= a_first && b_last <= a_last) {
        return FillPlainRows<true>(r0, r1, a, b, page, target);
    }
    FillSegmentAsTheTableDoes<KnownSide::kNone>(r0, r1, a, b, page, target);
}

// The edges in walking order, (a, b), (b, c) and (c, a), by the sum of their corners' indices.
constexpr uint8_t kEdgeOfCorners[4] = {0, 0, 2, 1};

// A triangle whose corners lie in columns 1..319 and rows 0..199: an edge's step is its
// difference over its height truncated toward zero, so no number of steps up to the height
// carries a crossing past the edge's far end; every crossing lies on the screen, at column 1 or
// right of it and so never on the empty mark, and no row needs clipping. With its corners ranked
// top, middle and bottom by row (ties in any order), the rows above the middle corner are
// crossed by the two edges from the top corner and the rest, down to the row above the bottom,
// by the two edges to the bottom corner; of each pair the edge earlier in walking order gives
// the first crossing.
template <bool kLanes>
[[gnu::always_inline]] inline void DrawOnScreenTriangleWith(const TexVertex* const (&corners)[3],
                                                            const uint8_t* page, uint8_t* target) {
    int t = 0, m = 1, b = 2;
    if (corners[m]->y < corners[t]->y) std::swap(t, m);
    if (corners[b]->y < corners[m]->y) std::swap(m, b);
    if (corners[m]->y < corners[t]->y) std::swap(t, m);
    const TexVertex &top = *corners[t], &middle = *corners[m], &bottom = *corners[b];
    const uint8_t long_edge = kEdgeOfCorners[t + b];
    if (top.y < middle.y) {
        const EdgeWalk upper = WalkDownWith<kLanes>(top, middle, 0),
                       along = WalkDownWith<kLanes>(top, bottom, 0);
        if (kEdgeOfCorners[t + m] < long_edge) {
            FillOnScreenSegment(top.y, middle.y - 1, upper, along, page, target);
        } else {
            FillOnScreenSegment(top.y, middle.y - 1, along, upper, page, target);
        }
    }
    if (middle.y < bottom.y) {
        const EdgeWalk lower = WalkDownWith<kLanes>(middle, bottom, 0);
        const EdgeWalk along = WalkDownWith<kLanes>(top, bottom, middle.y - top.y);
        if (kEdgeOfCorners[m + b] < long_edge) {
            FillOnScreenSegment(middle.y, bottom.y - 1, lower, along, page, target);
        } else {
            FillOnScreenSegment(middle.y, bottom.y - 1, along, lower, page, target);
        }
    }
    FillBottomRow(bottom.y, page, target);
}

#if defined(MORKANTH_PLAIN_ROWS_IN_LANES)
// The triangle with its edges walked in lanes: its set-up was about a fifth of its cost.
[[gnu::target("avx2"), gnu::noinline]] void DrawOnScreenTriangleInLanes(
    const TexVertex* const (&corners)[3], const uint8_t* page, uint8_t* target) {
    DrawOnScreenTriangleWith<true>(corners, page, target);
}
#endif

[[gnu::noinline]] void DrawOnScreenTrianglePlainly(const TexVertex* const (&corners)[3],
                                                   const uint8_t* page, uint8_t* target) {
    DrawOnScreenTriangleWith<false>(corners, page, target);
}

// Both forms stay out of line, so that choosing one saves no registers.
void DrawOnScreenTriangle(const TexVertex* const (&corners)[3], const uint8_t* page,
                          uint8_t* target) {
#if defined(MORKANTH_PLAIN_ROWS_IN_LANES)
    if (TexInLanes) return DrawOnScreenTriangleInLanes(corners, page, target);
#endif
    DrawOnScreenTrianglePlainly(corners, page, target);
}

inline bool OnScreen(const TexVertex& p) {
    return static_cast<uint32_t>(p.x - 1) < 319u && static_cast<uint32_t>(p.y) < 200u;
}

// Triangle (a, b, c) with its corners known to be on the screen: nothing when its top row is the
// last one, as for any triangle, and no row lies above the first.
inline void DrawTriangleOnScreen(const TexVertex& a, const TexVertex& b, const TexVertex& c,
                                 const uint8_t* page, uint8_t* target) {
    if (std::min({a.y, b.y, c.y}) >= TexClipBottom) return;
    const TexVertex* const corners[3] = {&a, &b, &c};
    DrawOnScreenTriangle(corners, page, target);
}

}  // namespace

#define ROW(y) (y) * 320u
#define TEN_ROWS(y)                                                                             \
    ROW(y), ROW(y + 1), ROW(y + 2), ROW(y + 3), ROW(y + 4), ROW(y + 5), ROW(y + 6), ROW(y + 7), \
        ROW(y + 8), ROW(y + 9)
const uint32_t RowOffsets[200] = {
    TEN_ROWS(0),   TEN_ROWS(10),  TEN_ROWS(20),  TEN_ROWS(30),  TEN_ROWS(40),
    TEN_ROWS(50),  TEN_ROWS(60),  TEN_ROWS(70),  TEN_ROWS(80),  TEN_ROWS(90),
    TEN_ROWS(100), TEN_ROWS(110), TEN_ROWS(120), TEN_ROWS(130), TEN_ROWS(140),
    TEN_ROWS(150), TEN_ROWS(160), TEN_ROWS(170), TEN_ROWS(180), TEN_ROWS(190),
};
#undef TEN_ROWS
#undef ROW
QuadCorner QuadCorners[4];
TexOrigin QuadTexOrigin;
TexEdgeTableRecord TexEdgeTable;
uint32_t TexStaleRowsDrawn;
#if defined(MORKANTH_PLAIN_ROWS_IN_LANES)
bool TexInLanes = ProcessorHasAvx2;
#else
bool TexInLanes = false;
#endif

void DrawTexturedTriangle(const TexVertex& a, const TexVertex& b, const TexVertex& c,
                          const uint8_t* page, uint8_t* target) {
    int32_t top = a.y;
    if (!(top < b.y)) top = b.y;
    if (!(top < c.y)) top = c.y;
    if (top >= TexClipBottom) return;
    const int32_t first = top > TexClipTop ? top : TexClipTop;
    int32_t bottom = a.y;
    if (!(bottom > b.y)) bottom = b.y;
    if (!(bottom > c.y)) bottom = c.y;
    if (bottom < TexClipTop) return;
    if (OnScreen(a) && OnScreen(b) && OnScreen(c)) {
        const TexVertex* const corners[3] = {&a, &b, &c};
        return DrawOnScreenTriangle(corners, page, target);
    }
    const int32_t last = bottom < TexClipBottom ? bottom : TexClipBottom;

    // The edges (a, b), (b, c) and (c, a) fill the rows top .. bottom - 1 between their ends, so
    // each row from top to bottom - 1 is crossed by exactly two of them: the rows above the
    // middle corner by the edges that meet at the top corner, the rest by the edges that meet at
    // the bottom one. Rows are filled one by one, each straight from its two crossings.
    const Edge edges[3] = {EdgeOf(a, b), EdgeOf(b, c), EdgeOf(c, a)};
    const int32_t middle = std::max(std::min(a.y, b.y), std::min(std::max(a.y, b.y), c.y));
    const int32_t crossed_end = (bottom - 1 < last ? bottom - 1 : last) + 1;
    const int32_t bounds[3] = {first, std::clamp(middle, first, crossed_end), crossed_end};
    for (int part = 0; part < 2; ++part) {
        const int32_t r0 = bounds[part];
        const int32_t r1 = bounds[part + 1] - 1;
        if (r0 > r1) continue;
        // One bit for each edge that crosses every row of the segment (and so is not flat), in
        // walking order; the first two name the pair.
        const uint32_t crossing = Crosses(edges[0], r0, r1) | Crosses(edges[1], r0, r1) << 1 |
                                  Crosses(edges[2], r0, r1) << 2;
        if (((kPairMasks >> crossing) & 1) == 0) continue;
        const EdgePair& pair = kEdgePairs[crossing];
        FillSegment(r0, r1, WalkFrom(edges[pair.first], r0), WalkFrom(edges[pair.second], r0), page,
                    target);
    }
    if (bottom <= last) FillBottomRow(bottom, page, target);
}

void DrawTexturedQuad(const uint8_t* page, uint8_t* target) {
    const int32_t u0 = QuadTexOrigin.u, v0 = QuadTexOrigin.v;
    const int32_t u1 = u0 + static_cast<int32_t>(TextureExtent.width) - 1;
    const int32_t v1 = v0 + static_cast<int32_t>(TextureExtent.height) - 1;
    const TexVertex c0 = {QuadCorners[0].x, QuadCorners[0].y, u0, v0};
    const TexVertex c1 = {QuadCorners[1].x, QuadCorners[1].y, u1, v0};
    const TexVertex c2 = {QuadCorners[2].x, QuadCorners[2].y, u0, v1};
    const TexVertex c3 = {QuadCorners[3].x, QuadCorners[3].y, u1, v1};
    // Most quads lie wholly on the screen: their corners are checked once for both triangles.
    if (OnScreen(c0) && OnScreen(c1) && OnScreen(c2) && OnScreen(c3)) {
        DrawTriangleOnScreen(c0, c1, c2, page, target);
        DrawTriangleOnScreen(c1, c2, c3, page, target);
        return;
    }
    DrawTexturedTriangle(c0, c1, c2, page, target);
    DrawTexturedTriangle(c1, c2, c3, page, target);
}
