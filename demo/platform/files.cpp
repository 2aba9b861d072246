// File access is the same on every backend: the C library's streams in binary mode, on regular
// files only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // Only a regular file: a pipe would be waited on for ever, a device read without end.
        int fd = open(PlatformFilePath(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd < 0) return -1;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            (open_files[h] = fdopen(fd, "rb")) == nullptr) {
            close(fd);
            return -1;
        }
        return h;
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
