// The sprite swarms of scenes 6 and 9, watched through a sprite made to be counted: a bar four
// pixels wide whose row r has colour r + 1, so that every ink pixel on the screen tells which
// sprite row it shows, and so where that sprite's top is, however the row jitter smears it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "caption_ink.h"
#include "gfx/picture.h"
#include "gfx/random.h"
#include "platform/platform.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/player.h"
#include "runtime/volume.h"
#include "scenes/scenes.h"
#include "show/sequence.h"

namespace {

constexpr int kSpriteWidth = 132;
constexpr int kSpriteHeight = 138;  // 132 x 138 = the 18216 pixels of entry 3
constexpr uint8_t kCaption = 250;

Bytes CountingSprite() {
    Bytes sprite(4 + kSpriteWidth * kSpriteHeight, 0);
    SetPictureSize(sprite.data(), kSpriteWidth, kSpriteHeight);
    for (int r = 0; r < kSpriteHeight; ++r) {
        for (int c = 0; c < 4; ++c) sprite[4 + r * kSpriteWidth + c] = static_cast<uint8_t>(r + 1);
    }
    return sprite;
}

// What one frame of a swarm shows.
struct SwarmFrame {
    int scene;
    int32_t clock;
    std::set<int> tops;   // sprite tops implied by the ink
    int rightmost = -1;   // rightmost sprite ink column
    bool shaken = false;  // some sprite's rows do not all start in the same column
    bool any_caption = false;
    bool blank = true;  // every pixel 0
};

SwarmFrame Watch(const VirtualFrame& f) {
    SwarmFrame w{f.scene, f.clock, {}, -1, false, false, true};
    std::vector<std::vector<int>> left_edges;  // by top: leftmost ink column of each row
    std::vector<int> tops_seen;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t v = f.memory[y * 320 + x];
            if (v != 0) w.blank = false;
            if (v == kCaption) w.any_caption = true;
            if (v < 1 || v > kSpriteHeight) continue;
            int top = y - (v - 1);
            w.tops.insert(top);
            if (x > w.rightmost) w.rightmost = x;
        }
    }
    for (int top : w.tops) {
        std::set<int> edges;
        for (int y = std::max(top, 0); y < std::min(top + kSpriteHeight, 200); ++y) {
            for (int x = 0; x < 320; ++x) {
                if (f.memory[y * 320 + x] == y - top + 1) {
                    edges.insert(x);
                    break;
                }
            }
        }
        if (edges.size() > 1) w.shaken = true;
    }
    return w;
}

class Swarm : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string dir = MakeScratchDir("swarm");
        ASSERT_FALSE(dir.empty());
        Bytes textures = ReadFileBytes(std::string(SHOW_DIR) + "/virtual.vol");
        ASSERT_FALSE(textures.empty()) << "virtual.vol missing in " << SHOW_DIR;
        WriteFileBytes(dir + "/virtual.vol", textures);
        Bytes volume(VolumeLength(MainVolumeDirectory, kMainVolumeEntries), 0);
        Bytes sprite = CountingSprite();
        std::copy(sprite.begin(), sprite.end(), volume.begin() + MainVolumeDirectory[2].offset);
        for (int i = 0; i < 768; ++i) volume[MainVolumeDirectory[1].offset + i] = i % 64;
        WriteFileBytes(dir + "/morkanth.vol", volume);
        config_.file_dir = dir;
        config_.on_frame = [this](const VirtualFrame& f) {
            if (f.scene == 6 || f.scene == 9) frames_.push_back(Watch(f));
        };
    }

    // Scene 6 from the end of scene 5 and scene 9 from the end of scene 8, as the show starts them.
    // The next six draws of the generator are noted just before scene 6 begins.
    void RunSwarms() {
        result_ = RunOnVirtualMachine(config_, [this] {
            ASSERT_TRUE(StartShow());
            PlatformWriteCounter(SceneEnds(5));
            RandomStateRecord saved = RandomState;
            for (uint32_t& v : first_draws_) v = NextRandom();
            RandomState = saved;
            PlatformSceneBegins(6);
            RunScene6();
            PlatformWriteCounter(SceneEnds(8));
            PlatformSceneBegins(9);
            RunScene9();
            PlatformSceneBegins(12);
        });
    }

    VirtualConfig config_;
    VirtualResult result_;
    std::vector<SwarmFrame> frames_;
    uint32_t first_draws_[6];
};

TEST_F(Swarm, ThreeSpritesAFrameAtFreshPlacesWithTheRowsShaking) {
    RunSwarms();
    ASSERT_FALSE(result_.timed_out);
    for (int scene : {6, 9}) {
        SCOPED_TRACE(scene == 6 ? "scene 6" : "scene 9");
        int frames = 0, with_three = 0, with_sprite = 0, shaken = 0, repeated = 0;
        const SwarmFrame* previous = nullptr;
        for (const SwarmFrame& w : frames_) {
            if (w.scene != scene || w.tops.empty()) continue;
            ++frames;
            // Never more than three, and clipped at the screen's edges rather than wrapped:
            // a sprite starts at column 195 at most, and the jitter smears it by 12 at most.
            ASSERT_LE(w.tops.size(), 3u) << "clock " << w.clock;
            ASSERT_LE(w.rightmost, 195 + 3 + 12) << "clock " << w.clock;
            for (int top : w.tops) {
                ASSERT_GE(top, -20);
                ASSERT_LE(top, 235);
            }
            if (w.tops.size() == 3) ++with_three;
            ++with_sprite;
            if (w.shaken) ++shaken;
            if (previous && previous->tops == w.tops) ++repeated;
            previous = &w;
        }
        ASSERT_GT(frames, 300);
        // Three sprites are all on screen in about three frames of ten.
        EXPECT_GT(with_three * 5, frames);
        EXPECT_GT(shaken * 10, with_sprite * 9);
        // Nothing of the previous frame survives: the places change every frame.
        EXPECT_LT(repeated * 50, frames);
    }
    for (const SwarmFrame& w : frames_) {
        if (w.scene == 9) {
            ASSERT_FALSE(w.any_caption) << "clock " << w.clock;
        }
    }
}

TEST_F(Swarm, TheFirstFrameTakesItsPlacesFromTheFirstSixDraws) {
    RunSwarms();
    // Column from the first draw of each pair, row from the second, before the row jitter draws.
    std::set<int> expected;
    for (int i = 0; i < 3; ++i) {
        int x = static_cast<int>(first_draws_[2 * i] & 255) - 60;
        int y = static_cast<int>(first_draws_[2 * i + 1] & 255) - 20;
        if (x >= -3 && y <= 199) expected.insert(y);
    }
    ASSERT_FALSE(expected.empty());
    const SwarmFrame* first = nullptr;
    for (const SwarmFrame& w : frames_) {
        if (!w.blank) {
            first = &w;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->any_caption);
    EXPECT_EQ(first->tops, expected);
}

}  // namespace
