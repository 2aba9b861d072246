// An animated GIF of the show's frames in its own colours: each frame carries the DAC as its
// colour table and video memory as its pixels, so every colour is exact. A frame that repeats the
// one before lengthens it; a frame with the palette of the one before stores only the rectangle
// that changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kGifFramesPerSecond = 50;  // 2/100 s a frame: the shortest delay players keep

struct GifWriter {
    FILE* file = nullptr;
    std::string path;
    bool failed = false;
    // The frame not yet written (its length grows while it repeats) and the last one written.
    std::vector<uint8_t> pending_memory, pending_dac, written_memory, written_dac;
    int pending_frames = 0;
    bool have_written = false;
    std::vector<uint16_t> codes;  // the LZW dictionary, 4096 x 256
};

bool OpenGif(GifWriter& gif, const std::string& path, std::string& error);
// One frame of 1/50 s: 64000 palette indices and 768 6-bit DAC components.
void AddGifFrame(GifWriter& gif, const uint8_t* memory, const uint8_t* dac);
bool CloseGif(GifWriter& gif, std::string& error);
