// forge OUTDIR: writes morkanth.vol, virtual.vol and morkanth.s3m into OUTDIR.
// Every file is written beside its final name and renamed into place, so a failure never leaves
// a half-written volume behind.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "forge/art/main_volume.h"
#include "forge/interior/texture_volume.h"
#include "forge/music/module.h"
#include "forge/volume_writer.h"

namespace {

bool WriteWhole(const std::string& path, const Bytes& data) {
    std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "forge: cannot create %s: %s\n", temporary.c_str(),
                     std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    int write_errno = errno;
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
    for (int n = 1; n <= count; ++n) entries.push_back(make(n));
    std::string error;
    Bytes volume = AssembleVolume(directory, count, entries, error);
    if (volume.empty()) {
        std::fprintf(stderr, "forge: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return WriteWhole(path, volume);
}

}  // namespace

int main(int argc, char** argv) {
    const char* kUsage =
        "usage: forge OUTDIR\n"
        "writes morkanth.vol, virtual.vol and morkanth.s3m into the folder OUTDIR\n";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "forge: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string dir = argv[1];
    struct stat info;
    if (stat(dir.c_str(), &info) != 0) {
        std::fprintf(stderr, "forge: cannot use folder %s: %s\n", dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (!S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "forge: %s is not a folder\n", dir.c_str());
        return 1;
    }
    if (!WriteVolume(dir + "/morkanth.vol", MainVolumeDirectory, kMainVolumeEntries, MakeMainEntry))
        return 1;
    if (!WriteVolume(dir + "/virtual.vol", TextureVolumeDirectory, kTextureVolumeEntries,
                     MakeTextureEntry))
        return 1;
    Bytes module = MakeModule();
    if (!module.empty() && !WriteWhole(dir + "/morkanth.s3m", module)) return 1;
    return 0;
}
