#include "platform/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// An 8-bit value raised to 1.5 (16 bits), and back from 12 bits.
struct MixTables {
    uint16_t to_mix[256];
    uint8_t from_mix[4096];
    MixTables() {
        for (int v = 0; v < 256; ++v) {
            to_mix[v] = static_cast<uint16_t>(std::lround(65535.0 * std::pow(v / 255.0, 1.5)));
        }
        for (int m = 0; m < 4096; ++m) {
            from_mix[m] = static_cast<uint8_t>(std::lround(255.0 * std::pow(m / 4095.0, 1 / 1.5)));
        }
    }
};

const MixTables mix_tables;

inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t rest = 256 - weight, out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t m = (mix_tables.to_mix[(a >> shift) & 0xFF] * weight +
                      mix_tables.to_mix[(b >> shift) & 0xFF] * rest) >>
                     12;
        out |= uint32_t{mix_tables.from_mix[m]} << shift;
    }
    return out;
}

// A pixel's channels raised as Mix raises them, two to a 64-bit word 32 bits apart: channels 0 and
// 2, and channels 1 and 3. One multiplication then weighs two channels.
inline uint64_t RaisedEven(uint32_t c) {
    return mix_tables.to_mix[c & 0xFF] | uint64_t{mix_tables.to_mix[(c >> 16) & 0xFF]} << 32;
}
inline uint64_t RaisedOdd(uint32_t c) {
    return mix_tables.to_mix[(c >> 8) & 0xFF] | uint64_t{mix_tables.to_mix[c >> 24]} << 32;
}

// The pixel of two such words of weighted sums. Each 32-bit half holds one channel's sum, below
// 65535 x 256 < 2^24: the halves never carry into each other.
inline uint32_t FromMixSums(uint64_t even, uint64_t odd) {
    const uint8_t* from_mix = mix_tables.from_mix;
    return from_mix[(even >> 12) & 0xFFF] | uint32_t{from_mix[(odd >> 12) & 0xFFF]} << 8 |
           uint32_t{from_mix[(even >> 44) & 0xFFF]} << 16 |
           uint32_t{from_mix[(odd >> 44) & 0xFFF]} << 24;
}

// MixPixels on the palette's colours a and b, a with weight/256 (1..255) and b with rest, which
// is 256 - weight: a colour mixed with itself needs no mix.
inline uint32_t MixIndices(uint8_t a, uint8_t b, uint32_t weight, uint64_t rest,
                           const MixPalette& palette) {
    if (a == b) return palette.self[a];
    return FromMixSums(palette.even[a] * weight + palette.even[b] * rest,
                       palette.odd[a] * weight + palette.odd[b] * rest);
}

// Mix on two pixels, two channels to a multiplication as MixIndices weighs them.
inline uint32_t MixTwoAtOnce(uint32_t a, uint32_t b, uint32_t weight, uint64_t rest) {
    return FromMixSums(RaisedEven(a) * weight + RaisedEven(b) * rest,
                       RaisedOdd(a) * weight + RaisedOdd(b) * rest);
}

// count >= 1 pixels of v from out. Where room, the pixels left before the row's end, allows, a
// short run writes four: the runs after it write over the rest.
inline void FillRun(uint32_t* out, int count, int room, uint32_t v) {
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(v));
    if (count >= 4) {
        for (int k = 0; k + 4 < count; k += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), four);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 4), four);
        return;
    }
    if (room >= 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
        return;
    }
#else
    (void)room;
#endif
    for (int k = 0; k < count; ++k) out[k] = v;
}

// Each of the 320 pixels `factor` times over; inlined where the factor is a constant.
inline void WidenBy(const uint32_t* in, int factor, uint32_t* out) {
    for (int x = 0; x < 320; ++x, out += factor) {
        for (int r = 0; r < factor; ++r) out[r] = in[x];
    }
}

template <int kFactor>
void Widen(const uint32_t* in, uint32_t* out) {
    WidenBy(in, kFactor, out);
}

#if defined(__SSE2__)
// Four source pixels at a time, each repeated into whole 16-byte blocks.
template <>
void Widen<2>(const uint32_t* in, uint32_t* out) {
    for (int x = 0; x < 320; x += 4, out += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(p, p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(p, p));
    }
}

template <>
void Widen<3>(const uint32_t* in, uint32_t* out) {
    for (int x = 0; x < 320; x += 4, out += 12) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(p, 0x40));      // 0001
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_shuffle_epi32(p, 0xA5));  // 1122
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_shuffle_epi32(p, 0xFE));  // 2333
    }
}

template <>
void Widen<4>(const uint32_t* in, uint32_t* out) {
    for (int x = 0; x < 320; x += 4, out += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(p, 0x00));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_shuffle_epi32(p, 0x55));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_shuffle_epi32(p, 0xAA));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_shuffle_epi32(p, 0xFF));
    }
}
#endif

}  // namespace

uint32_t MixPixels(uint32_t a, uint32_t b, uint32_t weight) {
    return Mix(a, b, weight);
}

