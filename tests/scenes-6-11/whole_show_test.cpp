// The whole show on the virtual machine with the show directory's volumes, from start-up to the
// wait for Esc, watched frame by frame as a viewer would see it. The show runs once; each test
// looks at one scene and fails on its own. The checks hold whatever the artwork is, as long
// as the pictures keep off the caption colours, as the volume's palette rules say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "caption_ink.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/video.h"
#include "runtime/volume_directory.h"
#include "runtime/volume_entries.h"
#include "scene_captions.h"
#include "scenes/scenes.h"

namespace {

constexpr uint8_t kGrey = 250;  // captions of scenes 6, 10 and 11
constexpr uint8_t kRed = 255;   // captions of scene 8
constexpr int64_t kWaitBeforeEsc = 60 * kTicksPerSecond;
const int kScene8Entries[] = {kLampPicture, kCityPicture, kCorridorPicture,
                              kGravesPicture};  // the pictures of its four parts

// Every 4 x 4 cell one colour apart from caption ink, and that colour one of the four pixels of
// the cell's top row in the picture.
bool IsMosaicOf(const uint8_t* memory, const Bytes& picture) {
    const uint8_t* pixels = picture.data() + 4;
    for (int cy = 0; cy < 200; cy += 4) {
        for (int cx = 0; cx < 320; cx += 4) {
            int colour = -1;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) {
                    uint8_t v = memory[(cy + dy) * 320 + cx + dx];
                    if (v == kGrey) continue;
                    if (colour < 0) colour = v;
                    if (v != colour) return false;
                }
            }
            if (colour < 0) continue;  // all caption
            const uint8_t* top = pixels + cy * 320 + cx;
            if (colour != top[0] && colour != top[1] && colour != top[2] && colour != top[3]) {
                return false;
            }
        }
    }
    return true;
}

// A picture shaken by the row jitter: from column 12 on, every pixel other than caption ink
// repeats a pixel of the same picture row at most 12 columns to its left. Every fourth row.
bool IsShakenPicture(const uint8_t* memory, const Bytes& picture) {
    const uint8_t* pixels = picture.data() + 4;
    for (int y = 0; y < 200; y += 4) {
        for (int x = 12; x < 320; ++x) {
            uint8_t v = memory[y * 320 + x];
            if (v == kRed) continue;
            const uint8_t* window = pixels + y * 320 + x - 12;
            if (std::find(window, window + 13, v) == window + 13) return false;
        }
    }
    return true;
}

// Rows in which some pixel other than caption ink stands elsewhere than in the picture.
int RowsMoved(const uint8_t* memory, const Bytes& picture) {
    const uint8_t* pixels = picture.data() + 4;
    int moved = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 12; x < 320; ++x) {
            uint8_t v = memory[y * 320 + x];
            if (v != kRed && v != pixels[y * 320 + x]) {
                ++moved;
                break;
            }
        }
    }
    return moved;
}

// One frame as the checks below need it.
struct Note {
    int scene = 0;
    int32_t clock = 0;
    Palette dac{};
    uint64_t memory_hash = 0;
    bool blank = true;     // every pixel 0
    int caption = -1;      // as RecognisedCaption says, in the scene's caption colour
    bool picture = false;  // scene 8: the part's picture, shaken; scene 10: the phase's mosaic
    int rows_moved = 0;    // scene 8: rows the jitter moved
    std::vector<std::vector<int>> dance;  // LetterOffsets of each line of the caption shown
};

