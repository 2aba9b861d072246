// F12 in the window: the picture on screen as PNG files in the current folder.
#pragma once

#include <cstdint>

#include "platform/sharp_scale.h"

// Writes morkanth-NNN.png (320 x 200) and morkanth-NNN-WxH.png (the window's w x h pixels with
// the picture at `at`, scaled as the window scales it), NNN the first number free for both. The
// demo prints nothing: a file that cannot be written is left out. An existing file is never
// written over.
void SaveScreenshot(const uint8_t* memory, const uint8_t* dac, int w, int h, PictureRect at);
