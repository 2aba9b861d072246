// How the live show's sound meets its picture: the show played by kelbra.prg under Xvfb, its
// sound through SDL's disk driver. The bench reads the window's pixels from the X server as
// often as it can and the length of the sound file at the same instants; for each accent of the
// show it prints when the first picture showing it was on the screen and when its sound was
// played, and the offset between the two.
//
// The disk driver writes each buffer as the device would start to play it, so the file's
// length at an instant is the sound played by then. Where each accent lies in the file follows
// from the module itself: the music starts at the file's first sound, and the onsets of the
// accents are found in the module rendered with only the accent instruments.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <vector>

#include "../record/sync_accents.h"
#include "platform/monotonic_clock.h"
#include "support/process_util.h"

namespace {

constexpr int kRate = 44100;
constexpr double kGain = 0.8;  // /v:80

struct Seen {
    double seconds;
    double brightness;
    int changed[2];  // pixels turning to or from the question's and the greetings' colours
    int extent[2];
    int64_t sound_frames;  // the length of the sound file then
    uint32_t counter;      // the player's counter then
};

Window FindWindow(Display* d, Window w) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name != nullptr) {
        bool found = std::strcmp(name, "morkanth") == 0;
        XFree(name);
        if (found) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = FindWindow(d, children[i]);
    if (children != nullptr) XFree(children);
    return found;
}

// The module's sample frames rendered as the player renders them (float, stereo, its volume),
// all instruments or only the named ones.
std::vector<float> RenderModule(const std::string& path, const std::vector<std::string>* only) {
    std::string bytes = ReadFile(path);
    openmpt::module_ext module(std::vector<char>(bytes.begin(), bytes.end()));
    if (only != nullptr) {
        auto* mixer = static_cast<openmpt::ext::interactive*>(
            module.get_interface(openmpt::ext::interactive_id));
        std::vector<std::string> names = module.get_sample_names();
        for (size_t i = 0; i < names.size(); ++i) {
            bool keep = std::find(only->begin(), only->end(), names[i]) != only->end();
            mixer->set_instrument_mute_status(static_cast<int32_t>(i), !keep);
        }
    }
    std::vector<float> out, buffer(2 * 4096);
    for (;;) {
        size_t got = module.read_interleaved_stereo(kRate, 4096, buffer.data());
        if (got == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(2 * got));
    }
    for (float& v : out) v *= static_cast<float>(kGain);
    return out;
}

size_t FirstSound(const std::vector<float>& samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0.0f) return i / 2;
    }
    return samples.size() / 2;
}

}  // namespace