uint64_t Hash(const uint8_t* bytes, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

struct Show {
    Bytes volume;
    VirtualResult result;
    std::vector<Note> notes;
    int64_t wait_began = -1;  // ticks
};

const Show& WatchedShow() {
    static Show* show = [] {
        auto* s = new Show;
        s->volume = ReadFileBytes(std::string(SHOW_DIR) + "/morkanth.vol");
        const std::vector<CaptionSet> captions6 = Scene6Captions(), captions8 = Scene8Captions(),
                                      captions10 = Scene10Captions(),
                                      captions11 = Scene11Captions();
        const std::vector<ColumnProfile> scene6 = Profiles(captions6), scene8 = Profiles(captions8),
                                         scene10 = Profiles(captions10),
                                         scene11 = Profiles(captions11);
        Bytes pictures8[4];
        for (int k = 0; k < 4; ++k) pictures8[k] = MainEntry(s->volume, kScene8Entries[k]);
        Bytes picture31 = MainEntry(s->volume, kDawnPicture),
              picture32 = MainEntry(s->volume, kPlanetPicture);

        VirtualConfig config;
        config.file_dir = SHOW_DIR;
        config.esc_after_show = kWaitBeforeEsc;
        config.on_scene = [s](int scene, int64_t at) {
            if (scene == 12) s->wait_began = at;
        };
        config.on_frame = [&, s](const VirtualFrame& f) {
            Note n;
            n.scene = f.scene;
            n.clock = f.clock;
            n.dac = ToPalette(f.dac);
            if (f.scene < 6) {
                s->notes.push_back(n);
                return;
            }
            n.memory_hash = Hash(f.memory, 64000);
            n.blank = std::all_of(f.memory, f.memory + 64000, [](uint8_t v) { return v == 0; });
            if (f.scene == 6) n.caption = RecognisedCaption(f.memory, kGrey, scene6);
            if (f.scene == 8) {
                n.caption = RecognisedCaption(f.memory, kRed, scene8);
                if (n.caption >= 0) {
                    n.picture = IsShakenPicture(f.memory, pictures8[n.caption]);
                    n.rows_moved = RowsMoved(f.memory, pictures8[n.caption]);
                }
            }
            if (f.scene == 10) {
                n.caption = RecognisedCaption(f.memory, kGrey, scene10);
                if (n.caption >= 0) {
                    n.picture = IsMosaicOf(f.memory, n.caption < 3 ? picture31 : picture32);
                }
            }
            // The credits' last line, at row 170, may dip two rows into the margin below.
            if (f.scene >= 11) n.caption = RecognisedCaption(f.memory, kGrey, scene11, 2);
            if (f.scene == 9) n.caption = RecognisedCaption(f.memory, kGrey, {});
            const std::vector<CaptionSet>* sets = f.scene == 6    ? &captions6
                                                  : f.scene == 8  ? &captions8
                                                  : f.scene == 10 ? &captions10
                                                  : f.scene >= 11 ? &captions11
                                                                  : nullptr;
            if (sets && n.caption >= 0) {
                for (const Caption& line : (*sets)[n.caption]) {
                    n.dance.push_back(LetterOffsets(f.memory, f.scene == 8 ? kRed : kGrey,
                                                    line.text, line.x, line.y));
                }
            }
            s->notes.push_back(n);
        };
        s->result = RunVirtualDemo(config);
        return s;
    }();
    return *show;
}

std::vector<const Note*> FramesOf(const Show& show, int scene) {
    std::vector<const Note*> frames;
    for (const Note& n : show.notes) {
        if (n.scene == scene) frames.push_back(&n);
    }
    return frames;
}

// The captions of a scene's phases appear in order, each phase at least one frame, each from
// its start position on: a phase's caption is first seen within two units after the previous
// phase's end (the frame in flight, then the next one), or `lag` units where something comes
// between, and never before it. The last phase may go on for last_grace units after its end, as
// under scene 6's fade.
void ExpectPhasesInOrder(const std::vector<const Note*>& frames, const std::vector<int32_t>& ends,
                         int32_t scene_start, int32_t last_grace = 2, int32_t lag = 2) {
    int current = -1;
    for (const Note* n : frames) {
        if (n->caption == -1) continue;
        ASSERT_NE(n->caption, -2) << "unrecognised caption ink at clock " << n->clock;
        ASSERT_GE(n->caption, current) << "phase " << n->caption << " back at clock " << n->clock;
        if (n->caption > current) {
            int32_t begins = n->caption == 0 ? scene_start : ends[n->caption - 1];
            EXPECT_GE(n->clock, begins) << "phase " << n->caption;
            EXPECT_LE(n->clock, begins + lag) << "phase " << n->caption;
            ASSERT_EQ(n->caption, current + 1) << "phase " << current + 1 << " never shown";
            current = n->caption;
        }
        bool last = n->caption + 1 == static_cast<int>(ends.size());
        EXPECT_LE(n->clock, ends[n->caption] + (last ? last_grace : 2))
            << "phase " << n->caption << " outstays";
    }
    EXPECT_EQ(current, static_cast<int>(ends.size()) - 1) << "the last phase never shown";
}

// Palettes of consecutive frames, repeats folded.
std::vector<Palette> DistinctRuns(const std::vector<const Note*>& frames, size_t from) {
    std::vector<Palette> runs;
    for (size_t i = from; i < frames.size(); ++i) {
        if (runs.empty() || runs.back() != frames[i]->dac) runs.push_back(frames[i]->dac);
    }
    return runs;
}

// Whether two lines' letters at the positions where both have one dance alike.
bool SameDance(const std::vector<int>& a, const std::vector<int>& b) {
    for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (a[k] >= -2 && b[k] >= -2 && a[k] != b[k]) return false;
    }
    return true;
}

