// The show from its start through scene 5 on the virtual machine with the volumes of the show
// directory, checked at the moments the scenes fix: what the screen shows (video memory through
// the DAC) at the start of each refresh. The checks are phrased against the volume's own entries,
// so they hold for any artwork that keeps the scenes' colour rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/caption.h"
#include "gfx/picture.h"
#include "gfx/quad.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "runtime/volume_entries.h"
#include "scenes/scene_buffers.h"
#include "scenes/scenes.h"
#include "scenes/zoom_quad_path.h"
#include "show/sequence.h"
#include "support/frames.h"

namespace {

struct Frame {
    int32_t clock;
    int scene;
    Palette dac;
    Bytes memory;  // only for the frames the checks look at
};

struct Box {
    int x0, y0, x1, y1;  // columns x0..x1-1, rows y0..y1-1
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

bool AllWhite(const Palette& dac) {
    return std::all_of(dac.begin(), dac.end(), [](uint8_t c) { return c == 63; });
}

// The sprite alone on colour 0 with its top-left corner at (x, y), clipped.
Bytes SpriteOnBlack(const Bytes& sprite, int x, int y) {
    Bytes screen(64000, 0);
    const int w = sprite[0] | sprite[1] << 8;
    const int h = sprite[2] | sprite[3] << 8;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const uint8_t p = sprite[4 + r * w + c];
            if (p != 0 && x + c >= 0 && x + c < 320 && y + r >= 0 && y + r < 200) {
                screen[(y + r) * 320 + x + c] = p;
            }
        }
    }
    return screen;
}

// Colours 1..127 one index down; 0 and 128..255 stay.
Bytes Decayed(Bytes b) {
    for (uint8_t& p : b) {
        if (p >= 1 && p <= 127) --p;
    }
    return b;
}

// The frame that the full-screen quad of entry 1 gives: the spin's end.
Bytes UprightPicture() {
    Bytes out;
    VirtualConfig config;
    config.file_dir = SHOW_DIR;
    RunOnVirtualMachine(config, [&] {
        StartUp();
        OpenVolume("morkanth.vol", MainVolumeDirectory);
        const uint8_t* page = LoadTexturePage(kCliffsPicture);
        QuadCorners[0] = {0, 0};
        QuadCorners[1] = {319, 0};
        QuadCorners[2] = {0, 199};
        QuadCorners[3] = {319, 199};
        ClearBackBuffer();
        DrawTexturedQuad(page, BackBuffer);
        out.assign(BackBuffer, BackBuffer + 64000);
    });
    return out;
}

// Scene 5 is checked while it runs: each refresh, the collage in SpareScreen against the one of
// the refresh before.
struct CollageWatch {
    Bytes previous = Bytes(64000, 0);  // the set-up clears the back buffer before the first frame
    int frames = 0;
    int32_t first_clock = -1;
    int32_t last_clock = -1;
    std::vector<int32_t> stamp_clocks;
    std::vector<std::string> faults;
    int frames_with_words = 0;
    int max_stamp_w = 0, max_stamp_h = 0;
    std::vector<bool> sprite_colour = std::vector<bool>(256, false);
    bool empty_before_first_stamp = true;

    void Fault(const std::string& what) {
        if (faults.size() < 10) faults.push_back(what);
    }

