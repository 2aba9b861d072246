#include "gfx/gouraud.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/fixed.h"
#include "gfx/quad.h"

GouraudVertex GouraudVertices[3];

namespace {

// Below the last row, sixteen bytes from any column of a row stay inside the image.
constexpr int32_t kLastRow = 199;

// Half a unit of 16.16: a walk started this far ahead rounds to nearest by a shift.
constexpr int32_t kHalfUnit = 1 << 15;

// Exchanges whole corners when `a` is not strictly above `b`, so corners on one row swap too:
// that decides which of them counts as the middle corner. The fields move one by one: a copy of
// the whole record would read the padding after `value` along with it, a wider read than the
// byte the caller stored there, which the processor cannot take from its pending stores.
void OrderByRow(GouraudVertex& a, GouraudVertex& b) {
    if (!(a.y < b.y)) {
        std::swap(a.x, b.x);
        std::swap(a.y, b.y);
        std::swap(a.value, b.value);
    }
}

void OrderByColumn(GouraudVertex& a, GouraudVertex& b) {
    if (!(a.x < b.x)) {
        std::swap(a.x, b.x);
        std::swap(a.value, b.value);
    }
}

// Per-row step of a 16.16 quantity along an edge of `height` rows; 0 on a flat edge.
inline int32_t EdgeStep(int32_t difference, int32_t height) {
    return height == 0 ? 0 : FixedStep(difference, height);
}

// Bytes 16..23 of c, c + dc, c + 2 dc and c + 3 dc (modulo 2^32), lowest address first: four
// pixels of a span that starts at c.
inline uint32_t Ramp4(uint32_t c, uint32_t dc) {
    const uint32_t c1 = c + dc, c2 = c1 + dc, c3 = c2 + dc;
    return ((c >> 16) & 0xFFu) | ((c1 >> 8) & 0xFF00u) | (c2 & 0xFF0000u) |
           ((c3 << 8) & 0xFF000000u);
}

inline uint64_t Ramp8(uint32_t c, uint32_t dc) {
    return Ramp4(c, dc) | (uint64_t{Ramp4(c + 4 * dc, dc)} << 32);
}

inline void Store2(uint8_t* out, uint32_t c, uint32_t dc) {
    out[0] = static_cast<uint8_t>(c >> 16);
    out[1] = static_cast<uint8_t>((c + dc) >> 16);
}

inline void Store4(uint8_t* out, uint32_t bytes) {
    std::memcpy(out, &bytes, 4);
}

inline void Store8(uint8_t* out, uint64_t bytes) {
    std::memcpy(out, &bytes, 8);
}

#if defined(__SSE2__)
// Sixteen pixels of a span that starts at c, as WriteRamp defines them: bytes 16..23 of c + i dc.
inline __m128i Ramp16(uint32_t c, uint32_t dc) {
    const __m128i step = _mm_set1_epi32(static_cast<int32_t>(4 * dc));
    const __m128i v0 =
        _mm_setr_epi32(static_cast<int32_t>(c), static_cast<int32_t>(c + dc),
                       static_cast<int32_t>(c + 2 * dc), static_cast<int32_t>(c + 3 * dc));
    const __m128i v1 = _mm_add_epi32(v0, step), v2 = _mm_add_epi32(v1, step);
    const __m128i v3 = _mm_add_epi32(v2, step);
    const __m128i low = _mm_set1_epi32(0xFF);
    auto byte = [&](__m128i v) { return _mm_and_si128(_mm_srli_epi32(v, 16), low); };
    return _mm_packus_epi16(_mm_packs_epi32(byte(v0), byte(v1)),
                            _mm_packs_epi32(byte(v2), byte(v3)));
}

// The first len (1..16) bytes of a 16-byte block: mask bytes of 0xFF, from kFirstBytes + 16 - len.
alignas(16) constexpr uint8_t kFirstBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Stores the first len (1..16) bytes of `bytes` at out and keeps the 16 - len bytes after them.
inline void StoreFirst(uint8_t* out, int32_t len, __m128i bytes) {
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes + 16 - len));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    // The bytes that differ from what is there, kept only where the mask is set, flip it.
    const __m128i merged = _mm_xor_si128(old, _mm_and_si128(_mm_xor_si128(old, bytes), mask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), merged);
}

