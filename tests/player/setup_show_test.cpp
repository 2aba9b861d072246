// The viewer's whole path: setup in a real terminal (a private tmux server, 80 x 25), the sound
// card chosen by keys, kelbra.prg and the show in a window on Xvfb with SDL's dummy sound, Esc in
// the window, then setup's closing screen; no option file and no shared block are left.
#include <dirent.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process_util.h"

namespace {

const std::string kShow = SHOW_DIR;

struct Choice {
    const char* name;
    const char* keys;    // tmux key names, pages one after another
    const char* driver;  // line 1 of the option file
};

void PrintTo(const Choice& c, std::ostream* os) {
    *os << c.name;
}

class SetupShow : public ::testing::TestWithParam<Choice> {
  protected:
    static void SetUpTestSuite() { display = StartVirtualDisplay(); }
    static void TearDownTestSuite() { StopVirtualDisplay(display); }

    void SetUp() override {
        ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
        dir = MakeScratchDir();
        ASSERT_FALSE(dir.empty());
        for (const char* name : {"setup", "kelbra.prg", "morkanth.prg", "morkanth.vol",
                                 "virtual.vol", "morkanth.s3m"}) {
            ASSERT_TRUE(Exists(kShow + "/" + name)) << name;
            std::filesystem::create_symlink(kShow + "/" + name, dir + "/" + name);
        }
        tmux = "tmux -L kelbra-setup-" + std::to_string(getpid()) + " ";
    }
    void TearDown() override {
        pid_t player = PlayerIn(dir);
        if (player > 0) kill(player, SIGTERM);
        Shell(tmux + "kill-server 2>/dev/null");
        std::filesystem::remove_all(dir);
    }

    std::string Screen() { return Shell(tmux + "capture-pane -p"); }

    // Waits until the screen shows text; false after timeout_ms.
    bool ScreenShows(const std::string& text, int timeout_ms) {
        for (int waited = 0; waited < timeout_ms; waited += 100) {
            if (Screen().find(text) != std::string::npos) return true;
            SleepMs(100);
        }
        return false;
    }

    static VirtualDisplay display;
    std::string dir;
    std::string tmux;
};

VirtualDisplay SetupShow::display;

TEST_P(SetupShow, KeysShowEscEndScreen) {
    const Choice& c = GetParam();
    // Leak checks under the sanitizers are left to the tests without a window (the window
    // system's libraries keep blocks to the end).
    std::string command = "cd " + dir + " && DISPLAY=" + display.name +
                          " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ./setup;"
                          " echo setup-status=$?; sleep 600";
    Shell(tmux + "new-session -d -x 80 -y 25 '" + command + "'");
    ASSERT_TRUE(ScreenShows("Select Sound Card:", 10000)) << Screen();
    Shell(tmux + "send-keys " + c.keys);

    // The show runs: the player with the option file that the keys chose, still going after
    // three seconds.
    pid_t player = -1;
    for (int i = 0; i < 100 && player < 0; ++i) {
        SleepMs(50);
        player = PlayerIn(dir);
    }
    ASSERT_GT(player, 0) << Screen();
    std::string options = ReadFile(dir + "/config.kbo");
    EXPECT_EQ(options.substr(0, options.find('\r')), c.driver);
    SleepMs(3000);
    ASSERT_TRUE(Alive(player));
    ASSERT_EQ(ChildrenOf(player).size(), 1u);

    // Esc in the window, held until the show has gone.
    std::string x = "DISPLAY=" + display.name + " xdotool ";
    // On a loaded machine the first press can reach the window before it has the focus, so it
    // is pressed again every two seconds.
    for (int i = 0; i < 300 && Alive(player); ++i) {
        if (i % 20 == 0) {
            Shell(x +
                  "search --sync --name '^morkanth$' windowfocus --sync mousemove --window %1 20 "
                  "20 keydown Escape > /dev/null 2>&1");
        }
        SleepMs(100);
    }
    Shell(x + "keyup Escape > /dev/null 2>&1");
    EXPECT_FALSE(Alive(player));

    ASSERT_TRUE(ScreenShows("setup-status=0", 10000)) << Screen();
    std::string screen = Screen();
    EXPECT_NE(screen.find("∙∙M∙∙  ∙∙O∙∙  ∙∙R∙∙  ∙∙K∙∙"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("safe exit rulez"), std::string::npos) << screen;
    EXPECT_FALSE(Exists(dir + "/config.kbo"));
    EXPECT_FALSE(Exists(BlockPath(player)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupShow,
                         ::testing::Values(Choice{"no_sound", "Down Down Down Enter", "/d:SILENCE"},
                                           // Port, IRQ, DMA and rate pages take their first option.
                                           Choice{"sound_blaster_pro",
                                                  "Down Down Enter Enter Enter Enter Enter",
                                                  "/d:DMA-SB-STEREO"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
