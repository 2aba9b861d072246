// The live show under Xvfb with SDL's dummy sound: kelbra.prg runs the real morkanth.prg, which
// finds the player and keeps showing; an Esc in its window ends the show without the farewell
// line, and the player ends with it, leaving nothing behind. Without the player the demo says
// farewell at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/monotonic_clock.h"
#include "support/process_util.h"
#include "tiny_module.h"

namespace {

const std::string kShow = SHOW_DIR;
const char kFarewell[] = "safe exit rulez 4 zawsze!";

class LiveShow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = StartVirtualDisplay(); }
    static void TearDownTestSuite() { StopVirtualDisplay(display); }

    void SetUp() override {
        ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
        dir = MakeScratchDir();
        ASSERT_FALSE(dir.empty());
        // The show's own files, and its music once the forge writes it.
        for (const char* name : {"morkanth.prg", "morkanth.vol", "virtual.vol"}) {
            ASSERT_TRUE(Exists(kShow + "/" + name)) << name;
            std::filesystem::create_symlink(kShow + "/" + name, dir + "/" + name);
        }
        std::error_code ec;
        if (std::filesystem::file_size(kShow + "/morkanth.s3m", ec) > 0 && !ec) {
            std::filesystem::create_symlink(kShow + "/morkanth.s3m", dir + "/morkanth.s3m");
        } else {
            WriteFileBytes(dir + "/morkanth.s3m", MakeTinyModule());
        }
    }
    void TearDown() override {
        KillAndReap(player);
        std::filesystem::remove_all(dir);
    }

    // Under the sanitizers, leak checks are left to the tests that start the player without a
    // window: the window system's libraries that SDL loads keep blocks to the end.
    std::vector<std::string> Env() {
        return {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    }

    // Presses Esc in the demo's window and holds it down until pid has ended (a scene that waits
    // for a clock position looks at the key only at its next retrace wait, which may be seconds
    // away), then lets it go.
    // On a loaded machine the first press can reach the window before it has the focus, so it
    // is pressed again every two seconds.
    bool HoldEscUntilEnded(pid_t pid, int& status) {
        std::string x = "DISPLAY=" + display.name + " xdotool ";
        bool ended = false;
        for (int attempt = 0; attempt < 15 && !ended; ++attempt) {
            std::system((x +
                         "search --sync --name '^morkanth$' windowfocus --sync mousemove --window "
                         "%1 20 20 keydown Escape > /dev/null 2>&1")
                            .c_str());
            ended = WaitFor(pid, 2000, status);
        }
        std::system((x + "keyup Escape > /dev/null 2>&1").c_str());
        return ended;
    }

    static VirtualDisplay display;
    std::string dir;
    pid_t player = -1;
};

VirtualDisplay LiveShow::display;

struct Sound {
    const char* name;
    std::string option_text;
};

void PrintTo(const Sound& s, std::ostream* os) {
    *os << s.name;
}

class LiveShowWithPlayer : public LiveShow, public ::testing::WithParamInterface<Sound> {};

TEST_P(LiveShowWithPlayer, ShowsUntilEscAndLeavesNothing) {
    WriteFile(dir + "/config.kbo", GetParam().option_text);
    player = Spawn({kShow + "/kelbra.prg", "@config.kbo"}, dir, Env(), dir + "/output.txt");
    ASSERT_GT(player, 0);
    SleepMs(3000);
    int status = 0;
    ASSERT_FALSE(WaitFor(player, 0, status)) << ReadFile(dir + "/output.txt");
    std::vector<pid_t> children = ChildrenOf(player);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(ReadFile("/proc/" + std::to_string(children[0]) + "/comm"), "morkanth.prg\n");

    // The demo has zeroed the counter and it follows the music: 50 units a second.
    uint32_t before = 0, after = 0;
    const int64_t t0 = MonotonicNs();
    ASSERT_TRUE(ReadPlayerCounter(player, before));
    SleepMs(500);
    ASSERT_TRUE(ReadPlayerCounter(player, after));
    const int64_t t1 = MonotonicNs();
    double expected = static_cast<double>(t1 - t0) / 1e9 * 50.0;
    EXPECT_GE(after - before, expected * 0.94 - 3);
    EXPECT_LE(after - before, expected * 1.06 + 3);

    pid_t ended = player;
    ASSERT_TRUE(HoldEscUntilEnded(player, status));
    player = -1;
    std::string out = ReadFile(dir + "/output.txt");
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out.find(kFarewell), std::string::npos) << out;
    EXPECT_FALSE(Alive(children[0]));
    EXPECT_FALSE(Exists(BlockPath(ended)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveShowWithPlayer,
    ::testing::Values(
        Sound{"no_sound",
              "/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n/nobf\r\n/v:80\r\n"
              "morkanth.s3m /sh:morkanth.prg\r\n"},
        Sound{"sound_blaster_pro",
              "/d:DMA-SB-STEREO\r\n/f:22050\r\n/port:$220\r\n/irq:7\r\n/dma:1\r\n/nobf\r\n/v:80\r\n"
              "morkanth.s3m /sh:morkanth.prg\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveShow, WithoutPlayerTheDemoSaysFarewellAtOnce) {
    pid_t demo = Spawn({dir + "/morkanth.prg"}, dir, Env(), dir + "/output.txt");
    int status = 0;
    bool done = WaitFor(demo, 10000, status);
    if (!done) KillAndReap(demo);
    ASSERT_TRUE(done);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(dir + "/output.txt"), std::string(kFarewell) + "\r\n");
}

}  // namespace
