// The programs ended by signals and by each other in the middle of the show, with the real
// player, the real demo in a window on Xvfb (SDL's dummy sound) and setup in a real terminal:
// whatever ends first, the others end too, the window closes, the terminal is given back, and
// neither the option file nor the shared block is left behind. A demo whose player stalls still
// ends when it is asked to or its window is closed. The shared block serves only its owner: a
// demo started as another user finds no player.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "support/process_util.h"
#include "support/terminal.h"

namespace {

const std::string kShow = SHOW_DIR;
const char kSilence[] =
    "/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n/nobf\r\n/v:80\r\nmorkanth.s3m "
    "/sh:morkanth.prg\r\n";

// Polls until done holds; false after timeout_ms.
template <typename Done>
bool Eventually(int timeout_ms, Done done) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (done()) return true;
        SleepMs(50);
    }
    return done();
}

// A show folder of links to the built show.
std::string MakeShowDir() {
    std::string dir = MakeScratchDir();
    for (const char* name :
         {"setup", "kelbra.prg", "morkanth.prg", "morkanth.vol", "virtual.vol", "morkanth.s3m"}) {
        std::filesystem::create_symlink(kShow + "/" + name, dir + "/" + name);
    }
    return dir;
}

class ShowInWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = StartVirtualDisplay(); }
    static void TearDownTestSuite() { StopVirtualDisplay(display); }
    void SetUp() override {
        ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
        dir = MakeShowDir();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The demo's windows on the display.
    std::string Windows() {
        return Shell("DISPLAY=" + display.name + " xdotool search --name '^morkanth$' 2>/dev/null");
    }
    // The window system's libraries keep blocks to the end: leaks are not counted here.
    std::string Environment() {
        return "DISPLAY=" + display.name + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";
    }

    static VirtualDisplay display;
    std::string dir;
};

VirtualDisplay ShowInWindow::display;

