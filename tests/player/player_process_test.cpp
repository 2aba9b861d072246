// kelbra.prg as a process: what it says about bad input, how its functions and counter look to a
// child through the window backend's link, the hold for a child that never asks, the child's
// status, and the way it ends when it is ended itself. Nothing here needs a display.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>

#include "platform/monotonic_clock.h"
#include "support/process_util.h"
#include "tiny_module.h"

namespace {

const std::string kPlayer = std::string(SHOW_DIR) + "/kelbra.prg";

std::string OptionText(const std::string& driver_line, const std::string& rate_line,
                       const std::string& program, int volume = 80) {
    return driver_line + "\r\n" + rate_line +
           "\r\n/port:$220\r\n/irq:5\r\n/dma:1\r\n/nobf\r\n/v:" + std::to_string(volume) +
           "\r\nmorkanth.s3m /sh:" + program + "\r\n";
}

const std::string kSilence = "/d:SILENCE";

class PlayerProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeScratchDir();
        ASSERT_FALSE(dir.empty());
        WriteFileBytes(dir + "/morkanth.s3m", MakeTinyModule());
    }
    void TearDown() override {
        KillAndReap(player);
        std::filesystem::remove_all(dir);
    }

    // Starts the player on config.kbo with SDL's dummy sound.
    void Start(const std::string& tail = "@config.kbo") {
        player = Spawn({kPlayer, tail}, dir, {"SDL_AUDIODRIVER=dummy"}, dir + "/output.txt");
        ASSERT_GT(player, 0);
    }
    // Waits for the player's end; false when it is still running after timeout_ms.
    bool Ended(int timeout_ms) {
        if (!WaitFor(player, timeout_ms, status)) return false;
        ended = player;
        player = -1;
        return true;
    }
    std::string Output() { return ReadFile(dir + "/output.txt"); }

    std::string dir;
    pid_t player = -1;
    pid_t ended = -1;
    int status = 0;
};

// --- Bad input: a message naming the file, the line and the reason; nothing left behind. ---

