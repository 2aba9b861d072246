#include "scenes/mosaic.h"

#include "gfx/random.h"
#include "runtime/video.h"

const MosaicGrid SceneMosaic = {0, 0, 80, 50, 4, 4};

void MosaicBackBuffer() {
    const MosaicGrid& grid = SceneMosaic;
    for (int32_t r = 0; r < grid.down; ++r) {
        int32_t y = grid.top + r * grid.cell_height;
        for (int32_t c = 0; c < grid.across; ++c) {
            int32_t x = grid.left + c * grid.cell_width;
            // The cell reads only its own top row before it overwrites itself, so the result is
            // the picture sampled once per cell.
            uint32_t k = NextRandom() & 3;
            uint8_t colour = BackBuffer[y * kScreenWidth + x + static_cast<int32_t>(k)];
            for (int32_t dy = 0; dy < grid.cell_height; ++dy) {
                uint8_t* row = BackBuffer + (y + dy) * kScreenWidth + x;
                for (int32_t dx = 0; dx < grid.cell_width; ++dx) row[dx] = colour;
            }
        }
    }
}
