#include "record/recorder.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/show_files.h"
#include "platform/vga.h"
#include "platform/virtual/virtual_machine.h"
#include "record/frame_hash.h"
#include "record/frame_rate.h"
#include "record/gif_writer.h"
#include "record/png_frames.h"
#include "record/progress.h"
#include "record/signal_cleanup.h"
#include "record/sound_timing.h"
#include "record/soundtrack.h"
#include "record/video_pipe.h"
#include "record/video_scale.h"

namespace {

constexpr int kScenes = 13;  // 0 start-up, 1..11, 12 the wait for Esc
const char kModule[] = "morkanth.s3m";
constexpr int32_t kShowEndClock = 10188;
// A recording that stops before the show's end lets its sound fade out over this long while
// the picture holds its last frame.
constexpr int64_t kFadeTicks = kTicksPerSecond / 2;

double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "morkanth-record: %s\n", message.c_str());
    return 1;
}

// The least a refresh can cost: one copy of the 64000-byte screen, done once per refresh of the
// run, right after it in the same process. The CPU seconds of all those copies.
double PresentCopies(uint64_t refreshes) {
    static uint8_t screen[64000], copy[64000];
    const double t0 = CpuSeconds();
    for (uint64_t i = 0; i < refreshes; ++i) {
        screen[i % sizeof screen] = static_cast<uint8_t>(i);
        std::memcpy(copy, screen, sizeof copy);
        asm volatile("" : : "r"(copy) : "memory");
    }
    return CpuSeconds() - t0;
}

// A folder that frames can be written into: made when missing, then tried with a probe file.
bool PrepareFolder(const std::string& dir, std::string& error) {
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    std::string probe = dir + "/.morkanth-record-probe";
    FILE* f = std::fopen(probe.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write into " + dir + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    std::remove(probe.c_str());
    return true;
}

// Each file of the show must be a regular file, which a read neither blocks on nor runs on
// without end.
bool ShowFileHere(const std::string& path, std::string& error) {
    struct stat st;
    std::string why;
    if (stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    } else if (access(path.c_str(), R_OK) != 0) {
        why = std::strerror(errno);
    }
    if (why.empty()) return true;
    error = "cannot read " + path + ": " + why + " (run in the show folder)";
    return false;
}

// The module is tried as the soundtrack will play it, before the show runs for it.
bool ModuleFileHere(const std::string& path, std::string& error) {
    return ShowFileHere(path, error) && CheckModule(path, error);
}

}  // namespace