inline void Store16(uint8_t* out, __m128i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

// A span in blocks of sixteen, the last one overlapping the one before; a span of at most
// sixteen is one block that keeps the bytes after it, so no span's length picks a branch. `wide`
// says that sixteen bytes from the span's start stay inside the image.
[[gnu::always_inline]] inline bool WriteRamp16(uint8_t* out, int32_t len, uint32_t c, uint32_t dc,
                                               bool wide) {
    if (len <= 16) {
        if (!wide) return false;
        StoreFirst(out, len, Ramp16(c, dc));
        return true;
    }
    const uint32_t last = c + static_cast<uint32_t>(len - 16) * dc;
    for (int32_t i = 0; i < len - 16; i += 16, c += 16 * dc) Store16(out + i, Ramp16(c, dc));
    Store16(out + len - 16, Ramp16(last, dc));
    return true;
}

// WriteRun in the same blocks.
[[gnu::always_inline]] inline bool WriteRun16(uint8_t* out, int32_t len, uint8_t value, bool wide) {
    const __m128i bytes = _mm_set1_epi8(static_cast<char>(value));
    if (len <= 16) {
        if (!wide) return false;
        StoreFirst(out, len, bytes);
        return true;
    }
    for (int32_t i = 0; i < len - 16; i += 16) Store16(out + i, bytes);
    Store16(out + len - 16, bytes);
    return true;
}
#endif

// len >= 1 pixels from out rightwards, pixel i taking bits 16..23 of c + i dc (modulo 2^32). The
// pixels are written in blocks of 2, 4 or 8 of which the last may overlap the one before, so that
// a span costs no loop of its own length; every block is made from its own first position, so an
// overlap writes the same bytes again.
[[gnu::always_inline]] inline void WriteRamp(uint8_t* out, int32_t len, uint32_t c, uint32_t dc,
                                             bool wide) {
#if defined(__SSE2__)
    if (WriteRamp16(out, len, c, dc, wide)) return;
#else
    (void)wide;
#endif
    if constexpr (std::endian::native != std::endian::little) {
        for (int32_t i = 0; i < len; ++i, c += dc) out[i] = static_cast<uint8_t>(c >> 16);
        return;
    }
    if (len > 16) {
        const uint32_t last = c + static_cast<uint32_t>(len - 8) * dc;
        for (int32_t i = 0; i < len - 8; i += 8, c += 8 * dc) Store8(out + i, Ramp8(c, dc));
        Store8(out + len - 8, Ramp8(last, dc));
    } else if (len >= 8) {
        Store8(out, Ramp8(c, dc));
        Store8(out + len - 8, Ramp8(c + static_cast<uint32_t>(len - 8) * dc, dc));
    } else if (len >= 4) {
        Store4(out, Ramp4(c, dc));
        Store4(out + len - 4, Ramp4(c + static_cast<uint32_t>(len - 4) * dc, dc));
    } else if (len >= 2) {
        Store2(out, c, dc);
        Store2(out + len - 2, c + static_cast<uint32_t>(len - 2) * dc, dc);
    } else {
        out[0] = static_cast<uint8_t>(c >> 16);
    }
}

// len >= 1 pixels from out rightwards, all `value`, in the same overlapping blocks.
[[gnu::always_inline]] inline void WriteRun(uint8_t* out, int32_t len, uint8_t value, bool wide) {
#if defined(__SSE2__)
    if (WriteRun16(out, len, value, wide)) return;
#else
    (void)wide;
#endif
    const uint64_t bytes = uint64_t{value} * 0x0101010101010101u;
    if (len > 16) {
        for (int32_t i = 0; i < len - 8; i += 8) Store8(out + i, bytes);
        Store8(out + len - 8, bytes);
    } else if (len >= 8) {
        Store8(out, bytes);
        Store8(out + len - 8, bytes);
    } else if (len >= 4) {
        Store4(out, static_cast<uint32_t>(bytes));
        Store4(out + len - 4, static_cast<uint32_t>(bytes));
    } else {
        out[0] = value;
        out[len - 1] = value;
        out[len >> 1] = value;
    }
}

// One span of a row that lies within the image (line is the row's first byte): both ends drawn,
// columns outside 0..319 clipped. Ends that meet make the single pixel x1 in c1: the pair is then
// exchanged like any other and the span of no steps draws c1 at x1 (FixedStep over 0 pixels is 0).
[[gnu::always_inline]] inline void FillSpan(uint8_t* line, bool wide, int32_t x1, int32_t x2,
                                            int32_t c1, int32_t c2) {
    // The right end and the left end, chosen by selection: which edge lies left changes between
    // triangles, too often for a branch to guess.
    const bool exchange = !(x2 < x1);
    int32_t right = x1, left = x2, c_right = c1, c_left = c2;
    ExchangeIf(exchange, right, left);
    ExchangeIf(exchange, c_right, c_left);
    if (right < 0 || left > 319) return;
    const int32_t x = left < 0 ? 0 : left;
    const int32_t end = right < 319 ? right : 319;
    // Ends of one value step by 0 and every pixel takes it: so are most rows of a shade frame.
    if (c_right == c_left) {
        WriteRun(line + x, end - x + 1, static_cast<uint8_t>(c_left), wide);
        return;
    }
    const int32_t dc = FixedStep(WrapSub(c_right, c_left), right - left);
    // Columns left of the image are stepped over in one go: x - left steps of dc, modulo 2^32.
    const int32_t c = WrapAdd(ToFixed(c_left), WrapMul(dc, WrapSub(x, left)));
    WriteRamp(line + x, end - x + 1, static_cast<uint32_t>(c), static_cast<uint32_t>(dc), wide);
}

// FillSpan when both ends carry the same value: every pixel takes it.
[[gnu::always_inline]] inline void FillFlatSpan(uint8_t* line, bool wide, int32_t x1, int32_t x2,
                                                uint8_t value) {
    int32_t right = x1, left = x2;
    ExchangeIf(!(x2 < x1), right, left);
    if (right < 0 || left > 319) return;
    const int32_t x = left < 0 ? 0 : left;
    const int32_t end = right < 319 ? right : 319;
    WriteRun(line + x, end - x + 1, value, wide);
}

// nearest() of a walked 16.16 end: a plain shift when the walk is held half a unit ahead.
template <bool kBiased>
inline int32_t WalkedEnd(int32_t f) {
    if constexpr (kBiased) {
        return Asr16(f);
    } else {
        return Nearest(f);
    }
}

// The rows of a triangle whose three corners carry one value: the values step by 0 and every
// span is that value, so only the ends are walked. kBiased as for FillClippedTriangle.
template <bool kBiased>
[[gnu::noinline]] void FillFlatTriangle(uint8_t* target, int32_t y0, int32_t y1, int32_t y2,
                                        int32_t x0, int32_t x1, int32_t x2, uint8_t value) {
    const int32_t dxA = EdgeStep(x1 - x0, y1 - y0);
    const int32_t dxB = EdgeStep(x2 - x1, y2 - y1);
    const int32_t dxL = EdgeStep(x2 - x0, y2 - y0);
    int32_t xS = ToFixed(x0) + (kBiased ? kHalfUnit : 0), xL = xS;
    int32_t y = y0;
    if (y < 0) {
        const int32_t k = (y1 < 0 ? y1 : 0) - y;
        xS = WrapAdd(xS, WrapMul(dxA, k));
        xL = WrapAdd(xL, WrapMul(dxL, k));
        y += k;
    }
    const int32_t upper_end = y1 < 200 ? y1 : 200;
    uint8_t* line = target + (y < upper_end ? RowOffsets[y] : 0);
    for (; y < upper_end; ++y, line += 320) {
        FillFlatSpan(line, y < kLastRow, WalkedEnd<kBiased>(xS), WalkedEnd<kBiased>(xL), value);
        xS = WrapAdd(xS, dxA);
        xL = WrapAdd(xL, dxL);
    }
    if (y != y1) return;
    xS = ToFixed(x1) + (kBiased ? kHalfUnit : 0);
    if (y < 0) {
        const int32_t k = -y;
        xS = WrapAdd(xS, WrapMul(dxB, k));
        xL = WrapAdd(xL, WrapMul(dxL, k));
        y = 0;
    }
    const int32_t lower_end = y2 < 199 ? y2 : 199;
    line = target + (y <= lower_end ? RowOffsets[y] : 0);
    for (; y <= lower_end; ++y, line += 320) {
        FillFlatSpan(line, y < kLastRow, WalkedEnd<kBiased>(xS), WalkedEnd<kBiased>(xL), value);
        xS = WrapAdd(xS, dxB);
        xL = WrapAdd(xL, dxL);
    }
}

#if defined(__SSE2__)
// Sixteen pixels of a span that starts on the whole value c and steps by dc, for spans whose
// pixels all lie within 0..255: pixel i is c + floor(i dc / 65536), and with dc = 65536 hi + lo,
// lo in 0..65535, that is c + i hi + floor(i lo / 65536), two 16-bit products for eight pixels.
// Pixels past the span's end may leave 0..255; the caller's mask drops them.
inline __m128i WholeRamp16(int32_t c, int32_t dc) {
    // dc's two halves, each in every 16-bit lane.
    const __m128i halves = _mm_cvtsi32_si128(dc);
    const __m128i lo = _mm_shuffle_epi32(_mm_shufflelo_epi16(halves, 0x00), 0x00);
    const __m128i hi = _mm_shuffle_epi32(_mm_shufflelo_epi16(halves, 0x55), 0x00);
    const __m128i base = _mm_set1_epi16(static_cast<int16_t>(c));
    const __m128i i0 = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i i1 = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i p0 =
        _mm_add_epi16(_mm_add_epi16(base, _mm_mullo_epi16(i0, hi)), _mm_mulhi_epu16(i0, lo));
    const __m128i p1 =
        _mm_add_epi16(_mm_add_epi16(base, _mm_mullo_epi16(i1, hi)), _mm_mulhi_epu16(i1, lo));
    return _mm_packus_epi16(p0, p1);
}
#endif

// WriteRamp for a span that starts on the whole value c, all of whose pixels lie within 0..255.
[[gnu::always_inline]] inline void WriteWholeRamp(uint8_t* out, int32_t len, int32_t c, int32_t dc,
                                                  bool wide) {
#if defined(__SSE2__)
    if (len <= 16 && wide) {
        StoreFirst(out, len, WholeRamp16(c, dc));
        return;
    }
#endif
    WriteRamp(out, len, static_cast<uint32_t>(ToFixed(c)), static_cast<uint32_t>(dc), wide);
}

// Which end of a row lies left: the short edge's, the long edge's, or whichever the row's columns
// say. Where both ends fall in one column the pixel takes the short edge's value.
enum class RowOrder { kShortLeft, kLongLeft, kEachRow };

// A row of a triangle that lies on the image, its walk held half a pixel (and half a value) ahead
// so that nearest() is a plain shift: the ends are FillSpan's, from the short edge's end to the
// long edge's, the short edge's taken as the left where both fall in one column. s and l are the
// ends' columns, vs and vl their values; kOrder says which lies left when the walk knows it.
template <bool kOneValue, RowOrder kOrder = RowOrder::kEachRow>
[[gnu::always_inline]] inline void FillOnScreenRow(uint8_t* line, bool wide, int32_t s, int32_t l,
                                                   int32_t vs, int32_t vl, uint8_t value) {
    const bool short_left =
        kOrder == RowOrder::kShortLeft || (kOrder == RowOrder::kEachRow && s <= l);
    const int32_t left = short_left ? s : l, right = short_left ? l : s;
    if constexpr (kOneValue) {
        WriteRun(line + left, right - left + 1, value, wide);
    } else {
        // Ends of one value need not know which of them lies left.
        if (vs == vl) {
            WriteRun(line + left, right - left + 1, static_cast<uint8_t>(vs), wide);
            return;
        }
        int32_t c_left = short_left ? vs : vl;
        const int32_t c_right = short_left ? vl : vs;
        // A long edge known to lie left still gives way to the short one in a shared column.
        if constexpr (kOrder == RowOrder::kLongLeft) c_left = left == right ? c_right : c_left;
        // Both ends lie within 0..255, and so does every pixel between them.
        const int32_t dc =
            StepByReciprocal(c_right - c_left, StepReciprocals.entries[right - left]);
        WriteWholeRamp(line + left, right - left + 1, c_left, dc, wide);
    }
}

// An edge's walked column and value in one register, the column in the high half and the value
// in the low half: adding a step of both at once, the value's step sign-extended, carries into the
// column exactly the borrow that the extension put there, so long as the value stays within
// 0..2^32 - 1. A walk held half a value ahead between two corner values does, on every row drawn.
inline uint64_t PackWalk(int32_t column, int32_t value) {
    return (uint64_t{static_cast<uint32_t>(column)} << 32) + static_cast<uint32_t>(value);
}

inline uint64_t PackStep(int32_t column_step, int32_t value_step) {
    return (uint64_t{static_cast<uint32_t>(column_step)} << 32) +
           static_cast<uint64_t>(int64_t{value_step});
}

// Whole column and whole value of a packed walk held half a unit ahead.
inline int32_t WalkColumn(uint64_t walk) {
    return Asr16(static_cast<int32_t>(static_cast<uint32_t>(walk >> 32)));
}

inline int32_t WalkValue(uint64_t walk) {
    return static_cast<int32_t>(static_cast<uint32_t>(walk) >> 16);
}

#if defined(__SSE2__)
// One row of a walk in lanes (cS, xS, cL, xL), which then steps on by `step`.
template <bool kOneValue, RowOrder kOrder>
[[gnu::always_inline]] inline void FillWalkedRow(uint8_t* line, bool wide, __m128i& walk,
                                                 __m128i step, uint8_t value) {
    const __m128i whole = _mm_srai_epi32(walk, 16);
    FillOnScreenRow<kOneValue, kOrder>(line, wide, _mm_extract_epi16(whole, 2),
                                       _mm_extract_epi16(whole, 6), _mm_cvtsi128_si32(whole),
                                       _mm_extract_epi16(whole, 4), value);
    walk = _mm_add_epi32(walk, step);
}

// Rows y .. end (at most the image's last) of such a walk; y, line and walk are left after the
// last row. Without kMayReachLastRow, end lies above the image's last row.
template <bool kOneValue, RowOrder kOrder, bool kMayReachLastRow = true>
[[gnu::always_inline]] inline void FillWalkedRows(uint8_t*& line, int32_t& y, int32_t end,
                                                  __m128i& walk, __m128i step, uint8_t value) {
    // Every row but the image's last has sixteen bytes from any column inside the image.
    const int32_t wide_end = !kMayReachLastRow || end < kLastRow ? end : kLastRow - 1;
    // Counted down, so that a row's count and test are one subtraction.
    if (y <= wide_end) {
        const int32_t rows = wide_end - y + 1;
        for (int32_t n = rows; n != 0; --n, line += 320) {
            FillWalkedRow<kOneValue, kOrder>(line, true, walk, step, value);
        }
        y += rows;
    }
    if (kMayReachLastRow && y <= end) {
        FillWalkedRow<kOneValue, kOrder>(line, false, walk, step, value);
        ++y;
        line += 320;
    }
}

// Which end lies left on rows y1 + first .. y1 + last of edge B. The walked columns' difference
// (short edge's less long edge's, in 16.16) is linear in the row, so where it has one sign at both
// rows it keeps it between them; where the ends cross on the way, each row asks.
inline RowOrder LowerOrder(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t dxB, int32_t dxL,
                           int32_t first, int32_t last) {
    const int64_t start = (int64_t{x1 - x0} << 16) - int64_t{y1 - y0} * dxL;
    const int64_t slope = int64_t{dxB} - dxL;
    const int64_t d_first = start + first * slope, d_last = start + last * slope;
    if (d_first <= 0 && d_last <= 0) return RowOrder::kShortLeft;
    if (d_first >= 0 && d_last >= 0) return RowOrder::kLongLeft;
    return RowOrder::kEachRow;
}
#endif

// The rows of a triangle whose three corners lie in the image's columns, sorted by row. An edge's
// step is its difference over its height truncated toward zero, so no number of steps up to the
// height carries a position past the edge's far end: every row's ends lie between the corners'
// columns and its values between the corners' values. No column needs clipping and no sum comes
// near wrapping, so nearest(F) = floor(F + 1/2) is an arithmetic shift of F + 1/2. Widths are
// below 320 and heights below the reciprocal table's end (whose entry 0 gives the flat edge's 0).
// With kClipRows the corners may lie above or below the image: rows above it are stepped over in
// one go and the walk ends after the last row.
template <bool kOneValue, bool kClipRows>
[[gnu::noinline]] void FillInColumnsTriangle(uint8_t* target, const GouraudVertex* v) {
    const int32_t y0 = v[0].y, y1 = v[1].y, y2 = v[2].y;
    const int32_t x0 = v[0].x, x1 = v[1].x, x2 = v[2].x;
    const int32_t c0 = v[0].value, c1 = v[1].value, c2 = v[2].value;
    const uint64_t* reciprocals = StepReciprocals.entries;
    const uint64_t rA = reciprocals[y1 - y0], rB = reciprocals[y2 - y1], rL = reciprocals[y2 - y0];
    const int32_t dxA = StepByReciprocal(x1 - x0, rA), dxB = StepByReciprocal(x2 - x1, rB);
    const int32_t dxL = StepByReciprocal(x2 - x0, rL);
    int32_t dcA = 0, dcB = 0, dcL = 0;
    if constexpr (!kOneValue) {
        dcA = StepByReciprocal(c1 - c0, rA);
        dcB = StepByReciprocal(c2 - c1, rB);
        dcL = StepByReciprocal(c2 - c0, rL);
    }
    const uint8_t value = v[0].value;
    const uint64_t dB = PackStep(dxB, dcB), dL = PackStep(dxL, dcL);
    // The short edge follows A down to row y1 - 1, then B from exactly corner 1 on; the long edge
    // runs from corner 0 to corner 2.
    const uint64_t s1 = PackWalk(ToFixed(x1) + kHalfUnit, ToFixed(c1) + kHalfUnit);
    uint64_t s = PackWalk(ToFixed(x0) + kHalfUnit, ToFixed(c0) + kHalfUnit), l = s;
    uint64_t ds = PackStep(dxA, dcA);
    int32_t y = y0, last = y2;
    if constexpr (kClipRows) {
        // Rows above the image are stepped over in one go.
        if (y < 0) {
            if (y1 <= 0) {
                s = s1 + dB * static_cast<uint64_t>(-y1);
                ds = dB;
            } else {
                s += ds * static_cast<uint64_t>(-y);
            }
            l += dL * static_cast<uint64_t>(-y);
            y = 0;
        }
        last = y2 < kLastRow ? y2 : kLastRow;
    }
    // Every row but the image's last has sixteen bytes from any column inside the image.
    const int32_t wide_last = last < kLastRow ? last : kLastRow - 1;
    uint8_t* line = target + RowOffsets[y];
#if defined(__SSE2__)
    {
        // Both walks side by side, each value and column in a lane of its own: one addition steps
        // them, one shift makes the four whole numbers. A packed walk's low half is its value and
        // its high half its column, so the lanes start from the packed walks as they stand.
        __m128i walk = _mm_set_epi64x(static_cast<int64_t>(l), static_cast<int64_t>(s));
        // Rows y .. y1 - 1 follow edge A. Both edges leave corner 0, so the sign of dxA - dxL
        // keeps one edge left on every row.
        const int32_t upper_last = (y1 <= last ? y1 : last + 1) - 1;
        if (y <= upper_last) {
            const __m128i step_a = _mm_setr_epi32(dcA, dxA, dcL, dxL);
            // Unclipped, the middle corner's row is the image's last at most.
            if (dxA <= dxL) {
                FillWalkedRows<kOneValue, RowOrder::kShortLeft, kClipRows>(line, y, upper_last,
                                                                           walk, step_a, value);
            } else {
                FillWalkedRows<kOneValue, RowOrder::kLongLeft, kClipRows>(line, y, upper_last, walk,
                                                                          step_a, value);
            }
        }
        if (y > last) return;
        // Rows from y1 on follow edge B, which starts exactly at corner 1.
        if (y == y1) {
            const __m128i s1_lanes = _mm_set_epi64x(0, static_cast<int64_t>(s1));
            walk =
                _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(walk), _mm_castsi128_pd(s1_lanes)));
        }
        const __m128i step_b = _mm_setr_epi32(dcB, dxB, dcL, dxL);
        // Unclipped, the lower half starts on the middle corner's row.
        const RowOrder order =
            LowerOrder(x0, x1, y0, y1, dxB, dxL, kClipRows ? y - y1 : 0, last - y1);
        if (order == RowOrder::kShortLeft) {
            FillWalkedRows<kOneValue, RowOrder::kShortLeft>(line, y, last, walk, step_b, value);
        } else if (order == RowOrder::kLongLeft) {
            FillWalkedRows<kOneValue, RowOrder::kLongLeft>(line, y, last, walk, step_b, value);
        } else {
            FillWalkedRows<kOneValue, RowOrder::kEachRow>(line, y, last, walk, step_b, value);
        }
        return;
    }
