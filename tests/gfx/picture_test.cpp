#include "gfx/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gfx/random.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/arena.h"
#include "runtime/volume.h"
#include "support/files.h"

namespace {

std::vector<uint8_t> MakePicture(int w, int h, uint8_t (*pixel)(int c, int r)) {
    std::vector<uint8_t> p(4 + w * h);
    SetPictureSize(p.data(), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) p[4 + r * w + c] = pixel(c, r);
    return p;
}

// A 20 x 20 sprite of colours 1..190, with a transparent (0) diagonal.
uint8_t SpritePixel(int c, int r) {
    return c == r ? 0 : static_cast<uint8_t>(1 + (c + 20 * r) % 190);
}

TEST(BlitSprite, ClipsPerPixelAndPerRowAndKeepsTransparentPixels) {
    struct Case {
        int32_t x, y;
        int visible;  // sprite pixels that are not 0 and land on the screen
    };
    const Case cases[] = {
        {100, 50, 380},   // wholly inside: 400 less the transparent diagonal
        {-10, 50, 190},   // left: only columns 10 on
        {310, 50, 190},   // right: only columns 0..9
        {100, 190, 190},  // bottom: only the first 10 rows
        {100, -15, 95},   // top: only rows 15 on
        {-18, -19, 1},    // the corner: (18, 19) lands, (19, 19) is transparent
        {-20, 50, 0},     // wholly outside
        {100, 200, 0},
    };
    const std::vector<uint8_t> sprite = MakePicture(20, 20, SpritePixel);
    std::vector<uint8_t> screen(64000);
    for (const Case& k : cases) {
        for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(200 + i % 7);
        const std::vector<uint8_t> before = screen;
        SpriteX = k.x;
        SpriteY = k.y;
        BlitSprite(sprite.data(), screen.data());
        EXPECT_EQ(SpriteX, k.x);
        EXPECT_EQ(SpriteY, k.y);
        int changed = 0, expected = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int c = x - k.x, r = y - k.y;
                const bool inside = c >= 0 && c < 20 && r >= 0 && r < 20;
                const uint8_t want = inside && c != r ? SpritePixel(c, r) : before[y * 320 + x];
                ASSERT_EQ(screen[y * 320 + x], want)
                    << k.x << "," << k.y << " at " << x << "," << y;
                changed += screen[y * 320 + x] != before[y * 320 + x];
                expected += inside && c != r;
            }
        }
        EXPECT_EQ(changed, expected);
        EXPECT_EQ(changed, k.visible) << k.x << "," << k.y;
    }
}

// An image inside a block with room before it, as the back buffer has.
struct JitterImage {
    std::vector<uint8_t> block = std::vector<uint8_t>(84000);
    uint8_t* image = block.data() + 10000;
};

// The sprite rule pixel by pixel: rows and columns off the screen skipped, 0 transparent.
void ReferenceBlit(const uint8_t* picture, uint8_t* target) {
    const int32_t w = static_cast<int16_t>(PictureWidth(picture));
    const int32_t h = static_cast<int16_t>(PictureHeight(picture));
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const int32_t x = SpriteX + c, y = SpriteY + r;
            const uint8_t pixel = PicturePixels(picture)[r * w + c];
            if (y >= 0 && y <= 199 && x >= 0 && x <= 319 && pixel != 0) target[y * 320 + x] = pixel;
        }
}

// Widths on both sides of the eight-pixel blocks, sparse and dense transparency, and places
// that clip on every side; the whole block around the screen is compared.
TEST(BlitSprite, MatchesTheRuleOnRandomSprites) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 400; ++trial) {
        const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 12);
        const uint32_t clear_in_8 = rng() % 9;  // how many of 8 pixels are transparent
        std::vector<uint8_t> sprite(4 + w * h);
        SetPictureSize(sprite.data(), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        for (size_t i = 4; i < sprite.size(); ++i)
            sprite[i] = rng() % 8 < clear_in_8 ? 0 : static_cast<uint8_t>(1 + rng() % 255);
        JitterImage a;
        for (uint8_t& b : a.block) b = static_cast<uint8_t>(rng());
        JitterImage b = a;
        b.image = b.block.data() + 10000;
        SpriteX = static_cast<int32_t>(rng() % 400) - 60;
        SpriteY = static_cast<int32_t>(rng() % 240) - 20;
        BlitSprite(sprite.data(), a.image);
        ReferenceBlit(sprite.data(), b.image);
        ASSERT_EQ(a.block, b.block)
            << "trial " << trial << ": " << w << " x " << h << " at " << SpriteX << "," << SpriteY;
    }
}

// Makes the next 200 draws of the generator 0, except the draw for row `row`, which is r.
void ScriptRandom(int row, uint32_t r) {
    std::memset(&RandomState, 0, sizeof RandomState);
    RandomState.j = 0;
    RandomState.k = 34;
    RandomState.w[(34 + row) & 63] = r;
}

