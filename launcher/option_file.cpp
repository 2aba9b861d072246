#include "option_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

bool Refuse(OptionFileError& error, const char* action, int number, std::string reason = {}) {
    error.action = action;
    error.error = number;
    error.reason = std::move(reason);
    return false;
}

std::string UserName(uid_t uid) {
    passwd* entry = getpwuid(uid);
    if (entry != nullptr) return entry->pw_name;
    return "uid " + std::to_string(uid);
}

bool WriteAll(int fd, std::string_view text, int& failure) {
    while (!text.empty()) {
        ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failure = written < 0 ? errno : ENOSPC;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// What is already at path, when it may not be replaced; empty when it is a file of the user's
// own that nobody holds. Opened without following a link and without waiting on a pipe, and
// checked again once open, so that what is judged is what was opened.
std::string WhyNotReplace(const std::string& path, int& number) {
    number = 0;
    struct stat named;
    if (lstat(path.c_str(), &named) != 0) {
        number = errno;
        return {};
    }
    if (S_ISDIR(named.st_mode)) {
        number = EISDIR;
        return {};
    }
    if (S_ISLNK(named.st_mode))
        return "a symbolic link of that name is in the way, and is left as it is";
    if (!S_ISREG(named.st_mode))
        return "something that is not a file has that name, and is left as it is";
    if (named.st_uid != geteuid()) {
        return "a file of that name belongs to " + UserName(named.st_uid) +
               ", and is left as it is";
    }
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        number = errno;
        return {};
    }
    struct stat opened;
    std::string why;
    if (fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        why = "it changed while it was looked at, and is left as it is";
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = "another setup in this folder is using it; wait until its show has ended";
    }
    close(fd);
    return why;
}

}  // namespace

bool CreateOptionFile(const std::string& path, std::string_view text, OptionFile& file,
                      OptionFileError& error) {
    std::vector<char> temporary(path.begin(), path.end());
    for (char c : std::string_view(".XXXXXX")) temporary.push_back(c);
    temporary.push_back('\0');
    // A new file, made with O_EXCL and mode 0600 whatever the umask allows more of.
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Refuse(error, "create", errno);
    auto give_up = [&](const char* action, int number, std::string reason = {}) {
        close(fd);
        unlink(temporary.data());
        return Refuse(error, action, number, std::move(reason));
    };
    if (flock(fd, LOCK_EX) != 0) return give_up("create", errno);
    int failure = 0;
    if (!WriteAll(fd, text, failure)) return give_up("write", failure);
    struct stat made;
    if (fstat(fd, &made) != 0) return give_up("create", errno);

    // link() gives the file its name only where nothing has it yet.
    bool linked = link(temporary.data(), path.c_str()) == 0;
    if (!linked) {
        if (errno != EEXIST) return give_up("create", errno);
        int number = 0;
        std::string why = WhyNotReplace(path, number);
        if (number == ENOENT) {
            // Gone in the meantime: the name is free again.
            linked = link(temporary.data(), path.c_str()) == 0;
            if (!linked) return give_up("create", errno);
        } else if (!why.empty() || number != 0) {
            return give_up("create", number, why);
        } else if (rename(temporary.data(), path.c_str()) != 0) {
            // A file the user owns that no setup holds, left by a run that was killed, is
            // replaced in one step.
            return give_up("create", errno);
        }
    }
    if (linked) unlink(temporary.data());
    file.fd = fd;
    file.device = made.st_dev;
    file.inode = made.st_ino;
    return true;
}

bool RemoveOptionFile(const std::string& path, OptionFile& file, OptionFileError& error) {
    struct stat now;
    bool ok = true;
    if (lstat(path.c_str(), &now) != 0) {
        ok = Refuse(error, "delete", errno);
    } else if (now.st_dev == file.device && now.st_ino == file.inode && unlink(path.c_str()) != 0) {
        ok = Refuse(error, "delete", errno);
    }
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
    return ok;
}