int RunRecorder(const RecordOptions& options) {
    std::string error;
    std::string ffmpeg;
    bool wants_sound = !options.video.empty() || !options.wav.empty();
    // Everything that can be found wrong is found before the show runs.
    if (!options.video.empty()) {
        ffmpeg = FindFfmpeg();
        if (ffmpeg.empty()) return Fail("--video needs ffmpeg, and there is none on the PATH");
    }
    if (!options.frames.empty() && !PrepareFolder(options.frames, error)) return Fail(error);
    // The show's files in the current directory (a show folder) or else where they were
    // installed; what is written goes where the options say, from the current directory.
    std::string show = ".";
    if (!HoldsShowFiles(show) && !ShowFileFolder().empty()) show = ShowFileFolder();
    const std::string module = show + "/" + kModule;
    if (wants_sound && !ModuleFileHere(module, error)) return Fail(error);
    const int64_t module_samples = wants_sound ? ModuleSamples(module, error) : 0;
    if (wants_sound && module_samples == 0) return Fail(error);
    for (const char* volume : {"morkanth.vol", "virtual.vol"}) {
        const std::string path = show + "/" + volume;
        const std::string problem = VolumeFileProblem(path);
        if (!problem.empty()) return Fail("cannot read " + path + ": " + problem);
    }

    InstallSignalCleanup();
    uint64_t written = 0;
    int64_t first_time = -1, last_time = -1;
    VideoPipe video;
    std::string video_part = options.video + ".video-part";
    RateConverter video_rate;
    if (options.fps > 0) video_rate.rate = {options.fps, 1};
    if (!options.video.empty()) {
        if (!OpenVideoPipe(video, ffmpeg, video_part, 320 * options.scale, 240 * options.scale,
                           video_rate.rate, error)) {
            return Fail(error);
        }
        RemoveOnSignal(video_part);
        StopOnSignal(video.pid);
    }
    // The video's sound is rendered and encoded while the show runs and the video is encoded.
    VideoPipe sound_pipe;
    std::string sound_part = options.video + ".sound-part.m4a";
    std::unique_ptr<SoundStream, void (*)(SoundStream*)> sound(nullptr, nullptr);
    if (!options.video.empty()) {
        if (OpenSoundPipe(sound_pipe, ffmpeg, sound_part, error)) {
            RemoveOnSignal(sound_part);
            StopOnSignal(sound_pipe.pid);
            sound = StartSoundStream(module, sound_pipe.fd, error);
            if (!sound) CloseVideoPipe(sound_pipe, error);
        }
        if (!sound) {
            std::string ignored;
            CloseVideoPipe(video, ignored);
            std::remove(video_part.c_str());
            std::remove(sound_part.c_str());
            return Fail(error);
        }
    }
    // Sample frames of sound from the first frame written to the end of the refresh of `time`.
    auto samples_to = [&](int64_t time) {
        return (time + kRetraceTicks - first_time) * kSoundRate / kTicksPerSecond;
    };
    bool sound_started = false;

    bool write_failed = false;
    GifWriter gif;
    RateConverter gif_rate{{kGifFramesPerSecond, 1}};
    if (!options.gif.empty()) {
        if (!OpenGif(gif, options.gif, error)) return Fail(error);
        RemoveOnSignal(options.gif);
    }
    // The show frame on screen until the next one comes, handed to the video and the GIF as
    // often as their rates ask.
    VideoScaler scaler;
    InitVideoScaler(scaler, 240 * options.scale);
    std::vector<uint8_t> video_rgb(size_t{960} * 240 * static_cast<size_t>(options.scale));
    std::vector<uint8_t> held_rgb(video_rgb.size()), held_memory(64000), held_dac(768);
    auto write_held = [&](uint64_t video_frames, uint64_t gif_frames) {
        for (uint64_t i = 0; i < video_frames && !write_failed && !options.video.empty(); ++i) {
            if (!WriteVideoFrame(video, held_rgb.data())) {
                error = "ffmpeg stopped taking frames";
                write_failed = true;
            }
        }
        for (uint64_t i = 0; i < gif_frames && !options.gif.empty(); ++i) {
            AddGifFrame(gif, held_memory.data(), held_dac.data());
        }
    };

    ShowHashes* hashes = options.hash ? NewShowHashes() : nullptr;
    std::vector<uint8_t> rgb(192000);
    bool need_rgb = !options.frames.empty();
    bool ranged = options.from != INT32_MIN || options.to != INT32_MAX;
    // The show always runs from its start.
    Progress progress;
    StartProgress(progress, 0, options.to != INT32_MAX ? options.to : kShowEndClock);
    double scene_cpu[kScenes] = {};
    uint64_t scene_frames[kScenes] = {};
    int current_scene = 0;
    double scene_started = CpuSeconds();
    int64_t show_begins = -1, show_ends = -1;

    VirtualConfig config;
    config.file_dir = show;
    if (options.esc_at >= 0) {
        config.esc_at_clock = options.esc_at;
    } else {
        config.esc_after_show = kTicksPerSecond;
    }
    // Past the end of the range nothing more is written: the show need not run on.
    if (options.to != INT32_MAX) config.stop_at_clock = options.to;
    config.on_scene = [&](int scene, int64_t at) {
        double now = CpuSeconds();
        scene_cpu[current_scene] += now - scene_started;
        scene_started = now;
        current_scene = scene;
        if (scene == 1) show_begins = at;
        if (scene == 12) show_ends = at;
    };
    config.on_frame = [&](const VirtualFrame& f) {
        if (f.scene > 0) UpdateProgress(progress, f.scene, f.clock);
        if (f.scene >= 0 && f.scene < kScenes) ++scene_frames[f.scene];
        // Before the first scene the counter is still being synchronised: not show time.
        if (ranged && (f.scene == 0 || f.clock < options.from || f.clock >= options.to)) return;
        if (hashes != nullptr) HashFrame(hashes, f.scene, f.memory, f.dac);
        if (first_time < 0) first_time = f.time;
        last_time = f.time;
        if (sound) {
            const int64_t music_start = VirtualMusicStart();
            if (!sound_started && music_start >= 0) {
                SetSoundStart(*sound, SoundFirstSample(first_time, music_start));
                sound_started = true;
            }
            AllowSoundUpTo(*sound, samples_to(f.time));
        }
        if (written > 0) {
            write_held(FramesDue(video_rate, f.time - first_time),
                       FramesDue(gif_rate, f.time - first_time));
        }
        if (need_rgb) VgaToRgb(f.memory, f.dac, rgb.data());
        if (!options.video.empty()) ScaleVideoFrame(scaler, f.memory, f.dac, video_rgb.data());
        if (!options.gif.empty()) {
            std::memcpy(held_memory.data(), f.memory, 64000);
            std::memcpy(held_dac.data(), f.dac, 768);
        }
        if (!options.frames.empty() && !write_failed) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05llu.png",
                          static_cast<unsigned long long>(written));
            if (!WritePngFrame(options.frames + name, rgb.data(), error)) {
                error = options.frames + name + ": " + error;
                write_failed = true;
            }
        }
        if (!options.video.empty()) std::swap(video_rgb, held_rgb);
        ++written;
    };

    double cpu_start = CpuSeconds();
    VirtualResult result = RunVirtualDemo(config);
    double cpu_total = CpuSeconds() - cpu_start;
    scene_cpu[current_scene] += CpuSeconds() - scene_started;
    FinishProgress(progress);

    // The video ends with the sound: at the module's end when the show ran to its end, after a
    // short fade when the range stopped before; the picture holds its last frame meanwhile.
    int64_t picture_end = written > 0 ? last_time + kRetraceTicks - first_time : 0;
    int64_t sound_end = picture_end, fade = 0;
    if (wants_sound && written > 0 && options.to == INT32_MAX && result.music_start >= 0) {
        int64_t module_end = module_samples * kTicksPerSecond / kSoundRate + result.music_start +
                             kSoundDelayTicks - first_time;
        sound_end = std::max(sound_end, module_end);
    } else if (wants_sound && written > 0) {
        sound_end += kFadeTicks;
        fade = kFadeTicks * kSoundRate / kTicksPerSecond;
    }
    const int64_t sound_samples = sound_end * kSoundRate / kTicksPerSecond;
    uint64_t video_frames = video_rate.emitted;
    if (written > 0) {
        uint64_t tail = FramesDue(video_rate, sound_end);
        write_held(tail, FramesDue(gif_rate, picture_end));
        video_frames += tail;
    }
    if (!options.gif.empty()) {
        std::string gif_error;
        if (!CloseGif(gif, gif_error) && !write_failed) {
            error = gif_error;
            write_failed = true;
        }
    }

    if (!options.video.empty()) {
        std::string close_error;
        const bool sound_done =
            FinishSoundStream(*sound, written > 0 ? sound_samples : 0, close_error, fade);
        close(sound_pipe.fd);
        sound_pipe.fd = -1;
        StopOnSignal(0);
        if (!CloseVideoPipe(video, close_error) && !write_failed) {
            error = close_error;
            write_failed = true;
        }
        if ((!CloseVideoPipe(sound_pipe, close_error) || !sound_done) && !write_failed) {
            error = close_error;
            write_failed = true;
        }
    }
    auto cleanup = [&] {
        if (options.video.empty()) return;
        std::remove(video_part.c_str());
        std::remove(sound_part.c_str());
    };
    if (write_failed || result.timed_out || (result.exit_status != 0 && !result.stopped)) {
        cleanup();
        if (!options.gif.empty()) std::remove(options.gif.c_str());
        return Fail(write_failed ? error : "the show did not run to its end");
    }

    if (hashes != nullptr) std::fputs(FinishShowHashes(hashes).c_str(), stdout);

    if (wants_sound && written > 0) {
        // The sound that belongs to the frames written, as the video has it: from the first
        // frame's retrace to the video's end, at the module positions the player had reached,
        // delayed to meet its picture.
        int64_t first_sample = SoundFirstSample(first_time, result.music_start);
        if (result.music_start < 0) first_sample = -sound_samples;
        if (!options.wav.empty() &&
            !RenderSoundtrack(module, options.wav, first_sample, sound_samples, error, fade)) {
            cleanup();
            return Fail(error);
        }
        if (!options.video.empty()) {
            bool muxed = MuxSound(ffmpeg, video_part, sound_part, options.video, error);
            cleanup();
            if (!muxed) return Fail(error);
        }
    }

    if (written == 0) cleanup();  // an empty range: nothing to put together

    double seconds = static_cast<double>(written) * kRetraceTicks / kTicksPerSecond;
    double video_seconds = static_cast<double>(video_frames) *
                           static_cast<double>(video_rate.rate.den) /
                           static_cast<double>(video_rate.rate.num);
    double sound_seconds = static_cast<double>(sound_end) / kTicksPerSecond;
    if (!options.frames.empty()) {
        std::printf("wrote %llu frames to %s/\n", static_cast<unsigned long long>(written),
                    options.frames.c_str());
    }
    if (!options.video.empty()) {
        std::printf("wrote %s: %llu frames, %.2f s, %d x %d\n", options.video.c_str(),
                    static_cast<unsigned long long>(video_frames), video_seconds,
                    320 * options.scale, 240 * options.scale);
    }
    if (!options.gif.empty()) {
        std::printf("wrote %s: %.2f s of show, %d frames a second\n", options.gif.c_str(), seconds,
                    kGifFramesPerSecond);
    }
    if (!options.wav.empty()) {
        std::printf("wrote %s: %.2f s\n", options.wav.c_str(), sound_seconds);
    }

    if (options.bench) {
        const double floor = PresentCopies(result.frames);
        for (int s = 1; s <= 11; ++s) {
            double per_frame = scene_frames[s] > 0 ? scene_cpu[s] / scene_frames[s] : 0;
            std::printf("scene %d frames %llu cpu %.1f us/frame\n", s,
                        static_cast<unsigned long long>(scene_frames[s]), per_frame * 1e6);
        }
        std::printf("floor copies %llu cpu %.4f s (%.2f us each)\n",
                    static_cast<unsigned long long>(result.frames), floor,
                    floor / static_cast<double>(result.frames) * 1e6);
        double show_seconds = static_cast<double>(show_ends - show_begins) / kTicksPerSecond;
        std::printf("show frames %llu cpu %.3f s realtime %.1f x floor %.1f x\n",
                    static_cast<unsigned long long>(result.frames), cpu_total,
                    show_seconds / cpu_total, cpu_total / floor);
    }
    return 0;
}
