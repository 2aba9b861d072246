// The show's files in a web page, which has no file system: the page fetches them and hands
// each over before the program starts (WebTakeFile). They are read from memory, by bare name,
// with the contract of files.cpp, which takes the place of this file everywhere else.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_root.h"
#include "platform/platform.h"

namespace {

struct WebFile {
    char name[32];
    uint8_t* data;
    uint32_t size;
};
constexpr int kMaxWebFiles = 4;
WebFile web_files[kMaxWebFiles];

struct OpenFile {
    const WebFile* file;  // null when the handle is free
    uint32_t at;
};
constexpr int kMaxOpen = 8;
OpenFile open_files[kMaxOpen];

// The last part of a path: the virtual machine names files inside a folder of its own.
const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

OpenFile* Handle(int handle) {
    if (handle < 0 || handle >= kMaxOpen || open_files[handle].file == nullptr) return nullptr;
    return &open_files[handle];
}

}  // namespace

// Room for a file of size bytes under name; the page copies the bytes in. Null when there is no
// room (a name too long, too many files, no memory).
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* WebTakeFile(const char* name, uint32_t size) {
    if (std::strlen(name) >= sizeof web_files[0].name) return nullptr;
    for (WebFile& f : web_files) {
        if (f.data != nullptr) continue;
        f.data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
        if (f.data == nullptr) return nullptr;
        std::strcpy(f.name, name);
        f.size = size;
        return f.data;
    }
    return nullptr;
}

int PlatformOpenFile(const char* name) {
    std::string path = PlatformFilePath(name);
    const char* base = BaseName(path.c_str());
    for (const WebFile& f : web_files) {
        if (f.data == nullptr || std::strcmp(f.name, base) != 0) continue;
        for (int h = 0; h < kMaxOpen; ++h) {
            if (open_files[h].file != nullptr) continue;
            open_files[h] = {&f, 0};
            return h;
        }
    }
    return -1;
}

bool PlatformCloseFile(int handle) {
    OpenFile* f = Handle(handle);
    if (f == nullptr) return false;
    f->file = nullptr;
    return true;
}

bool PlatformSeekFile(int handle, uint32_t offset) {
    OpenFile* f = Handle(handle);
    if (f == nullptr) return false;
    f->at = offset;
    return true;
}

uint32_t PlatformReadFile(int handle, uint8_t* destination, uint32_t size) {
    OpenFile* f = Handle(handle);
    if (f == nullptr || f->at >= f->file->size) return 0;
    uint32_t n = f->file->size - f->at < size ? f->file->size - f->at : size;
    std::memcpy(destination, f->file->data + f->at, n);
    f->at += n;
    return n;
}

void PlatformCloseAllFiles() {
    for (OpenFile& f : open_files) f.file = nullptr;
}
