// The helpers that the last scenes share: the mosaic, the full-screen picture copy and the
// sprite scatter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/picture.h"
#include "gfx/random.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/arena.h"
#include "runtime/video.h"
#include "scenes/mosaic.h"
#include "scenes/scatter_sprite.h"
#include "scenes/show_picture.h"

namespace {

// Runs body with a fresh back buffer and the generator in its initial state.
void WithBackBuffer(const std::function<void()>& body) {
    VirtualConfig config;
    RunOnVirtualMachine(config, [&] {
        InitMemory();
        AllocBackBuffer();
        body();
    });
}

// The next n draws of the generator, leaving its state as it was.
std::vector<uint32_t> PeekRandom(int n) {
    RandomStateRecord saved = RandomState;
    std::vector<uint32_t> values(n);
    for (uint32_t& v : values) v = NextRandom();
    RandomState = saved;
    return values;
}

TEST(Mosaic, EachCellTakesTheTopRowPixelThatItsDrawPicks) {
    WithBackBuffer([] {
        // Every pixel distinct within its cell's top row, and the rows below never chosen.
        for (int i = 0; i < 64000; ++i) {
            int x = i % 320, y = i / 320;
            BackBuffer[i] = (y % 4 == 0) ? static_cast<uint8_t>(1 + (x * 7 + y) % 200) : 255;
        }
        std::vector<uint8_t> before(BackBuffer, BackBuffer + 64000);
        std::vector<uint32_t> draws = PeekRandom(4001);
        MosaicBackBuffer();
        // Cells row by row from the top, each row from the left, one draw each.
        for (int cell = 0; cell < 4000; ++cell) {
            int cx = (cell % 80) * 4, cy = (cell / 80) * 4;
            uint8_t expected = before[cy * 320 + cx + (draws[cell] & 3)];
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) {
                    ASSERT_EQ(BackBuffer[(cy + dy) * 320 + cx + dx], expected)
                        << "cell " << cell << " pixel " << dx << "," << dy;
                }
            }
        }
        // Exactly 4000 draws were taken: the next one is the 4001st.
        EXPECT_EQ(NextRandom(), draws[4000]);
    });
}

TEST(Mosaic, UniformCellsStayAsTheyWere) {
    WithBackBuffer([] {
        for (int i = 0; i < 64000; ++i) {
            int x = i % 320, y = i / 320;
            BackBuffer[i] = static_cast<uint8_t>((x / 4) * 3 + (y / 4) * 5);
        }
        std::vector<uint8_t> before(BackBuffer, BackBuffer + 64000);
        MosaicBackBuffer();
        EXPECT_EQ(std::memcmp(BackBuffer, before.data(), 64000), 0);
    });
}

TEST(ShowPicture, CopiesThePixelsAfterTheHeaderAndLeavesTheMargins) {
    WithBackBuffer([] {
        std::vector<uint8_t> picture(64004);
        SetPictureSize(picture.data(), 320, 200);
        for (int i = 0; i < 64000; ++i) picture[4 + i] = static_cast<uint8_t>(i * 13 + 1);
        BackBuffer[-1] = 77;
        BackBuffer[64000] = 88;
        ShowPicture(picture.data());
        EXPECT_EQ(std::memcmp(BackBuffer, picture.data() + 4, 64000), 0);
        EXPECT_EQ(BackBuffer[-1], 77);
        EXPECT_EQ(BackBuffer[64000], 88);
    });
}

TEST(ScatterSprite, ColumnComesFromTheFirstDrawAndRowFromTheSecond) {
    WithBackBuffer([] {
        // A 1 x 1 sprite; from the initial state the draws are 53e4e4d0 and 33568192.
        uint8_t sprite[5];
        SetPictureSize(sprite, 1, 1);
        sprite[4] = 9;
        ScatterSpriteSlot = sprite;
        ScatterSprite();
        EXPECT_EQ(SpriteX, 0xd0 - 60);
        EXPECT_EQ(SpriteY, 0x92 - 20);
        EXPECT_EQ(BackBuffer[(0x92 - 20) * 320 + 0xd0 - 60], 9);
    });
}

}  // namespace