struct BadInput {
    const char* name;
    std::string option_text;  // empty: no option file at all
    std::string tail;
    std::string expected_where;
    std::string expected_reason;
    void (*prepare)(const std::string& dir) = nullptr;  // after the files are written
    bool needs_root = false;
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class PlayerBadInput : public PlayerProcess, public ::testing::WithParamInterface<BadInput> {};

TEST_P(PlayerBadInput, SaysWhereAndWhyAndLeavesNothing) {
    const BadInput& c = GetParam();
    if (c.needs_root && geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
    if (!c.option_text.empty()) WriteFile(dir + "/config.kbo", c.option_text);
    WriteFile(dir + "/child.sh", "#!/bin/sh\nexit 0\n", 0755);
    WriteFile(dir + "/plain.sh", "#!/bin/sh\nexit 0\n", 0644);
    WriteFile(dir + "/noise.s3m", std::string(300, 'x'));
    std::filesystem::create_directory(dir + "/folder.kbo");
    if (c.prepare != nullptr) c.prepare(dir);
    Start(c.tail);
    ASSERT_TRUE(Ended(10000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::string out = Output();
    EXPECT_NE(out.find("kelbra.prg: " + c.expected_where), std::string::npos) << out;
    EXPECT_NE(out.find(c.expected_reason), std::string::npos) << out;
    EXPECT_FALSE(Exists(BlockPath(ended)));
}

std::string WithModule(std::string text, const std::string& module) {
    return text.replace(text.find("morkanth.s3m"), 12, module);
}

// A file of size bytes that takes no room on the disk.
void MakeSparse(const std::string& path, off_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, size) != 0) ADD_FAILURE() << "cannot make " << path;
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerBadInput,
    ::testing::Values(
        BadInput{"missing_file", "", "@config.kbo", "config.kbo: ", "No such file"},
        BadInput{"unreadable_file", "", "@folder.kbo", "folder.kbo: ", "Is a directory"},
        BadInput{"too_few_lines", "/d:SILENCE\r\n\r\n/port:$2f8\r\n", "@config.kbo",
                 "config.kbo:3: ", "eight lines were expected"},
        BadInput{"unknown_driver", OptionText("/d:ADLIB", "/f:44000", "child.sh"), "@config.kbo",
                 "config.kbo:1: ", "unknown driver \"ADLIB\""},
        BadInput{"rate_too_low", OptionText("/d:DMA-SB-STEREO", "/f:3999", "child.sh"),
                 "@config.kbo", "config.kbo:2: ", "rate 3999 is outside 4000..48000"},
        BadInput{"rate_too_high", OptionText("/d:GUS", "/f:48001", "child.sh"), "@config.kbo",
                 "config.kbo:2: ", "rate 48001 is outside 4000..48000"},
        BadInput{"missing_module", WithModule(OptionText(kSilence, "", "child.sh"), "gone.s3m"),
                 "@config.kbo", "config.kbo:8: ", "cannot read module gone.s3m: No such file"},
        BadInput{"not_a_module", WithModule(OptionText(kSilence, "", "child.sh"), "noise.s3m"),
                 "@config.kbo", "config.kbo:8: ", "module noise.s3m: not a module"},
        BadInput{"missing_child", OptionText(kSilence, "", "nothere.prg"), "@config.kbo",
                 "config.kbo:8: ", "cannot run program nothere.prg: No such file"},
        BadInput{"child_not_executable", OptionText(kSilence, "", "plain.sh"), "@config.kbo",
                 "config.kbo:8: ", "cannot run program plain.sh: Permission denied"},
        // Files of the wrong kind are refused before they are read or waited on.
        BadInput{"option_file_is_a_pipe", "", "@pipe.kbo", "pipe.kbo: ", "it is not a regular file",
                 [](const std::string& d) { mkfifo((d + "/pipe.kbo").c_str(), 0600); }},
        BadInput{"option_file_too_large", "", "@large.kbo",
                 "large.kbo: ", "it is larger than 4096 bytes",
                 [](const std::string& d) { MakeSparse(d + "/large.kbo", 1 << 20); }},
        // Whoever writes the option file chooses the program we run: only our own will do.
        BadInput{"option_file_is_a_link", OptionText(kSilence, "", "child.sh"), "@link.kbo",
                 "link.kbo: ", "it is a symbolic link",
                 [](const std::string& d) {
                     std::filesystem::create_symlink(d + "/config.kbo", d + "/link.kbo");
                 }},
        BadInput{"option_file_of_another_user", OptionText(kSilence, "", "child.sh"), "@config.kbo",
                 "config.kbo: ", "it belongs to nobody",
                 [](const std::string& d) {
                     if (chown((d + "/config.kbo").c_str(), 65534, 65534) != 0) ADD_FAILURE();
                 },
                 true},
        BadInput{"module_is_a_pipe", WithModule(OptionText(kSilence, "", "child.sh"), "m.fifo"),
                 "@config.kbo",
                 "config.kbo:8: ", "cannot read module m.fifo: it is not a regular file",
                 [](const std::string& d) { mkfifo((d + "/m.fifo").c_str(), 0600); }},
        BadInput{"module_is_a_device",
                 WithModule(OptionText(kSilence, "", "child.sh"), "/dev/null"), "@config.kbo",
                 "config.kbo:8: ", "cannot read module /dev/null: it is not a regular file"},
        BadInput{"module_too_large", WithModule(OptionText(kSilence, "", "child.sh"), "big.s3m"),
                 "@config.kbo",
                 "config.kbo:8: ", "cannot read module big.s3m: it is larger than 8388608 bytes",
                 [](const std::string& d) { MakeSparse(d + "/big.s3m", 9 << 20); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The functions and the counter, seen by a child through the demo's own link. ---

struct Driver {
    const char* name;
    std::string driver_line;
    std::string rate_line;
};

void PrintTo(const Driver& d, std::ostream* os) {
    *os << d.name;
}

class PlayerDrivers : public PlayerProcess, public ::testing::WithParamInterface<Driver> {};

TEST_P(PlayerDrivers, FunctionsHoldRewindAndPlayTheCounter) {
    const Driver& d = GetParam();
    WriteFile(dir + "/config.kbo", OptionText(d.driver_line, d.rate_line, "probe.prg"));
    WriteFile(dir + "/probe.prg", std::string("#!/bin/sh\nexec ") + PROBE_PATH + " functions\n",
              0755);
    Start();
    ASSERT_TRUE(Ended(20000));
    std::string out = Output();
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("ok\n"), std::string::npos) << out;
    EXPECT_FALSE(Exists(BlockPath(ended)));
}

// A child that never calls: the music is held at its start for two seconds, then plays; the
// block is its owner's alone; the player ends with the child's status.
TEST_P(PlayerDrivers, ChildThatNeverAsksHearsTheMusicAfterTwoSeconds) {
    const Driver& d = GetParam();
    WriteFile(dir + "/config.kbo", OptionText(d.driver_line, d.rate_line, "quiet.sh"));
    WriteFile(dir + "/quiet.sh",
              "#!/bin/sh\n"
              "b=/dev/shm/kelbra-$PPID\n"
              "date +%s%N > start.txt\n"
              "stat -c %a $b > mode.txt\n"
              "sleep 1; od -An -tu4 -j4 -N4 $b > held.txt\n"
              "sleep 2.5; date +%s%N > read.txt; od -An -tu4 -j4 -N4 $b > playing.txt\n"
              "exit 7\n",
              0755);
    Start();
    ASSERT_TRUE(Ended(20000));
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(std::stoi(ReadFile(dir + "/mode.txt")), 600);
    EXPECT_EQ(std::stoul(ReadFile(dir + "/held.txt")), 0u);
    // Playing from two seconds after the child's start: 50 units a second since then, within
    // the time the shell takes to start and 6 % for sound paced by whole milliseconds.
    double seconds = static_cast<double>(std::stoll(ReadFile(dir + "/read.txt")) -
                                         std::stoll(ReadFile(dir + "/start.txt"))) /
                     1e9;
    double expected = (seconds - 2.0) * 50.0;
    double playing = static_cast<double>(std::stoul(ReadFile(dir + "/playing.txt")));
    EXPECT_GE(playing, expected * 0.94 - 3) << seconds << " s";
    EXPECT_LE(playing, expected * 1.06 + 8) << seconds << " s";
    EXPECT_FALSE(Exists(BlockPath(ended)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerDrivers,
                         ::testing::Values(Driver{"no_sound", kSilence, ""},
                                           Driver{"sb_mono", "/d:DMA-SB-MONO", "/f:22050"},
                                           Driver{"sb_pro", "/d:DMA-SB-STEREO", "/f:44100"},
                                           Driver{"gus_low_rate", "/d:GUS", "/f:6000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a sound device the player says so in one line of its own and plays on in silence; the
// sound library's own complaints (an ALSA set-up with no devices at all) stay unprinted.
TEST_F(PlayerProcess, WithoutSoundDeviceSaysSoInOneLine) {
    WriteFile(dir + "/config.kbo", OptionText("/d:GUS", "/f:44100", "child.sh"));
    WriteFile(dir + "/child.sh", "#!/bin/sh\nexit 0\n", 0755);
    WriteFile(dir + "/no-devices.conf", "");
    player = Spawn({kPlayer, "@config.kbo"}, dir,
                   {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + dir + "/no-devices.conf"},
                   dir + "/output.txt");
    ASSERT_TRUE(Ended(10000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out = Output();
    EXPECT_EQ(out.rfind("kelbra.prg: no sound device (", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
}

// --- What the device is given: channels, rate and volume as the options ask. ---

struct Sound {
    const char* name;
    std::string driver_line;
    int rate;
    int volume;
    int channels;
};

void PrintTo(const Sound& s, std::ostream* os) {
    *os << s.name;
}

// The loudest sample of the tiny module's first second, rendered here at full volume.
float ReferencePeak(int rate, int channels) {
    std::vector<uint8_t> bytes = MakeTinyModule();
    openmpt_module* m = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<float> out(static_cast<size_t>(rate * channels));
    if (channels == 1) {
        openmpt_module_read_float_mono(m, rate, static_cast<size_t>(rate), out.data());
    } else {
        openmpt_module_read_interleaved_float_stereo(m, rate, static_cast<size_t>(rate),
                                                     out.data());
    }
    openmpt_module_destroy(m);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
}

class PlayerSound : public PlayerProcess, public ::testing::WithParamInterface<Sound> {};

TEST_P(PlayerSound, DeviceGetsChannelsRateAndVolume) {
    const Sound& c = GetParam();
    WriteFile(dir + "/config.kbo",
              OptionText(c.driver_line, "/f:" + std::to_string(c.rate), "quiet.sh", c.volume));
    // Calls nothing: held in silence for two seconds, then the music.
    WriteFile(dir + "/quiet.sh", "#!/bin/sh\nsleep 3.5\n", 0755);
    std::string heard = dir + "/heard.raw";
    const int64_t t0 = MonotonicNs();
    player = Spawn({kPlayer, "@config.kbo"}, dir,
                   {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + heard}, dir + "/output.txt");
    ASSERT_TRUE(Ended(20000));
    const int64_t t1 = MonotonicNs();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
    double seconds = static_cast<double>(t1 - t0) / 1e9;

    std::string raw = ReadFile(heard);
    size_t frame_bytes = sizeof(float) * static_cast<size_t>(c.channels);
    ASSERT_EQ(raw.size() % frame_bytes, 0u);
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    size_t frames = samples.size() / static_cast<size_t>(c.channels);
    // The disk driver paces its buffers by whole milliseconds, so it runs a little fast.
    EXPECT_GE(static_cast<double>(frames), 0.80 * c.rate * seconds);
    EXPECT_LE(static_cast<double>(frames), 1.15 * c.rate * seconds);

    size_t held = static_cast<size_t>(c.rate * 3 / 2 * c.channels);  // the first 1.5 s
    ASSERT_GT(samples.size(), held + static_cast<size_t>(c.rate * c.channels));
    float held_peak = 0, peak = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        float& p = i < held ? held_peak : peak;
        p = std::max(p, std::fabs(samples[i]));
    }
    EXPECT_EQ(held_peak, 0.0f);
    float expected = ReferencePeak(c.rate, c.channels) * static_cast<float>(c.volume) / 100.0f;
    EXPECT_NEAR(peak, expected, 0.05f * ReferencePeak(c.rate, c.channels) + 1e-6f);
    if (c.volume > 0) {
        EXPECT_GT(peak, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerSound,
    ::testing::Values(Sound{"sb_mono_22000", "/d:DMA-SB-MONO", 22000, 80, 1},
                      Sound{"sb_pro_44100_full", "/d:DMA-SB-STEREO", 44100, 100, 2},
                      Sound{"gus_8000_quarter", "/d:GUS", 8000, 25, 2},
                      Sound{"sb_pro_silent_volume", "/d:DMA-SB-STEREO", 16000, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Ended from outside, the player takes its child with it. ---

struct Ending {
    const char* name;
    int signal;
    const char* child_script;
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

class PlayerEnded : public PlayerProcess, public ::testing::WithParamInterface<Ending> {};

TEST_P(PlayerEnded, TakesTheChildDownAndRemovesTheBlock) {
    const Ending& e = GetParam();
    WriteFile(dir + "/config.kbo", OptionText("/d:DMA-SB-STEREO", "/f:44100", "child.sh"));
    WriteFile(dir + "/child.sh", e.child_script, 0755);
    Start();
    std::vector<pid_t> children;
    for (int i = 0; i < 100 && children.empty(); ++i) {
        SleepMs(20);
        children = ChildrenOf(player);
    }
    ASSERT_EQ(children.size(), 1u);
    ASSERT_TRUE(Exists(BlockPath(player)));
    SleepMs(300);
    kill(player, e.signal);
    ASSERT_TRUE(Ended(10000));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), e.signal);
    EXPECT_FALSE(Alive(children[0]));
    EXPECT_FALSE(Exists(BlockPath(ended)));
}

const char kSleeper[] = "#!/bin/sh\nexec sleep 30\n";
const char kStubborn[] = "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 0.1; done\n";

INSTANTIATE_TEST_SUITE_P(Cases, PlayerEnded,
                         ::testing::Values(Ending{"term", SIGTERM, kSleeper},
                                           Ending{"interrupt", SIGINT, kSleeper},
                                           Ending{"hangup", SIGHUP, kSleeper},
                                           Ending{"child_ignores_term", SIGTERM, kStubborn}),
                         [](const auto& info) { return std::string(info.param.name); });

// Killed outright, the player cannot clean up itself, but its child does not outlive it (a demo
// without its player would wait for a clock that stands still) and its keeper removes the block.
TEST_F(PlayerProcess, KilledOutrightTheChildGoesToo) {
    WriteFile(dir + "/config.kbo", OptionText(kSilence, "", "child.sh"));
    WriteFile(dir + "/child.sh", kStubborn, 0755);
    Start();
    std::vector<pid_t> children;
    for (int i = 0; i < 100 && children.empty(); ++i) {
        SleepMs(20);
        children = ChildrenOf(player);
    }
    ASSERT_EQ(children.size(), 1u);
    kill(player, SIGKILL);
    ASSERT_TRUE(Ended(10000));
    for (int i = 0; i < 100 && Alive(children[0]); ++i) SleepMs(20);
    EXPECT_FALSE(Alive(children[0]));
    // Its block goes too: the keeper removes it when the player is gone.
    for (int i = 0; i < 250 && access(BlockPath(ended).c_str(), F_OK) == 0; ++i) SleepMs(20);
    EXPECT_NE(access(BlockPath(ended).c_str(), F_OK), 0);
}

// A block that another user made in advance at the player's process id cannot be removed by the
// player; it says whose it is.
TEST_F(PlayerProcess, BlockPlantedByAnotherUserIsNamed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "running the player as one user and planting as another "
                        "needs root";
    struct stat shm;
    if (stat("/dev/shm", &shm) != 0 || (shm.st_mode & S_ISVTX) == 0)
        GTEST_SKIP() << "/dev/shm lets anyone remove anyone's block";
    // The player runs as nobody, the block is daemon's.
    WriteFile(dir + "/config.kbo", OptionText(kSilence, "", "child.sh"));
    WriteFile(dir + "/child.sh", "#!/bin/sh\nexit 0\n", 0755);
    ASSERT_EQ(chown((dir + "/config.kbo").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    player = fork();
    if (player == 0) {
        close(go[1]);
        int out = open((dir + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        char byte;
        if (read(go[0], &byte, 1) != 1 || chdir(dir.c_str()) != 0 || setgroups(0, nullptr) != 0 ||
            setgid(65534) != 0 || setuid(65534) != 0)
            _exit(126);
        execl(kPlayer.c_str(), "kelbra.prg", "@config.kbo", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(go[0]);
    char name[32];
    PlayerBlockName(name, sizeof name, player);
    int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fchown(fd, 1, 1), 0);
    close(fd);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    bool ended = Ended(10000);
    shm_unlink(name);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << Output();
    EXPECT_NE(Output().find("kelbra.prg: cannot create the shared block " + std::string(name) +
                            ": one of that name already belongs to daemon (uid 1)"),
              std::string::npos)
        << Output();
}

// --- The installation check: only the parent's block with the right answer words counts. ---

struct Check {
    const char* name;
    bool make_block;
    uint16_t bx, cx;
    const char* expected;
};

void PrintTo(const Check& c, std::ostream* os) {
    *os << c.name;
}

class InstallationCheck : public PlayerProcess, public ::testing::WithParamInterface<Check> {};

TEST_P(InstallationCheck, FindsOnlyTheParentsPlayer) {
    const Check& c = GetParam();
    char name[32];
    PlayerBlockName(name, sizeof name, getpid());
    if (c.make_block) {
        PlayerBlock* block = MakePlayerBlock(getpid(), c.bx, c.cx);
        ASSERT_NE(block, nullptr);
        munmap(block, kPlayerBlockBytes);
    }
    pid_t probe = Spawn({PROBE_PATH, "detect"}, dir, {}, dir + "/output.txt");
    int probe_status = 0;
    bool done = WaitFor(probe, 10000, probe_status);
    if (c.make_block) shm_unlink(name);
    ASSERT_TRUE(done);
    EXPECT_EQ(Output(), std::string(c.expected) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallationCheck,
    ::testing::Values(Check{"no_block", false, 0, 0, "no player"},
                      Check{"wrong_words", true, kPlayerAnswerBx, 0x1234, "no player"},
                      Check{"right_words", true, kPlayerAnswerBx, kPlayerAnswerCx, "player"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
