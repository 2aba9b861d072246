/*
 * Finds the data folder from the running executable's own path and judges whether a volume file is
 * usable. ShowFileFolder tries the program's folder and then SHARE_FROM_BIN relative to it, and
 * keeps the first that HoldsShowFiles accepts. An empty string means failure from the folder
 * functions, but no problem from VolumeFileProblem.
 */
#include "show_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "demo/runtime/volume_directory.h"

std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink adds no NUL, so the string is built from the returned length.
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

std::string VolumeFileProblem(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    // A pipe would be waited on for ever, a device read without end.
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    // The length test comes first because size() - 11 would wrap on a shorter path. Any other name
    // is measured against the main directory.
    const bool textures =
        path.size() >= 11 && path.compare(path.size() - 11, 11, "virtual.vol") == 0;
    const VolumeEntry* directory = textures ? TextureVolumeDirectory : MainVolumeDirectory;
    const int entries = textures ? kTextureVolumeEntries : kMainVolumeEntries;
    const int cut = FirstEntryCut(directory, entries, static_cast<uint64_t>(st.st_size));
    if (cut == 0) return {};
    return "it is cut short at entry " + std::to_string(cut) + ": " + std::to_string(st.st_size) +
           " bytes of the " + std::to_string(VolumeLength(directory, entries)) +
           " that its directory gives";
}

std::string ShowFileFolder() {
    std::string programs = ProgramFolder();
    if (programs.empty()) return {};
    for (std::string folder : {programs, programs + "/" + SHARE_FROM_BIN}) {
        if (HoldsShowFiles(folder)) return folder;
    }
    return {};
}
