// What morkanth-record's video, GIF and sound look like from outside: the frames they hold
// against the show's own frames, the file's layout and tags, and the light of every source row
// and column through the encoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../window/light_measure.h"
#include "platform/vga.h"
#include "platform/virtual/virtual_machine.h"
#include "record/video_pipe.h"
#include "record/video_scale.h"
#include "support/process_util.h"

namespace {

constexpr size_t kFrameBytes = 192000;

bool HaveTools() {
    return std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") == 0;
}

int Record(const std::string& args) {
    return std::system(
        ("cd '" SHOW_DIR "' && '" RECORD_BIN "' " + args + " >/dev/null 2>&1").c_str());
}

// Every frame of a picture file decoded by ffmpeg as 320 x 200 RGB (at rate a second if given).
std::vector<uint8_t> Decode(const std::string& path, const std::string& filter,
                            const std::string& dir) {
    std::string raw = dir + "/decoded.rgb";
    Shell("ffmpeg -v error -y -i " + path + " -an" + (filter.empty() ? "" : " -vf " + filter) +
          " -f rawvideo -pix_fmt rgb24 " + raw);
    std::string bytes = ReadFile(raw);
    return {bytes.begin(), bytes.end()};
}

// The show's frames of a clock range, as the recorder's PNG frames hold them.
std::vector<uint8_t> ShowFrames(const std::string& range, const std::string& dir) {
    EXPECT_EQ(Record("--frames " + dir + "/frames " + range), 0);
    return Decode(dir + "/frames/frame-%05d.png", "", dir);
}

const uint8_t* Frame(const std::vector<uint8_t>& frames, size_t i) {
    return frames.data() + i * kFrameBytes;
}

double MeanSquaredError(const uint8_t* a, const uint8_t* b) {
    double sum = 0;
    for (size_t i = 0; i < kFrameBytes; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum / kFrameBytes;
}

// The show frame on screen at output frame k of a rate of fps: the last that began by then.
size_t ShownAt(size_t k, int fps) {
    return static_cast<size_t>(static_cast<int64_t>(k) * kTicksPerSecond / (fps * kRetraceTicks));
}

TEST(RecordGif, EveryFrameIsTheShowFrameOnScreenExactly) {
    if (!HaveTools()) GTEST_SKIP() << "no ffmpeg";
    std::string dir = MakeScratchDir();
    // The flash at 700 and the palette's way back: whole-screen palette changes and still frames.
    const std::string range = "--from 680 --to 760";
    ASSERT_EQ(Record("--gif " + dir + "/clip.gif " + range), 0);
    std::vector<uint8_t> show = ShowFrames(range, dir);
    std::vector<uint8_t> gif = Decode(dir + "/clip.gif", "fps=50", dir);
    size_t show_frames = show.size() / kFrameBytes, gif_frames = gif.size() / kFrameBytes;
    ASSERT_GT(show_frames, 100u);
    // 50 frames a second over the show frames' time.
    EXPECT_NEAR(static_cast<double>(gif_frames), show_frames * 50 / 70.086, 1.5);
    for (size_t k = 0; k < gif_frames; ++k) {
        size_t i = ShownAt(k, 50);
        ASSERT_LT(i, show_frames);
        ASSERT_EQ(MeanSquaredError(Frame(gif, k), Frame(show, i)), 0) << "GIF frame " << k;
    }
    std::filesystem::remove_all(dir);
}

TEST(RecordGif, WantsAClockRange) {
    EXPECT_NE(Record("--gif /tmp/never.gif"), 0);
}

TEST(RecordVideo, SixtyFramesASecondShowTheFrameOnScreenAtEachInstant) {
    if (!HaveTools()) GTEST_SKIP() << "no ffmpeg";
    std::string dir = MakeScratchDir();
    // The first flight: every show frame differs from the one before. At 5 x 6 each source
    // pixel is a block of its own, so scaling back gives the frame.
    const std::string range = "--from 1600 --to 1650";
    ASSERT_EQ(Record("--video " + dir + "/clip.mp4 --fps 60 --scale 5 " + range), 0);
    std::string probe = Shell(
        "ffprobe -v error -select_streams v -show_entries "
        "stream=r_frame_rate,nb_frames -of csv=p=0 " +
        dir + "/clip.mp4");
    EXPECT_EQ(probe.substr(0, 5), "60/1,") << probe;
    std::vector<uint8_t> show = ShowFrames(range, dir);
    std::vector<uint8_t> video = Decode(dir + "/clip.mp4", "scale=320:200:flags=area", dir);
    size_t show_frames = show.size() / kFrameBytes, video_frames = video.size() / kFrameBytes;
    ASSERT_GT(video_frames, 50u);
    // Each output frame is closest to the show frame on screen at its instant; the video runs
    // on by a short fade of the sound, on the last frame. The flight draws a new frame every
    // other refresh or so.
    int matched = 0;
    for (size_t k = 0; k < video_frames; ++k) {
        size_t want = std::min(ShownAt(k, 60), show_frames - 1);
        size_t best = 0;
        for (size_t i = 0; i < show_frames; ++i) {
            if (MeanSquaredError(Frame(video, k), Frame(show, i)) <
                MeanSquaredError(Frame(video, k), Frame(show, best)))
                best = i;
        }
        // Show frames that repeat the one before are as good a match.
        matched += MeanSquaredError(Frame(video, k), Frame(show, want)) <=
                   MeanSquaredError(Frame(video, k), Frame(show, best));
    }
    EXPECT_GE(matched, static_cast<int>(video_frames) - 2) << "of " << video_frames;
    std::filesystem::remove_all(dir);
}

// The sound of a video runs past the picture: to a short fade after a range, the picture on its
// last frame meanwhile; the index comes first and the colours are tagged as converted.
TEST(RecordVideo, FileStreamsIsTaggedAndEndsOnAFade) {
    if (!HaveTools()) GTEST_SKIP() << "no ffmpeg";
    std::string dir = MakeScratchDir();
    ASSERT_EQ(Record("--video " + dir + "/clip.mp4 --wav " + dir + "/clip.wav --from 700 --to 900"),
              0);
    std::string probe = Shell(
        "ffprobe -v error -show_entries stream=codec_name,width,height,"
        "color_space,color_primaries,color_transfer,color_range "
        "-of csv=p=0 " +
        dir + "/clip.mp4");
    EXPECT_NE(probe.find("h264,1280,960,tv,smpte170m,smpte170m,smpte170m"), std::string::npos)
        << probe;
    EXPECT_NE(probe.find("aac"), std::string::npos) << probe;
    // Top-level boxes: moov before mdat.
    std::string mp4 = ReadFile(dir + "/clip.mp4");
    EXPECT_LT(mp4.find("moov"), mp4.find("mdat"));
    // 200 units are 4 s, then half a second of fade: the last 50 ms are near silence.
    std::string wav = ReadFile(dir + "/clip.wav");
    ASSERT_GT(wav.size(), 44u);
    size_t samples = (wav.size() - 44) / 4;
    EXPECT_NEAR(static_cast<double>(samples), 4.5 * 48000, 48000 / 60);
    int peak = 0;
    for (size_t i = samples - 2400; i < samples; ++i) {
        for (int c = 0; c < 2; ++c) {
            auto v = static_cast<int16_t>(static_cast<uint8_t>(wav[44 + 4 * i + 2 * c]) |
                                          (static_cast<uint8_t>(wav[45 + 4 * i + 2 * c]) << 8));
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
    }
    EXPECT_LT(peak, 32768 / 10) << "the last 50 ms are no fade";
    std::filesystem::remove_all(dir);
}

// Stripes of white and black source rows, then columns, through the recorder's own scaling and
// encoder at the default size: every source row and column keeps the same sum of values. (The
// encoder's error on stripes this fine, largest next to white, puts the light itself within
// about 10 %.)
TEST(RecordVideo, EverySourceRowAndColumnGivesTheSameLight) {
    std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty() || !HaveTools()) GTEST_SKIP() << "no ffmpeg";
    std::string dir = MakeScratchDir();
    uint8_t dac[768] = {};
    dac[3] = dac[4] = dac[5] = 63;
    for (auto [w, h] : {std::pair{1280, 960}}) {
        for (bool columns : {false, true}) {
            std::vector<double> values, linear;
            for (int parity : {0, 1}) {
                std::vector<uint8_t> memory = StripePattern(columns, parity), rgb(960 * size_t(h));
                VideoScaler scaler;
                InitVideoScaler(scaler, h);
                ScaleVideoFrame(scaler, memory.data(), dac, rgb.data());
                VideoPipe pipe;
                std::string error, path = dir + "/stripes.mp4";
                ASSERT_TRUE(OpenVideoPipe(pipe, ffmpeg, path, w, h, FrameRate{}, error)) << error;
                for (int i = 0; i < 10; ++i) ASSERT_TRUE(WriteVideoFrame(pipe, rgb.data()));
                ASSERT_TRUE(CloseVideoPipe(pipe, error)) << error;
                std::string raw = dir + "/stripes.rgb";
                Shell("ffmpeg -v error -y -i " + path + " -frames:v 1 -f rawvideo -pix_fmt rgb24 " +
                      raw);
                std::string bytes = ReadFile(raw);
                ASSERT_EQ(bytes.size(), size_t(w) * h * 3);
                AddStripeLight(reinterpret_cast<const uint8_t*>(bytes.data()), w, h, columns,
                               parity, values, linear);
            }
            Spread s = SpreadOf(values, linear);
            std::printf(
                "mp4 %d x %d %s: light per source %s within %.1f %% (values), %.1f %% (linear)\n",
                w, h, columns ? "columns" : "rows", columns ? "column" : "row", 100 * s.values,
                100 * s.linear);
            EXPECT_LT(s.values, 0.05) << w << "x" << h << (columns ? " columns" : " rows");
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
