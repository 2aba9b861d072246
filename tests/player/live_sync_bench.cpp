// How the live show's sound meets its picture: the show played by kelbra.prg under Xvfb, its
// sound through SDL's disk driver. The bench reads the window's pixels from the X server as
// often as it can; for each accent of the show it prints when the recorder's frame that first
// shows it was on the screen and when its sound was played, and the offset between the two.
//
// The disk driver writes each buffer as the device would start to play it and then waits as long
// as the buffer lasts, so a buffer is heard from the instant the file grew by it. A thread of its
// own watches the file's length closely for those instants. Where each accent lies in the file
// follows from the module itself: the music starts at the file's first sound, and the onsets of the
// accents are found in the module rendered with only the accent instruments.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <thread>
#include <vector>

#include "../record/recorder_sync.h"
#include "../record/sync_accents.h"
#include "platform/monotonic_clock.h"
#include "platform/player_block.h"
#include "show/virtual_show.h"
#include "support/process_util.h"

namespace {

constexpr int kRate = 44100;
constexpr double kGain = 0.8;  // /v:80
// The greetings' caption colour, 60 of 63, as the window shows it.
constexpr uint32_t kGreetingGrey = 0xF3F3F3;

struct Seen {
    double seconds;
    uint64_t hash;         // of the picture read back at the centres of its source pixels
    int grey_extent;       // source columns from the first to the last pixel of the greetings' grey
    int64_t sound_frames;  // the length of the sound file then
    uint32_t counter;      // the player's counter then
    int64_t zero_ns;       // when the player says that counter read 0 (monotonic)
    int64_t unit_ps;       // and how long a unit of the counter lasts (monotonic)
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

// The instants at which the sound file grew, and its length in sample frames from then.
struct Growth {
    double seconds;
    int64_t frames;
};

void WatchGrowth(const std::string& path, int64_t start, const std::atomic<bool>& stop,
                 std::vector<Growth>& out) {
    int64_t last = 0;
    while (!stop.load()) {
        std::error_code ec;
        int64_t frames = static_cast<int64_t>(std::filesystem::file_size(path, ec)) / 8;
        if (!ec && frames > last) {
            out.push_back({static_cast<double>(MonotonicNs() - start) * 1e-9, frames});
            last = frames;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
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
    // The recording first: the frame that shows each accent, and where its sound lies.
    LoadShowOnVirtualMachine();
    std::vector<RecordedAccentFrame> recorded;
    PrintOffsets(MeasureRecorderSync(&recorded), "recorder");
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

    // The centre of every source pixel, where the window shows its colour unmixed.
    std::vector<size_t> centres;
    for (int sy = 0; sy < 200; ++sy) {
        for (int sx = 0; sx < 320; ++sx) {
            centres.push_back(static_cast<size_t>((2 * sy + 1) * h / 400) * image->bytes_per_line +
                              static_cast<size_t>((2 * sx + 1) * w / 640) * 4);
        }
    }
    std::vector<Seen> seen;
    int64_t start = MonotonicNs();
    std::atomic<bool> stop_watching{false};
    std::vector<Growth> growth;
    std::thread watcher(WatchGrowth, heard, start, std::cref(stop_watching), std::ref(growth));
    uint32_t counter = 0;
    while (MonotonicNs() - start < int64_t{215} * 1000000000) {
        if (!XShmGetImage(x, window, image, 0, 0, AllPlanes)) break;
        Seen s{static_cast<double>(MonotonicNs() - start) * 1e-9, 0, 0, 0, 0, 0, 0};
        PictureHash hash;
        int left = 320, right = -1;
        for (size_t i = 0; i < centres.size(); ++i) {
            uint32_t p;
            std::memcpy(&p, image->data + centres[i], 4);
            p &= 0xFFFFFF;
            hash.Add(p);
            if (p == kGreetingGrey) {
                left = std::min(left, static_cast<int>(i % 320));
                right = std::max(right, static_cast<int>(i % 320));
            }
        }
        s.hash = hash.value;
        s.grey_extent = right - left;
        std::error_code ec;
        s.sound_frames = static_cast<int64_t>(std::filesystem::file_size(heard, ec)) / 8;
        bool read = ReadPlayerCounter(player, counter, &s.zero_ns, &s.unit_ps);
        s.counter = counter;
        seen.push_back(s);
        if (read && counter > 9950 && counter < 20000) break;
    }
    stop_watching = true;
    watcher.join();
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
    // When sample frame f of the file was heard. The driver writes a buffer as it is to be
    // heard and sleeps as long as it lasts, but the file shows the writes only as they leave the
    // file's own buffer, often two at a time, sometimes one buffer later than its write: of what
    // the file grew by, the last buffer (the player's 512 frames at 44100 Hz) was written at that
    // instant or before. The writes keep the driver's steady pace, so the instants of the writes
    // around a frame lie on a line through the earliest growths: its slope from all the growths
    // of the four seconds around, its place from the earliest of them.
    constexpr int64_t kBufferFrames = 512;
    auto played_at = [&](int64_t f) {
        const int64_t buffer = f / kBufferFrames;
        double sum_k = 0, sum_t = 0, sum_kk = 0, sum_kt = 0;
        int n = 0;
        for (const Growth& g : growth) {
            const double k = static_cast<double>(g.frames / kBufferFrames - 1 - buffer);
            if (std::fabs(k) * kBufferFrames > 2.0 * kRate) continue;
            sum_k += k;
            sum_t += g.seconds;
            sum_kk += k * k;
            sum_kt += k * g.seconds;
            ++n;
        }
        if (n < 20) return -1.0;
        const double slope = (n * sum_kt - sum_k * sum_t) / (n * sum_kk - sum_k * sum_k);
        double written = 1e300;
        for (const Growth& g : growth) {
            const double k = static_cast<double>(g.frames / kBufferFrames - 1 - buffer);
            if (std::fabs(k) * kBufferFrames > 2.0 * kRate) continue;
            written = std::min(written, g.seconds - slope * k);
        }
        return written + static_cast<double>(f - buffer * kBufferFrames) / kRate;
    };

    AccentOffsets offsets;
    for (const RecordedAccentFrame& r : recorded) {
        const ShowAccent& a =
            *std::find_if(std::begin(kShowAccents), std::end(kShowAccents),
                          [&](const ShowAccent& k) { return k.clock == r.clock; });
        double tick = static_cast<double>(kClockZeroTicks + a.clock) / 50;
        double onset = SoundOnset(accent_pcm, 2, kRate, tick);
        double sound = onset < 0 ? -1 : played_at(offset + static_cast<int64_t>(onset * kRate));
        // The recorder's frame that first shows the accent, where the recording puts it against
        // the sound, give or take a third of a second. The greetings' letters jitter from a
        // random draw a frame, which the live show need not make as often, so a greeting is
        // known by how far its letters reach.
        double picture = -1;
        double expected = sound - r.offset_ms / 1000;
        for (size_t i = 1; i < seen.size() && sound >= 0; ++i) {
            const Seen& s = seen[i];
            if (s.seconds > expected + 0.3) break;
            if (s.seconds < expected - 0.3) continue;
            bool shows = a.caption == 250 ? std::abs(s.grey_extent - r.extent) <= 2 &&
                                                std::abs(seen[i - 1].grey_extent - r.extent) > 2
                                          : s.hash == r.hash;
            if (shows) {
                picture = s.seconds;
                break;
            }
        }
        if (picture < 0) {
            std::printf("live: clock %5d %-16s not found\n", a.clock, a.what);
            ++offsets.missing;
            continue;
        }
        AddOffset(offsets, "live", a, picture, sound);
        // Against the counter's zero as the player gives it, beside the recording's.
        for (const Seen& s : seen) {
            if (s.seconds < picture || s.zero_ns == 0) continue;
            double zero = static_cast<double>(s.zero_ns - start) * 1e-9;
            double pace = CounterPace(s.unit_ps);
            std::printf(
                "live: clock %5d picture %+.1f ms, sound %+.1f ms from where the "
                "recording has them against the counter\n",
                a.clock, (picture - zero - r.after_zero * pace) * 1000,
                (sound - zero - (r.after_zero + r.offset_ms / 1000) * pace) * 1000);
            break;
        }
    }
    // Where the player's clock puts the music against where the sound file has it, over the
    // show: the counter's zero and 25 units, less the silence before the module.
    std::vector<double> ahead;
    for (size_t i = 0; i < seen.size(); i += 97) {
        const Seen& s = seen[i];
        if (s.zero_ns == 0 || s.seconds < 2) continue;
        double pace = CounterPace(s.unit_ps);
        double counter_ms =
            (static_cast<double>(start - s.zero_ns) * 1e-6 + s.seconds * 1000) / pace;
        double player_ms = counter_ms + kClockZeroTicks * 20 - kCounterLeadNs * 1e-6;
        // The frame heard then: the last buffer written by then, and how far into it.
        double file = -1;
        for (const Growth& g : growth) {
            if (g.seconds > s.seconds) break;
            file = static_cast<double>(g.frames);
        }
        if (file < 0) continue;
        const int64_t last = static_cast<int64_t>(file) - kBufferFrames;
        const double from = played_at(last);
        if (from < 0) continue;
        file =
            static_cast<double>(last) + std::min<double>(kBufferFrames, (s.seconds - from) * kRate);
        ahead.push_back(player_ms - (file - static_cast<double>(offset)) * 1000 / kRate);
    }
    // How often the player gave its clock anew, and by how much the units moved each time.
    int given = 0;
    double largest_ms = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        const Seen &was = seen[i - 1], &is = seen[i];
        if (was.zero_ns == 0 || is.zero_ns == 0 || was.unit_ps <= 0 || is.unit_ps <= 0) continue;
        if (was.zero_ns == is.zero_ns && was.unit_ps == is.unit_ps) continue;
        const int64_t now = start + static_cast<int64_t>(is.seconds * 1e9);
        const double before = static_cast<double>(now - was.zero_ns) * 1000 / was.unit_ps;
        const double after = static_cast<double>(now - is.zero_ns) * 1000 / is.unit_ps;
        ++given;
        largest_ms = std::max(largest_ms, std::fabs(after - before) * 20);
    }
    std::printf(
        "live: the player gave its clock anew %d times, moving its units by at most %.2f ms\n",
        given, largest_ms);
    if (!ahead.empty()) {
        std::vector<double> sorted = ahead;
        std::sort(sorted.begin(), sorted.end());
        std::printf(
            "live: the player's clock is %+.1f .. %+.1f ms (median %+.1f) from the music "
            "in the sound file; first %+.1f, last %+.1f\n",
            sorted.front(), sorted.back(), sorted[sorted.size() / 2], ahead.front(), ahead.back());
    }
    // How the sound file grew.
    if (growth.size() > 100) {
        const Growth &a = growth[growth.size() / 2], &b = growth[growth.size() / 2 + 50];
        std::printf("live: the sound file grew %.0f frames every %.2f ms\n",
                    static_cast<double>(b.frames - a.frames) / 50, (b.seconds - a.seconds) * 20);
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
