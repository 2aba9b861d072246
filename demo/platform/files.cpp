// File access is the same on every backend: the C library's streams in binary mode.
#include <cstdio>

#include "platform/file_root.h"
#include "platform/platform.h"

namespace {
constexpr int kMaxFiles = 8;
FILE* open_files[kMaxFiles];
}  // namespace

int PlatformOpenFile(const char* name) {
    for (int h = 0; h < kMaxFiles; ++h) {
        if (open_files[h] != nullptr) continue;
        open_files[h] = std::fopen(PlatformFilePath(name).c_str(), "rb");
        return open_files[h] != nullptr ? h : -1;
    }
    return -1;
}

bool PlatformCloseFile(int handle) {
    if (handle < 0 || handle >= kMaxFiles || open_files[handle] == nullptr) return false;
    bool ok = std::fclose(open_files[handle]) == 0;
    open_files[handle] = nullptr;
    return ok;
}

bool PlatformSeekFile(int handle, uint32_t offset) {
    if (handle < 0 || handle >= kMaxFiles || open_files[handle] == nullptr) return false;
    return std::fseek(open_files[handle], static_cast<long>(offset), SEEK_SET) == 0;
}

uint32_t PlatformReadFile(int handle, uint8_t* destination, uint32_t size) {
    if (handle < 0 || handle >= kMaxFiles || open_files[handle] == nullptr) return 0;
    return static_cast<uint32_t>(std::fread(destination, 1, size, open_files[handle]));
}

void PlatformCloseAllFiles() {
    for (FILE*& f : open_files) {
        if (f != nullptr) std::fclose(f);
        f = nullptr;
    }
}
