#include "brush.h"

#include <algorithm>
#include <cstdlib>

#include "shared/isqrt.h"

namespace {

// A small seeded generator for the painter's hand: the same seed gives the same tremor.
struct Hand {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // A value in -256..256.
    int Signed() { return static_cast<int>(Next() % 513) - 256; }
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % (hi - lo + 1)); }
};

// A slow tremor: values in -256..256 at six knots along the stroke, joined by straight lines;
// t runs 0..1024.
struct Tremor {
    int knots[6];
    explicit Tremor(Hand& hand) {
        for (int& k : knots) k = hand.Signed();
    }
    int At(int t) const {
        const int span = 1024 / 5;
        const int i = std::min(t / span, 4);
        const int f = t - i * span;
        return knots[i] + (knots[i + 1] - knots[i]) * f / span;
    }
};

struct Sample {
    int64_t x, y;  // canvas cells scaled by 256
};

// The centre line of a stroke, 48 samples a segment.
std::vector<Sample> CentreLine(const std::vector<Sample>& p, bool smooth) {
    constexpr int kSteps = 48;
    std::vector<Sample> out;
    const size_t n = p.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const Sample& p1 = p[i];
        const Sample& p2 = p[i + 1];
        const Sample& p0 = i == 0 ? p1 : p[i - 1];
        const Sample& p3 = i + 2 < n ? p[i + 2] : p2;
        for (int s = 0; s < kSteps; ++s) {
            if (!smooth) {
                out.push_back(
                    {p1.x + (p2.x - p1.x) * s / kSteps, p1.y + (p2.y - p1.y) * s / kSteps});
                continue;
            }
            // Catmull-Rom through p1 and p2, with t = s / kSteps, all terms over 2 kSteps^3.
            const int64_t t = s, t2 = t * t, t3 = t2 * t, N = kSteps, N2 = N * N, N3 = N2 * N;
            auto axis = [&](int64_t a0, int64_t a1, int64_t a2, int64_t a3) {
                const int64_t v = 2 * a1 * N3 + (-a0 + a2) * t * N2 +
                                  (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 * N +
                                  (-a0 + 3 * a1 - 3 * a2 + a3) * t3;
                return v / (2 * N3);
            };
            out.push_back({axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    out.push_back(p.back());
    return out;
}

void StampDisc(Canvas& c, int64_t cx, int64_t cy, int64_t r) {
    if (r <= 0) return;
    const int64_t x0 = std::max<int64_t>(0, (cx - r) >> 8),
                  x1 = std::min<int64_t>(c.width - 1, (cx + r) >> 8);
    const int64_t y0 = std::max<int64_t>(0, (cy - r) >> 8),
                  y1 = std::min<int64_t>(c.height - 1, (cy + r) >> 8);
    for (int64_t y = y0; y <= y1; ++y) {
        const int64_t dy = y * 256 + 128 - cy;
        for (int64_t x = x0; x <= x1; ++x) {
            const int64_t dx = x * 256 + 128 - cx;
            if (dx * dx + dy * dy <= r * r) c.ink[y * c.width + x] = 1;
        }
    }
}

// The nib is held at 45 degrees, rising to the right: strokes along it come out thin, strokes
// across it broad.
constexpr int kNibX = 181, kNibY = -181;
constexpr int kBristles = 4;

void PaintStroke(Canvas& c, const std::vector<Sample>& line, int64_t radius, uint32_t seed) {
    Hand hand{seed};
    const Tremor drift(hand), swell(hand), pressure_noise(hand);
    int64_t bristle_offset[kBristles];
    int dries_at[kBristles];
    Tremor* gaps[kBristles];
    Tremor gap_store[kBristles] = {Tremor(hand), Tremor(hand), Tremor(hand), Tremor(hand)};
    for (int k = 0; k < kBristles; ++k) {
        bristle_offset[k] = (-158 + 105 * k) + hand.Range(-20, 20);  // across the brush, of 256
        dries_at[k] = hand.Range(640, 1000);
        gaps[k] = &gap_store[k];
    }
    const int n = static_cast<int>(line.size());
    for (int i = 0; i < n; ++i) {
        const Sample& a = line[std::max(i - 2, 0)];
        const Sample& b = line[std::min(i + 2, n - 1)];
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        const int64_t len = ISqrt(dx * dx + dy * dy);
        if (len == 0) continue;
        const int64_t ux = dx * 256 / len, uy = dy * 256 / len;
        const int t = n == 1 ? 0 : i * 1024 / (n - 1);
        // Broad across the nib, thin along it.
        const int64_t cross = std::llabs(ux * kNibY - uy * kNibX) / 256;
        const int64_t nib = 150 + 106 * cross / 256;
        // The brush presses in at the start and lifts towards the end.
        int64_t press = 256;
        if (t < 120) press = 300 - 44 * t / 120;
        if (t > 760) press = 256 - 120 * (t - 760) / 264;
        press += pressure_noise.At(t) * 18 / 256;
        const int64_t r = radius * nib / 256 * press / 256 * (256 + swell.At(t) * 40 / 256) / 256;
        // The hand drifts a little across the line.
        const int64_t shift = drift.At(t) * radius / 256 * 40 / 256;
        const int64_t cx = line[i].x - uy * shift / 256, cy = line[i].y + ux * shift / 256;
        // The core of the brush always carries ink, so a stroke never breaks.
        StampDisc(c, cx, cy, r * 120 / 256);
        for (int k = 0; k < kBristles; ++k) {
            // A bristle that has run dry leaves ink only here and there: streaks at the tail.
            if (t > dries_at[k] && gaps[k]->At(t) < (t - dries_at[k]) * 2 - 128) continue;
            const int64_t o = bristle_offset[k] * r / 256;
            StampDisc(c, cx - uy * o / 256, cy + ux * o / 256, r * 118 / 256);
        }
    }
}

}  // namespace

Canvas PaintLetter(const LetterDesign& design, int box_x, int box_y, int box_w, int box_h,
                   int brush_radius) {
    Canvas c{40 * kSub, 40 * kSub, std::vector<uint8_t>(40 * kSub * 40 * kSub)};
    for (size_t s = 0; s < design.strokes.size(); ++s) {
        const Stroke& stroke = design.strokes[s];
        std::vector<Sample> points;
        for (const DesignPoint& p : stroke.points) {
            // Glyph pixels scaled by 256, then canvas cells scaled by 256.
            const int64_t x = box_x + int64_t{p.x} * box_w / 100;
            const int64_t y = box_y + int64_t{p.y} * box_h / 100;
            points.push_back({x * kSub, y * kSub});
        }
        const uint32_t seed =
            static_cast<uint32_t>(design.letter) * 7919u + static_cast<uint32_t>(s) * 104729u;
        PaintStroke(c, CentreLine(points, stroke.smooth), int64_t{brush_radius} * kSub, seed);
    }
    return c;
}

std::vector<uint8_t> ReduceCanvas(const Canvas& canvas, int pixel_width, int pixel_height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(pixel_width) * pixel_height);
    for (int y = 0; y < pixel_height; ++y)
        for (int x = 0; x < pixel_width; ++x) {
            int cells = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    cells += canvas.ink[(y * kSub + sy) * canvas.width + x * kSub + sx];
            pixels[y * pixel_width + x] = cells >= 7 ? 255 : 0;
        }
    // A speck that touches no other ink is a spatter, not a stroke: it goes.
    std::vector<uint8_t> kept = pixels;
    for (int y = 0; y < pixel_height; ++y)
        for (int x = 0; x < pixel_width; ++x) {
            if (pixels[y * pixel_width + x] == 0) continue;
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < pixel_width &&
                        ny < pixel_height)
                        neighbours += pixels[ny * pixel_width + nx] != 0;
                }
            if (neighbours == 0) kept[y * pixel_width + x] = 0;
        }
    return kept;
}
