// The flickering mosaic of scene 10: the back buffer broken into 4 x 4 blocks in place.
#pragma once

#include <cstdint>

// The grid the mosaic works on, stored with the scene: the whole 320 x 200 screen.
struct MosaicGrid {
    int32_t left;
    int32_t top;
    int32_t across;  // cells
    int32_t down;    // cells
    int32_t cell_width;
    int32_t cell_height;
};
extern const MosaicGrid SceneMosaic;

// Cell by cell, rows of cells from the top and each row from the left: one draw of NextRandom
// picks one of the four leftmost pixels of the cell's top row, and the whole cell takes its
// colour. 4000 draws a call.
void MosaicBackBuffer();
