// The window on an X server, read back from the server's screen: every source row and column of
// a striped picture gives the same light, at the window's first size and at another.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "light_measure.h"
#include "support/process_util.h"

namespace {

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};

// The probe's window, found (the probe's own: the one before may still be closing), moved to
// the corner so that it fits on the screen at any size, resized and read back with xdotool. The
// window the probe opens first may be made again (one that had a GL context), so this is tried
// until the window has the size asked for.
Geometry PlaceWindow(const std::string& x, pid_t pid, int w, int h) {
    Geometry g;
    for (int attempt = 0; attempt < 20 && (g.w != w || g.h != h); ++attempt) {
        std::string id = Shell(x + "search --sync --pid " + std::to_string(pid) +
                               " --name '^morkanth$' | tail -1");
        while (!id.empty() && id.back() == '\n') id.pop_back();
        if (id.empty()) continue;
        Shell(x + "windowmove --sync " + id + " 0 0 windowsize --sync " + id + " " +
              std::to_string(w) + " " + std::to_string(h) + " 2>/dev/null");
        SleepMs(500);
        std::istringstream in(Shell(x + "getwindowgeometry --shell " + id + " 2>/dev/null"));
        g = {};
        for (std::string line; std::getline(in, line);) {
            int v = std::atoi(line.c_str() + line.find('=') + 1);
            if (line.rfind("X=", 0) == 0) g.x = v;
            if (line.rfind("Y=", 0) == 0) g.y = v;
            if (line.rfind("WIDTH=", 0) == 0) g.w = v;
            if (line.rfind("HEIGHT=", 0) == 0) g.h = v;
        }
    }
    return g;
}

// The screen's pixels under the window, as RGB, through ffmpeg's X11 grabber.
std::vector<uint8_t> Grab(const std::string& display, const Geometry& g, const std::string& dir) {
    std::string raw = dir + "/grab.rgb";
    std::filesystem::remove(raw);
    // Without the pointer, which sits in the middle of the screen.
    Shell("ffmpeg -hide_banner -loglevel error -y -f x11grab -draw_mouse 0 -video_size " +
          std::to_string(g.w) + "x" + std::to_string(g.h) + " -i " + display + "+" +
          std::to_string(g.x) + "," + std::to_string(g.y) +
          " -frames:v 1 -f rawvideo -pix_fmt rgb24 " + raw);
    std::string bytes = ReadFile(raw);
    return {bytes.begin(), bytes.end()};
}

TEST(WindowLight, EverySourceRowAndColumnGivesTheSameLight) {
    VirtualDisplay display = StartVirtualDisplay();
    ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
    std::string dir = MakeScratchDir();
    std::string x = "DISPLAY=" + display.name + " xdotool ";
    for (auto [w, h] : {std::pair{960, 720}, std::pair{1120, 840}}) {
        for (bool columns : {false, true}) {
            std::vector<double> values, linear;
            for (int parity : {0, 1}) {
                pid_t probe = Spawn(
                    {PROBE_PATH, columns ? "columns" : "rows", std::to_string(parity)}, dir,
                    {"DISPLAY=" + display.name, "ASAN_OPTIONS=detect_leaks=0"}, dir + "/probe.txt");
                Geometry g = PlaceWindow(x, probe, w, h);
                ASSERT_EQ(g.w, w) << ReadFile(dir + "/probe.txt");
                ASSERT_EQ(g.h, h);
                std::vector<uint8_t> rgb = Grab(display.name, g, dir);
                KillAndReap(probe);
                ASSERT_EQ(rgb.size(), size_t(w) * h * 3);
                AddStripeLight(rgb.data(), w, h, columns, parity, values, linear);
            }
            Spread s = SpreadOf(values, linear);
            std::printf(
                "%d x %d %s: light per source %s within %.1f %% (values), %.1f %% (linear)\n", w, h,
                columns ? "columns" : "rows", columns ? "column" : "row", 100 * s.values,
                100 * s.linear);
            EXPECT_LT(s.values, 0.05) << w << "x" << h;
            EXPECT_LT(s.linear, 0.05) << w << "x" << h;
        }
    }
    std::filesystem::remove_all(dir);
    StopVirtualDisplay(display);
}

}  // namespace
