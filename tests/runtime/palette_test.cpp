/*
 * Checks fades, palette loads, the back buffer and the retrace wait by what the virtual DAC, the
 * emitted frames and the virtual time show. FadeBegin sets up a fade, which FadeStep then advances
 * one step at a time and FadeRun to its end. A fade of n steps shows n + 1 palettes, because the
 * first is the starting one. Tests that use the back buffer call InitMemory before
 * AllocBackBuffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/virtual/virtual_machine.h"
#include "runtime/arena.h"
#include "runtime/video.h"
#include "show/sequence.h"

namespace {

// What the DAC held for one component after each of steps + 1 fade steps.
std::vector<int> FadeSeen(uint8_t from, uint8_t to, int32_t steps) {
    std::vector<int> seen;
    RunOnVirtualMachine({}, [&] {
        uint8_t a[768], b[768];
        std::memset(a, from, sizeof a);
        std::memset(b, to, sizeof b);
        SetGraphicsMode();
        FadeBegin(a, b, steps);
        for (int32_t k = 0; k <= steps; ++k) {
            FadeStep();
            // Each palette is filled with a single value, so all components fade alike and number
            // 100 can stand for the rest.
            seen.push_back(VirtualDac()[100]);
        }
    });
    return seen;
}

TEST(Fade, StepsShowTheTruncatedRamp) {
    struct Case {
        uint8_t from, to;
        int32_t steps;
        std::vector<int> shown;
    };
    // A truncated increment stops a fraction short of the target, and the shown value drops the
    // fraction. Rising from 0 to 63 in 10 steps ends just under 63 and shows 62; falling from 63
    // to 0 ends just above 0 and shows 0.
    const Case cases[] = {
        // a rising component ends one unit short when the increment truncates
        {0, 63, 10, {0, 6, 12, 18, 25, 31, 37, 44, 50, 56, 62}},
        // a falling component always lands on its target
        {63, 0, 10, {63, 56, 50, 44, 37, 31, 25, 18, 12, 6, 0}},
        {40, 7, 3, {40, 29, 18, 7}},
        // an exact increment reaches the target
        {0, 60, 3, {0, 20, 40, 60}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FadeSeen(c.from, c.to, c.steps), c.shown) << int(c.from) << " to " << int(c.to);
    }
}

TEST(Fade, FromBlackInThirdsEndsBelowTargetsThatAreNotMultiplesOfThree) {
    std::vector<std::vector<uint8_t>> dacs;
    RunOnVirtualMachine({}, [&] {
        InitMemory();
        SetGraphicsMode();
        uint8_t target[768];
        for (int i = 0; i < 768; ++i) target[i] = static_cast<uint8_t>(i % 64);
        FadeBegin(BlackPalette, target, 3);
        FadeRun(3);
        const uint8_t* dac = VirtualDac();
        for (int i = 0; i < 768; ++i) {
            // A third of 62 is truncated, so three increments end just under 62 and show 61; a
            // third of 63 is exactly 21 and reaches 63.
            int expected = target[i] % 3 == 0 ? target[i] : target[i] - 1;
            ASSERT_EQ(dac[i], expected) << "component " << i;
        }
    });
}

TEST(Fade, EachStepWaitsForOneRetrace) {
    VirtualResult r = RunOnVirtualMachine({}, [&] {
        SetGraphicsMode();
        FadeBegin(BlackPalette, WhitePalette, 30);
        FadeRun(30);
    });
    // One frame for the starting palette and one for each of the 30 steps.
    EXPECT_EQ(r.frames, 31u);
}

TEST(Palette, WhitePaletteTurnsThePictureWhiteWithoutAPresent) {
    std::vector<uint8_t> last_pixel;
    VirtualConfig config;
    config.on_frame = [&](const VirtualFrame& f) {
        // Looks up the colour index of one pixel in the DAC, three components to a colour, and
        // keeps red and green as they appear on screen.
        last_pixel = {f.dac[f.memory[1234] * 3], f.dac[f.memory[1234] * 3 + 1]};
    };
    RunOnVirtualMachine(config, [&] {
        InitMemory();
        SetGraphicsMode();
        AllocBackBuffer();
        std::memset(BackBuffer, 17, kScreenBytes);
        SetPalette(BlackPalette);
        WaitRetrace();
        PresentFrame();
        WaitRetrace();
        EXPECT_EQ(last_pixel, (std::vector<uint8_t>{0, 0}));
        SetPalette(WhitePalette);
        // No PresentFrame comes before this wait: screen memory still holds colour 17, and only
        // the DAC has changed.
        WaitRetrace();
        EXPECT_EQ(last_pixel, (std::vector<uint8_t>{63, 63}));
    });
}

TEST(BackBuffer, ClearLeavesTheMarginsAlone) {
    RunOnVirtualMachine({}, [] {
        InitMemory();
        AllocBackBuffer();
        BackBuffer[-1] = 5;
        BackBuffer[-10000] = 6;
        // The first byte past the picture and, below, one 9999 further on catch a clear that runs
        // over its end; the negative indices do the same for its start.
        BackBuffer[kScreenBytes] = 7;
        BackBuffer[kScreenBytes + 9999] = 8;
        std::memset(BackBuffer, 9, kScreenBytes);
        ClearBackBuffer();
        EXPECT_EQ(BackBuffer[-1], 5);
        EXPECT_EQ(BackBuffer[-10000], 6);
        EXPECT_EQ(BackBuffer[kScreenBytes], 7);
        EXPECT_EQ(BackBuffer[kScreenBytes + 9999], 8);
        for (uint32_t i = 0; i < kScreenBytes; ++i) ASSERT_EQ(BackBuffer[i], 0);
    });
}

TEST(WaitRetrace, EscDownEndsTheProgramInTextModeSilently) {
    bool returned = false;
    VirtualResult r = RunOnVirtualMachine({}, [&] {
        InitMemory();
        SetGraphicsMode();
        VirtualSetEsc(true);
        WaitRetrace();
        returned = true;
    });
    // The flag stays false because WaitRetrace ends the program from within and control never
    // comes back to the body.
    EXPECT_FALSE(returned);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.text_mode);
    EXPECT_EQ(r.console, "");
}

TEST(WaitRetrace, TwoCallsInARowTakeTwoRefreshes) {
    int64_t t0 = 0, t1 = 0, t2 = 0;
    RunOnVirtualMachine({}, [&] {
        SetGraphicsMode();
        WaitRetrace();
        t0 = VirtualNow();
        WaitRetrace();
        t1 = VirtualNow();
        WaitRetrace();
        t2 = VirtualNow();
    });
    EXPECT_EQ(t0 % kRetraceTicks, 0);
    // The second call starts right at a retrace and must still wait a full period, not return at
    // once for the retrace already seen.
    EXPECT_EQ(t1 - t0, kRetraceTicks);
    EXPECT_EQ(t2 - t1, kRetraceTicks);
}

}  // namespace
