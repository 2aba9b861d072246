/*
 * Writes through a temporary file that is renamed over its target at the end. OpenOutputFile picks
 * the target and opens the stream, the caller writes to out.file, and then either CommitOutputFile
 * or AbandonOutputFile ends it. An empty temporary means that the target itself is being written,
 * so there is nothing to rename or remove.
 */
#include "record/output_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "record/signal_cleanup.h"

namespace {

bool Refuse(std::string& error, const std::string& path, const std::string& why) {
    error = "cannot create " + path + ": " + why;
    return false;
}

}  // namespace

bool OpenOutputFile(const std::string& path, OutputFile& out, std::string& error) {
    out = OutputFile{};
    out.target = path;
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    // stat follows links and lstat does not: a link whose target is missing is caught here.
    if (!exists && lstat(path.c_str(), &st) == 0) return Refuse(error, path, "a link to nothing");
    if (exists) {
        if (S_ISDIR(st.st_mode)) return Refuse(error, path, std::strerror(EISDIR));
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe takes what is written as it comes.
            out.file = std::fopen(path.c_str(), "wb");
            if (out.file == nullptr) return Refuse(error, path, std::strerror(errno));
            return true;
        }
        // A link leads to the file to replace: the new one is made beside that.
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) return Refuse(error, path, std::strerror(errno));
        out.target = real;
        free(real);
    }
    // Same folder, so same file system, which rename needs; mkstemp writes over the six X in
    // place.
    std::vector<char> name(out.target.begin(), out.target.end());
    for (char c : std::string(".part-XXXXXX")) name.push_back(c);
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return Refuse(error, path, std::strerror(errno));
    out.temporary = name.data();
    RemoveOnSignal(out.temporary);
    // The mode that the target has, or that a new file would get.
    mode_t mask = umask(0);
    umask(mask);
    // mkstemp makes the file 0600; with a mask of 022 a new one gets 0644.
    fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~mask);
    out.file = fdopen(fd, "wb");
    if (out.file == nullptr) {
        std::string why = std::strerror(errno);
        // No stream owns fd yet, so AbandonOutputFile would not close it.
        close(fd);
        AbandonOutputFile(out);
        return Refuse(error, path, why);
    }
    return true;
}

bool CommitOutputFile(OutputFile& out, std::string& error) {
    bool ok = std::fflush(out.file) == 0 && !std::ferror(out.file);
    // Kept now, as fclose may change errno.
    int failure = errno;
    if (std::fclose(out.file) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    out.file = nullptr;
    if (ok && !out.temporary.empty() && rename(out.temporary.c_str(), out.target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        error = "cannot write " + out.target + ": " + std::strerror(failure);
        AbandonOutputFile(out);
        return false;
    }
    KeepOnSignal(out.temporary);
    out.temporary.clear();
    return true;
}

void AbandonOutputFile(OutputFile& out) {
    if (out.file != nullptr) std::fclose(out.file);
    out.file = nullptr;
    if (!out.temporary.empty()) {
        unlink(out.temporary.c_str());
        KeepOnSignal(out.temporary);
    }
    out.temporary.clear();
}
