/*
 * Paints with integers: hashed lattice values become Noise, Fbm and Ridged sum it into fractal
 * fields, and the drawing helpers turn such values into colours on a Canvas. Channels may leave
 * 0..255 while painting, since they are cut only when Key packs a pixel into 18 bits.
 * ChooseColours counts those packed colours and writes 6-bit palette entries; Quantize then maps
 * opaque pixels to the slots it returned, so it must run after the choice and with the same
 * palette.
 */
#include "forge/art/paint.h"

#include <algorithm>
#include <array>

namespace {

// A quarter wave of sine, 16384 steps, 16.16, summed from its Taylor series in 2.60 fixed point.
const std::array<int32_t, 16385>& QuarterSine() {
    // Built on the first call and shared afterwards. The last entry, 65536 for the full quarter,
    // lets SinTurn read the table backwards from 16384 without a special case.
    static const std::array<int32_t, 16385> table = [] {
        std::array<int32_t, 16385> t{};
        const __int128 kPi60 = (__int128{3373259426} << 30);  // pi in 2.60, from pi * 2^30
        for (int a = 0; a <= 16384; ++a) {
            __int128 x = kPi60 * a / 32768;  // a quarter turn is pi / 2
            __int128 x2 = (x * x) >> 60;
            __int128 term = x, sum = x;
            for (int k = 1; k <= 12; ++k) {
                term = -((term * x2) >> 60) / ((2 * k) * (2 * k + 1));
                sum += term;
            }
            t[a] = static_cast<int32_t>((sum + (__int128{1} << 43)) >> 44);
        }
        return t;
    }();
    return table;
}

uint32_t Mix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// Computes 3f^2 - 2f^3, which is flat at both ends. 32768 gives v = 16384, then 16384 * 131072 >>
// 16 = 32768; 65535 returns 65535, so the weight stays below kOne.
int32_t Fade(int32_t f) {  // smooth interpolation weight of a 0..65535 fraction
    int64_t v = int64_t{f} * f >> 16;
    return static_cast<int32_t>(v * (3 * 65536 - 2 * int64_t{f}) >> 16);
}

}  // namespace

int32_t SinTurn(int32_t turn) {
    // The mask wraps negative angles too: -1 becomes 65535, quarter 3 at step 16383, and gives
    // -q[1].
    uint32_t t = static_cast<uint32_t>(turn) & 0xffff;
    const auto& q = QuarterSine();
    uint32_t quarter = t >> 14, step = t & 0x3fff;
    switch (quarter) {
        case 0:
            return q[step];
        case 1:
            return q[16384 - step];
        case 2:
            return -q[step];
        default:
            return -q[16384 - step];
    }
}

int32_t CosTurn(int32_t turn) {
    return SinTurn(turn + 16384);
}

// |x| + |y| must stay below 2^47, since both are multiplied by sines of up to 2^16 in 64 bits.
int32_t AtanTurn(int64_t x, int64_t y) {
    if (x == 0 && y == 0) return 0;
    // Binary search on the angle whose direction best matches (x, y): cross product sign.
    int32_t lo = 0, span = 65536;
    // Pick the quadrant first, then halve.
    int32_t best = 0;
    int64_t best_dot = INT64_MIN;
    for (int32_t a = 0; a < 65536; a += 4096) {
        int64_t d = x * CosTurn(a) + y * SinTurn(a);
        if (d > best_dot) best_dot = d, best = a;
    }
    // The best of 16 directions, 4096 units apart, is about half a step at most from the true one,
    // so a bracket of one step either side holds it.
    lo = best - 4096;
    span = 8192;
    while (span > 1) {
        int32_t mid = lo + span / 2;
        int64_t cross = int64_t{CosTurn(mid)} * y - int64_t{SinTurn(mid)} * x;
        // A positive cross product means the vector lies beyond mid, so the lower end moves up.
        // Thirteen halvings take 8192 down to 1.
        if (cross > 0) lo = mid;
        span /= 2;
    }
    // lo can be negative when the best direction was 0: -100 becomes 65436.
    return lo & 0xffff;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

int32_t Smooth(int32_t e0, int32_t e1, int32_t x) {
    if (x <= e0) return 0;
    if (x >= e1) return kOne;
    // Past both tests e1 - e0 is at least 2, so equal edges make a hard step and never reach this
    // division, and f stays below 65536 as Fade needs.
    int32_t f = static_cast<int32_t>((int64_t{x - e0} << 16) / (e1 - e0));
    return Fade(f);
}

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343U ^ static_cast<uint32_t>(y) * 0xd8163841U ^
                 seed * 0xcb1ab31fU;
    return Mix32(h);
}

