/*
 * Runs the whole demo on the virtual machine and checks how it starts, keeps time and ends,
 * through the VirtualResult of each run and the callbacks set in VirtualConfig. The MainFlow tests
 * share a fixture that prepares a folder of volumes and a configuration; a test removes a volume
 * or changes a setting before it calls RunVirtualDemo. The last two tests use RunOnVirtualMachine
 * instead, to try single runtime calls without the show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fixture_volume.h"
#include "platform/virtual/virtual_machine.h"
#include "runtime/clock.h"
#include "runtime/video.h"
#include "show/sequence.h"

namespace {

const char kFarewell[] = "safe exit rulez 4 zawsze!\r\n";

// Matches the whole name as the run recorded it, without the folder, so callers pass "virtual.vol"
// and not its path.
bool Opened(const VirtualResult& r, const std::string& name) {
    return std::find(r.files_opened.begin(), r.files_opened.end(), name) != r.files_opened.end();
}

class MainFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The show runs on the forge's own volumes, copied so that a test can take one away.
        dir_ = MakeScratchDir("flow");
        CopyFile(SHOW_DIR "/virtual.vol", dir_ + "/virtual.vol");
        CopyFile(SHOW_DIR "/morkanth.vol", dir_ + "/morkanth.vol");
        config_.file_dir = dir_;
        // Esc comes one second after the show; the wait that follows the show does not end without
        // it.
        config_.esc_after_show = kTicksPerSecond;
    }
    std::string dir_;
    VirtualConfig config_;
};

TEST_F(MainFlow, WithoutAPlayerTheShowIsSkippedAndTheFarewellPrinted) {
    // With this volume gone as well, an attempt to open it would end the program silently, so the
    // farewell also proves that the show was skipped.
    std::remove((dir_ + "/morkanth.vol").c_str());
    config_.player = false;
    VirtualResult r = RunVirtualDemo(config_);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.graphics_seen);
    EXPECT_TRUE(r.text_mode);
    EXPECT_EQ(r.console, kFarewell);
    EXPECT_TRUE(Opened(r, "virtual.vol"));
    EXPECT_FALSE(Opened(r, "morkanth.vol"));
}

TEST_F(MainFlow, MissingTextureVolumeEndsBeforeThePlayerIsLookedFor) {
    std::remove((dir_ + "/virtual.vol").c_str());
    VirtualResult r = RunVirtualDemo(config_);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.text_mode);
    EXPECT_EQ(r.console, "");
    // -1 stands for music that never started.
    EXPECT_EQ(r.music_start, -1);
    EXPECT_FALSE(Opened(r, "morkanth.vol"));
}

TEST_F(MainFlow, ClockIsSynchronisedThenTheSequenceRunsAndEscEndsTheWait) {
    int64_t first_scene_at = -1;
    int32_t clock_at_first_scene = -1;
    config_.on_scene = [&](int scene, int64_t at) {
        if (scene == 1) {
            first_scene_at = at;
            // The clock has to be read inside the callback, since it counts on once the scene is
            // running.
            clock_at_first_scene = ClockNow();
        }
    };
    VirtualResult r = RunVirtualDemo(config_);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.text_mode);
    EXPECT_EQ(r.console, kFarewell);
    EXPECT_EQ(r.player_calls[0], 1);
    EXPECT_EQ(r.player_calls[3], 1);
    EXPECT_GT(r.player_calls[2], 0);
    EXPECT_EQ(r.player_calls[1], 0);
    EXPECT_TRUE(Opened(r, "morkanth.vol"));
    // Clock 0 falls 25 units after the music started, and counts on from there.
    ASSERT_GE(first_scene_at, 0);
    // Whole-number division lets the scene start up to one unit late: 25.9 units still give 25,
    // while 24.9 give 24 and fail.
    EXPECT_EQ((first_scene_at - r.music_start) / kClockUnitTicks, 25);
    EXPECT_EQ(clock_at_first_scene, 0);
}

TEST_F(MainFlow, WaitForEscAfterTheShowNeverEndsByItself) {
    config_.esc_after_show = -1;
    // Only this limit, 300 seconds of virtual time, ends the run, so timed_out shows that the wait
    // was still going on.
    config_.time_limit = 300 * kTicksPerSecond;
    VirtualResult r = RunVirtualDemo(config_);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.console, "");
}

// A run told to stop at a clock position ends at the first retrace of the show that reaches it,
// having emitted exactly the frames that a run going on further emits before that one.
TEST_F(MainFlow, StopAtClockEndsTheRunAtTheFirstFrameThatReachesIt) {
    struct Seen {
        std::vector<uint64_t> digests;
        std::vector<int32_t> clocks;
    };
    auto watch = [](Seen& seen) {
        return [&seen](const VirtualFrame& f) {
            uint64_t h = 1469598103934665603u;  // FNV-1a over what the screen shows
            for (int i = 0; i < 64000; ++i) h = (h ^ f.memory[i]) * 1099511628211u;
            for (int i = 0; i < 768; ++i) h = (h ^ f.dac[i]) * 1099511628211u;
            seen.digests.push_back(h);
            // Frames before scene 1 are stored as -1, so none of them can pass for a frame that
            // reached clock 300.
            seen.clocks.push_back(f.scene >= 1 ? f.clock : -1);
        };
    };
    Seen stopped, longer;
    config_.stop_at_clock = 300;
    config_.on_frame = watch(stopped);
    VirtualResult r = RunVirtualDemo(config_);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.timed_out);

    config_.stop_at_clock = -1;
    // The second run has to go beyond clock 300 to have frames to compare; Esc at 400 spares it
    // the rest of the show.
    config_.esc_at_clock = 400;
    config_.on_frame = watch(longer);
    RunVirtualDemo(config_);

    ASSERT_FALSE(stopped.digests.empty());
    ASSERT_GT(longer.digests.size(), stopped.digests.size());
    EXPECT_TRUE(std::equal(stopped.digests.begin(), stopped.digests.end(), longer.digests.begin()));
    EXPECT_LT(stopped.clocks.back(), 300);
    // The stopped run emitted size() frames, so this index is the first frame it left out, and
    // that one must have reached the stop position.
    EXPECT_GE(longer.clocks[stopped.clocks.size()], 300);
}

TEST(Keyboard, EscPressedAndReleasedBetweenTwoChecksIsNotSeen) {
    VirtualConfig config;
    // Both events fall between the first retrace and the second, so the key is up again by the
    // second check.
    config.keys = {{kRetraceTicks + 100, true}, {kRetraceTicks + 200, false}};
    bool finished = false;
    VirtualResult r = RunOnVirtualMachine(config, [&] {
        SetGraphicsMode();
        WaitRetrace();
        WaitRetrace();
        finished = true;
    });
    EXPECT_TRUE(finished);
    // -1 means that the body returned; an Esc that was noticed would have ended the program with
    // status 0.
    EXPECT_EQ(r.exit_status, -1);
}

TEST(Clock, WaitClockForAPassedPositionReturnsAfterOneReading) {
    VirtualConfig config;
    RunOnVirtualMachine(config, [] {
        // No player: the clock reads 0 and any position up to 0 has passed.
        int64_t before = VirtualNow();
        WaitClock(0);
        WaitClock(-5);
        EXPECT_EQ(ClockNow(), 0);
        EXPECT_LT(VirtualNow() - before, kClockUnitTicks);
    });
}

}  // namespace