#endif
    for (; y <= wide_last; ++y, line += 320) {
        // Once a triangle, so laid out as the rare path: the rows' own code keeps the registers.
        if (__builtin_expect(y == y1, 0)) {
            s = s1;
            ds = dB;
        }
        FillOnScreenRow<kOneValue>(line, true, WalkColumn(s), WalkColumn(l), WalkValue(s),
                                   WalkValue(l), value);
        s += ds;
        l += dL;
    }
    if (y <= last) {
        if (y == y1) s = s1;
        FillOnScreenRow<kOneValue>(line, false, WalkColumn(s), WalkColumn(l), WalkValue(s),
                                   WalkValue(l), value);
    }
}

// FillInColumnsTriangle for a triangle two rows high, whose rows' ends are all corners: an edge
// one row high steps by its whole difference, so the walk's second row lands on the far corner.
// With corners 0 and 1 on the first row, that row runs from corner 1 (the short edge's start)
// to corner 0 and the second is corner 2 alone; otherwise the first is corner 0 alone and the
// second runs from corner 1 to corner 2.
template <bool kOneValue>
[[gnu::noinline]] void FillTwoRowTriangle(uint8_t* target, const GouraudVertex* v) {
    const int32_t y0 = v[0].y;
    uint8_t* line = target + RowOffsets[y0];
    const bool first_row_pair = v[1].y == y0;
    const GouraudVertex& first = first_row_pair ? v[1] : v[0];
    FillOnScreenRow<kOneValue>(line, true, first.x, v[0].x, first.value, v[0].value, v[0].value);
    const GouraudVertex& second = first_row_pair ? v[2] : v[1];
    FillOnScreenRow<kOneValue>(line + 320, y0 + 1 < kLastRow, second.x, v[2].x, second.value,
                               v[2].value, v[0].value);
}