int32_t Noise(int64_t x, int64_t y, uint32_t seed) {
    // The shift rounds down and the mask takes the matching fraction, so noise runs unbroken
    // through zero: x = -1 lies in cell -1 at fraction 65535.
    int32_t ix = static_cast<int32_t>(x >> 16), iy = static_cast<int32_t>(y >> 16);
    int32_t fx = Fade(static_cast<int32_t>(x & 0xffff)),
            fy = Fade(static_cast<int32_t>(y & 0xffff));
    int64_t a = Hash(ix, iy, seed) >> 16, b = Hash(ix + 1, iy, seed) >> 16;
    int64_t c = Hash(ix, iy + 1, seed) >> 16, d = Hash(ix + 1, iy + 1, seed) >> 16;
    int64_t top = a + ((b - a) * fx >> 16), bottom = c + ((d - c) * fx >> 16);
    return static_cast<int32_t>(top + ((bottom - top) * fy >> 16));
}

// octaves must be at least 1, since weight is the divisor. It brings the sum back to the range of
// one Noise: four octaves weigh 65536 + 32768 + 16384 + 8192 = 122880.
int32_t Fbm(int64_t x, int64_t y, int octaves, uint32_t seed) {
    int64_t sum = 0, weight = 0, amp = 1 << 16;
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(x, y, seed + o * 7919U) * amp;
        weight += amp;
        amp >>= 1;
        // Each octave is turned a little against the last so the lattice does not show.
        int64_t nx = (x * 2 * 53 + y * 2 * 28) / 60 + (int64_t{o + 1} << 20);
        // 53, 28 and 60 nearly form a right triangle, so this turns by about 28 degrees and
        // doubles the frequency in integers. Without the offset the origin would map to itself in
        // every octave.
        int64_t ny = (y * 2 * 53 - x * 2 * 28) / 60 + (int64_t{o + 3} << 19);
        x = nx, y = ny;
    }
    return static_cast<int32_t>(sum / weight);
}

int32_t Ridged(int64_t x, int64_t y, int octaves, uint32_t seed) {
    int64_t sum = 0, weight = 0, amp = 1 << 16;
    for (int o = 0; o < octaves; ++o) {
        int32_t n = Noise(x, y, seed + o * 104729U);
        // Folds the noise about its middle, so 32768 gives the crest, 65535. Squaring below thins
        // the crests: n = 49152 gives r = 32767 and then 16383.
        int32_t r = 65535 - 2 * std::abs(n - 32768);
        sum += int64_t{r} * r / 65536 * amp;
        weight += amp;
        amp >>= 1;
        int64_t nx = (x * 2 * 53 + y * 2 * 28) / 60 + (int64_t{o + 1} << 20);
        int64_t ny = (y * 2 * 53 - x * 2 * 28) / 60 + (int64_t{o + 5} << 19);
        x = nx, y = ny;
    }
    return static_cast<int32_t>(sum / weight);
}

Rgb Mix(Rgb a, Rgb b, int32_t t) {
    return {a.r + static_cast<int32_t>(int64_t{b.r - a.r} * t / kOne),
            a.g + static_cast<int32_t>(int64_t{b.g - a.g} * t / kOne),
            a.b + static_cast<int32_t>(int64_t{b.b - a.b} * t / kOne)};
}

Rgb Scale(Rgb c, int32_t t) {
    return {static_cast<int32_t>(int64_t{c.r} * t / kOne),
            static_cast<int32_t>(int64_t{c.g} * t / kOne),
            static_cast<int32_t>(int64_t{c.b} * t / kOne)};
}

Rgb Add(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Rgb Ramp(const Stop* stops, int count, int32_t t) {
    // Needs at least one stop. Where two stops share a position, t there takes the earlier colour
    // and values above it blend from the later.
    if (t <= stops[0].at) return stops[0].colour;
    for (int i = 1; i < count; ++i) {
        if (t <= stops[i].at) {
            int32_t span = stops[i].at - stops[i - 1].at;
            int32_t f = span == 0
                            ? kOne
                            : static_cast<int32_t>((int64_t{t - stops[i - 1].at} << 16) / span);
            return Mix(stops[i - 1].colour, stops[i].colour, f);
        }
    }
    return stops[count - 1].colour;
}

Canvas MakeCanvas(int w, int h, bool opaque) {
    Canvas c;
    c.w = w;
    c.h = h;
    c.px.assign(static_cast<size_t>(w) * h, Rgb{0, 0, 0});
    c.opaque.assign(static_cast<size_t>(w) * h, opaque ? 1 : 0);
    return c;
}

void Blend(Canvas& c, int x, int y, Rgb colour, int32_t cover) {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h || cover <= 0) return;
    Rgb& p = At(c, x, y);
    p = Mix(p, colour, cover > kOne ? kOne : cover);
}

