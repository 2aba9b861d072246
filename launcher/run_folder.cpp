#include "run_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/show_files.h"
#include "console.h"

namespace {

struct ShowPlaces {
    bool here;             // the current directory is a show folder
    std::string programs;  // where kelbra.prg and morkanth.prg are
    std::string data;      // where the volumes and the module are
    std::string run;       // the run folder once made
    std::string started_in;
};

ShowPlaces Show;

constexpr const char* kPrograms[] = {"kelbra.prg", "morkanth.prg"};
constexpr const char* kData[] = {"morkanth.vol", "virtual.vol", "morkanth.s3m"};

bool IsFolder(const char* path) {
    struct stat info;
    return path != nullptr && path[0] == '/' && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The user's runtime folder (private to the user and cleared at log-out), else TMPDIR, else /tmp.
std::string RunFolderParent() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* folder = std::getenv(name);
        if (IsFolder(folder)) return folder;
    }
    return "/tmp";
}

// What the show wrote into the run folder, F12's screenshots, is the viewer's: each plain file
// goes to the folder setup was started in under its own name, never over a file already there.
void MoveOutWhatTheShowWrote() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Show.run, error)) {
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        std::filesystem::path target = Show.started_in / entry.path().filename();
        if (std::filesystem::copy_file(entry.path(), target, error)) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

}  // namespace

void FindShow() {
    Show.here = access("kelbra.prg", F_OK) == 0;
    if (Show.here) return;
    Show.programs = ProgramFolder();
    Show.data = ShowFileFolder();
    bool programs = !Show.programs.empty();
    for (const char* name : kPrograms) {
        programs = programs && access((Show.programs + "/" + name).c_str(), X_OK) == 0;
    }
    if (!programs || Show.data.empty()) {
        std::fprintf(stderr,
                     "setup: cannot find the show: no kelbra.prg in this folder, and %s%s has "
                     "not got kelbra.prg, morkanth.prg and the show's data beside it or in its "
                     "share folder\n",
                     Show.programs.empty() ? "setup's own folder" : "setup's folder ",
                     Show.programs.c_str());
        std::exit(1);
    }
}

void EnterRunFolder() {
    if (Show.here) return;
    char here[4096];
    Show.started_in = getcwd(here, sizeof here) != nullptr ? here : "/";
    std::string pattern = RunFolderParent() + "/morkanth-XXXXXX";
    // mkdtemp makes the folder new, with mode 0700: no one else can put anything into it.
    if (mkdtemp(pattern.data()) == nullptr) {
        FailProgram("cannot make a folder to run the show in (" + pattern +
                    "): " + std::strerror(errno));
    }
    Show.run = pattern;
    auto link_in = [](const std::string& from, const char* name) {
        std::string target = from + "/" + name;
        if (symlink(target.c_str(), (Show.run + "/" + name).c_str()) != 0) {
            int error = errno;
            RemoveRunFolder();
            FailProgram("cannot link " + target + " into " + Show.run + ": " +
                        std::strerror(error));
        }
    };
    for (const char* name : kPrograms) link_in(Show.programs, name);
    for (const char* name : kData) link_in(Show.data, name);
    if (chdir(Show.run.c_str()) != 0) {
        int error = errno;
        RemoveRunFolder();
        FailProgram("cannot work in " + Show.run + ": " + std::strerror(error));
    }
}

void RemoveRunFolder() {
    if (Show.run.empty()) return;
    // Only the names setup put there (and the option file, should it still be there) go.
    for (const char* name : kPrograms) unlink((Show.run + "/" + name).c_str());
    for (const char* name : kData) unlink((Show.run + "/" + name).c_str());
    unlink((Show.run + "/config.kbo").c_str());
    MoveOutWhatTheShowWrote();
    if (chdir(Show.started_in.c_str()) != 0 && chdir("/") != 0) {
        // Nowhere to go: the folder stays, and so does the process in it until it ends.
    }
    // A folder that still holds anything stays, and so does what it holds.
    rmdir(Show.run.c_str());
    Show.run.clear();
}
