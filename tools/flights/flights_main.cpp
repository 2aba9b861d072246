// morkanth-flights coverage | morkanth-flights strip OUT.png [--every FRAMES] [--scale N]
// Run in the show directory. Plays the two mesh flights on the virtual machine and either prints
// how much of the screen their frames paint, or writes a PNG strip of their frames.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/show_files.h"
#include "flights.h"
#include "sheet.h"
#include "show/virtual_show.h"

namespace {

// Turns command-line options and a command word into one run of RunFlights, whose callback
// delivers the frames one at a time. Coverage keeps only the per-frame figures, gives them to
// MeasureCoverage and turns the result into a pass or fail exit status. Strip filters and thins
// the frames, copies the chosen ones and composes them into an image once the run is over. Before
// either starts, the volumes are checked, so a wrong directory is reported by file name.
const char kUsage[] =
    "usage: morkanth-flights coverage\n"
    "       morkanth-flights strip OUT.png [--every FRAMES] [--scale N] [--columns C]\n"
    "                              [--scene 3|7] [--from U] [--to U]\n"
    "Run in the show directory. coverage prints, per flight and for both, the frames, the\n"
    "average share of the screen painted by faces, the least painted frame and the longest run\n"
    "of frames below 20 %. strip writes one frame of every FRAMES (default 70, about a second)\n"
    "of each flight (or only of the scene named) into OUT.png, N times its size (default 1), C\n"
    "frames a row (default 8), labelled by scene and clock; only frames whose clock lies in\n"
    "[U, U) when --from or --to are given.\n"
    "  --help, --version\n";

const ProgramUsage kProgram = {"morkanth-flights", kUsage};

// The flights read both volumes from the current directory.
bool VolumesReadable() {
    for (const char* name : {"morkanth.vol", "virtual.vol"}) {
        const std::string problem = VolumeFileProblem(name);
        // An empty text means the file can be read; the first file with a problem ends the check.
        if (!problem.empty()) {
            std::fprintf(stderr,
                         "morkanth-flights: cannot read %s: %s (run it in the show directory)\n",
                         name, problem.c_str());
            return false;
        }
    }
    return true;
}

void PrintFigure(const char* name, const CoverageFigure& f) {
    // The shares are fractions of 1, so 0.634 prints as 63.4 %.
    std::printf("%-8s frames %5u  average %5.1f %%  lowest %5.1f %%  longest run below 20 %% %u\n",
                name, f.frames, f.average * 100, f.lowest * 100, f.longest_low_run);
}

int Coverage() {
    std::vector<FlightFrame> all, by_scene[2];
    std::string error;
    if (!RunFlights(
            ".",
            [&](const VirtualFrame&, const FlightFrame& f) {
                // Frames are kept in order of arrival, because the longest low run depends on
                // which frames are neighbours.
                all.push_back(f);
                by_scene[f.scene == 3 ? 0 : 1].push_back(f);
            },
            error)) {
        std::fprintf(stderr, "morkanth-flights: %s\n", error.c_str());
        return 1;
    }
    PrintFigure("scene 3", MeasureCoverage(by_scene[0]));
    PrintFigure("scene 7", MeasureCoverage(by_scene[1]));
    // Measured over the joined list, not combined from the two figures, so the average weighs each
    // flight by its frames. A low run can also span the join: 20 low frames ending scene 3 and 20
    // opening scene 7 count as 40.
    const CoverageFigure both = MeasureCoverage(all);
    PrintFigure("both", both);
    // Both limits are inclusive: a run of 35 passes, 36 fails. The test uses the unrounded
    // average, so 59.96 % prints as 60.0 % and still fails.
    const bool holds = both.average >= 0.6 && both.longest_low_run <= 35;
    // The verdict goes through %s, so its bare percent signs print as they are.
    std::printf("%s\n", holds ? "holds: at least 60 % on average, no run of more than 35 frames "
                                "below 20 %"
                              : "FAILS: needs at least 60 % on average and no run of more than 35 "
                                "frames below 20 %");
    return holds ? 0 : 1;
}

struct StripOptions {
    // An only of 0 means both scenes; from is inclusive and to exclusive.
    int every = 70, scale = 1, columns = 8, only = 0, from = 0, to = 100000;
};

int Strip(const std::string& out, const StripOptions& o) {
    std::vector<SheetFrame> frames;
    // Indexed directly by scene number, so 7 is the highest scene it can hold.
    int seen[8] = {};
    std::string error;
    if (!RunFlights(
            ".",
            [&](const VirtualFrame& v, const FlightFrame& f) {
                // This filter must come before the counter below, so that the first frame inside
                // the clock window is the first one taken.
                if ((o.only != 0 && f.scene != o.only) || f.clock < o.from || f.clock >= o.to) {
                    return;
                }
                // Counts each frame that passed the filter, separately per scene. With every at
                // 70, frames 0, 70 and 140 of each scene are kept.
                if (seen[f.scene]++ % o.every != 0) return;
                SheetFrame& s = frames.emplace_back();
                // The contents are copied because the sheet is composed only after the run. The
                // sizes are those of SheetFrame's members, so VirtualFrame's must be at least as
                // large.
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
    const SheetImage image = ComposeSheet(frames, o.scale, o.columns);
    if (!WriteSheetPng(out, image, error)) {
        std::fprintf(stderr, "morkanth-flights: cannot write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("wrote %s: %zu frames\n", out.c_str(), frames.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    LoadShowOnVirtualMachine();
    StripOptions o;
    std::vector<std::string> operands = ReadCommandLine(
        argc, argv, kProgram,
        {{"every", true},
         {"scale", true},
         {"columns", true},
         {"scene", true},
         {"from", true},
         {"to", true}},
        [&](std::string_view name, const char* value) -> std::string {
            const std::string option = "--" + std::string(name);
            if (name == "every") return WholeNumber(option, value, 1, 100000, o.every);
            if (name == "scale") return WholeNumber(option, value, 1, 8, o.scale);
            if (name == "columns") return WholeNumber(option, value, 1, 64, o.columns);
            if (name == "from") return WholeNumber(option, value, 0, 100000, o.from);
            if (name == "to") return WholeNumber(option, value, 0, 100000, o.to);
            // The range check lets 4, 5 and 6 through, so the second test turns them away. It
            // reads o.only only after the number was accepted.
            if (!WholeNumber(option, value, 3, 7, o.only).empty() || (o.only != 3 && o.only != 7)) {
                return "--scene takes 3 or 7, not \"" + std::string(value) + "\"";
            }
            return {};
        });
    const std::string command = operands.empty() ? "" : operands[0];
    if (command == "coverage" && operands.size() == 1) return VolumesReadable() ? Coverage() : 1;
    if (command == "strip" && operands.size() == 2) {
        return VolumesReadable() ? Strip(operands[1], o) : 1;
    }
    // These last two calls rely on UsageError ending the program; falling off the end of main
    // would report success.
    if (command == "strip") UsageError(kProgram, "strip wants one output file");
    UsageError(kProgram, command.empty() ? "wants coverage or strip" : "no command " + command);
}
