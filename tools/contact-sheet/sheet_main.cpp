// morkanth-sheet OUT.png [--from U] [--to U] [--scenes A[-B]] [--every FRAMES] [--scale N]
//                        [--columns C] [--dir SHOWDIR]
// Run in the show directory (or name it with --dir): plays the show on the virtual machine and
// writes a contact sheet of its frames.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/show_files.h"
#include "sheet.h"
#include "show/virtual_show.h"

int main(int argc, char** argv) {
    LoadShowOnVirtualMachine();
    SheetOptions options;
    FinishCommandLine(kSheetProgram, ParseSheetOptions(argc, argv, options));
    std::string error;
    for (const char* name : {"morkanth.vol", "virtual.vol"}) {
        const std::string path = options.dir + "/" + name;
        error = VolumeFileProblem(path);
        if (!error.empty()) {
            std::fprintf(stderr,
                         "morkanth-sheet: cannot read %s: %s (run it in the show directory or "
                         "name that with --dir)\n",
                         path.c_str(), error.c_str());
            return 1;
        }
    }

    VirtualResult result;
    const std::vector<SheetFrame> frames = CollectSheetFrames(options, result);
    if (result.timed_out) {
        std::fprintf(stderr, "morkanth-sheet: the show did not end within the time limit\n");
        return 1;
    }
    if (frames.empty()) {
        std::fprintf(stderr, "morkanth-sheet: no frame of the show lies in the chosen range\n");
        return 1;
    }
    const SheetImage image = ComposeSheet(frames, options.scale, options.columns);
    if (!WriteSheetPng(options.out, image, error)) {
        std::fprintf(stderr, "morkanth-sheet: cannot write %s: %s\n", options.out.c_str(),
                     error.c_str());
        return 1;
    }
    std::printf("morkanth-sheet: wrote %s: %zu frames, clock %d to %d, %d x %d pixels\n",
                options.out.c_str(), frames.size(), frames.front().clock, frames.back().clock,
                image.width, image.height);
    return 0;
}