// With the incoming pixels of row 1 named p0..p319 and the last four of row 0 a, b, c, d.
TEST(JitterRows, SmearsReadAfterWrite) {
    // Names: -4..-1 are a, b, c, d; 0..319 are p0..p319.
    struct Case {
        uint32_t r;
        std::vector<int> start;  // the first output pixels, by the name of their source
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {1, {-1, 0, 1, 2, 2, 4, 5, 6, 6, 8, 9, 10}},
        {2, {-2, -1, 0, 1, 0, 1, 4, 5, 4, 5, 8, 9}},
        {3, {-3, -2, -1, 0, -2, -1, 0, 4, -1, 0, 4, 8, 0, 4, 8, 12, 4, 8}},
    };
    for (const Case& k : cases) {
        JitterImage img;
        // Every pixel names itself: row 0 ends in a, b, c, d = 1, 2, 3, 4, row 1 holds 10 + i.
        for (int i = 0; i < 4; ++i) img.image[316 + i] = static_cast<uint8_t>(1 + i);
        for (int i = 0; i < 320; ++i) img.image[320 + i] = static_cast<uint8_t>(10 + i % 240);
        ScriptRandom(1, k.r);
        JitterRows(1, img.image);
        const uint8_t* row = img.image + 320;
        for (size_t i = 0; i < k.start.size(); ++i) {
            const int src = k.start[i];
            const uint8_t want =
                src < 0 ? static_cast<uint8_t>(5 + src) : static_cast<uint8_t>(10 + src);
            EXPECT_EQ(row[i], want) << "r " << k.r << " pixel " << i;
        }
        if (k.r == 3) {
            // From pixel 12 on, output 4i + j is incoming 4(i + j - 3).
            for (int i = 3; i < 80; ++i)
                for (int j = 0; j < 4; ++j)
                    ASSERT_EQ(row[4 * i + j], 10 + (4 * (i + j - 3)) % 240) << 4 * i + j;
        }
    }
}

TEST(JitterRows, LevelMasksTheDrawAndEveryRowTakesOne) {
    for (uint32_t level = 0; level < 8; ++level) {
        JitterImage img;
        for (int i = 0; i < 64000; ++i) img.image[i] = static_cast<uint8_t>(i);
        // Draw 0xFF for row 5: the level's mask decides the shift.
        ScriptRandom(5, 0xFF);
        JitterRows(level, img.image);
        const uint32_t r = JitterMasks[level];
        EXPECT_EQ(r, (2u << level) - 1);
        // The first pixel of a shifted row comes from r bytes back, in the row above.
        EXPECT_EQ(img.image[5 * 320], static_cast<uint8_t>(5 * 320 - r)) << level;
        EXPECT_EQ(img.image[4 * 320 + 7], static_cast<uint8_t>(4 * 320 + 7));  // r = 0 row
        EXPECT_EQ(RandomState.j, 200u & 63);
    }
}

// The jitter's rule, byte by byte: each step takes a copy of its 4 source bytes, then writes them.
void ReferenceJitter(uint32_t level, uint8_t* image) {
    for (int y = 0; y < 200; ++y) {
        const int r = static_cast<int>(NextRandom() & JitterMasks[level]);
        uint8_t* row = image + y * 320;
        for (int i = 0; i < 80; ++i) {
            uint8_t four[4];
            for (int b = 0; b < 4; ++b) four[b] = row[4 * i - r + b];
            for (int b = 0; b < 4; ++b) row[4 * i + b] = four[b];
        }
    }
}

TEST(JitterRows, MatchesTheRuleOnRandomImages) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        const uint32_t level = trial % 8;
        JitterImage a;
        for (uint8_t& b : a.block) b = static_cast<uint8_t>(rng());
        JitterImage b = a;
        b.image = b.block.data() + 10000;
        RestoreRandomState();
        for (int i = 0; i < trial; ++i) NextRandom();
        const RandomStateRecord start = RandomState;
        JitterRows(level, a.image);
        RandomState = start;
        ReferenceJitter(level, b.image);
        ASSERT_EQ(a.block, b.block) << "trial " << trial;
    }
    RestoreRandomState();
}

TEST(LoadTexturePage, CopiesThePictureIntoTheTopLeftOfAZeroedPage) {
    // A texture volume whose first entry is a 200 x 100 picture; the entry's size is the
    // directory's, and the bytes past the picture are noise the load must not copy.
    std::vector<uint8_t> volume(VolumeLength(TextureVolumeDirectory, kTextureVolumeEntries), 0x77);
    std::vector<uint8_t> picture = MakePicture(
        200, 100, [](int c, int r) { return static_cast<uint8_t>(1 + (c * 7 + r * 3) % 250); });
    std::copy(picture.begin(), picture.end(), volume.begin());
    const std::string dir = MakeScratchDir("gfx");
    std::ofstream(dir + "/virtual.vol", std::ios::binary)
        .write(reinterpret_cast<const char*>(volume.data()),
               static_cast<std::streamsize>(volume.size()));
    VirtualConfig config;
    config.file_dir = dir;
    RunOnVirtualMachine(config, [&] {
        InitMemory();
        InitVolumes();
        InitTextureStaging();
        OpenVolume("virtual.vol", TextureVolumeDirectory);
        // The page's bytes are taken from the arena; make sure they were not zero already.
        uint8_t* top = Arena.top;
        std::memset(top, 0x55, kTexturePageBytes);
        const uint8_t* page = LoadTexturePage(1);
        CloseVolume();
        EXPECT_EQ(page, top);
        EXPECT_EQ(Arena.top, top + kTexturePageBytes);
        EXPECT_EQ(TextureExtent.width, 200u);
        EXPECT_EQ(TextureExtent.height, 100u);
        for (int v = 0; v < 256; ++v)
            for (int u = 0; u < 256; ++u) {
                const uint8_t want = v < 100 && u < 200 ? picture[4 + v * 200 + u] : 0;
                ASSERT_EQ(page[v * 256 + u], want) << u << "," << v;
            }
    });
}

}  // namespace
