// Files and folders for the tests: whole files read and written, and scratch folders.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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

// A fresh empty folder under /tmp whose name begins with the tag; empty when none can be made.
inline std::string MakeScratchDir(const char* tag = "test") {
    std::string pattern = std::string("/tmp/morkanth-") + tag + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made ? made : "";
}
