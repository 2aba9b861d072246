// forge OUTDIR: writes morkanth.vol, virtual.vol and morkanth.s3m into OUTDIR, made if need be.
// Every file is written beside its final name and renamed into place, so a failure never leaves
// a half-written volume behind.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "forge/art/main_volume.h"
#include "forge/interior/texture_volume.h"
#include "forge/music/module.h"
#include "forge/volume_writer.h"

namespace {

// Returns false after printing the reason and removing the .part file; whatever already stood at
// path is then left as it was.
bool WriteWhole(const std::string& path, const Bytes& data) {
    std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "forge: cannot create %s: %s\n", temporary.c_str(),
                     std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Saved at once, because fclose may overwrite errno before the message is printed.
    int write_errno = errno;
    // Buffered bytes may reach the disk only now, so a full disk can first show here. The close
    // comes before the test of ok, so the file is closed after a failed write too, and the earlier
    // error is the one reported.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        write_errno = errno;
    }
    if (!ok) {
        std::fprintf(stderr, "forge: cannot write %s: %s\n", temporary.c_str(),
                     std::strerror(write_errno));
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "forge: cannot rename %s to %s: %s\n", temporary.c_str(), path.c_str(),
                     std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteVolume(const std::string& path, const VolumeEntry* directory, int count,
                 Bytes (*make)(int)) {
    std::vector<Bytes> entries;
    // Entry numbers start at 1, so entry n lands at entries[n - 1].
    for (int n = 1; n <= count; ++n) entries.push_back(make(n));
    std::string error;
    Bytes volume = AssembleVolume(directory, count, entries, error);
    // An empty result is the sign of failure, with the reason in error; nothing is written then.
    if (volume.empty()) {
        std::fprintf(stderr, "forge: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return WriteWhole(path, volume);
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramUsage program = {
        "forge",
        "usage: forge OUTDIR\n"
        "writes morkanth.vol, virtual.vol and morkanth.s3m into the folder OUTDIR, which it makes\n"
        "when it is not there\n"
        "  --help, --version\n"};
    std::vector<std::string> operands = ReadCommandLine(argc, argv, program, {}, nullptr);
    if (operands.size() != 1) UsageError(program, "wants one output folder");
    const std::string& dir = operands[0];
    std::error_code error;
    // The error_code overloads report through error instead of throwing.
    if (std::filesystem::exists(dir, error) && !std::filesystem::is_directory(dir, error)) {
        std::fprintf(stderr, "forge: %s is not a folder\n", dir.c_str());
        return 1;
    }
    // Makes missing parent folders as well, and a folder that is already there is no error. The
    // call sets error afresh, so the test below sees only its outcome.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "forge: cannot make folder %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return 1;
    }
    // The first failure ends the run with 1; files already renamed into place stay.
    if (!WriteVolume(dir + "/morkanth.vol", MainVolumeDirectory, kMainVolumeEntries, MakeMainEntry))
        return 1;
    if (!WriteVolume(dir + "/virtual.vol", TextureVolumeDirectory, kTextureVolumeEntries,
                     MakeTextureEntry))
        return 1;
    Bytes module = MakeModule();
    // An empty module is skipped without counting as a failure.
    if (!module.empty() && !WriteWhole(dir + "/morkanth.s3m", module)) return 1;
    return 0;
}
