#include "show_files.h"

#include <unistd.h>

#include <climits>

std::string ProgramFolder() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

bool HoldsShowFiles(const std::string& folder) {
    for (const char* name : {"morkanth.vol", "virtual.vol", "morkanth.s3m"}) {
        if (access((folder + "/" + name).c_str(), R_OK) != 0) return false;
    }
    return true;
}

std::string ShowFileFolder() {
    std::string programs = ProgramFolder();
    if (programs.empty()) return {};
    for (std::string folder : {programs, programs + "/" + SHARE_FROM_BIN}) {
        if (HoldsShowFiles(folder)) return folder;
    }
    return {};
}