struct Ending {
    const char* name;
    int signal;
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

// --- The player ended mid-show: the demo goes with it and its window closes. ---

class PlayerEndedMidShow : public ShowInWindow, public ::testing::WithParamInterface<Ending> {};

TEST_P(PlayerEndedMidShow, DemoEndsAndItsWindowCloses) {
    const int sig = GetParam().signal;
    WriteFile(dir + "/config.kbo", kSilence);
    pid_t player =
        Spawn({dir + "/kelbra.prg", "@config.kbo"}, dir,
              {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
              dir + "/output.txt");
    ASSERT_GT(player, 0);
    ASSERT_TRUE(Eventually(20000, [&] { return !Windows().empty(); }))
        << ReadFile(dir + "/output.txt");
    std::vector<pid_t> children = ChildrenOf(player);
    ASSERT_EQ(children.size(), 1u);
    const pid_t demo = children[0];
    SleepMs(1000);  // into the show

    kill(player, sig);
    int status = 0;
    bool ended = WaitFor(player, 10000, status);
    if (!ended) KillAndReap(player);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(Eventually(5000, [&] { return !Alive(demo); }));
    EXPECT_TRUE(Eventually(5000, [&] { return Windows().empty(); })) << Windows();
    // Killed outright, the player's keeper removes the block once the player is gone.
    EXPECT_TRUE(Eventually(5000, [&] { return !Exists(BlockPath(player)); }));
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayerEndedMidShow,
                         ::testing::Values(Ending{"term", SIGTERM}, Ending{"kill", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A player that stalls: the demo still ends when asked, whatever it waits for. ---

// What the stand-in player in this test does: it serves the block from a thread of the test,
// whose process is the demo's parent.
enum class Stall {
    kNeverAnswers,  // the demo waits in its first call
    kNeverCounts,   // it answers, but the counter stays 0: the demo waits in the clock's sync
    kClockStops,    // the counter stands at 50 from the sync on: the demo waits for clock 100
};

struct StalledCase {
    const char* name;
    Stall stall;
    int signal;  // 0: the window is closed instead
};

void PrintTo(const StalledCase& c, std::ostream* os) {
    *os << c.name;
}

class StalledPlayer : public ShowInWindow, public ::testing::WithParamInterface<StalledCase> {};

TEST_P(StalledPlayer, DemoEndsOnRequestWithoutTheFarewell) {
    const StalledCase& c = GetParam();
    char name[32];
    PlayerBlockName(name, sizeof name, getpid());
    PlayerBlock* block = MakePlayerBlock(getpid(), kPlayerAnswerBx, kPlayerAnswerCx);
    ASSERT_NE(block, nullptr);
    std::atomic<bool> serving{true};
    std::thread player([&] {
        while (serving) {
            if (c.stall != Stall::kNeverAnswers) block->done_number.store(block->call_number);
            if (c.stall == Stall::kClockStops) block->counter.store(50);
            SleepMs(1);
        }
    });

    pid_t demo =
        Spawn({dir + "/morkanth.prg"}, dir,
              {"DISPLAY=" + display.name, "ASAN_OPTIONS=detect_leaks=0"}, dir + "/output.txt");
    ASSERT_GT(demo, 0);
    bool shown = Eventually(20000, [&] { return !Windows().empty(); });
    if (shown) SleepMs(1000);  // well into its wait
    if (c.signal != 0) {
        kill(demo, c.signal);
    } else {
        Shell("DISPLAY=" + display.name + " '" CLOSE_WINDOW "' " + Windows());
    }
    int status = 0;
    bool ended = WaitFor(demo, 5000, status);
    if (!ended) {
        kill(demo, SIGKILL);
        waitpid(demo, &status, 0);
    }
    serving = false;
    player.join();
    munmap(block, kPlayerBlockBytes);
    shm_unlink(name);
    ASSERT_TRUE(shown) << ReadFile(dir + "/output.txt");
    ASSERT_TRUE(ended) << "the demo went on waiting";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(dir + "/output.txt").find("safe exit"), std::string::npos);
    EXPECT_TRUE(Eventually(5000, [&] { return Windows().empty(); })) << Windows();
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StalledPlayer,
    ::testing::Values(StalledCase{"never_answers_term", Stall::kNeverAnswers, SIGTERM},
                      StalledCase{"never_answers_interrupt", Stall::kNeverAnswers, SIGINT},
                      StalledCase{"never_counts_term", Stall::kNeverCounts, SIGTERM},
                      StalledCase{"clock_stops_term", Stall::kClockStops, SIGTERM},
                      StalledCase{"clock_stops_interrupt", Stall::kClockStops, SIGINT},
                      StalledCase{"never_answers_window_closed", Stall::kNeverAnswers, 0},
                      StalledCase{"clock_stops_window_closed", Stall::kClockStops, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The demo ended mid-show: the player ends, setup cleans up and gives the terminal back. ---

class DemoEndedMidShow : public ShowInWindow, public ::testing::WithParamInterface<Ending> {};

TEST_P(DemoEndedMidShow, PlayerEndsAndSetupCleansUp) {
    const int sig = GetParam().signal;
    const std::string tmux = "tmux -L harden-" + std::to_string(getpid()) + " ";
    const std::string command = "cd " + dir + " && stty -g > modes.before && " + Environment() +
                                " ./setup; echo setup-status=$? > status; stty -g > modes.after;"
                                " sleep 600";
    Shell(tmux + "new-session -d -x 80 -y 25 '" + command + "'");
    auto screen = [&] { return Shell(tmux + "capture-pane -p"); };
    ASSERT_TRUE(Eventually(10000, [&] {
        return screen().find("Select Sound Card:") != std::string::npos;
    })) << screen();
    Shell(tmux + "send-keys Down Down Down Enter");  // no sound
    pid_t player = -1;
    ASSERT_TRUE(Eventually(10000, [&] { return (player = PlayerIn(dir)) > 0; })) << screen();
    ASSERT_TRUE(Eventually(20000, [&] { return !Windows().empty(); }));
    std::vector<pid_t> children = ChildrenOf(player);
    ASSERT_EQ(children.size(), 1u);
    SleepMs(1000);

    kill(children[0], sig);
    EXPECT_TRUE(Eventually(10000, [&] { return !Alive(player); }));
    EXPECT_TRUE(Eventually(10000, [&] { return Exists(dir + "/status"); })) << screen();
    // A demo asked to end leaves as from Esc; one killed outright is a failure that the player
    // reports with its status, and setup with it.
    const int expected = sig == SIGKILL ? 128 + SIGKILL : 0;
    EXPECT_EQ(ReadFile(dir + "/status"), "setup-status=" + std::to_string(expected) + "\n");
    const std::string shown = screen();
    EXPECT_NE(shown.find("∙∙M∙∙  ∙∙O∙∙  ∙∙R∙∙  ∙∙K∙∙"), std::string::npos) << shown;
    EXPECT_TRUE(Eventually(5000, [&] { return Exists(dir + "/modes.after"); }));
    EXPECT_EQ(ReadFile(dir + "/modes.after"), ReadFile(dir + "/modes.before"));
    EXPECT_EQ(Shell(tmux + "display -p '#{cursor_flag} #{alternate_on}'"), "1 0\n");
    EXPECT_FALSE(Exists(dir + "/config.kbo"));
    EXPECT_FALSE(Exists(BlockPath(player)));
    // The server drops a window once it has seen its client go.
    EXPECT_TRUE(Eventually(5000, [&] { return Windows().empty(); })) << Windows();
    Shell(tmux + "kill-server 2>/dev/null");
}

INSTANTIATE_TEST_SUITE_P(Signals, DemoEndedMidShow,
                         ::testing::Values(Ending{"term", SIGTERM}, Ending{"kill", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Ctrl-C and hang-up on every page of setup. ---

struct PageSignal {
    int page;  // 1 the sound card, 2 port, 3 IRQ, 4 DMA, 5 rate
    int signal;
};

void PrintTo(const PageSignal& p, std::ostream* os) {
    *os << "page " << p.page << " signal " << p.signal;
}

class SignalOnEachPage : public ::testing::TestWithParam<PageSignal> {};

TEST_P(SignalOnEachPage, EndsBySignalWithTheTerminalGivenBack) {
    const PageSignal& p = GetParam();
    static const char* const kTitles[] = {
        "Select Sound Card:", "Select Port Address:", "Select IRQ Number",
        "Selcect DMA Channel:", "Select Sampling Rate:"};
    SetupSession session;
    session.Start();
    auto on_page = [&](int page) {
        session.WaitFor(
            [&](const Screen& s) {
                return RowText(s, 10).find(kTitles[page - 1]) != std::string::npos;
            },
            kTitles[page - 1]);
    };
    on_page(1);
    for (int page = 2; page <= p.page; ++page) {
        // The SoundBlaster has all five pages; each page after the first takes its first option.
        if (page == 2) session.Keys({"Down"});
        session.Keys({"Enter"});
        on_page(page);
    }
    if (p.signal == SIGINT) {
        session.Keys({"C-c"});
    } else {
        kill(session.SetupPid(), p.signal);
    }
    EXPECT_EQ(session.WaitForExit(), 128 + p.signal);
    EXPECT_TRUE(session.TerminalModesKept());
    const Screen screen = session.Capture();
    EXPECT_TRUE(screen.cursor_shown);
    EXPECT_FALSE(screen.alternate);
    EXPECT_FALSE(session.Exists("config.kbo"));
    EXPECT_FALSE(session.Exists("player_config.kbo"));  // the stand-in player never ran
}

std::vector<PageSignal> EveryPageAndSignal() {
    std::vector<PageSignal> cases;
    for (int page = 1; page <= 5; ++page)
        for (int sig : {SIGINT, SIGHUP}) cases.push_back({page, sig});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pages, SignalOnEachPage, ::testing::ValuesIn(EveryPageAndSignal()),
                         [](const auto& info) {
                             return "page" + std::to_string(info.param.page) +
                                    (info.param.signal == SIGINT ? "_interrupt" : "_hangup");
                         });

// --- The shared block belongs to the player's user. ---

struct User {
    const char* name;
    const char* run_as;  // a setpriv prefix, empty for the player's own user
    const char* found;
};

void PrintTo(const User& u, std::ostream* os) {
    *os << u.name;
}

class BlockOwner : public ::testing::TestWithParam<User> {};

TEST_P(BlockOwner, OnlyThePlayersUserFindsIt) {
    const User& u = GetParam();
    if (*u.run_as != '\0') {
        if (geteuid() != 0) GTEST_SKIP() << "starting the demo's side as another user needs root";
        if (!Exists("/usr/bin/setpriv") || Shell("id -u nobody 2>/dev/null").empty())
            GTEST_SKIP() << "no setpriv or no user nobody to start the demo's side as";
    }
    const std::string dir = MakeScratchDir();
    // The probe is the player's child and looks for its parent's block, as the demo does.
    WriteFile(dir + "/child.sh",
              std::string("#!/bin/sh\nexec ") + u.run_as + " " + PROBE_PATH + " detect\n", 0755);
    WriteFile(dir + "/config.kbo",
              "/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n/nobf\r\n/v:80\r\n"
              "tiny.s3m /sh:child.sh\r\n");
    std::filesystem::create_symlink(kShow + "/morkanth.s3m", dir + "/tiny.s3m");
    pid_t player = Spawn({kShow + "/kelbra.prg", "@config.kbo"}, dir, {}, dir + "/output.txt");
    int status = 0;
    bool ended = WaitFor(player, 20000, status);
    if (!ended) KillAndReap(player);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ReadFile(dir + "/output.txt"), std::string(u.found) + "\n");
    EXPECT_FALSE(Exists(BlockPath(player)));
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Users, BlockOwner,
    ::testing::Values(User{"owner", "", "player"},
                      User{"nobody", "setpriv --reuid=nobody --regid=nogroup --clear-groups",
                           "no player"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