    void See(const VirtualFrame& f) {
        if (frames++ == 0) {
            first_clock = f.clock;  // the set-up's palette load; the loop starts after it
            return;
        }
        last_clock = f.clock;
        Bytes collage(SpareScreen, SpareScreen + 64000);
        // What the screen shows is the frame before: its collage with the words and the sprite.
        bool words = false;
        for (int i = 0; i < 64000; ++i) {
            if (f.memory[i] == previous[i]) continue;
            if (f.memory[i] == 255) {
                words = true;
            } else if (!sprite_colour[f.memory[i]]) {
                Fault("clock " + std::to_string(f.clock) + ": pixel " + std::to_string(i) +
                      " over the collage is neither a word nor the sprite");
                break;
            }
        }
        if (words) ++frames_with_words;
        // This frame's collage is the last one decayed by one step, apart from one stamp.
        const Bytes decayed = Decayed(previous);
        Box diff{320, 200, -1, -1};
        for (int i = 0; i < 64000; ++i) {
            if (collage[i] == decayed[i]) continue;
            diff = {std::min(diff.x0, i % 320), std::min(diff.y0, i / 320),
                    std::max(diff.x1, i % 320 + 1), std::max(diff.y1, i / 320 + 1)};
        }
        if (diff.x1 >= 0) {
            stamp_clocks.push_back(f.clock);
            if (diff.x1 - diff.x0 > max_stamp_w || diff.y1 - diff.y0 > max_stamp_h ||
                diff.x1 > 223 + max_stamp_w || diff.y1 > 127 + max_stamp_h) {
                Fault("clock " + std::to_string(f.clock) + ": the collage changed in " +
                      std::to_string(diff.x1 - diff.x0) + " x " +
                      std::to_string(diff.y1 - diff.y0) + " pixels at " + std::to_string(diff.x0) +
                      ", " + std::to_string(diff.y0) + ", more than one stamp");
            }
        }
        if (f.clock <= first_clock + 23 && !AllZero(collage)) empty_before_first_stamp = false;
        previous = std::move(collage);
    }
};

struct ShowRun {
    Bytes volume;
    std::vector<Frame> frames;
    CollageWatch collage;
    VirtualResult result;
};

// Clock windows of the first four scenes whose frames are kept whole. The first frame of every
// scene is kept too: it shows what the scene before left.
bool KeepMemory(int scene, int32_t clock) {
    switch (scene) {
        case 1:
            return (clock >= 95 && clock < 115) || (clock >= 300 && clock < 720) ||
                   (clock >= 1090 && clock < SceneEnds(1));
        case 2:
            return true;
        case 4:
            return clock % 8 == 0 || clock < 2030 || clock > 3070;
        default:
            return false;
    }
}

const ShowRun& Show() {
    static ShowRun* run = [] {
        auto* r = new ShowRun;
        r->volume = ReadShowFile("morkanth.vol");
        const Bytes jumping = MainEntry(r->volume, kCapsuleSprite);
        for (size_t i = 4; i < jumping.size(); ++i) r->collage.sprite_colour[jumping[i]] = true;
        for (int n = kFirstStamp; n < kFirstStamp + kStampCount; ++n) {
            const Bytes stamp = MainEntry(r->volume, n);
            r->collage.max_stamp_w = std::max(r->collage.max_stamp_w, stamp[0] | stamp[1] << 8);
            r->collage.max_stamp_h = std::max(r->collage.max_stamp_h, stamp[2] | stamp[3] << 8);
        }
        VirtualConfig config;
        config.file_dir = SHOW_DIR;
        config.on_scene = [](int scene, int64_t) {
            if (scene == 6) VirtualSetEsc(true);  // the show is watched through scene 5
        };
        config.on_frame = [r](const VirtualFrame& f) {
            if (f.scene < 1) return;
            const bool first = r->frames.empty() || r->frames.back().scene != f.scene;
            Frame kept{f.clock, f.scene, ToPalette(f.dac), {}};
            if (first || KeepMemory(f.scene, f.clock)) {
                kept.memory.assign(f.memory, f.memory + 64000);
            }
            if (f.scene == 5) r->collage.See(f);
            r->frames.push_back(std::move(kept));
        };
        r->result = RunVirtualDemo(config);
        return r;
    }();
    return *run;
}

std::vector<const Frame*> FramesOf(int scene) {
    std::vector<const Frame*> out;
    for (const Frame& f : Show().frames) {
        if (f.scene == scene) out.push_back(&f);
    }
    return out;
}

// The box of every pixel that differs from the reference picture, and the colours it holds.
struct Changes {
    Box box{320, 200, -1, -1};
    int count = 0;
    bool only(uint8_t colour) const {
        return colours.size() <= 1 && (colours.empty() || colours[0] == colour);
    }
    std::vector<uint8_t> colours;
};

Changes ChangesIn(const Bytes& memory, const Bytes& reference, const Box& area) {
    Changes c;
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            const int i = y * 320 + x;
            if (memory[i] == reference[i]) continue;
            ++c.count;
            c.box = {std::min(c.box.x0, x), std::min(c.box.y0, y), std::max(c.box.x1, x + 1),
                     std::max(c.box.y1, y + 1)};
            if (std::find(c.colours.begin(), c.colours.end(), memory[i]) == c.colours.end()) {
                c.colours.push_back(memory[i]);
            }
        }
    }
    return c;
}

