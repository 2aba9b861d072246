// morkanth-record driven as a viewer runs it, in the show folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

struct RecordRun {
    int status;
    std::string output;  // stdout and stderr together
};

RecordRun Record(const std::string& args, const std::string& env = "") {
    std::string command = "cd '" SHOW_DIR "' && " + env + " '" RECORD_BIN "' " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of this test's own, so that runs in other build folders do not meet.
std::string TempDir() {
    std::string dir = MakeScratchDir("record");
    return dir.empty() ? "/tmp" : dir;
}

bool HaveModule() {
    return !ReadAll(SHOW_DIR "/morkanth.s3m").empty();
}

TEST(RecordOptions, BadOptionsAreNamedAndRefused) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--colour", "unknown option --colour"}, {"--scale 0", "--scale"},
        {"--scale", "--scale needs a value"},    {"--from 500 --to 100", "--from lies after --to"},
        {"--esc-at soon", "--esc-at"},
    };
    for (const Case& c : cases) {
        RecordRun r = Record(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
    }
}

TEST(RecordOptions, VideoWithoutFfmpegSaysSoBeforeAnyWork) {
    std::string video = TempDir() + "/no-ffmpeg.mp4";
    RecordRun r = Record("--video " + video, "PATH=/nonexistent");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("ffmpeg"), std::string::npos) << r.output;
    EXPECT_TRUE(ReadAll(video).empty());
}

TEST(RecordOptions, FramesIntoAFolderThatCannotBeMadeSaysSo) {
    RecordRun r = Record("--frames /dev/null/frames");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("/dev/null/frames"), std::string::npos) << r.output;
}

// What a run printed, without its progress lines (their times left vary).
std::string WithoutProgress(const std::string& output) {
    std::string kept, line;
    for (char c : output) {
        line += c;
        if (c != '\n') continue;
        if (line.find("% done") == std::string::npos) kept += line;
        line.clear();
    }
    return kept + line;
}

TEST(Record, HashesAreTheSameOnEveryRun) {
    RecordRun a = Record("--hash");
    RecordRun b = Record("--hash");
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(WithoutProgress(a.output), WithoutProgress(b.output));
    EXPECT_NE(a.output.find("scene 11 frames"), std::string::npos);
    EXPECT_NE(a.output.find("show frames"), std::string::npos);
}

TEST(Record, FramesOfAClockRangeArePngFilesNumberedFromZero) {
    std::string dir = TempDir() + "/frames";
    RecordRun r = Record("--frames " + dir + " --from 700 --to 720");
    ASSERT_EQ(r.status, 0) << r.output;
    // 20 clock units at 50 a second, 70.086 refreshes a second: 28 frames, give or take one.
    int count = 0;
    while (!ReadAll(dir + "/frame-" + std::string(5 - std::to_string(count).size(), '0') +
                    std::to_string(count) + ".png")
                .empty()) {
        ++count;
    }
    EXPECT_GE(count, 27);
    EXPECT_LE(count, 29);
    std::vector<uint8_t> png = ReadAll(dir + "/frame-00000.png");
    ASSERT_GE(png.size(), 26u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // IHDR: width 320, height 200, 8 bits, colour type 2 (RGB)
    EXPECT_EQ(png[18] * 256 + png[19], 320);
    EXPECT_EQ(png[22] * 256 + png[23], 200);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2);
    EXPECT_NE(r.output.find("wrote " + std::to_string(count) + " frames"), std::string::npos);
}

// Through a pipe, progress comes as a line every 5 %, with the time left.
TEST(Record, ProgressThroughAPipeIsALineEveryFivePercent) {
    RecordRun r = Record("--hash --to 1000");
    ASSERT_EQ(r.status, 0) << r.output;
    for (int percent = 5; percent <= 100; percent += 5) {
        EXPECT_NE(r.output.find("morkanth-record: " + std::to_string(percent) + " % done"),
                  std::string::npos)
            << percent << "\n"
            << r.output;
    }
    EXPECT_NE(r.output.find(" left\n"), std::string::npos) << r.output;
}

TEST(Record, SoundtrackCoversTheFramesWrittenTheSameOnEveryRun) {
    if (!HaveModule()) GTEST_SKIP() << "no morkanth.s3m in the show folder";
    std::string path = TempDir() + "/sound.wav";
    RecordRun r = Record("--wav " + path + " --from 1000 --to 1500");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<uint8_t> wav = ReadAll(path);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // 500 units are 10 s, and half a second of fade after the last frame: 504000 stereo 16-bit
    // sample frames, within a refresh.
    double frames = static_cast<double>(wav.size() - 44) / 4;
    EXPECT_NEAR(frames, 504000, 48000 / 70 + 1);
    // The soundtrack is as repeatable as the frames: a second run writes the same bytes.
    std::string again = TempDir() + "/again.wav";
    ASSERT_EQ(Record("--wav " + again + " --from 1000 --to 1500").status, 0);
    EXPECT_TRUE(ReadAll(again) == wav) << "two runs wrote different soundtracks";
}

TEST(Record, VideoIsH264AtTheRefreshRateWithAacSound) {
    if (!HaveModule()) GTEST_SKIP() << "no morkanth.s3m in the show folder";
    if (std::system("command -v ffprobe >/dev/null") != 0) GTEST_SKIP() << "no ffprobe";
    std::string video = TempDir() + "/show.mp4";
    RecordRun r = Record("--video " + video + " --from 100 --to 300");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string probe_command =
        "ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate -of csv=p=0 " +
        video;
    FILE* p = popen(probe_command.c_str(), "r");
    std::string probe;
    char line[256];
    while (fgets(line, sizeof line, p) != nullptr) probe += line;
    pclose(p);
    EXPECT_NE(probe.find("h264,1280,960,125875/1796"), std::string::npos) << probe;
    EXPECT_NE(probe.find("aac"), std::string::npos) << probe;
    // The sound, encoded while the show ran, lasts as long as the video: 200 units, 4 s, and
    // half a second of fade on the last frame.
    FILE* d =
        popen(("ffprobe -v error -show_entries stream=duration -of csv=p=0 " + video).c_str(), "r");
    std::vector<double> durations;
    double seconds = 0;
    while (fscanf(d, "%lf", &seconds) == 1) durations.push_back(seconds);
    pclose(d);
    ASSERT_EQ(durations.size(), 2u);
    EXPECT_NEAR(durations[0], 4.5, 0.03);
    EXPECT_NEAR(durations[1], durations[0], 0.03);
    for (const char* part : {".video-part", ".sound-part.m4a"})
        EXPECT_TRUE(ReadAll(video + part).empty()) << part << " left behind";
}

}  // namespace