// Rows y .. end - 1 of FillClippedTriangle from the walked ends (xS, cS) and (xL, cL), which
// step on by one row's steps after each; the long edge's walk is left where the rows end.
template <bool kBiased>
[[gnu::always_inline]] inline void FillClippedRows(uint8_t* line, int32_t y, int32_t end,
                                                   int32_t& xS, int32_t& xL, int32_t& cS,
                                                   int32_t& cL, int32_t dxS, int32_t dxL,
                                                   int32_t dcS, int32_t dcL) {
#if defined(__SSE2__)
    if constexpr (kBiased) {
        // The four walks side by side, stepped by one addition modulo 2^32 as WrapAdd steps each,
        // their whole numbers made by one shift. The values lie within 0..255, so a value's low
        // 16 bits are the whole of it.
        __m128i walk = _mm_setr_epi32(xS, xL, cS, cL);
        const __m128i step = _mm_setr_epi32(dxS, dxL, dcS, dcL);
        for (; y < end; ++y, line += 320) {
            const __m128i whole = _mm_srai_epi32(walk, 16);
            FillSpan(line, y < kLastRow, _mm_cvtsi128_si32(whole),
                     _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1)), _mm_extract_epi16(whole, 4),
                     _mm_extract_epi16(whole, 6));
            walk = _mm_add_epi32(walk, step);
        }
        xL = _mm_cvtsi128_si32(_mm_shuffle_epi32(walk, 1));
        cL = _mm_cvtsi128_si32(_mm_shuffle_epi32(walk, 3));
        return;
    }