constexpr Box kScreen{0, 0, 320, 200};

// Pen position of each character of a caption drawn at x.
std::vector<int> PenPositions(const char* text, int x) {
    std::vector<int> pens;
    for (const char* p = text; *p; ++p) {
        pens.push_back(x);
        x += GlyphWidths[static_cast<uint8_t>(*p)] + 1;
    }
    return pens;
}

TEST(ShowThroughScene5, RunsToScene6) {
    const ShowRun& run = Show();
    EXPECT_FALSE(run.result.timed_out);
    EXPECT_EQ(run.result.exit_status, 0);
    ASSERT_FALSE(FramesOf(5).empty());
}

TEST(ShowThroughScene5, Scene1PictureGrowsFromASpeckToTheUprightFullScreen) {
    const Bytes upright = UprightPicture();
    int specks = 0, upright_frames = 0;
    for (const Frame* f : FramesOf(1)) {
        if (f->memory.empty()) continue;
        if (f->clock >= 100 && f->clock <= 110) {
            // Everything drawn lies within the corners of the rows shown so far.
            Box hull{320, 200, -1, -1};
            for (int t = 0; t <= f->clock - 100; ++t) {
                const ZoomQuadRow& r = ZoomQuadPath[t];
                hull = {std::min({hull.x0, int{r.x0}, int{r.x1}, int{r.x2}, int{r.x3}}),
                        std::min({hull.y0, int{r.y0}, int{r.y1}, int{r.y2}, int{r.y3}}),
                        std::max({hull.x1, r.x0 + 1, r.x1 + 1, r.x2 + 1, r.x3 + 1}),
                        std::max({hull.y1, r.y0 + 1, r.y1 + 1, r.y2 + 1, r.y3 + 1})};
            }
            const Changes c = ChangesIn(f->memory, Bytes(64000, 0), kScreen);
            if (c.count > 0) {
                EXPECT_TRUE(hull.Contains(c.box.x0, c.box.y0) &&
                            hull.Contains(c.box.x1 - 1, c.box.y1 - 1))
                    << "clock " << f->clock << ": drawn from " << c.box.x0 << ", " << c.box.y0
                    << " to " << c.box.x1 << ", " << c.box.y1;
            }
            ++specks;
        }
        // From row 200 on the picture stands upright at full size, and the last spin frame
        // stays until the typing starts.
        if (f->clock >= 302 && f->clock < 400) {
            EXPECT_EQ(f->memory, upright) << "clock " << f->clock;
            ++upright_frames;
        }
    }
    EXPECT_GE(specks, 10);
    EXPECT_GE(upright_frames, 130);
}

TEST(ShowThroughScene5, Scene1CaptionIsTypedOneCharacterEvery16UnitsFrom400) {
    const Bytes upright = UprightPicture();
    const char* text = "BE CAREFUL    ";
    const std::vector<int> pens = PenPositions(text, 20);
    // The box of the last letter among the first n characters.
    auto last_letter = [&](int n) {
        int k = std::min(n, 14) - 1;
        while (text[k] == ' ') --k;
        return Box{pens[k], 18, pens[k] + GlyphWidths[static_cast<uint8_t>(text[k])], 20 + 5 + 28};
    };
    auto typed = [](int32_t clock) { return (clock - 400) / 16 + 1; };
    const Bytes* held = nullptr;
    int checked = 0;
    for (const Frame* f : FramesOf(1)) {
        if (f->memory.empty() || f->clock < 401 || f->clock >= 700) continue;
        if (f->clock > 601) {
            // Typing is over: the screen holds still until the flash.
            if (held == nullptr) held = &f->memory;
            EXPECT_EQ(f->memory, *held) << "clock " << f->clock;
            continue;
        }
        if (f->clock > 600) continue;
        const Changes c = ChangesIn(f->memory, upright, kScreen);
        ASSERT_GT(c.count, 0) << "clock " << f->clock << ": nothing typed";
        EXPECT_TRUE(c.only(252)) << "clock " << f->clock;
        // The pass shown read the clock in this unit or the one before.
        const Box now = last_letter(typed(f->clock));
        const Box before = last_letter(typed(f->clock - 1));
        const int right = c.box.x1 - 1;
        EXPECT_TRUE((right >= now.x0 && right < now.x1) ||
                    (right >= before.x0 && right < before.x1))
            << "clock " << f->clock << ": typed up to column " << right;
        EXPECT_GE(c.box.y0, 18);
        EXPECT_LE(c.box.y1, 20 + 5 + 28);
        ++checked;
    }
    EXPECT_GT(checked, 250);
    EXPECT_NE(held, nullptr);
}

