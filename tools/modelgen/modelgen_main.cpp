// modelgen [--check] OUT.cpp: writes the program's built-in interior model as C++ source, or
// checks that OUT.cpp is what it writes. With --describe it prints the mix of faces and patches
// instead and writes nothing.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "model_builder.h"
#include "shared/generated_source.h"

int main(int argc, char** argv) {
    const ProgramUsage program = {"modelgen",
                                  "usage: modelgen [--check] OUT.cpp | modelgen --describe\n"
                                  "writes the built-in interior model as C++ source into OUT.cpp;\n"
                                  "with --check it writes nothing and fails when OUT.cpp is not\n"
                                  "what the plan builds; --describe prints its mix of faces and\n"
                                  "patches instead\n"
                                  "  --help, --version\n"};
    bool describe = false;
    bool check = false;
    // The callback runs for a named option and sets the matching flag. An empty string tells
    // ReadCommandLine that the option was accepted; words left over come back as operands.
    std::vector<std::string> operands =
        ReadCommandLine(argc, argv, program, {{"describe", false}, {"check", false}},
                        [&](std::string_view name, const char*) -> std::string {
                            (name == "check" ? check : describe) = true;
                            return {};
                        });
    if (describe && check) UsageError(program, "--describe and --check do not go together");
    // A run that writes or checks needs exactly one path and --describe needs none. This test is
    // what makes operands[0] valid at the end of main.
    if (operands.size() != (describe ? 0u : 1u)) {
        UsageError(program, describe ? "--describe writes no file" : "wants one output file");
    }
    BuiltModel model;
    std::string error;
    // The plan must come out at exactly these vertex and face counts, so a change to the layout
    // that shifts either one ends here with exit status 1.
    if (!BuildInterior(2389, 1239, model, error)) {
        // The mix is printed on failure too, so someone adjusting the plan can compare what was
        // built with the reason that follows on stderr.
        if (describe) std::fputs(DescribeModel(model).c_str(), stdout);
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 1;
    }
    if (describe) {
        std::fputs(DescribeModel(model).c_str(), stdout);
        return 0;
    }
    // The source text is built in full first, so writing and checking work from the same string.
    return WriteOrCheckSource("modelgen", operands[0], ModelSource(model), check);
}
