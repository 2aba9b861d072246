#include "record/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char kRecordUsage[] =
    "usage: morkanth-record [options]   (run in the show folder)\n"
    "  --video FILE     MP4 (H.264 at 70.086 frames a second, AAC sound) through ffmpeg\n"
    "  --frames DIR     every frame as DIR/frame-NNNNN.png (320 x 200, RGB)\n"
    "  --wav FILE       the soundtrack, 16-bit stereo 48 kHz\n"
    "  --scale N        video size: N times 320 wide, 4:3 (default 4: 1280 x 960)\n"
    "  --from U --to U  write only the frames whose clock lies in [U, U)\n"
    "  --esc-at U       press Esc when the clock reaches U and keep it down\n"
    "  --hash           print the frame count and sha256 of each scene and of the show\n"
    "  --bench          print the CPU time per frame of each scene and of the show\n";

namespace {

bool ParseInt(const char* text, long low, long high, long& value) {
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

bool ParseRecordOptions(int argc, char** argv, RecordOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--hash") {
            options.hash = true;
            continue;
        }
        if (name == "--bench") {
            options.bench = true;
            continue;
        }
        bool takes_value = name == "--video" || name == "--frames" || name == "--wav" ||
                           name == "--scale" || name == "--from" || name == "--to" ||
                           name == "--esc-at";
        if (!takes_value) {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        long number = 0;
        if (name == "--video") {
            options.video = value;
        } else if (name == "--frames") {
            options.frames = value;
        } else if (name == "--wav") {
            options.wav = value;
        } else if (name == "--scale") {
            if (!ParseInt(value, 1, 16, number)) {
                error = "--scale wants a whole number from 1 to 16, not " + std::string(value);
                return false;
            }
            options.scale = static_cast<int>(number);
        } else {
            if (!ParseInt(value, 0, INT32_MAX, number)) {
                error = name + " wants a clock position (0 or more), not " + std::string(value);
                return false;
            }
            int32_t clock = static_cast<int32_t>(number);
            if (name == "--from") options.from = clock;
            if (name == "--to") options.to = clock;
            if (name == "--esc-at") options.esc_at = clock;
        }
    }
    if (options.from > options.to && options.to != INT32_MAX) {
        error = "--from lies after --to";
        return false;
    }
    return true;
}
