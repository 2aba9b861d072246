// What morkanth-record does with files of the wrong kind: a --wav that cannot be written leaves
// what was there (a device, a link) as it was, a stopped --video leaves no part files, and a
// module or volume that is no file to read is refused before the show runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string output;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Starts the recorder in dir with args; its output goes to dir/../output.txt.
pid_t Start(const std::string& dir, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        int out = open((dir + "/../output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> argv = {const_cast<char*>(RECORD_BIN)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

Outcome Finish(const std::string& dir, pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, ReadText(dir + "/../output.txt")};
}

// A show folder of links to the built show's files, inside a scratch folder of its own.
class RecordFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch = MakeScratchDir("record-files");
        ASSERT_FALSE(scratch.empty());
        show = scratch + "/show";
        fs::create_directory(show);
        for (const char* name : {"morkanth.vol", "virtual.vol", "morkanth.s3m"})
            fs::create_symlink(std::string(SHOW_DIR) + "/" + name, show + "/" + name);
    }
    void TearDown() override {
        // A recorder that a failed test left running is stopped as a viewer would stop it.
        if (running > 0 && waitpid(running, nullptr, WNOHANG) == 0) {
            kill(running, SIGTERM);
            waitpid(running, nullptr, 0);
        }
    }

    // Names in folder that the recorder made and did not finish.
    std::vector<std::string> PartFiles(const std::string& folder) {
        std::vector<std::string> parts;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename().string().find("part") != std::string::npos)
                parts.push_back(e.path().filename());
        }
        return parts;
    }

    std::string scratch, show;
    pid_t running = -1;
};

// --- A soundtrack that cannot be written: nothing that was there is removed. ---

struct WavTarget {
    const char* name;
    bool (*make)(const std::string& path);  // false: cannot be made here
};

void PrintTo(const WavTarget& t, std::ostream* os) {
    *os << t.name;
}

class WavThatCannotBeWritten : public RecordFiles,
                               public ::testing::WithParamInterface<WavTarget> {};

TEST_P(WavThatCannotBeWritten, LeavesTheTargetAsItWas) {
    const std::string target = scratch + "/sound.wav";
    if (!GetParam().make(target)) GTEST_SKIP() << "cannot make a device node here";
    struct stat before;
    ASSERT_EQ(lstat(target.c_str(), &before), 0);
    Outcome r = Finish(show, Start(show, {"--wav", target, "--to", "100"}));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
    struct stat after;
    ASSERT_EQ(lstat(target.c_str(), &after), 0) << "the target was removed";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(PartFiles(scratch), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WavThatCannotBeWritten,
    ::testing::Values(WavTarget{"link_to_a_full_device",
                                [](const std::string& path) {
                                    fs::create_symlink("/dev/full", path);
                                    return true;
                                }},
                      // A device node of the full device's kind, as root has one to hand.
                      WavTarget{"full_device",
                                [](const std::string& path) {
                                    return geteuid() == 0 &&
                                           mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Through a link, the file that it leads to is replaced whole; the link stays a link.
TEST_F(RecordFiles, WavThroughALinkReplacesTheFileItLeadsTo) {
    const std::string file = scratch + "/kept.wav";
    std::ofstream(file) << "an older take";
    chmod(file.c_str(), 0640);
    fs::create_symlink(file, scratch + "/link.wav");
    Outcome r = Finish(show, Start(show, {"--wav", scratch + "/link.wav", "--to", "100"}));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_symlink(scratch + "/link.wav"));
    EXPECT_EQ(ReadText(file).substr(0, 4), "RIFF");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(PartFiles(scratch), std::vector<std::string>{});
}

// --- A video stopped on the way leaves no half-made files and no encoder behind. ---

class VideoStopped : public RecordFiles, public ::testing::WithParamInterface<int> {};

TEST_P(VideoStopped, LeavesNoPartFiles) {
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "no ffmpeg";
    const std::string video = scratch + "/show.mp4";
    pid_t recorder = running = Start(show, {"--video", video});
    const std::string part = video + ".video-part";
    for (int i = 0; i < 1000 && !(fs::exists(part) && fs::file_size(part) > 0); ++i) SleepMs(20);
    ASSERT_TRUE(fs::exists(part)) << ReadText(scratch + "/output.txt");
    std::string children = ReadText("/proc/" + std::to_string(recorder) + "/task/" +
                                    std::to_string(recorder) + "/children");
    pid_t encoder = std::atoi(children.c_str());
    ASSERT_GT(encoder, 0);

    kill(recorder, GetParam());
    Outcome r = Finish(show, recorder);
    running = -1;
    EXPECT_EQ(r.status, 128 + GetParam()) << r.output;
    EXPECT_EQ(PartFiles(scratch), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(video));
    // The encoder is gone: killed, it is reaped by whoever adopted it.
    bool gone = false;
    for (int i = 0; i < 250 && !gone; ++i) {
        std::string stat = ReadText("/proc/" + std::to_string(encoder) + "/stat");
        size_t close = stat.rfind(')');
        gone = stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z');
        if (!gone) SleepMs(20);
    }
    EXPECT_TRUE(gone);
}

INSTANTIATE_TEST_SUITE_P(Signals, VideoStopped, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "term" : "interrupt");
                         });

// --- Show files of the wrong kind are refused before the show runs. ---

struct WrongFile {
    const char* name;
    const char* file;
    void (*make)(const std::string& path);
    const char* says;
};

void PrintTo(const WrongFile& w, std::ostream* os) {
    *os << w.name;
}

class ShowFileOfTheWrongKind : public RecordFiles,
                               public ::testing::WithParamInterface<WrongFile> {};

TEST_P(ShowFileOfTheWrongKind, IsNamedBeforeTheShowRuns) {
    const WrongFile& w = GetParam();
    const std::string path = show + "/" + w.file;
    fs::remove(path);
    w.make(path);
    Outcome r = Finish(
        show, Start(show, {"--wav", scratch + "/sound.wav", "--frames", scratch + "/frames"}));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(std::string("morkanth-record: ") + w.says), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(scratch + "/frames/frame-00000.png")) << "the show ran";
    EXPECT_FALSE(fs::exists(scratch + "/sound.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShowFileOfTheWrongKind,
    ::testing::Values(
        WrongFile{"module_is_a_folder", "morkanth.s3m",
                  [](const std::string& p) { fs::create_directory(p); },
                  "cannot read ./morkanth.s3m: it is a folder"},
        WrongFile{"module_is_no_module", "morkanth.s3m",
                  [](const std::string& p) { std::ofstream(p) << std::string(4000, 'x'); },
                  "cannot play ./morkanth.s3m"},
        // Shorter than its directory: the demo would end before the show; the file and the
        // first entry it cuts are named instead.
        WrongFile{"volume_cut_short", "morkanth.vol",
                  [](const std::string& p) {
                      std::string whole = ReadText(std::string(SHOW_DIR) + "/morkanth.vol");
                      std::ofstream(p, std::ios::binary) << whole.substr(0, 500000);
                  },
                  "cannot read ./morkanth.vol: it is cut short at entry 17: 500000 bytes of the "
                  "978913"},
        // A pipe would be waited on for ever.
        WrongFile{"volume_is_a_pipe", "morkanth.vol",
                  [](const std::string& p) { mkfifo(p.c_str(), 0600); },
                  "cannot read ./morkanth.vol: it is not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