#endif
    for (; y < end; ++y, line += 320) {
        FillSpan(line, y < kLastRow, WalkedEnd<kBiased>(xS), WalkedEnd<kBiased>(xL),
                 WalkedEnd<kBiased>(cS), WalkedEnd<kBiased>(cL));
        xS = WrapAdd(xS, dxS);
        xL = WrapAdd(xL, dxL);
        cS = WrapAdd(cS, dcS);
        cL = WrapAdd(cL, dcL);
    }
}

// The rows of a triangle that may leave the image, clipped per row and per pixel, its corners
// sorted by row. With kBiased the walk is held half a pixel (and half a value) ahead, so that
// nearest() is a shift: that needs every walked sum to stay clear of wrapping, which holds when the
// corners' columns lie within -16384..16383, as every end and value walked lies between the
// corners' (no number of truncated steps up to an edge's height passes its far end).
template <bool kBiased>
[[gnu::noinline]] void FillClippedTriangle(uint8_t* target, const GouraudVertex* v) {
    const int32_t bias = kBiased ? kHalfUnit : 0;
    const int32_t y0 = v[0].y, y1 = v[1].y, y2 = v[2].y;
    const int32_t x0 = v[0].x, x1 = v[1].x, x2 = v[2].x;
    const int32_t c0 = v[0].value, c1 = v[1].value, c2 = v[2].value;
    const int32_t dxA = EdgeStep(x1 - x0, y1 - y0), dcA = EdgeStep(c1 - c0, y1 - y0);
    const int32_t dxB = EdgeStep(x2 - x1, y2 - y1), dcB = EdgeStep(c2 - c1, y2 - y1);
    const int32_t dxL = EdgeStep(x2 - x0, y2 - y0), dcL = EdgeStep(c2 - c0, y2 - y0);

    // (xS, cS) follow the short edges A and then B, (xL, cL) the long edge.
    int32_t xS = ToFixed(x0) + bias, xL = xS;
    int32_t cS = ToFixed(c0) + bias, cL = cS;
    int32_t y = y0;
    // Rows above the image are stepped over in one go: k steps, modulo 2^32.
    if (y < 0) {
        const int32_t k = (y1 < 0 ? y1 : 0) - y;
        xS = WrapAdd(xS, WrapMul(dxA, k));
        xL = WrapAdd(xL, WrapMul(dxL, k));
        cS = WrapAdd(cS, WrapMul(dcA, k));
        cL = WrapAdd(cL, WrapMul(dcL, k));
        y += k;
    }
    // Rows y .. y1 - 1, within 0..199.
    const int32_t upper_end = y1 < 200 ? y1 : 200;
    uint8_t* line = target + (y < upper_end ? RowOffsets[y] : 0);
    FillClippedRows<kBiased>(line, y, upper_end, xS, xL, cS, cL, dxA, dxL, dcA, dcL);
    if (upper_end != y1) return;  // the upper part ran past row 199
    y = y > y1 ? y : y1;          // the row after the upper part's last
    // Edge B starts exactly at corner 1, without the rounding that edge A has gathered.
    xS = ToFixed(x1) + bias;
    cS = ToFixed(c1) + bias;
    if (y < 0) {
        const int32_t k = -y;
        xS = WrapAdd(xS, WrapMul(dxB, k));
        xL = WrapAdd(xL, WrapMul(dxL, k));
        cS = WrapAdd(cS, WrapMul(dcB, k));
        cL = WrapAdd(cL, WrapMul(dcL, k));
        y = 0;
    }
    // Rows y .. y2, both ends included, within 0..199.
    const int32_t lower_end = y2 < 199 ? y2 : 199;
    line = target + (y <= lower_end ? RowOffsets[y] : 0);
    FillClippedRows<kBiased>(line, y, lower_end + 1, xS, xL, cS, cL, dxB, dxL, dcB, dcL);
}