// The palettes under the captions: scene 6's (and scene 9's) and scene 10's (and the credits').
Palette Scene6Palette(const Show& show) {
    return WithEntry(EntryPalette(show.volume, kCliffsPalette), kGrey, 60, 60, 60);
}
Palette Scene10Palette(const Show& show) {
    return WithEntry(EntryPalette(show.volume, kDawnPalette), kGrey, 60, 60, 60);
}

TEST(WholeShow, RunsFromStartUpToTheWaitForEsc) {
    const Show& show = WatchedShow();
    ASSERT_EQ(show.volume.size(), VolumeLength(MainVolumeDirectory, kMainVolumeEntries));
    EXPECT_FALSE(show.result.timed_out);
}

TEST(WholeShow, EverySceneEndsWithinAFrameOfItsEndClock) {
    const Show& show = WatchedShow();
    // Scene k's end, and how many frames of a fade follow it.
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        const SceneRecord& e = SceneTable[scene - 1];
        std::vector<const Note*> next = FramesOf(show, scene + 1);
        ASSERT_FALSE(next.empty()) << "scene " << scene + 1 << " shows no frame";
        if (e.fade_frames == 0) {
            EXPECT_GE(next.front()->clock, e.ends) << "scene " << scene;
            EXPECT_LE(next.front()->clock, e.ends + 1) << "scene " << scene;
        } else {
            std::vector<const Note*> frames = FramesOf(show, scene);
            int after = static_cast<int>(std::count_if(
                frames.begin(), frames.end(), [&](const Note* n) { return n->clock >= e.ends; }));
            EXPECT_GE(after, e.fade_frames) << "scene " << scene;
            EXPECT_LE(after, e.fade_frames + 1) << "scene " << scene;
        }
    }
}

TEST(WholeShow, Scene6CaptionsAt3840_4100_4500ThenAFadeOf29Frames) {
    const Show& show = WatchedShow();
    const Palette palette2 = Scene6Palette(show);
    std::vector<const Note*> frames = FramesOf(show, 6);
    ASSERT_FALSE(frames.empty());
    // 29 fade frames are 21 units.
    ExpectPhasesInOrder(frames, Scene6Ends(), frames.front()->clock, 2 + 21);
    // The fade: the scene palette, then 1/30 .. 28/30 of the way, one frame each, then black.
    size_t fade = 0;
    while (fade < frames.size() && frames[fade]->clock < 4500) ++fade;
    while (fade < frames.size() && frames[fade]->dac == palette2) ++fade;
    ASSERT_LT(fade, frames.size());
    EXPECT_LE(frames[fade]->clock, 4502);
    std::vector<Palette> expected;
    for (int k = 2; k <= 29; ++k) expected.push_back(FadeStepPalette(palette2, Black(), 30, k));
    expected.push_back(Black());
    std::vector<Palette> runs = DistinctRuns(frames, fade);
    EXPECT_TRUE(runs == expected) << runs.size() << " palettes after the fade began";
    // Under the fading palette the last phase's frame goes on.
    int faded_with_caption = 0;
    for (size_t i = fade; i < fade + 28 && i < frames.size(); ++i) {
        if (frames[i]->caption == 2) ++faded_with_caption;
    }
    EXPECT_EQ(faded_with_caption, 28);
    EXPECT_TRUE(frames.back()->blank);
    EXPECT_EQ(frames.back()->dac, Black());
}

