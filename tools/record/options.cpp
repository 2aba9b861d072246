/*
 * Fills a RecordOptions from the command line, then checks what no single option can show.
 * ReadCommandLine goes by a table of names and hands each option to a lambda that stores its
 * value, or has WholeNumber check its range first. Fields that no option touches keep their
 * defaults, and the checks at the end and RunRecorder read those defaults as not given.
 */
#include "record/options.h"

#include <vector>

#include "common/command_line.h"

namespace {

// The limits given here are plain text: they must be changed together with those passed to
// WholeNumber below.
const char kRecordUsage[] =
    "usage: morkanth-record [options]   (run in the show folder)\n"
    "  --video FILE     MP4 (H.264 at 70.086 frames a second, AAC sound) through ffmpeg\n"
    "  --fps N          video frames a second (1 to 70; default the show's own 70.086)\n"
    "  --frames DIR     every frame as DIR/frame-NNNNN.png (320 x 200, RGB)\n"
    "  --wav FILE       the soundtrack, 16-bit stereo 48 kHz, as the video has it\n"
    "  --gif FILE       animated GIF of the frames of --from/--to, in the show's colours\n"
    "  --scale N        video size: N times 320 wide, 4:3, sharp (default 4: 1280 x 960)\n"
    "  --from U --to U  write only the frames whose clock lies in [U, U)\n"
    "  --esc-at U       press Esc when the clock reaches U and keep it down\n"
    "  --hash           print the frame count and sha256 of each scene and of the show\n"
    "  --bench          print the CPU time per frame of each scene and of the show\n"
    "  --help, --version\n";

const ProgramUsage kRecordProgram = {"morkanth-record", kRecordUsage};

}  // namespace

RecordOptions ReadRecordOptions(int argc, char** argv) {
    RecordOptions options;
    // True marks an option with a value; the lambda reads value for those alone.
    std::vector<std::string> operands =
        ReadCommandLine(argc, argv, kRecordProgram,
                        {{"video", true},
                         {"frames", true},
                         {"wav", true},
                         {"gif", true},
                         {"fps", true},
                         {"scale", true},
                         {"from", true},
                         {"to", true},
                         {"esc-at", true},
                         {"hash", false},
                         {"bench", false}},
                        [&](std::string_view name, const char* value) -> std::string {
                            std::string option = "--" + std::string(name);
                            if (name == "video") options.video = value;
                            if (name == "frames") options.frames = value;
                            if (name == "wav") options.wav = value;
                            if (name == "gif") options.gif = value;
                            // The show's own rate by its name, or a whole number of frames.
                            if (name == "fps" && std::string_view(value) == "70.086") {
                                // 0 makes RunRecorder keep FrameRate's default of 125875 / 1796.
                                // The return comes before WholeNumber, which takes whole numbers
                                // from 1 to 70.
                                options.fps = 0;
                                return {};
                            }
                            if (name == "fps")
                                return WholeNumber(option, value, 1, 70, options.fps);
                            if (name == "hash") options.hash = true;
                            if (name == "bench") options.bench = true;
                            // At 16 the video is 5120 x 3840.
                            if (name == "scale")
                                return WholeNumber(option, value, 1, 16, options.scale);
                            // No clock below 0 is taken, so INT32_MIN still tells that --from was
                            // not given.
                            if (name == "from")
                                return WholeNumber(option, value, 0, INT32_MAX, options.from);
                            if (name == "to")
                                return WholeNumber(option, value, 0, INT32_MAX, options.to);
                            // 0 is a real clock here, which is why -1 and not 0 stands for no
                            // --esc-at.
                            if (name == "esc-at")
                                return WholeNumber(option, value, 0, INT32_MAX, options.esc_at);
                            return {};
                        });
    if (!operands.empty()) UsageError(kRecordProgram, "takes options only, not " + operands[0]);
    // Equal ends pass: --from 500 --to 500 is an empty range, and no frame is written.
    if (options.from > options.to && options.to != INT32_MAX) {
        UsageError(kRecordProgram, "--from lies after --to");
    }
    // One end is enough: --from 9000 alone passes.
    if (!options.gif.empty() && options.from == INT32_MIN && options.to == INT32_MAX) {
        UsageError(kRecordProgram,
                   "--gif wants a clock range (--from U --to U): a GIF of the whole show is huge");
    }
    return options;
}
