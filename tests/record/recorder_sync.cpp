// How the recorder's sound meets its picture: for each accent of the show (the flashes of scenes
// 1, 4 and 8, the words of the question, the greetings) the first frame that shows the event
// and the onset of its sound in the soundtrack that the recorder writes, and the offset between
// the two. The show must be loaded on the virtual machine.
#include "recorder_sync.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vga.h"
#include "platform/virtual/virtual_machine.h"
#include "record/sound_timing.h"
#include "record/soundtrack.h"

namespace {

struct FrameLook {
    int64_t time;
    uint64_t hash;
    double brightness;  // mean of red, green and blue, 0..255
    int changed[2];     // pixels that turn to or from the caption colours 255 and 250
    int extent[2];      // columns from the first to the last pixel in those colours
};

std::vector<int16_t> ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                               (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    }
    return samples;
}

}  // namespace

AccentOffsets MeasureRecorderSync(std::vector<RecordedAccentFrame>* accent_frames) {
    AccentOffsets offsets;
    std::vector<FrameLook> frames;
    std::vector<uint32_t> current(64000);
    std::vector<uint8_t> last_memory(64000);
    VirtualConfig config;
    config.esc_after_show = kTicksPerSecond;
    config.on_frame = [&](const VirtualFrame& f) {
        VgaToXrgb(f.memory, f.dac, current.data());
        double sum = 0;
        PictureHash hash;
        int changed[2] = {0, 0}, left[2] = {320, 320}, right[2] = {-1, -1};
        for (size_t i = 0; i < 64000; ++i) {
            for (int k = 0; k < 2; ++k) {
                if (f.memory[i] != (k == 0 ? 255 : 250)) continue;
                left[k] = std::min(left[k], int(i % 320));
                right[k] = std::max(right[k], int(i % 320));
            }
            uint32_t p = current[i];
            hash.Add(p);
            sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
            changed[0] += (f.memory[i] == 255) != (last_memory[i] == 255);
            changed[1] += (f.memory[i] == 250) != (last_memory[i] == 250);
        }
        frames.push_back({f.time,
                          hash.value,
                          sum / (3 * 64000.0),
                          {changed[0], changed[1]},
                          {right[0] - left[0], right[1] - left[1]}});
        std::memcpy(last_memory.data(), f.memory, 64000);
    };
    VirtualResult result = RunVirtualDemo(config);
    if (result.exit_status != 0 || frames.empty() || result.music_start < 0) {
        std::printf("sync: the show did not run\n");
        return offsets;
    }
    // The soundtrack of a whole-show recording, accents only, placed as the recorder places it.
    int64_t first = frames.front().time;
    int64_t samples = (frames.back().time + kRetraceTicks - first) * kSoundRate / kTicksPerSecond;
    char wav[] = "/tmp/morkanth-sync-XXXXXX";
    int fd = mkstemp(wav);
    if (fd < 0) return offsets;
    close(fd);
    std::string error;
    const std::vector<std::string> accents = {"bell", "impact"};
    if (!RenderSoundtrack("morkanth.s3m", wav, SoundFirstSample(first, result.music_start), samples,
                          error, 0, &accents)) {
        std::printf("sync: %s\n", error.c_str());
        unlink(wav);
        return offsets;
    }
    std::vector<int16_t> sound = ReadWav(wav);
    unlink(wav);

    for (const ShowAccent& a : kShowAccents) {
        int64_t at = result.counter_zero + a.clock * kClockUnitTicks;
        size_t shown = FirstFrameIndexShowing(
            a, static_cast<double>(at) / kTicksPerSecond, frames.size(), [&](size_t i) {
                return FrameSeen{static_cast<double>(frames[i].time) / kTicksPerSecond,
                                 frames[i].brightness, frames[i].changed[a.caption == 250],
                                 frames[i].extent[a.caption == 250]};
            });
        double onset =
            SoundOnset(sound, 2, kSoundRate,
                       static_cast<double>(at - first + kSoundDelayTicks) / kTicksPerSecond);
        if (shown == frames.size() || onset < 0) {
            std::printf("recorder: clock %5d %-22s not found\n", a.clock, a.what);
            ++offsets.missing;
            continue;
        }
        double picture = static_cast<double>(frames[shown].time - first) / kTicksPerSecond;
        AddOffset(offsets, "recorder", a, picture, onset);
        if (accent_frames != nullptr) {
            accent_frames->push_back(
                {a.clock, frames[shown].hash,
                 static_cast<double>(frames[shown].time - result.counter_zero) / kTicksPerSecond,
                 offsets.ms.back(),
                 a.look == AccentLook::kFlash ? -1 : frames[shown].extent[a.caption == 250]});
        }
    }
    return offsets;
}
