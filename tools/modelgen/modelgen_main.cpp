// modelgen [--describe] OUT.cpp: writes the program's built-in interior model as C++ source.
// With --describe it prints the mix of faces and patches instead and writes nothing.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "model_builder.h"

int main(int argc, char** argv) {
    const bool describe = argc == 2 && std::strcmp(argv[1], "--describe") == 0;
    if (argc != 2 || (!describe && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: modelgen OUT.cpp | modelgen --describe\n");
        return 2;
    }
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
    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "modelgen: cannot create %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const bool ok = std::fwrite(source.data(), 1, source.size(), f) == source.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "modelgen: cannot write %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    return 0;
}