int32_t Cover(int32_t d256) {
    // The edge is one pixel wide: d256 of -128 gives kOne, 0 gives 32768 and 128 gives 0.
    return Clamp((128 - d256) * 256, 0, kOne);
}

void Glow(Canvas& c, int cx, int cy, int radius, Rgb colour) {
    int64_t r2 = int64_t{radius} * radius;
    for (int y = std::max(0, cy - radius); y < std::min(c.h, cy + radius + 1); ++y) {
        for (int x = std::max(0, cx - radius); x < std::min(c.w, cx + radius + 1); ++x) {
            int64_t d2 = int64_t{x - cx} * (x - cx) + int64_t{y - cy} * (y - cy);
            if (d2 >= r2) continue;
            int32_t f = static_cast<int32_t>(kOne - (d2 << 16) / r2);
            // Two squarings gather the light at the centre: at half the radius f goes from 49152
            // to 36864 to 20736.
            f = Mul(f, f);
            f = Mul(f, f);
            Rgb& p = At(c, x, y);
            p = Add(p, Scale(colour, f));
        }
    }
}

void Disc(Canvas& c, int cx256, int cy256, int r256, Rgb colour) {
    // Positions are in 1/256 pixel. The extra pixel each side leaves room for the soft edge and
    // for division rounding negative values towards zero; Blend clips the rest.
    int x0 = (cx256 - r256) / 256 - 1, x1 = (cx256 + r256) / 256 + 1;
    int y0 = (cy256 - r256) / 256 - 1, y1 = (cy256 + r256) / 256 + 1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int64_t dx = x * 256 + 128 - cx256, dy = y * 256 + 128 - cy256;
            int32_t d = static_cast<int32_t>(ISqrt(dx * dx + dy * dy)) - r256;
            Blend(c, x, y, colour, Cover(d));
        }
    }
}

void Vignette(Canvas& c, int32_t strength) {
    // Width and height must be at least 2, as the halves are divisors.
    int64_t hw = c.w / 2, hh = c.h / 2;
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            int64_t dx = (x - hw) * kOne / hw, dy = (y - hh) * kOne / hh;
            // A corner gives 2^32 + 2^32, shifted to 65536; the middle of an edge gives 32768 and
            // so loses about 0.26 of strength.
            int64_t d2 = (dx * dx + dy * dy) >> 17;  // 0..kOne at the corners
            int32_t f = kOne - Mul(strength, Smooth(kOne / 4, kOne, static_cast<int32_t>(d2)));
            At(c, x, y) = Scale(At(c, x, y), f);
        }
    }
}

void Grain(Canvas& c, int amount, uint32_t seed) {
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            // An amount of 2 takes the hash modulo 5, less 2, for -2..2. One value for all three
            // channels shifts brightness alone.
            int32_t g =
                static_cast<int32_t>(Hash(x, y, seed) % static_cast<uint32_t>(2 * amount + 1)) -
                amount;
            Rgb& p = At(c, x, y);
            p = {p.r + g, p.g + g, p.b + g};
        }
    }
}

// Width and height must fit 16 bits: 320 is stored as 64, 1. The pixel count is not checked
// against them.
Bytes PictureBytes(int w, int h, const std::vector<uint8_t>& pixels) {
    Bytes out(4 + pixels.size());
    out[0] = static_cast<uint8_t>(w & 0xff);
    out[1] = static_cast<uint8_t>(w >> 8);
    out[2] = static_cast<uint8_t>(h & 0xff);
    out[3] = static_cast<uint8_t>(h >> 8);
    std::copy(pixels.begin(), pixels.end(), out.begin() + 4);
    return out;
}

