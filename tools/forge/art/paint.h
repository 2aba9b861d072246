// The painter's toolkit: exact integer maths, noise, an RGB canvas and the colour choice that
// turns canvases into palette pictures. Everything here is integer arithmetic, so the forge
// paints the same bytes on every run and every machine.
#pragma once

#include <cstdint>
#include <vector>

#include "forge/volume_writer.h"
#include "shared/isqrt.h"

// 16.16 fixed point.
constexpr int32_t kOne = 65536;

// Angles in turns: 65536 units to the full circle. Results are 16.16, -65536..65536.
int32_t SinTurn(int32_t turn);
int32_t CosTurn(int32_t turn);
// The angle of the vector (x, y) in turns, 0..65535, y pointing down turning clockwise.
int32_t AtanTurn(int64_t x, int64_t y);
int32_t Clamp(int32_t v, int32_t lo, int32_t hi);
// 0 at or below e0, kOne at or above e1, a smooth S between.
int32_t Smooth(int32_t e0, int32_t e1, int32_t x);
// a * b in 16.16.
inline int32_t Mul(int32_t a, int32_t b) {
    return static_cast<int32_t>((int64_t{a} * b) >> 16);
}

// A well-mixed 32-bit hash of a lattice point and a seed.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed);
// Value noise at 16.16 coordinates, 0..65535.
int32_t Noise(int64_t x, int64_t y, uint32_t seed);
// Fractal sum of octaves of noise, each twice the frequency and half the weight, 0..65535.
int32_t Fbm(int64_t x, int64_t y, int octaves, uint32_t seed);
// Ridged fractal noise: sharp crests where the noise crosses its middle, 0..65535.
int32_t Ridged(int64_t x, int64_t y, int octaves, uint32_t seed);

struct Rgb {
    int32_t r, g, b;  // 0..255
};
// From 0..t..kOne between a and b.
Rgb Mix(Rgb a, Rgb b, int32_t t);
Rgb Scale(Rgb c, int32_t t);  // c * t / kOne
Rgb Add(Rgb a, Rgb b);

struct Stop {
    int32_t at;  // 0..kOne
    Rgb colour;
};
// The colour at t along stops given in rising order.
Rgb Ramp(const Stop* stops, int count, int32_t t);
template <int N>
Rgb Ramp(const Stop (&stops)[N], int32_t t) {
    return Ramp(stops, N, t);
}

// A picture in full colour; opaque marks the pixels a sprite draws (all, for full pictures).
struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    std::vector<uint8_t> opaque;
};
Canvas MakeCanvas(int w, int h, bool opaque);
inline Rgb& At(Canvas& c, int x, int y) {
    return c.px[y * c.w + x];
}
// Lays colour over pixel (x, y) with coverage 0..kOne; outside the canvas does nothing.
void Blend(Canvas& c, int x, int y, Rgb colour, int32_t cover);
// Coverage of a pixel whose centre lies d/256 pixels outside a shape's edge (negative inside).
int32_t Cover(int32_t d256);
// Soft glow: adds colour around (cx, cy), falling off to nothing at radius.
void Glow(Canvas& c, int cx, int cy, int radius, Rgb colour);
// A filled disc with a soft edge.
void Disc(Canvas& c, int cx256, int cy256, int r256, Rgb colour);
// Darkens towards the corners by up to strength (0..kOne).
void Vignette(Canvas& c, int32_t strength);
// Adds fine grain of +-amount to every opaque pixel.
void Grain(Canvas& c, int amount, uint32_t seed);

// A Picture entry: 16-bit width and height, little-endian, then the rows.
Bytes PictureBytes(int w, int h, const std::vector<uint8_t>& pixels);

// Chooses colours for the given palette slots so that they represent the opaque pixels of the
// sources well (median cut, refined by a few rounds of nearest-mean), and writes them, 6-bit,
// into palette. Slots it cannot fill with a distinct colour are left out of the returned list.
std::vector<int> ChooseColours(const std::vector<const Canvas*>& sources,
                               const std::vector<int>& slots, uint8_t* palette);
// The same for several pictures that share one palette: each first gets own_each slots chosen
// from it alone, so that a dark picture is not starved by a bright one, then the remaining
// slots are chosen from all of them together. Returns every slot filled.
std::vector<int> ChooseSharedColours(const std::vector<const Canvas*>& sources,
                                     const std::vector<int>& slots, int own_each, uint8_t* palette);
// Maps each opaque pixel to the nearest colour among slots, with ordered dithering of
// +-dither (8-bit units); transparent pixels become 0.
std::vector<uint8_t> Quantize(const Canvas& c, const uint8_t* palette,
                              const std::vector<int>& slots, int dither);
// The slots first..last, inclusive, leaving out the given exceptions.
std::vector<int> Slots(int first, int last, std::initializer_list<int> except = {});
void SetColour(uint8_t* palette, int index, int r, int g, int b);