int main() {
    std::string show = std::filesystem::current_path();
    VirtualDisplay display = StartVirtualDisplay();
    if (display.name.empty()) {
        std::printf("live sync: Xvfb did not start, no figures\n");
        return 0;
    }
    std::string dir = MakeScratchDir();
    for (const char* name : {"morkanth.prg", "morkanth.vol", "virtual.vol", "morkanth.s3m"}) {
        std::filesystem::create_symlink(show + "/" + name, dir + "/" + name);
    }
    WriteFile(dir + "/config.kbo",
              "/d:DMA-SB-STEREO\r\n/f:44100\r\n/port:$220\r\n/irq:7\r\n/dma:1\r\n/nobf\r\n/v:80\r\n"
              "morkanth.s3m /sh:morkanth.prg\r\n");
    std::string heard = dir + "/heard.raw";
    pid_t player =
        Spawn({show + "/kelbra.prg", "@config.kbo"}, dir,
              {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + heard},
              dir + "/output.txt");

    // The demo's first window may be made again (one that had a GL context): the window is
    // looked for once the show has settled.
    Display* x = XOpenDisplay(display.name.c_str());
    Window window = 0;
    for (int i = 0; i < 200 && x != nullptr && window == 0; ++i) {
        window = FindWindow(x, DefaultRootWindow(x));
        if (window == 0) SleepMs(50);
    }
    SleepMs(1000);
    if (x != nullptr) window = FindWindow(x, DefaultRootWindow(x));
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(x, window, &attributes)) {
        std::printf("live sync: the show's window did not open: %s\n",
                    ReadFile(dir + "/output.txt").c_str());
        KillAndReap(player);
        StopVirtualDisplay(display);
        return 0;
    }
    int w = attributes.width, h = attributes.height;
    XShmSegmentInfo shm{};
    XImage* image =
        XShmCreateImage(x, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                        nullptr, &shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
    shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    XShmAttach(x, &shm);
    shmctl(shm.shmid, IPC_RMID, nullptr);

    // Every pixel of every other row and column; the question's words are (20, 40, 40) widened,
    // the greetings' grey 60 (243).
    std::vector<uint8_t> previous(static_cast<size_t>(w) * h, 0);
    std::vector<Seen> seen;
    int64_t start = MonotonicNs();
    uint32_t counter = 0;
    while (MonotonicNs() - start < int64_t{215} * 1000000000) {
        if (!XShmGetImage(x, window, image, 0, 0, AllPlanes)) break;
        Seen s{static_cast<double>(MonotonicNs() - start) * 1e-9, 0, {0, 0}, {0, 0}, 0, 0};
        int left[2] = {w, w}, right[2] = {-1, -1};
        double sum = 0;
        int count = 0;
        for (int y = 0; y < h; y += 2) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
            for (int px = 0; px < w; px += 2) {
                uint32_t p = row[px];
                uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                sum += r + g + b;
                ++count;
                uint8_t kind = (r == 81 && g == 162 && b == 162)    ? 1
                               : (r == 243 && g == 243 && b == 243) ? 2
                                                                    : 0;
                uint8_t& before = previous[static_cast<size_t>(y) * w + px];
                for (int k = 0; k < 2; ++k) {
                    bool now = kind == k + 1, then = before == k + 1;
                    s.changed[k] += now != then;
                    if (now) left[k] = std::min(left[k], px), right[k] = std::max(right[k], px);
                }
                before = kind;
            }
        }
        s.brightness = sum / (3.0 * count);
        for (int k = 0; k < 2; ++k) s.extent[k] = (right[k] - left[k]) / 3;  // in source columns
        std::error_code ec;
        s.sound_frames = static_cast<int64_t>(std::filesystem::file_size(heard, ec)) / 8;
        bool read = ReadPlayerCounter(player, counter);
        s.counter = counter;
        seen.push_back(s);
        if (read && counter > 9950 && counter < 20000) break;
    }
    KillAndReap(player);
    XShmDetach(x, &shm);
    shmdt(shm.shmaddr);
    XCloseDisplay(x);

    // The sound file against the module: the music starts at its first sound.
    std::string raw = ReadFile(heard);
    std::vector<float> file(raw.size() / sizeof(float));
    std::memcpy(file.data(), raw.data(), file.size() * sizeof(float));
    std::filesystem::remove_all(dir);
    StopVirtualDisplay(display);
    std::vector<float> music = RenderModule(show + "/morkanth.s3m", nullptr);
    const std::vector<std::string> only = {"bell", "impact"};
    std::vector<float> accents = RenderModule(show + "/morkanth.s3m", &only);
    int64_t offset =
        static_cast<int64_t>(FirstSound(file)) - static_cast<int64_t>(FirstSound(music));
    std::vector<int16_t> accent_pcm(accents.size());
    for (size_t i = 0; i < accents.size(); ++i) {
        accent_pcm[i] =
            static_cast<int16_t>(std::clamp(accents[i] * 32767.0f, -32768.0f, 32767.0f));
    }
    // When the sound file reached sample frame f: the first reading that had it, less the time
    // the driver took to play the rest of its buffer.
    auto played_at = [&](int64_t f) {
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].sound_frames > f) {
                return seen[i].seconds - static_cast<double>(seen[i].sound_frames - f) / kRate;
            }
        }
        return -1.0;
    };

    AccentOffsets offsets;
    for (const ShowAccent& a : kShowAccents) {
        double tick = static_cast<double>(kClockZeroTicks + a.clock) / 50;
        double onset = SoundOnset(accent_pcm, 2, kRate, tick);
        double sound = onset < 0 ? -1 : played_at(offset + static_cast<int64_t>(onset * kRate));
        double picture =
            sound < 0
                ? -1
                : FirstFrameShowing(a, sound - 2 * kRefreshSeconds, seen.size(), [&](size_t i) {
                      const Seen& s = seen[i];
                      int k = a.caption == 250;
                      return FrameSeen{s.seconds, s.brightness, s.changed[k], s.extent[k]};
                  });
        if (picture < 0) {
            std::printf("live: clock %5d %-16s not found\n", a.clock, a.what);
            continue;
        }
        AddOffset(offsets, "live", a, picture, sound);
    }
    std::printf("live: %zu readings of the screen in %.0f s\n", seen.size(),
                seen.empty() ? 0.0 : seen.back().seconds);
    // How far the counter ran ahead of the sound played, early in the show and at its end.
    for (double at : {20.0, seen.empty() ? 0.0 : seen.back().seconds - 1}) {
        for (const Seen& s : seen) {
            if (s.seconds < at) continue;
            double played = static_cast<double>(s.sound_frames - offset) * 50 / kRate;
            std::printf("live: at %.0f s the counter is %+.1f ms from the music played\n", at,
                        (s.counter + kClockZeroTicks - played) * 20);
            break;
        }
    }
    PrintOffsets(offsets, "live");
    return 0;
}
