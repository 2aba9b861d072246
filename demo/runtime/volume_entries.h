// The entries of the two data volumes by what they hold, numbered from 1 as LoadEntry takes
// them. The scenes load them by these names and the asset forge writes them by the same names.
#pragma once

#include <cstdint>

// "morkanth.vol"
constexpr int32_t kCliffsPicture = 1;  // the spinning picture of the opening, a texture page
constexpr int32_t kCliffsPalette = 2;  // the cliffs' palette, also the swarms' palette
constexpr int32_t kEyeSprite = 3;      // the sprite of the opening and of the swarms
constexpr int32_t kEyePalette = 4;     // the palette under which only the eye shows
constexpr int32_t kDoorPicture = 5;
constexpr int32_t kDoorPalette = 6;
constexpr int32_t kAppetitesPalette = 7;
constexpr int32_t kSkinPicture = 8;
constexpr int32_t kRampPicture = 9;
constexpr int32_t kPoisonPicture = 10;
constexpr int32_t kBarPicture = 11;
constexpr int32_t kCorridorPicture = 12;  // one of the night pictures
constexpr int32_t kFirstStamp = 13;       // the eight collage stamps, 13..20
constexpr int32_t kStampCount = 8;
constexpr int32_t kCollagePalette = 21;
constexpr int32_t kCapsuleSprite = 22;
constexpr int32_t kSpareSmallPicture = 23;  // 23..25 are kept in the volume but never shown
constexpr int32_t kSparePalette = 24;
constexpr int32_t kSpareLargePicture = 25;
constexpr int32_t kFlightPath = 26;  // the second flight's poses
constexpr int32_t kLampPicture = 27;
constexpr int32_t kCityPicture = 28;
constexpr int32_t kGravesPicture = 29;
constexpr int32_t kNightPalette = 30;
constexpr int32_t kDawnPicture = 31;
constexpr int32_t kPlanetPicture = 32;
constexpr int32_t kDawnPalette = 33;

// "virtual.vol": the mesh renderer's texture pages, 1..8.
constexpr int32_t kFirstTexturePage = 1;
