// Full-screen pictures straight into the back buffer, for scenes 8 and 10.
#pragma once

#include <cstdint>

// Copies the 64000 pixel bytes that follow a 320 x 200 picture's 4-byte header into the back
// buffer, unchanged; the margins around the frame are not touched.
void ShowPicture(const uint8_t* picture);
