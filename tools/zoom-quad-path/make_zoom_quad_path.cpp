// make-zoom-quad-path [--check] OUT.cpp: writes demo/scenes/zoom_quad_path.cpp from the path's
// rule, or checks that OUT.cpp is what it writes.
#include <cstdio>
#include <string>

#include "common/command_line.h"
#include "shared/generated_source.h"
#include "zoom_quad_path_rule.h"

namespace {

std::string PathSource() {
    std::string source =
        "// The corners of scene 1's spinning picture, one row per clock unit of the spin.\n"
        "// Made by make-zoom-quad-path (tools/zoom-quad-path/) from its rule; do not edit by "
        "hand:\n"
        "//   make-zoom-quad-path demo/scenes/zoom_quad_path.cpp\n"
        "#include \"scenes/zoom_quad_path.h\"\n\n"
        "// clang-format off\n"
        "const ZoomQuadRow ZoomQuadPath[kZoomQuadRows] = {\n";
    for (int t = 0; t < kZoomQuadRows; ++t) {
        const ZoomQuadRow r = ZoomQuadRowByRule(t);
        char line[128];
        std::snprintf(line, sizeof line, "    {%4d, %4d, %4d, %4d, %4d, %4d, %4d, %4d},  // %d\n",
                      r.x0, r.y0, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, t);
        source += line;
    }
    return source + "};\n// clang-format on\n";
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramUsage program = {
        "make-zoom-quad-path",
        "usage: make-zoom-quad-path [--check] OUT.cpp\n"
        "writes the corner path of scene 1's spin as C++ source into OUT.cpp; with --check it\n"
        "writes nothing and fails when OUT.cpp is not what the rule gives\n"
        "  --help, --version\n"};
    bool check = false;
    const std::string path = ReadGeneratorCommandLine(argc, argv, program, check);
    return WriteOrCheckSource("make-zoom-quad-path", path, PathSource(), check);
}
