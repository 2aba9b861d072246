// make-zoom-quad-path: prints demo/scenes/zoom_quad_path.cpp from the path's rule.
//   build-dir/tests/scenes-1-5/make-zoom-quad-path > demo/scenes/zoom_quad_path.cpp
#include <cstdio>

#include "common/command_line.h"
#include "zoom_quad_path_rule.h"

int main(int argc, char** argv) {
    const ProgramUsage program = {"make-zoom-quad-path",
                                  "usage: make-zoom-quad-path > zoom_quad_path.cpp\n"
                                  "prints the corner path of scene 1's spin as C++ source\n"
                                  "  --help, --version\n"};
    if (!ReadCommandLine(argc, argv, program, {}, nullptr).empty()) {
        UsageError(program, "takes no operands");
    }
    std::printf(
        "// The corners of scene 1's spinning picture, one row per clock unit of the spin.\n"
        "// Made by make-zoom-quad-path (tests/scenes-1-5/) from its rule; do not edit by hand:\n"
        "//   build-dir/tests/scenes-1-5/make-zoom-quad-path > demo/scenes/zoom_quad_path.cpp\n"
        "#include \"scenes/zoom_quad_path.h\"\n\n"
        "// clang-format off\n"
        "const ZoomQuadRow ZoomQuadPath[kZoomQuadRows] = {\n");
    for (int t = 0; t < kZoomQuadRows; ++t) {
        const ZoomQuadRow r = ZoomQuadRowByRule(t);
        std::printf("    {%4d, %4d, %4d, %4d, %4d, %4d, %4d, %4d},  // %d\n", r.x0, r.y0, r.x1,
                    r.y1, r.x2, r.y2, r.x3, r.y3, t);
    }
    std::printf("};\n// clang-format on\n");
    return 0;
}