PictureRect FitPicture(int w, int h, ScaleMode mode) {
    PictureRect r{0, 0, w, w * 3 / 4};
    if (r.h > h) r = {0, 0, h * 4 / 3, h};
    if (mode == ScaleMode::kInteger && w >= 320 && h >= 200) {
        // Each source pixel a x b window pixels, as near 1.2 times as tall as wide as whole
        // numbers allow and never wider than tall: 3 x 3 at 960 x 720, 4 x 5 at 1280 x 1024,
        // 5 x 6 (exactly 4:3) at 1600 x 1200.
        int a = w / 320, b = h / 200;
        b = std::min(b, (12 * a + 5) / 10);
        a = std::min(a, b);
        r = {0, 0, 320 * a, 200 * b};
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

void BuildScaleTaps(int source, int target, std::vector<ScaleTap>& taps) {
    taps.resize(static_cast<size_t>(std::max(target, 0)));
    for (int t = 0; t < target; ++t) {
        ScaleTap& tap = taps[static_cast<size_t>(t)];
        if (target < source) {
            // Smaller than the picture: the source pixel under the centre.
            tap = {static_cast<uint16_t>((2 * t + 1) * source / (2 * target)), 256};
            continue;
        }
        // Window pixel t covers [t, t + 1) x source / target of the source, that is
        // [t x source, (t + 1) x source) in units of 1/target source pixel: one source pixel or
        // the end of one and the start of the next.
        int begin = t * source, end = begin + source;
        int first = begin / target;
        int edge = (first + 1) * target;
        int weight = 256;
        if (end > edge) weight = ((edge - begin) * 256 + source / 2) / source;
        if (weight == 0) {
            ++first;
            weight = 256;
        }
        if (first + 1 >= source) weight = 256;
        tap = {static_cast<uint16_t>(first), static_cast<uint16_t>(weight)};
    }
}

void ScaleRow(const uint32_t* in, const std::vector<ScaleTap>& taps, uint32_t* out) {
    for (const ScaleTap& tap : taps) {
        *out++ = tap.weight == 256 ? in[tap.first]
                                   : MixPixels(in[tap.first], in[tap.first + 1], tap.weight);
    }
}

bool TapsAreWhole(const std::vector<ScaleTap>& taps) {
    return std::all_of(taps.begin(), taps.end(),
                       [](const ScaleTap& tap) { return tap.weight == 256; });
}

void PrepareMixPalette(const uint32_t* colour, MixPalette& palette) {
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = colour[i];
        palette.even[i] = RaisedEven(c);
        palette.odd[i] = RaisedOdd(c);
        palette.self[i] = Mix(c, c, 256);
    }
}

void MixIndexRows(const uint8_t* a, const uint8_t* b, uint32_t weight, const MixPalette& palette,
                  uint32_t* out) {
    const uint64_t rest = 256 - weight;
    for (int x = 0; x < 320; ++x) out[x] = MixIndices(a[x], b[x], weight, rest, palette);
}

void BuildTapRuns(const std::vector<ScaleTap>& taps, std::vector<TapRun>& runs) {
    runs.clear();
    for (size_t t = 0; t < taps.size(); ++t) {
        const ScaleTap& tap = taps[t];
        if (!runs.empty() && runs.back().first == tap.first && runs.back().weight == tap.weight) {
            ++runs.back().count;
            continue;
        }
        runs.push_back({tap.first, tap.weight, static_cast<uint16_t>(t), 1});
    }
}

void ScaleIndexRow(const uint8_t* in, const std::vector<TapRun>& runs, int width,
                   const uint32_t* colour, const MixPalette& palette, uint32_t* out) {
    for (const TapRun& run : runs) {
        const uint8_t a = in[run.first];
        const uint32_t v = run.weight == 256 ? colour[a]
                                             : MixIndices(a, in[run.first + 1], run.weight,
                                                          256 - run.weight, palette);
        FillRun(out + run.at, run.count, width - run.at, v);
    }
}

void MixScaledRows(const uint8_t* a, const uint8_t* b, const uint32_t* scaled_a,
                   const uint32_t* scaled_b, const std::vector<TapRun>& runs, int width,
                   uint32_t weight, const MixPalette& palette, uint32_t* out) {
    const uint64_t rest = 256 - weight;
    for (const TapRun& run : runs) {
        // A source column shown whole mixes from the two indices, as the whole taps of the two
        // rows' scaled pixels would; an edge between two columns from the scaled pixels.
        const uint32_t v = run.weight == 256
                               ? MixIndices(a[run.first], b[run.first], weight, rest, palette)
                               : MixTwoAtOnce(scaled_a[run.at], scaled_b[run.at], weight, rest);
        FillRun(out + run.at, run.count, width - run.at, v);
    }
}

void WidenRow(const uint32_t* in, int factor, uint32_t* out) {
    // The common window sizes get a loop of their own, whose stores the compiler can unroll.
    switch (factor) {
        case 1:
            std::memcpy(out, in, 320 * sizeof *in);
            return;
        case 2:
            return Widen<2>(in, out);
        case 3:
            return Widen<3>(in, out);
        case 4:
            return Widen<4>(in, out);
        case 5:
            return Widen<5>(in, out);
        case 6:
            return Widen<6>(in, out);
        default:
            WidenBy(in, factor, out);
    }
}

void ScalePicture(const uint32_t* picture, int w, int h, uint32_t* out, int pitch) {
    std::vector<ScaleTap> columns, rows;
    BuildScaleTaps(320, w, columns);
    BuildScaleTaps(200, h, rows);
    std::vector<uint32_t> scaled(static_cast<size_t>(w) * 200);
    for (int y = 0; y < 200; ++y) ScaleRow(picture + y * 320, columns, &scaled[size_t(y) * w]);
    for (int y = 0; y < h; ++y) {
        const ScaleTap& tap = rows[static_cast<size_t>(y)];
        const uint32_t* a = &scaled[size_t(tap.first) * w];
        uint32_t* o = out + static_cast<size_t>(y) * pitch;
        if (tap.weight == 256) {
            std::memcpy(o, a, static_cast<size_t>(w) * 4);
        } else {
            for (int x = 0; x < w; ++x) o[x] = MixPixels(a[x], a[x + w], tap.weight);
        }
    }
}
