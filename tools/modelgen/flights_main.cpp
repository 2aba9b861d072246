// morkanth-flights coverage | morkanth-flights strip OUT.png [--every FRAMES] [--scale N]
// Run in the show directory. Plays the two mesh flights on the virtual machine and either prints
// how much of the screen their frames paint, or writes a PNG strip of their frames.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "flights.h"
#include "sheet.h"

namespace {

const char kUsage[] =
    "usage: morkanth-flights coverage\n"
    "       morkanth-flights strip OUT.png [--every FRAMES] [--scale N] [--columns C]\n"
    "                              [--scene 3|7] [--from U] [--to U]\n"
    "Run in the show directory. coverage prints, per flight and for both, the frames, the\n"
    "average share of the screen painted by faces, the least painted frame and the longest run\n"
    "of frames below 20 %. strip writes one frame of every FRAMES (default 70, about a second)\n"
    "of each flight (or only of the scene named) into OUT.png, N times its size (default 1), C\n"
    "frames a row (default 8), labelled by scene and clock; only frames whose clock lies in\n"
    "[U, U) when --from or --to are given.\n";

// The flights read both volumes from the current directory.
bool VolumesReadable() {
    // Opening and closing each file is only a test, made so that a wrong working directory is
    // reported by file name before a flight starts.
    for (const char* name : {"morkanth.vol", "virtual.vol"}) {
        FILE* f = std::fopen(name, "rb");
        if (f == nullptr) {
            std::fprintf(stderr,
                         "morkanth-flights: cannot read %s: %s (run it in the show directory)\n",
                         name, std::strerror(errno));
            return false;
        }
        std::fclose(f);
    }
    return true;
}

// Accepts only text that is a number from end to end: "12x" fails because parsing stops before the
// end, and an empty text fails too. A number outside low..high is already stored in value when
// this returns false, so callers must not go on with it.
bool ParseCount(const char* text, int low, int high, int& value) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end && ptr != text && value >= low && value <= high;
}

// The shares arrive as fractions of 1 and are printed as percentages.
void PrintFigure(const char* name, const CoverageFigure& f) {
    std::printf("%-8s frames %5u  average %5.1f %%  lowest %5.1f %%  longest run below 20 %% %u\n",
                name, f.frames, f.average * 100, f.lowest * 100, f.longest_low_run);
}

// Returns 0 when the limits hold, and 1 both when they do not and when the flights fail to run, so
// a script can use it as a check.
int Coverage() {
    std::vector<FlightFrame> all, by_scene[2];
    std::string error;
    if (!RunFlights(
            ".",
            [&](const VirtualFrame&, const FlightFrame& f) {
                all.push_back(f);
                // Scene 3 fills the first list and any other scene the second.
                by_scene[f.scene == 3 ? 0 : 1].push_back(f);
            },
            error)) {
        std::fprintf(stderr, "morkanth-flights: %s\n", error.c_str());
        return 1;
    }
    PrintFigure("scene 3", MeasureCoverage(by_scene[0]));
    PrintFigure("scene 7", MeasureCoverage(by_scene[1]));
    const CoverageFigure both = MeasureCoverage(all);
    PrintFigure("both", both);
    // Only the figure for both flights together decides the verdict; the two figures per scene are
    // just printed.
    const bool holds = both.average >= 0.6 && both.longest_low_run <= 35;
    std::printf("%s\n", holds ? "holds: at least 60 % on average, no run of more than 35 frames "
                                "below 20 %"
                              : "FAILS: needs at least 60 % on average and no run of more than 35 "
                                "frames below 20 %");
    return holds ? 0 : 1;
}

// Reads the options, gathers the chosen frames during one run of the flights, then composes and
// writes the sheet. Returns 2 for a bad command line and 1 when the run or the writing fails.
int Strip(int argc, char** argv) {
    std::string out;
    int every = 70, scale = 1, columns = 8, only = 0, from = 0, to = 100000;
    struct Option {
        const char* name;
        int* value;
        int high;
    };
    // Each option points at the local it sets, next to its upper limit. The lower limit is 1 for
    // all of them, which leaves 0 in `only` to mean that no scene was chosen.
    const Option options[] = {{"--every", &every, 100000}, {"--scale", &scale, 8},
                              {"--columns", &columns, 64}, {"--scene", &only, 7},
                              {"--from", &from, 100000},   {"--to", &to, 100000}};
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const Option* option = nullptr;
        for (const Option& o : options) {
            if (arg == o.name) option = &o;
        }
        if (option != nullptr) {
            // The test for a following argument must come first, as it guards argv[i + 1].
            // ParseCount lets --scene have 1 to 7, so the last test narrows that to the two scenes
            // with a flight.
            if (i + 1 >= argc || !ParseCount(argv[i + 1], 1, option->high, *option->value) ||
                (option->value == &only && only != 3 && only != 7)) {
                // The temporary string lives until the fprintf call is over, so its c_str() stays
                // valid while it is printed.
                std::fprintf(
                    stderr, "morkanth-flights: %s takes %s\n", option->name,
                    option->value == &only
                        ? "3 or 7"
                        : ("a whole number from 1 to " + std::to_string(option->high)).c_str());
                return 2;
            }
            // Steps over the value, which would otherwise be taken for the output name.
            ++i;
        } else if (arg.rfind("--", 0) == 0 || !out.empty()) {
            std::fprintf(stderr, "morkanth-flights: unexpected argument %s\n%s", arg.c_str(),
                         kUsage);
            return 2;
        } else {
            out = arg;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "morkanth-flights: strip needs an output file\n%s", kUsage);
        return 2;
    }
    std::vector<SheetFrame> frames;
    // Indexed by scene number, so scenes must lie within 0 to 7.
    int seen[8] = {};
    std::string error;
    if (!RunFlights(
            ".",
            [&](const VirtualFrame& v, const FlightFrame& f) {
                // The upper clock bound is exclusive. Frames dropped here do not advance the
                // counter below, so the first frame of a scene inside the window is kept whatever
                // its place in the flight.
                if ((only != 0 && f.scene != only) || f.clock < from || f.clock >= to) return;
                // With every = 70 this keeps the matching frames 0, 70, 140 and so on, counted
                // separately for each scene.
                if (seen[f.scene]++ % every != 0) return;
                SheetFrame& s = frames.emplace_back();
                // The picture and its palette are copied because the sheet is composed only after
                // the run has ended.
                std::memcpy(s.memory, v.memory, sizeof s.memory);
                std::memcpy(s.dac, v.dac, sizeof s.dac);
                s.index = v.index;
                s.clock = f.clock;
                s.scene = f.scene;
            },
            error)) {
        std::fprintf(stderr, "morkanth-flights: %s\n", error.c_str());
        return 1;
    }
    const SheetImage image = ComposeSheet(frames, scale, columns);
    if (!WriteSheetPng(out, image, error)) {
        std::fprintf(stderr, "morkanth-flights: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("wrote %s: %zu frames\n", out.c_str(), frames.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool known =
        argc >= 2 && (std::strcmp(argv[1], "coverage") == 0 || std::strcmp(argv[1], "strip") == 0);
    // Looked at only for a known command, so a mistyped one gets the usage text and not a
    // complaint about files.
    if (known && !VolumesReadable()) return 1;
    // coverage takes no further arguments; with any, control falls through to the usage text and
    // status 2.
    if (argc >= 2 && std::strcmp(argv[1], "coverage") == 0 && argc == 2) return Coverage();
    if (argc >= 2 && std::strcmp(argv[1], "strip") == 0) return Strip(argc, argv);
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}