TEST(ShowThroughScene5, Scene1FlashesWhiteForOneRefreshAt700And800) {
    const Palette scene = EntryPalette(Show().volume, kCliffsPalette);
    const std::vector<const Frame*> frames = FramesOf(1);
    std::vector<int32_t> white;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!AllWhite(frames[i]->dac)) continue;
        white.push_back(frames[i]->clock);
        ASSERT_TRUE(i > 0 && i + 1 < frames.size());
        EXPECT_EQ(frames[i - 1]->dac, scene) << "before the flash at " << frames[i]->clock;
        EXPECT_EQ(frames[i + 1]->dac, scene) << "after the flash at " << frames[i]->clock;
    }
    ASSERT_EQ(white.size(), 2u);
    EXPECT_GE(white[0], 700);
    EXPECT_LE(white[0], 701);
    EXPECT_GE(white[1], 800);
    EXPECT_LE(white[1], 802);
}

TEST(ShowThroughScene5, Scene1FadesToTheSecondPaletteLeavingOnlyTheSpriteOnBlack) {
    const Bytes& volume = Show().volume;
    const Palette scene = EntryPalette(volume, kCliffsPalette);
    const Palette second = EntryPalette(volume, kEyePalette);
    const Bytes sprite = MainEntry(volume, kEyeSprite);
    const std::vector<const Frame*> frames = FramesOf(1);
    // The last fade step shows 59/60 of the way; the loads of SecondPalette follow it.
    const Palette last_step = FadeStepPalette(scene, second, 60, 60);
    size_t end = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i]->clock >= 1100 && frames[i]->dac == last_step) {
            end = i;
            if (last_step != second) break;
        }
    }
    ASSERT_GE(end, 60u);
    for (int k = 1; k <= 60; ++k) {
        EXPECT_EQ(frames[end - 60 + k]->dac, FadeStepPalette(scene, second, 60, k))
            << "fade step " << k;
    }
    EXPECT_GE(frames[end - 59]->clock, 1100);
    EXPECT_EQ(second[0] | second[1] | second[2], 0) << "colour 0 under the second palette is black";
    int alone = 0;
    for (size_t i = end + 2; i < frames.size(); ++i) {
        const Frame& f = *frames[i];
        EXPECT_EQ(f.dac, second) << "clock " << f.clock;
        if (f.memory.empty() || f.clock > 1200) continue;
        // The picture is gone: the screen is the sprite alone, shaken by 0..15 pixels.
        bool found = false;
        for (int y = 60; y < 76 && !found; ++y) {
            for (int x = 20; x < 36 && !found; ++x) found = f.memory == SpriteOnBlack(sprite, x, y);
        }
        EXPECT_TRUE(found) << "clock " << f.clock;
        ++alone;
    }
    EXPECT_GT(alone, 20);
}

TEST(ShowThroughScene5, Scene1EndsOnABlackScreenAtItsEndClock) {
    const std::vector<const Frame*> scene2 = FramesOf(2);
    ASSERT_FALSE(scene2.empty());
    const Frame& first = *scene2.front();
    EXPECT_GE(first.clock, SceneEnds(1));
    EXPECT_TRUE(AllZero(first.memory));
    EXPECT_EQ(first.dac, EntryPalette(Show().volume, kEyePalette));
    EXPECT_LT(FramesOf(1).back()->clock, 1302);
}

struct Word {
    const char* text;
    int32_t appears;
    int y;
};
const Word kScene2Words[] = {
    {"WHERE", 1400, 30}, {"IS", 1440, 65}, {"YOUR", 1480, 100}, {"REALITY", SceneEnds(2), 135}};

