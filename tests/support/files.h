// Files and folders for the tests: whole files read and written, and scratch folders.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Whole file; an empty vector when it cannot be read.
inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// False when the file cannot be written whole.
inline bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// The scratch folders this test program made, removed when it ends. Only the process that
// made them removes them: a forked child that calls exit() must not take its parent's folders.
struct ScratchFolders {
    pid_t owner = getpid();
    std::vector<std::string> paths;
    ~ScratchFolders() {
        if (getpid() != owner) return;
        std::error_code ignored;
        for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
    }
};

// A fresh empty folder under /tmp whose name begins with the tag, removed with everything in it
// when the test program ends; empty when none can be made.
inline std::string MakeScratchDir(const char* tag = "test") {
    static ScratchFolders made_here;
    std::string pattern = std::string("/tmp/morkanth-") + tag + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) return "";
    made_here.paths.push_back(made);
    return made;
}
