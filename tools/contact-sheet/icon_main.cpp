// morkanth-icon [--dir SHOWDIR] OUT.png: the show's icon, drawn from the show itself. The show
// runs on the virtual machine to the moment the eye of the first scene stares out of the screen;
// the eye is cut from that frame and enlarged to 256 x 256, stretched to the 4:3 of the screen
// the show was made for.
#include <cstdio>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "sheet.h"
#include "show/virtual_show.h"

namespace {

constexpr int32_t kEyeClock = 930;
// The eye and a little of the night around it: a square on the 4:3 screen, 144 pixels wide and
// 144 / 1.2 rows tall.
constexpr int kLeft = 26, kTop = 72, kWidth = 144, kRows = 120;
constexpr int kSize = 256;

SheetImage IconOf(const SheetFrame& frame) {
    SheetImage icon;
    icon.width = icon.height = kSize;
    icon.rgb.resize(kSize * kSize * 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            int index = frame.memory[(kTop + y * kRows / kSize) * 320 + kLeft + x * kWidth / kSize];
            for (int c = 0; c < 3; ++c) {
                int v = frame.dac[index * 3 + c] & 63;
                icon.rgb[(y * kSize + x) * 3 + c] = static_cast<uint8_t>((v << 2) | (v >> 4));
            }
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    LoadShowOnVirtualMachine();
    const ProgramUsage program = {
        "morkanth-icon",
        "usage: morkanth-icon [--dir SHOWDIR] OUT.png\n"
        "draws the show's 256 x 256 icon from a frame of the show, with the volumes of SHOWDIR\n"
        "(default the current directory)\n"
        "  --help, --version\n"};
    SheetOptions options;
    std::vector<std::string> operands =
        ReadCommandLine(argc, argv, program, {{"dir", true}},
                        [&](std::string_view, const char* value) -> std::string {
                            options.dir = value;
                            return {};
                        });
    if (operands.size() != 1) UsageError(program, "wants one output file");
    options.from = kEyeClock;
    options.to = kEyeClock + 1;
    options.every = 1;
    VirtualResult result;
    std::vector<SheetFrame> frames = CollectSheetFrames(options, result);
    if (frames.empty()) {
        std::fprintf(stderr, "morkanth-icon: the show in %s never reached clock %d\n",
                     options.dir.c_str(), kEyeClock);
        return 1;
    }
    std::string error;
    if (!WriteSheetPng(operands[0], IconOf(frames.front()), error)) {
        std::fprintf(stderr, "morkanth-icon: cannot write %s: %s\n", operands[0].c_str(),
                     error.c_str());
        return 1;
    }
    return 0;
}
