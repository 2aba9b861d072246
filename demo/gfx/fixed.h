// Fixed-point groundwork shared by the toolkit, the scenes and the mesh renderer: the sine and
// cosine tables of whole degrees, point rotation, and the small arithmetic helpers that keep the
// old machine's 32-bit wrap-around and truncation exact without signed overflow.
#pragma once

#include <cstdint>

// 16.16 fixed point: a signed 32-bit integer holding the value times 65536.
constexpr int32_t kFixedOne = 65536;

// round(sin(d degrees) * 65536) and round(cos(d degrees) * 65536) for d = 0..359.
extern const int32_t SineTable[360];
extern const int32_t CosineTable[360];

// No wrapping and no range check: the caller keeps angle in 0..359.
inline int32_t SineOf(uint16_t angle) {
    return SineTable[angle];
}
inline int32_t CosineOf(uint16_t angle) {
    return CosineTable[angle];
}

// Angles in whole degrees about X, Y and Z, each 0..359, read by RotatePointXYZ.
struct RotationAngleSet {
    uint16_t x;
    uint16_t y;
    uint16_t z;
};
extern RotationAngleSet RotationAngles;

// A point of three signed 16-bit coordinates, rotated in place.
struct RotationPoint {
    int16_t x;
    int16_t y;
    int16_t z;
};

// Sums, differences and products modulo 2^32, as the 32-bit registers computed them.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// v * 65536 modulo 2^32: a whole number as 16.16.
inline int32_t ToFixed(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 16);
}

// The value divided by 65536 rounding toward minus infinity (an arithmetic shift).
inline int32_t Asr16(int32_t v) {
    return v >> 16;
}

// Asr16 kept to its low 16 bits as a signed 16-bit number.
inline int16_t Asr16Low(int32_t v) {
    return static_cast<int16_t>(v >> 16);
}

// floor(F / 65536 + 1/2) for a 16.16 value: halves go up, also below zero.
inline int32_t Nearest(int32_t f) {
    return (f >> 16) + ((f >> 15) & 1);
}

// Signed division truncating toward zero. The one quotient that does not fit in 32 bits
// (-2^31 / -1) wraps to -2^31, as the old divide would have faulted instead; callers never ask it.
inline int32_t DivTrunc(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<int64_t>(a) / static_cast<int64_t>(b));
}

// The sines and cosines of one set of rotation angles, looked up once for many points.
struct RotationCoefficients {
    int32_t sx, cx, sy, cy, sz, cz;
};

inline RotationCoefficients CoefficientsOf(const RotationAngleSet& angles) {
    return {SineOf(angles.x),   CosineOf(angles.x), SineOf(angles.y),
            CosineOf(angles.y), SineOf(angles.z),   CosineOf(angles.z)};
}

// Rotates about X, then Y, then Z. Each stage keeps only the low 16 bits of its shifted result,
// and the shift rounds toward minus infinity, so (-1, 0, 0) turned by 45 degrees about Z becomes
// (-1, -1, 0).
inline void RotatePointBy(const RotationCoefficients& k, RotationPoint& point) {
    const int32_t x = point.x, y = point.y, z = point.z;
    const int32_t y1 = Asr16Low(WrapSub(WrapMul(y, k.cx), WrapMul(z, k.sx)));
    const int32_t z1 = Asr16Low(WrapAdd(WrapMul(y, k.sx), WrapMul(z, k.cx)));
    const int32_t x2 = Asr16Low(WrapAdd(WrapMul(x, k.cy), WrapMul(z1, k.sy)));
    const int32_t z2 = Asr16Low(WrapSub(WrapMul(z1, k.cy), WrapMul(x, k.sy)));
    const int32_t x3 = Asr16Low(WrapSub(WrapMul(x2, k.cz), WrapMul(y1, k.sz)));
    const int32_t y3 = Asr16Low(WrapAdd(WrapMul(x2, k.sz), WrapMul(y1, k.cz)));
    point.x = static_cast<int16_t>(x3);
    point.y = static_cast<int16_t>(y3);
    point.z = static_cast<int16_t>(z2);
}

// Rotates about X, then Y, then Z by RotationAngles.
inline void RotatePointXYZ(RotationPoint& point) {
    RotatePointBy(CoefficientsOf(RotationAngles), point);
}
