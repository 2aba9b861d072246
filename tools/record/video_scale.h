// The video's frames as they go to ffmpeg: 320 columns and as many rows as the video has. The
// rows are scaled here, sharp, as the window scales them (every source row the same height to
// the eye, rows on an edge mixed); ffmpeg then repeats each column a whole number of times.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sharp_scale.h"

struct VideoScaler {
    int rows = 200;
    std::vector<ScaleTap> taps;
    std::vector<uint32_t> picture;  // 320 x 200 pixels, 0x00RRGGBB
};

void InitVideoScaler(VideoScaler& scaler, int rows);
// Video memory through the DAC, scaled to 320 x rows pixels of RGB bytes.
void ScaleVideoFrame(VideoScaler& scaler, const uint8_t* memory, const uint8_t* dac, uint8_t* rgb);