TEST(WholeShow, Scene8ATwoRefreshWhiteFlashOpensEachOfTheFourParts) {
    const Show& show = WatchedShow();
    std::vector<const Note*> frames = FramesOf(show, 8);
    ASSERT_FALSE(frames.empty());
    const Palette palette30 = WithEntry(EntryPalette(show.volume, kNightPalette), kRed, 60, 10, 10);
    std::vector<std::pair<int32_t, int>> flashes;  // clock at which each began, refreshes
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i]->dac != White()) continue;
        if (i > 0 && frames[i - 1]->dac == White()) {
            ++flashes.back().second;
        } else {
            flashes.push_back({frames[i]->clock, 1});
        }
    }
    const int32_t kPartStarts[] = {frames.front()->clock, 7670, 7920, 8190};
    ASSERT_EQ(flashes.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(flashes[k].second, 2) << "flash " << k + 1;
        EXPECT_GE(flashes[k].first, kPartStarts[k]) << "flash " << k + 1;
        EXPECT_LE(flashes[k].first, kPartStarts[k] + 2) << "flash " << k + 1;
    }
    // The two white refreshes come between a part's end and the next caption.
    ExpectPhasesInOrder(frames, Scene8Ends(), frames.front()->clock, 2, 3);
    int fewest_moved = 200, most_moved = 0;
    for (const Note* n : frames) {
        if (n->caption < 0) continue;
        EXPECT_EQ(n->dac, palette30) << "clock " << n->clock;
        ASSERT_TRUE(n->picture) << "not picture " << kScene8Entries[n->caption]
                                << " shaken, at clock " << n->clock;
        fewest_moved = std::min(fewest_moved, n->rows_moved);
        most_moved = std::max(most_moved, n->rows_moved);
    }
    // About three rows in four move in every frame (a shift of 0 leaves a row in place).
    EXPECT_GE(fewest_moved, 100);
    EXPECT_LE(most_moved, 190);
    std::vector<const Note*> next = FramesOf(show, 9);
    ASSERT_FALSE(next.empty());
    EXPECT_TRUE(next.front()->blank) << "scene 8 ends on black";
}

TEST(WholeShow, Scene9TheSwarmWithoutCaptionsInScene6sPalette) {
    const Show& show = WatchedShow();
    const Palette palette2 = Scene6Palette(show);
    std::vector<const Note*> frames = FramesOf(show, 9);
    for (size_t i = 1; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i]->caption, -1) << "caption ink at clock " << frames[i]->clock;
        EXPECT_EQ(frames[i]->dac, palette2) << "clock " << frames[i]->clock;
    }
}

TEST(WholeShow, Scene10MosaicsUnderSharpCaptionsGreetingsEvery70Units) {
    const Show& show = WatchedShow();
    const Palette palette33 = Scene10Palette(show);
    std::vector<const Note*> frames = FramesOf(show, 10);
    ASSERT_FALSE(frames.empty());
    ExpectPhasesInOrder(frames, Scene10Ends(), frames.front()->clock);
    int shown = 0;
    for (const Note* n : frames) {
        if (n->caption < 0) continue;
        ++shown;
        EXPECT_EQ(n->dac, palette33) << "clock " << n->clock;
        ASSERT_TRUE(n->picture) << "not a mosaic of its picture at clock " << n->clock;
    }
    EXPECT_GT(shown, 1000);
    std::vector<const Note*> next = FramesOf(show, 11);
    ASSERT_FALSE(next.empty());
    EXPECT_TRUE(next.front()->blank) << "scene 10 ends on black";
}