inline bool OnScreenColumn(int32_t x) {
    return static_cast<uint32_t>(x) < 320u;
}

// All three corners on one row y, within the image: the span runs from the rightmost corner to
// the leftmost, and the middle corner's value plays no part. Out of line, as are the other rare
// walks, so that the common triangle's call keeps no registers of theirs.
[[gnu::noinline]] void FillOneRowTriangle(uint8_t* target, GouraudVertex* v) {
    OrderByColumn(v[0], v[1]);
    OrderByColumn(v[0], v[2]);
    OrderByColumn(v[1], v[2]);
    const int32_t y = v[0].y;
    uint8_t* line = target + RowOffsets[y];
    if (OnScreenColumn(v[0].x) && OnScreenColumn(v[2].x)) {
        // Corner 2 lies right, or in corner 0's column, where its value is the one drawn.
        FillOnScreenRow<false, RowOrder::kLongLeft>(line, y < kLastRow, v[2].x, v[0].x, v[2].value,
                                                    v[0].value, 0);
        return;
    }
    FillSpan(line, y < kLastRow, v[2].x, v[0].x, v[2].value, v[0].value);
}

// A column within -16384..16383, where a walk held half a unit ahead cannot wrap.
inline bool NearColumn(int32_t x) {
    return static_cast<uint32_t>(x) + 16384u < 32768u;
}

}  // namespace