namespace {

// Packs 6 bits each of red, green and blue into an index for the histogram and the cache: (255,
// 128, 0) gives 63, 32, 0 and so 260096. Clamping keeps overbright and dithered values inside
// those tables.
int Key(Rgb c) {
    return (Clamp(c.r, 0, 255) >> 2) << 12 | (Clamp(c.g, 0, 255) >> 2) << 6 |
           (Clamp(c.b, 0, 255) >> 2);
}

int64_t Distance(int r, int g, int b, const uint8_t* p) {
    int64_t dr = r - p[0], dg = g - p[1], db = b - p[2];
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

struct Bin {
    int key;
    int64_t count;
};

int Channel(int key, int ch) {
    return (key >> (12 - 6 * ch)) & 63;
}

}  // namespace

// Counts opaque pixels per packed colour, splits the colours into boxes, refines the box means,
// then sorts them and drops duplicates. Sources with few distinct colours fill fewer slots, and
// with no opaque pixels nothing is written.
std::vector<int> ChooseColours(const std::vector<const Canvas*>& sources,
                               const std::vector<int>& slots, uint8_t* palette) {
    std::vector<int64_t> histogram(1 << 18, 0);
    for (const Canvas* c : sources) {
        for (size_t i = 0; i < c->px.size(); ++i) {
            if (c->opaque[i]) ++histogram[Key(c->px[i])];
        }
    }
    std::vector<Bin> bins;
    for (int k = 0; k < (1 << 18); ++k) {
        if (histogram[k] != 0) bins.push_back({k, histogram[k]});
    }
    // Boxes are ranges of bins; the box with the most weight times spread is split at its
    // weighted median along its widest channel.
    struct Box {
        size_t begin, end;
    };
    std::vector<Box> boxes;
    if (!bins.empty()) boxes.push_back({0, bins.size()});
    auto spread = [&](const Box& b, int& widest) {
        int lo[3] = {63, 63, 63}, hi[3] = {0, 0, 0};
        int64_t weight = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (int ch = 0; ch < 3; ++ch) {
                lo[ch] = std::min(lo[ch], Channel(bins[i].key, ch));
                hi[ch] = std::max(hi[ch], Channel(bins[i].key, ch));
            }
            weight += bins[i].count;
        }
        widest = 0;
        for (int ch = 1; ch < 3; ++ch) {
            if (hi[ch] - lo[ch] > hi[widest] - lo[widest]) widest = ch;
        }
        int range = hi[widest] - lo[widest];
        // Weight enters by its square root, so a small but varied box can beat a large flat one:
        // 100 pixels over a range of 10 score 320 * 100 = 32000.
        return ISqrt(weight * 1024) * range * range;
    };
    while (boxes.size() < slots.size()) {
        int64_t best_score = 0;
        size_t best = boxes.size();
        int best_channel = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int ch = 0;
            int64_t s = boxes[i].end - boxes[i].begin >= 2 ? spread(boxes[i], ch) : 0;
            if (s > best_score) best_score = s, best = i, best_channel = ch;
        }
        // Nothing scores once each box holds one colour, so there may be fewer boxes than slots.
        if (best == boxes.size()) break;
        Box b = boxes[best];
        // Sorts only this box's range, leaving the other boxes' indices valid. Falling back to key
        // makes the order unique, so the cut does not depend on the library's sort.
        std::sort(bins.begin() + b.begin, bins.begin() + b.end, [&](const Bin& p, const Bin& q) {
            int cp = Channel(p.key, best_channel), cq = Channel(q.key, best_channel);
            return cp != cq ? cp < cq : p.key < q.key;
        });
        int64_t total = 0, half = 0;
        for (size_t i = b.begin; i < b.end; ++i) total += bins[i].count;
        size_t cut = b.begin + 1;
        // Stopping before the last bin leaves both halves non-empty: counts 1, 1, 5 cut after the
        // second, 5, 1, 1 after the first.
        for (size_t i = b.begin; i < b.end - 1; ++i) {
            half += bins[i].count;
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        boxes[best] = {b.begin, cut};
        boxes.push_back({cut, b.end});
    }
    // Means of the boxes, then rounds of nearest-mean refinement.
    std::vector<std::array<int, 3>> colours;
    for (const Box& b : boxes) {
        int64_t sum[3] = {0, 0, 0}, weight = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (int ch = 0; ch < 3; ++ch) sum[ch] += Channel(bins[i].key, ch) * bins[i].count;
            weight += bins[i].count;
        }
        colours.push_back({static_cast<int>((sum[0] + weight / 2) / weight),
                           static_cast<int>((sum[1] + weight / 2) / weight),
                           static_cast<int>((sum[2] + weight / 2) / weight)});
    }
    for (int round = 0; round < 4 && !colours.empty(); ++round) {
        std::vector<std::array<int64_t, 4>> acc(colours.size(), {0, 0, 0, 0});
        for (const Bin& bin : bins) {
            int r = Channel(bin.key, 0), g = Channel(bin.key, 1), b = Channel(bin.key, 2);
            size_t best = 0;
            int64_t best_d = INT64_MAX;
            for (size_t i = 0; i < colours.size(); ++i) {
                uint8_t p[3] = {static_cast<uint8_t>(colours[i][0]),
                                static_cast<uint8_t>(colours[i][1]),
                                static_cast<uint8_t>(colours[i][2])};
                int64_t d = Distance(r, g, b, p);
                if (d < best_d) best_d = d, best = i;
            }
            acc[best][0] += r * bin.count;
            acc[best][1] += g * bin.count;
            acc[best][2] += b * bin.count;
            acc[best][3] += bin.count;
        }
        for (size_t i = 0; i < colours.size(); ++i) {
            int64_t w = acc[i][3];
            // A colour that no bin chose keeps its value, which also avoids dividing by zero.
            if (w == 0) continue;
            for (int ch = 0; ch < 3; ++ch)
                colours[i][ch] = static_cast<int>((acc[i][ch] + w / 2) / w);
        }
    }
    // Darkest first, so the palette reads as ramps on a swatch sheet.
    std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
        int la = 2 * a[0] + 4 * a[1] + a[2], lb = 2 * b[0] + 4 * b[1] + b[2];
        // Comparing the arrays on equal brightness puts identical colours side by side, which
        // unique needs, as it drops only neighbours.
        return la != lb ? la < lb : a < b;
    });
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    std::vector<int> used;
    for (size_t i = 0; i < colours.size() && i < slots.size(); ++i) {
        SetColour(palette, slots[i], colours[i][0], colours[i][1], colours[i][2]);
        used.push_back(slots[i]);
    }
    return used;
}

