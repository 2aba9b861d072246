// modelgen [--describe] OUT.cpp: writes the program's built-in interior model as C++ source.
// With --describe it prints the mix of faces and patches instead and writes nothing.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "model_builder.h"

int main(int argc, char** argv) {
    const ProgramUsage program = {"modelgen",
                                  "usage: modelgen OUT.cpp | modelgen --describe\n"
                                  "writes the built-in interior model as C++ source into OUT.cpp;\n"
                                  "--describe prints its mix of faces and patches instead\n"
                                  "  --help, --version\n"};
    bool describe = false;
    std::vector<std::string> operands =
        ReadCommandLine(argc, argv, program, {{"describe", false}},
                        [&](std::string_view, const char*) -> std::string {
                            describe = true;
                            return {};
                        });
    if (operands.size() != (describe ? 0u : 1u)) {
        UsageError(program, describe ? "--describe writes no file" : "wants one output file");
    }
    const char* path = describe ? "" : operands[0].c_str();
    BuiltModel model;
    std::string error;
    if (!BuildInterior(2389, 1239, model, error)) {
        if (describe) std::fputs(DescribeModel(model).c_str(), stdout);
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 1;
    }
    if (describe) {
        std::fputs(DescribeModel(model).c_str(), stdout);
        return 0;
    }
    const std::string source = ModelSource(model);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "modelgen: cannot create %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const bool ok = std::fwrite(source.data(), 1, source.size(), f) == source.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "modelgen: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    return 0;
}