void DrawGouraudSpan(uint8_t* target, int32_t row, int32_t x1, int32_t x2, int32_t c1, int32_t c2) {
    FillSpan(target + RowOffsets[row], row < kLastRow, x1, x2, c1, c2);
}

void DrawGouraudTriangle(uint8_t* target) {
    GouraudVertex* v = GouraudVertices;
    OrderByRow(v[0], v[1]);
    OrderByRow(v[0], v[2]);
    OrderByRow(v[1], v[2]);
    const int32_t y0 = v[0].y, y1 = v[1].y, y2 = v[2].y;
    if (y0 > 199 || y2 < 0) return;

    if (y0 == y2) {
        FillOneRowTriangle(target, v);
        return;
    }

    const int32_t x0 = v[0].x, x1 = v[1].x, x2 = v[2].x;
    const int32_t c0 = v[0].value, c1 = v[1].value, c2 = v[2].value;
    const bool one_value = c0 == c1 && c1 == c2;
    const bool in_columns = OnScreenColumn(x0) && OnScreenColumn(x1) && OnScreenColumn(x2);
    // Most of a shade frame's triangles lie wholly on it.
    if (in_columns && y0 >= 0 && y2 <= kLastRow) {
        // A quarter of them are two rows high.
        if (y2 - y0 == 1) {
            if (one_value) {
                FillTwoRowTriangle<true>(target, v);
            } else {
                FillTwoRowTriangle<false>(target, v);
            }
            return;
        }
        if (one_value) {
            FillInColumnsTriangle<true, false>(target, v);
        } else {
            FillInColumnsTriangle<false, false>(target, v);
        }
        return;
    }
    // Many of the rest only cross the top or the bottom of the image.
    if (in_columns && static_cast<uint32_t>(y2) - static_cast<uint32_t>(y0) <
                          static_cast<uint32_t>(kStepReciprocalCount)) {
        if (one_value) {
            FillInColumnsTriangle<true, true>(target, v);
        } else {
            FillInColumnsTriangle<false, true>(target, v);
        }
        return;
    }
    // Far from the image the walk keeps the plain rounding, whose sums may wrap.
    const bool near = NearColumn(x0) && NearColumn(x1) && NearColumn(x2);
    if (one_value) {
        if (near) {
            FillFlatTriangle<true>(target, y0, y1, y2, x0, x1, x2, v[0].value);
        } else {
            FillFlatTriangle<false>(target, y0, y1, y2, x0, x1, x2, v[0].value);
        }
        return;
    }
    if (near) {
        FillClippedTriangle<true>(target, v);
    } else {
        FillClippedTriangle<false>(target, v);
    }
}
