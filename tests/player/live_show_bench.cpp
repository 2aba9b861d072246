// The live show's figures, run from the show directory under Xvfb: how closely the player's
// counter follows the music that the sound device has taken, and how much of one core the
// player and the demo use while the first scene runs (LIVE_SHOW_SECONDS=210 measures the whole
// show), on the average and in the busiest second.
//
// The sound goes through SDL's disk driver, which writes every buffer it is given to a file as
// the device would play it; the file's length, read at the same instants as the counter, is the
// music heard. The counter is zeroed by the demo at a place in the music that we cannot see, so
// the figure is the largest departure of (counter - music heard) from its middle value.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/monotonic_clock.h"
#include "support/process_util.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 8;  // stereo, 32-bit float
constexpr int kSettleMs = 2500;
// The window measured: 8 s of the first scene unless LIVE_SHOW_SECONDS asks for more (210 takes
// in the whole show).
int WindowMs() {
    const char* seconds = std::getenv("LIVE_SHOW_SECONDS");
    const int asked = seconds != nullptr ? std::atoi(seconds) : 0;
    return asked > 0 ? asked * 1000 : 8000;
}

// User and system time of a process, in seconds.
double CpuSeconds(pid_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = close + 2; i <= stat.size(); ++i) {
        if (i == stat.size() || stat[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += stat[i];
        }
    }
    // Fields from the state on: utime and stime are the 12th and 13th.
    if (fields.size() < 13) return 0;
    return static_cast<double>(std::stoll(fields[11]) + std::stoll(fields[12])) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Sample {
    int64_t at_ns;
    uint32_t counter;
    int64_t heard_frames;
};

struct Run {
    const char* name;
    std::string option_text;
    bool sound;
};

void RunShow(const Run& run, const std::string& display) {
    std::string show = std::filesystem::current_path();
    std::string dir = MakeScratchDir();
    for (const char* name : {"morkanth.prg", "morkanth.vol", "virtual.vol", "morkanth.s3m"}) {
        if (!Exists(show + "/" + name)) {
            std::printf("%s: %s is missing from the show directory\n", run.name, name);
            return;
        }
        std::filesystem::create_symlink(show + "/" + name, dir + "/" + name);
    }
    WriteFile(dir + "/config.kbo", run.option_text);
    std::string heard = dir + "/heard.raw";
    pid_t player =
        Spawn({show + "/kelbra.prg", "@config.kbo"}, dir,
              {"DISPLAY=" + display, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + heard},
              dir + "/output.txt");
    SleepMs(kSettleMs);
    std::vector<pid_t> children = ChildrenOf(player);
    uint32_t counter = 0;
    if (children.size() != 1 || !ReadPlayerCounter(player, counter)) {
        std::printf("%s: the show did not start: %s\n", run.name,
                    ReadFile(dir + "/output.txt").c_str());
        KillAndReap(player);
        std::filesystem::remove_all(dir);
        return;
    }
    pid_t demo = children[0];

    std::vector<Sample> samples;
    double cpu_player = CpuSeconds(player), cpu_demo = CpuSeconds(demo);
    int64_t start = MonotonicNs();
    // The busiest second: CPU over each whole second of the window.
    int64_t second_start = start;
    double second_player = cpu_player, second_demo = cpu_demo;
    double peak_player = 0, peak_demo = 0;
    uint32_t peak_clock = 0;
    while (MonotonicNs() - start < int64_t{WindowMs()} * 1000000) {
        Sample s{MonotonicNs(), 0, 0};
        ReadPlayerCounter(player, s.counter);
        std::error_code ec;
        if (run.sound)
            s.heard_frames =
                static_cast<int64_t>(std::filesystem::file_size(heard, ec)) / kFrameBytes;
        samples.push_back(s);
        if (s.at_ns - second_start >= 1000000000) {
            const double elapsed = static_cast<double>(s.at_ns - second_start) / 1e9;
            const double now_player = CpuSeconds(player), now_demo = CpuSeconds(demo);
            if ((now_demo - second_demo) / elapsed > peak_demo) {
                peak_demo = (now_demo - second_demo) / elapsed;
                peak_player = (now_player - second_player) / elapsed;
                peak_clock = s.counter;
            }
            second_start = s.at_ns;
            second_player = now_player;
            second_demo = now_demo;
        }
        SleepMs(2);
    }
    double wall = static_cast<double>(MonotonicNs() - start) / 1e9;
    cpu_player = CpuSeconds(player) - cpu_player;
    cpu_demo = CpuSeconds(demo) - cpu_demo;
    KillAndReap(player);
    std::filesystem::remove_all(dir);

    // Departure of the counter from the music heard (with sound) or from the monotonic clock
    // (without), in clock units.
    std::vector<double> offsets;
    for (const Sample& s : samples) {
        double heard_units = run.sound ? static_cast<double>(s.heard_frames) * 50.0 / kRate
                                       : static_cast<double>(s.at_ns - start) * 50.0 / 1e9;
        offsets.push_back(static_cast<double>(s.counter) - heard_units);
    }
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    double middle = sorted[sorted.size() / 2];
    double worst = 0;
    for (double o : offsets) worst = std::max(worst, o > middle ? o - middle : middle - o);
    std::printf("%s: clock %u..%u, %zu readings over %.1f s\n", run.name, samples.front().counter,
                samples.back().counter, samples.size(), wall);
    std::printf("%s: counter within %.2f units of the %s (limit 2%s)\n", run.name, worst,
                run.sound ? "music heard" : "monotonic clock", worst <= 2.0 ? "" : ", OVER IT");
    std::printf("%s: player %.1f %% + demo %.1f %% = %.1f %% of one core\n", run.name,
                100 * cpu_player / wall, 100 * cpu_demo / wall,
                100 * (cpu_player + cpu_demo) / wall);
    std::printf("%s: busiest second (the demo's, at clock %u): player %.1f %% + demo %.1f %%\n",
                run.name, peak_clock, 100 * peak_player, 100 * peak_demo);
}

}  // namespace

int main() {
    VirtualDisplay display = StartVirtualDisplay();
    if (display.name.empty()) {
        std::printf("live show: Xvfb did not start, no figures\n");
        return 0;
    }
    const Run runs[] = {
        {"live show, SoundBlaster Pro 44100 Hz",
         "/d:DMA-SB-STEREO\r\n/f:44100\r\n/port:$220\r\n/irq:7\r\n/dma:1\r\n/nobf\r\n/v:80\r\n"
         "morkanth.s3m /sh:morkanth.prg\r\n",
         true},
        {"live show, no sound",
         "/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n/nobf\r\n/v:80\r\nmorkanth.s3m "
         "/sh:morkanth.prg\r\n",
         false},
    };
    // The figures are printed; they never stop the benchmarks that follow.
    for (const Run& run : runs) RunShow(run, display.name);
    StopVirtualDisplay(display);
    return 0;
}
