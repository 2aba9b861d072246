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

// Rotates about X, then Y, then Z by RotationAngles; every stage truncates toward minus infinity.
void RotatePointXYZ(RotationPoint& point);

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