TEST(WholeShow, Scene11OneStillFrameOfCreditsThenA31StepFadeToBlack) {
    const Show& show = WatchedShow();
    const Palette palette33 = Scene10Palette(show);
    std::vector<const Note*> frames = FramesOf(show, 11);
    std::vector<const Note*> wait = FramesOf(show, 12);
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(wait.empty());
    frames.insert(frames.end(), wait.begin(), wait.end());
    size_t still = 0;
    while (still < frames.size() && frames[still]->caption != 0) ++still;
    ASSERT_LT(still, frames.size()) << "the credits never appear";
    EXPECT_LE(frames[still]->clock, 9932);
    for (size_t i = still; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i]->memory_hash, frames[still]->memory_hash)
            << "the picture changes at clock " << frames[i]->clock;
    }
    size_t fade = still;
    while (fade < frames.size() && frames[fade]->dac == palette33) ++fade;
    ASSERT_LT(fade, frames.size());
    EXPECT_GE(frames[fade]->clock, SceneEnds(11));
    EXPECT_LE(frames[fade]->clock, SceneEnds(11) + 2);
    std::vector<Palette> expected;
    for (int k = 2; k <= 31; ++k) expected.push_back(FadeStepPalette(palette33, Black(), 30, k));
    EXPECT_EQ(expected.back(), Black()) << "the last step lands on black";
    std::vector<Palette> runs = DistinctRuns(frames, fade);
    EXPECT_TRUE(runs == expected) << runs.size() << " palettes after the fade began";
    EXPECT_EQ(wait.front()->dac, Black());
}

TEST(WholeShow, CaptionsEveryLetterDancesAboutItsRowAFreshDanceEveryFrame) {
    const Show& show = WatchedShow();
    for (int scene : {6, 8, 10, 11}) {
        std::vector<const Note*> frames = FramesOf(show, scene);
        int pairs = 0, repeated = 0;
        const Note* previous = nullptr;
        for (const Note* n : frames) {
            for (const std::vector<int>& line : n->dance) {
                for (int offset : line) {
                    ASSERT_NE(offset, kNoLetter)
                        << "scene " << scene << ": a letter off its row at clock " << n->clock;
                }
            }
            if (n->dance.empty() || scene == 11) continue;
            if (previous && previous->caption == n->caption) {
                ++pairs;
                if (previous->dance == n->dance) ++repeated;
            }
            previous = n;
        }
        EXPECT_LE(repeated * 50, pairs) << "scene " << scene;
    }
    // Scene 6 shuffles before each line, scene 8 once a frame for all its lines.
    for (const Note* n : FramesOf(show, 6)) {
        if (n->caption != 1) continue;
        ASSERT_FALSE(SameDance(n->dance[0], n->dance[1])) << "scene 6 at clock " << n->clock;
    }
    for (const Note* n : FramesOf(show, 8)) {
        if (n->caption != 1) continue;
        ASSERT_TRUE(SameDance(n->dance[0], n->dance[1])) << "scene 8 at clock " << n->clock;
    }
    for (const Note* n : FramesOf(show, 11)) {
        if (n->caption != 0) continue;
        ASSERT_FALSE(SameDance(n->dance[0], n->dance[1])) << "credits at clock " << n->clock;
        ASSERT_FALSE(SameDance(n->dance[1], n->dance[2])) << "credits at clock " << n->clock;
    }
}

TEST(WholeShow, WaitForEscNothingEndsItButEscWhichPrintsTheFarewellLine) {
    const Show& show = WatchedShow();
    ASSERT_GE(show.wait_began, 0);
    EXPECT_GE(show.result.end_time - show.wait_began, kWaitBeforeEsc);
    EXPECT_GT(FramesOf(show, 12).size(), 60u * 70);
    EXPECT_EQ(show.result.exit_status, 0);
    EXPECT_TRUE(show.result.text_mode);
    EXPECT_EQ(show.result.console, "safe exit rulez 4 zawsze!\r\n");
}

}  // namespace
