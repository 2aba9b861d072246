// The light that each source row (or column) of a test picture gives on screen: the picture has
// alternating white and black rows, and every screen row lies over at most two source rows, one
// of each, so each screen row's light belongs to the one white source row under it. Showing the
// pattern and its inverse gives every source row's light.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// 320 x 200 palette indices: 1 on the rows (or columns) of the given parity, 0 elsewhere.
inline std::vector<uint8_t> StripePattern(bool columns, int parity) {
    std::vector<uint8_t> p(64000);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) p[size_t(y) * 320 + x] = ((columns ? x : y) & 1) == parity;
    }
    return p;
}

struct Spread {
    double values;  // (largest - smallest) / smallest, light taken as the pixel values
    double linear;  // the same with the values turned into light (sRGB to linear)
};

// Light per white source stripe of an RGB picture of w x h that shows the 320 x 200 pattern
// (stripes of the given parity white), added into light_values and light_linear (indexed by
// source row or column).
inline void AddStripeLight(const uint8_t* rgb, int w, int h, bool columns, int parity,
                           std::vector<double>& light_values, std::vector<double>& light_linear) {
    int sources = columns ? 320 : 200;
    int targets = columns ? w : h;
    light_values.resize(size_t(sources));
    light_linear.resize(size_t(sources));
    for (int t = 0; t < targets; ++t) {
        // The source stripes under screen stripe t: [t, t + 1) x sources / targets.
        int first = t * sources / targets;
        int last = ((t + 1) * sources - 1) / targets;
        int white = (first & 1) == parity ? first : last;
        if ((white & 1) != parity) continue;  // over a black stripe only
        double value = 0, linear = 0;
        int count = columns ? h : w;
        for (int i = 0; i < count; ++i) {
            const uint8_t* p =
                columns ? rgb + (size_t(i) * w + t) * 3 : rgb + (size_t(t) * w + i) * 3;
            double v = (p[0] + p[1] + p[2]) / (3.0 * 255.0);
            value += v;
            linear += v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        light_values[size_t(white)] += value / count;
        light_linear[size_t(white)] += linear / count;
    }
}

inline Spread SpreadOf(const std::vector<double>& values, const std::vector<double>& linear) {
    auto spread = [](const std::vector<double>& v) {
        auto [low, high] = std::minmax_element(v.begin(), v.end());
        return *low > 0 ? (*high - *low) / *low : 1e9;
    };
    return {spread(values), spread(linear)};
}
