// Pictures come from files, and a file may claim anything in a picture's header. Whatever the
// header says, the toolkit and the scenes stay inside the page, the staging buffer and the block
// the picture was loaded into; under the sanitizers a single byte outside is a failure.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/player.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "scenes/scenes.h"
#include "scenes/show_picture.h"
#include "show/sequence.h"
#include "support/fixture_show.h"

namespace {

// A picture of `bytes` bytes whose header claims width x height, its pixels 1, 2, 3, ...
Bytes ClaimingPicture(uint16_t width, uint16_t height, size_t bytes) {
    Bytes p(bytes);
    for (size_t i = 4; i < bytes; ++i) p[i] = static_cast<uint8_t>(1 + i % 255);
    SetPictureSize(p.data(), width, height);
    return p;
}

TEST(FitPictureToBlock, LowersOnlyHeightsTheBlockCannotHold) {
    struct Case {
        uint16_t w, h;
        uint32_t block;
        uint16_t fitted_h;
    } cases[] = {
        {320, 200, 64004, 200},      // a full screen in its own entry: untouched
        {130, 140, 18220, 140},      // a sprite with room to spare: untouched
        {100, 30000, 10004, 100},    // exactly the rows the block holds
        {100, 30000, 10003, 99},     // one byte short of the last row
        {32767, 32767, 18220, 0},    // wider than the whole block
        {0xFFFF, 0xFFFF, 18220, 0},  // -1 x -1 as BlitSprite reads them: draws nothing
        {0, 50, 1000, 0},           {20, 20, 3, 0},  // a block smaller than the header
    };
    for (const Case& c : cases) {
        Bytes p = ClaimingPicture(c.w, c.h, 4);
        FitPictureToBlock(p.data(), c.block);
        EXPECT_EQ(PictureWidth(p.data()), c.w) << c.w << "x" << c.h << " in " << c.block;
        EXPECT_EQ(PictureHeight(p.data()), c.fitted_h) << c.w << "x" << c.h << " in " << c.block;
    }
}

// After fitting, BlitSprite draws the rows the block holds and nothing else, at any place; the
// block is a heap buffer of its exact size, so a read past it is caught.
TEST(FitPictureToBlock, BlitSpriteStaysInsideTheBlock) {
    struct Case {
        uint16_t w, h;
        uint32_t block;
        int32_t x, y;
    } cases[] = {
        {32767, 32767, 18220, 0, 0}, {0xFFFF, 0xFFFF, 18220, 0, 0}, {300, 65000, 10000, -10, -20},
        {319, 1000, 1486, 5, 190},   {1, 32767, 1486, 319, -1000},  {65535, 2, 32768, -60, 235},
    };
    std::vector<uint8_t> target(64000);
    for (const Case& c : cases) {
        Bytes p = ClaimingPicture(c.w, c.h, c.block);
        FitPictureToBlock(p.data(), c.block);
        const int32_t w = static_cast<int16_t>(c.w);
        const int32_t rows = static_cast<int16_t>(PictureHeight(p.data()));
        ASSERT_LE(static_cast<int64_t>(w) * rows, static_cast<int64_t>(c.block) - 4);
        std::fill(target.begin(), target.end(), 0);
        SpriteX = c.x;
        SpriteY = c.y;
        BlitSprite(p.data(), target.data());
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int32_t r = y - c.y, col = x - c.x;
                const bool inside = r >= 0 && r < rows && col >= 0 && col < w;
                const uint8_t want = inside ? p[4 + r * w + col] : 0;
                ASSERT_EQ(target[y * 320 + x], want)
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
}

// Every picture of both volumes claims the same impossible size; the scenes that draw pictures
// by their headers (sprites, stamps, the spinning page) and start-up's texture pages run to their
// ends. Full-screen copies take the 64000 pixels that follow the header whatever it says.
struct Claim {
    const char* name;
    uint16_t w, h;
};

void PrintTo(const Claim& c, std::ostream* os) {
    *os << c.name;
}

class OversizedPictures : public ::testing::TestWithParam<Claim> {
  protected:
    void SetUp() override {
        const Claim& c = GetParam();
        dir = WriteFixtureShow("oversized", [&](int n) {
            const uint32_t size = MainVolumeDirectory[n - 1].size;
            return size == 768 || n == 26 ? Bytes{} : ClaimingPicture(c.w, c.h, size);
        });
        ASSERT_FALSE(dir.empty());
        Bytes textures;
        for (int k = 0; k < kTextureVolumeEntries; ++k) {
            const Bytes page = ClaimingPicture(c.w, c.h, TextureVolumeDirectory[k].size);
            textures.insert(textures.end(), page.begin(), page.end());
        }
        std::ofstream(dir + "/virtual.vol", std::ios::binary)
            .write(reinterpret_cast<const char*>(textures.data()),
                   static_cast<std::streamsize>(textures.size()));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

// One run of the virtual machine takes the scenes in the show's order, each from its own start.
TEST_P(OversizedPictures, ScenesAndStartUpStayInsideTheirBuffers) {
    struct SceneStart {
        void (*scene)();
        int32_t start;
    } scenes[] = {{RunScene1, 0},
                  {RunScene5, SceneEnds(4)},
                  {RunScene6, SceneEnds(5)},
                  {RunScene8, SceneEnds(7)},
                  {RunScene9, SceneEnds(8)},
                  {RunScene10, SceneEnds(9)}};
    int returned = 0;
    VirtualConfig config;
    config.file_dir = dir;
    const VirtualResult result = RunOnVirtualMachine(config, [&] {
        if (!StartShow()) return;
        for (const SceneStart& s : scenes) {
            WaitClock(s.start);
            s.scene();
            ++returned;
        }
        CloseVolume();
    });
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(returned, 6) << "the run ended in the scene starting at " << scenes[returned].start;
}

TEST_P(OversizedPictures, TexturePageTakesItsTopLeft256x256) {
    VirtualConfig config;
    config.file_dir = dir;
    RunOnVirtualMachine(config, [&] {
        InitMemory();
        InitVolumes();
        InitTextureStaging();
        OpenVolume("virtual.vol", TextureVolumeDirectory);
        const uint8_t* page = LoadTexturePage(1);
        CloseVolume();
        EXPECT_EQ(TextureExtent.width, std::min<uint32_t>(GetParam().w, 256));
        EXPECT_EQ(TextureExtent.height, std::min<uint32_t>(GetParam().h, 256));
        // The entry holds 51200 pixels; the staging buffer's bytes past them are what it held
        // before, and the page takes them as they are.
        const uint32_t w = TextureExtent.width, h = TextureExtent.height;
        for (uint32_t v = 0; v < 256; ++v)
            for (uint32_t u = 0; u < 256; ++u) {
                const uint8_t want = v < h && u < w ? TextureStaging[4 + v * w + u] : 0;
                ASSERT_EQ(page[v * 256 + u], want) << u << "," << v;
            }
    });
}

INSTANTIATE_TEST_SUITE_P(Claims, OversizedPictures,
                         ::testing::Values(Claim{"unsigned_max", 0xFFFF, 0xFFFF},
                                           Claim{"signed_max", 0x7FFF, 0x7FFF},
                                           Claim{"wide_and_low", 0xFFFF, 2},
                                           Claim{"narrow_and_tall", 300, 0x7FFF}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