// slots must hold at least own_each per source: three pictures with 20 each out of 255 use 60
// alone and share 195. Own slots left unfilled are not handed on.
std::vector<int> ChooseSharedColours(const std::vector<const Canvas*>& sources,
                                     const std::vector<int>& slots, int own_each,
                                     uint8_t* palette) {
    std::vector<int> filled;
    size_t next = 0;
    for (const Canvas* c : sources) {
        std::vector<int> own(slots.begin() + next, slots.begin() + next + own_each);
        for (int s : ChooseColours({c}, own, palette)) filled.push_back(s);
        next += own_each;
    }
    std::vector<int> rest(slots.begin() + next, slots.end());
    for (int s : ChooseColours(sources, rest, palette)) filled.push_back(s);
    return filled;
}

std::vector<uint8_t> Quantize(const Canvas& c, const uint8_t* palette,
                              const std::vector<int>& slots, int dither) {
    static const int kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    // Maps a packed colour to its slot, -1 meaning not searched yet, so the search runs once per
    // distinct colour. slots must not be empty.
    std::vector<int16_t> cache(1 << 18, -1);
    std::vector<uint8_t> out(c.px.size(), 0);
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            size_t i = static_cast<size_t>(y) * c.w + x;
            if (!c.opaque[i]) continue;
            // The 4 x 4 pattern becomes odd steps from -15 to 15, scaled to -dither..dither: with
            // dither 4, entry 0 gives -4, 8 gives 0 and 15 gives 4.
            int d = (kBayer[(y & 3) * 4 + (x & 3)] * 2 - 15) * dither / 15;
            Rgb p = c.px[i];
            int key = Key({p.r + d, p.g + d, p.b + d});
            if (cache[key] < 0) {
                int r = Channel(key, 0), g = Channel(key, 1), b = Channel(key, 2);
                int64_t best_d = INT64_MAX;
                for (int s : slots) {
                    int64_t dist = Distance(r, g, b, palette + 3 * s);
                    if (dist < best_d) best_d = dist, cache[key] = static_cast<int16_t>(s);
                }
            }
            out[i] = static_cast<uint8_t>(cache[key]);
        }
    }
    return out;
}

std::vector<int> Slots(int first, int last, std::initializer_list<int> except) {
    std::vector<int> s;
    for (int i = first; i <= last; ++i) {
        if (std::find(except.begin(), except.end(), i) == except.end()) s.push_back(i);
    }
    return s;
}

void SetColour(uint8_t* palette, int index, int r, int g, int b) {
    palette[3 * index] = static_cast<uint8_t>(Clamp(r, 0, 63));
    palette[3 * index + 1] = static_cast<uint8_t>(Clamp(g, 0, 63));
    palette[3 * index + 2] = static_cast<uint8_t>(Clamp(b, 0, 63));
}
