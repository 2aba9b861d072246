/*
 * Overwrites the whole frame, so overlays must be drawn after it.
 */
#include "scenes/show_picture.h"

#include <cstring>

#include "gfx/picture.h"
#include "runtime/video.h"

void ShowPicture(const uint8_t* picture) {
    std::memcpy(BackBuffer, PicturePixels(picture), kScreenBytes);
}
