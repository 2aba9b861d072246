/*
 * Gives source generators their shared command line and output step. The caller takes the path and
 * the check flag from the first function and hands both to the second, which either compares the
 * file there with the generated text or replaces it. Failures go to stderr and return 1, which
 * suits a build step.
 */
#include "shared/generated_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

std::string ReadGeneratorCommandLine(int argc, char** argv, const ProgramUsage& program,
                                     bool& check) {
    check = false;
    std::vector<std::string> operands = ReadCommandLine(
        argc, argv, program, {{"check", false}}, [&](std::string_view, const char*) -> std::string {
            check = true;
            return {};
        });
    // UsageError ends the program, so operands[0] below is read only when it exists.
    if (operands.size() != 1) UsageError(program, "wants one output file");
    return operands[0];
}

int WriteOrCheckSource(const char* program, const std::string& path, const std::string& source,
                       bool check) {
    if (check) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s: %s\n", program, path.c_str(),
                         std::strerror(errno));
            return 1;
        }
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string present((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (present != source) {
            std::fprintf(stderr, "%s: %s is not what it makes now; remake it with %s %s\n", program,
                         path.c_str(), program, path.c_str());
            return 1;
        }
        return 0;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", program, path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    const bool ok = std::fwrite(source.data(), 1, source.size(), out) == source.size();
    // fclose stands first so that the file is closed even after a short write; buffered bytes may
    // also fail only here.
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::printf("%s: wrote %s\n", program, path.c_str());
    return 0;
}