// The rows a word can reach with its letters' offsets of -2..5.
Box WordRows(const Word& w) {
    return Box{0, w.y - 2, 320, w.y + 5 + kGlyphRows};
}

TEST(ShowThroughScene5, Scene2WordsAppearAt1400_1440_1480_1490) {
    const Bytes& volume = Show().volume;
    const Bytes picture = ScreenPixels(MainEntry(volume, kDoorPicture));
    const Palette scene = WithEntry(EntryPalette(volume, kDoorPalette), 255, 20, 40, 40);
    int checked = 0;
    for (const Frame* f : FramesOf(2)) {
        if (f->dac != scene || f->clock > 1492) continue;
        for (const Word& w : kScene2Words) {
            const Changes c = ChangesIn(f->memory, picture, WordRows(w));
            EXPECT_TRUE(c.only(255)) << w.text << " at clock " << f->clock;
            if (f->clock < w.appears) {
                EXPECT_EQ(c.count, 0) << w.text << " at clock " << f->clock;
            }
            if (f->clock > w.appears) {
                EXPECT_GT(c.count, 0) << w.text << " missing at clock " << f->clock;
                EXPECT_EQ(c.box.x0, 40) << w.text << " at clock " << f->clock;
            }
        }
        // Nothing is drawn outside the words' rows.
        EXPECT_EQ(ChangesIn(f->memory, picture, Box{0, 0, 320, 28}).count, 0);
        EXPECT_EQ(ChangesIn(f->memory, picture, Box{0, 135 + 5 + kGlyphRows, 320, 200}).count, 0);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(ShowThroughScene5, Scene2WordsSlideLeft38FramesWhileThePictureFades37Of40) {
    const Bytes& volume = Show().volume;
    const Bytes picture = ScreenPixels(MainEntry(volume, kDoorPicture));
    const Palette scene = WithEntry(EntryPalette(volume, kDoorPalette), 255, 20, 40, 40);
    const Palette black = Black();
    const std::vector<const Frame*> frames = FramesOf(2);
    ASSERT_GE(frames.size(), 38u);
    // The last 38 refreshes of the scene are the slide's fade steps. A step loads its palette
    // just after its refresh begins and the frame is presented after it, so refresh j shows
    // step j - 1 and the words where the frame before put them: at 40, 40, 39, ... 4.
    for (int j = 1; j <= 38; ++j) {
        const Frame& f = *frames[frames.size() - 38 + j - 1];
        EXPECT_EQ(f.dac, FadeStepPalette(scene, black, 40, std::max(1, j - 1)))
            << "slide frame " << j;
        const Changes c = ChangesIn(f.memory, picture, Box{0, 28, 320, 135 + 5 + kGlyphRows});
        EXPECT_EQ(c.box.x0, 40 - std::max(0, j - 2)) << "slide frame " << j;
        EXPECT_TRUE(c.only(255)) << "slide frame " << j;
    }
    EXPECT_GE(frames[frames.size() - 38]->clock, SceneEnds(2));
    // The scene leaves a cleared screen under the last step, 37/40 of the way to black.
    const std::vector<Frame>& all = Show().frames;
    const size_t next = static_cast<size_t>(frames.back() - all.data()) + 1;
    ASSERT_LT(next, all.size());
    const Frame& after = all[next];
    ASSERT_NE(after.scene, 2);
    EXPECT_TRUE(AllZero(after.memory));
    EXPECT_EQ(after.dac, FadeStepPalette(scene, black, 40, 38));
}

struct Segment {
    int entry;
    int x;
    int32_t ends;
};
const Segment kScene4Segments[] = {{kSkinPicture, 260, 2300},
                                   {kRampPicture, 235, 2550},
                                   {kPoisonPicture, 230, 2810},
                                   {kBarPicture, 163, SceneEnds(4)}};

// Rows of the frame that are exactly the picture's: the rows that the jitter left in place.
int RowsMatching(const Bytes& memory, const Bytes& picture) {
    int rows = 0;
    for (int y = 0; y < 150; ++y) {
        rows += std::equal(&memory[y * 320], &memory[y * 320 + 320], &picture[y * 320]);
    }
    return rows;
}

TEST(ShowThroughScene5, Scene4FlashesWhiteThenShowsFourSegmentsAndEndsWhite) {
    const Bytes& volume = Show().volume;
    const Palette scene = WithEntry(EntryPalette(volume, kAppetitesPalette), 255, 60, 60, 60);
    std::vector<Bytes> pictures;
    for (const Segment& s : kScene4Segments)
        pictures.push_back(ScreenPixels(MainEntry(volume, s.entry)));
    const std::vector<const Frame*> frames = FramesOf(4);
    ASSERT_FALSE(frames.empty());
    // The opening flash: white over the first picture before its palette comes.
    size_t first_shown = 0;
    while (first_shown < frames.size() && frames[first_shown]->dac != scene) ++first_shown;
    ASSERT_LT(first_shown, frames.size());
    // Two refreshes: the retrace wait, then the one that the palette load waits for.
    ASSERT_GE(first_shown, 3u);
    for (size_t i = first_shown - 2; i < first_shown; ++i) {
        EXPECT_TRUE(AllWhite(frames[i]->dac)) << "refresh " << i;
        EXPECT_EQ(frames[i]->memory, pictures[0]) << "refresh " << i;
    }
    EXPECT_FALSE(AllWhite(frames[first_shown - 3]->dac));

    int checked = 0;
    int32_t begins = frames[first_shown]->clock;
    for (size_t k = 0; k < 4; ++k) {
        for (const Frame* f : frames) {
            if (f->memory.empty() || f->dac != scene) continue;
            if (f->clock < begins + 2 || f->clock > kScene4Segments[k].ends - 1) continue;
            int best = 0;
            for (const Bytes& p : pictures) best = std::max(best, RowsMatching(f->memory, p));
            const int mine = RowsMatching(f->memory, pictures[k]);
            EXPECT_EQ(mine, best) << "segment " << k + 1 << " at clock " << f->clock;
            EXPECT_GE(mine, 10) << "segment " << k + 1 << " at clock " << f->clock;
            // The word stands still at its x while the picture trembles.
            int left = 320;
            for (int y = 150; y < 200; ++y) {
                if (std::count(&pictures[k][y * 320], &pictures[k][y * 320 + 320], 255) != 0)
                    continue;
                for (int x = 0; x < left; ++x) {
                    if (f->memory[y * 320 + x] == 255) left = x;
                }
            }
            EXPECT_EQ(left, kScene4Segments[k].x)
                << "segment " << k + 1 << " at clock " << f->clock;
            ++checked;
        }
        begins = kScene4Segments[k].ends;
    }
    EXPECT_GT(checked, 100);
    // The last frame of the scene's loop falls at its end; the screen then turns white.
    EXPECT_LE(frames.back()->clock, 3076);
    const std::vector<const Frame*> scene5 = FramesOf(5);
    ASSERT_FALSE(scene5.empty());
    EXPECT_TRUE(AllWhite(scene5.front()->dac));
    EXPECT_TRUE(AllZero(scene5.front()->memory));
}

TEST(ShowThroughScene5, Scene5CollageDecaysAndKeepsTheWordsAndTheSpriteOut) {
    const ShowRun& run = Show();
    const CollageWatch& c = run.collage;
    for (const std::string& fault : c.faults) ADD_FAILURE() << fault;
    EXPECT_TRUE(c.empty_before_first_stamp);
    ASSERT_GT(c.frames, 600);
    EXPECT_GE(c.first_clock, SceneEnds(4));
    EXPECT_LE(c.last_clock, 3586);
    // The words shake over the collage in every frame after the first.
    EXPECT_GE(c.frames_with_words, c.frames - 2);
    if (!c.stamp_clocks.empty()) {
        EXPECT_GE(c.stamp_clocks.front(), c.first_clock + 24);
    }
    for (size_t i = 1; i < c.stamp_clocks.size(); ++i) {
        EXPECT_GE(c.stamp_clocks[i] - c.stamp_clocks[i - 1], 24)
            << "stamps at " << c.stamp_clocks[i];
    }
    const Palette scene = WithEntry(EntryPalette(run.volume, kCollagePalette), 255, 60, 60, 60);
    const std::vector<const Frame*> frames = FramesOf(5);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i]->dac, scene);
}

}  // namespace
