#include "scenes/mosaic.h"

#include <cstring>

#include "gfx/random.h"
#include "runtime/video.h"

const MosaicGrid SceneMosaic = {0, 0, 80, 50, 4, 4};

void MosaicBackBuffer() {
    const MosaicGrid& grid = SceneMosaic;
    const int32_t row_bytes = grid.across * grid.cell_width;
    // One row of cells as it will be, made before any of it is stored: each cell reads only its
    // own top row before it overwrites itself, so the result is the picture sampled once per
    // cell, and the draws keep their order, cell by cell from the left.
    uint8_t cells[kScreenWidth];
    for (int32_t r = 0; r < grid.down; ++r) {
        uint8_t* top = BackBuffer + (grid.top + r * grid.cell_height) * kScreenWidth + grid.left;
        for (int32_t c = 0; c < grid.across; ++c) {
            const uint32_t k = NextRandom() & 3;
            const uint8_t colour = top[c * grid.cell_width + static_cast<int32_t>(k)];
            std::memset(cells + c * grid.cell_width, colour, static_cast<size_t>(grid.cell_width));
        }
        for (int32_t dy = 0; dy < grid.cell_height; ++dy)
            std::memcpy(top + dy * kScreenWidth, cells, static_cast<size_t>(row_bytes));
    }
}
