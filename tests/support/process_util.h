// Starting and watching programs for the player's tests: a scratch directory per test, programs
// started there with extra environment and their output in a file, waits with a time limit.
#pragma once

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "platform/player_block.h"
#include "support/files.h"

extern char** environ;

inline void SleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

inline void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Starts argv in dir with extra "NAME=value" entries; stdout and stderr go to output.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir,
                   const std::vector<std::string>& extra_env, const std::string& output) {
    std::vector<std::string> env_strings(extra_env);
    for (char** e = environ; *e != nullptr; ++e) env_strings.push_back(*e);
    std::vector<char*> env;
    for (auto& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> args(argv);
    std::vector<char*> arg;
    for (auto& s : args) arg.push_back(s.data());
    arg.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (chdir(dir.c_str()) != 0) _exit(126);
        execve(arg[0], arg.data(), env.data());
        _exit(127);
    }
    return pid;
}

// True when pid ended within timeout_ms; its wait status in status.
inline bool WaitFor(pid_t pid, int timeout_ms, int& status) {
    for (int waited = 0;; waited += 10) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 || waited >= timeout_ms) return false;
        SleepMs(10);
    }
}

inline std::string BlockPath(pid_t player) {
    return "/dev/shm/kelbra-" + std::to_string(player);
}

// Ends a player that a failed test left running: asked first, so that it takes its child down
// and removes its block, killed if it does not end.
inline void KillAndReap(pid_t pid) {
    if (pid <= 0) return;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 5000; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        SleepMs(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    unlink(BlockPath(pid).c_str());
}

inline std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    pid_t c;
    while (in >> c) children.push_back(c);
    return children;
}

// A process that has ended but not been reaped (its parent gone, nobody reaping orphans) counts
// as ended.
inline bool Alive(pid_t pid) {
    if (kill(pid, 0) != 0) return false;
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

// The player's counter as a reader outside the player and its child sees it, and the clock it
// gives for it (the zero 0 when it was caught changing).
inline bool ReadPlayerCounter(pid_t player, uint32_t& value, int64_t* zero_ns = nullptr,
                              int64_t* unit_ps = nullptr) {
    int fd = open(BlockPath(player).c_str(), O_RDONLY);
    if (fd < 0) return false;
    PlayerBlock block;
    bool ok = pread(fd, &block, sizeof block, 0) == static_cast<ssize_t>(sizeof block);
    close(fd);
    value = block.counter.load();
    int64_t zero = 0, unit = 0;
    TakeCounterClock(block, zero, unit);
    if (zero_ns != nullptr) *zero_ns = zero;
    if (unit_ps != nullptr) *unit_ps = unit;
    return ok;
}

// Xvfb on a free display, for the demo's window.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;  // ":N"
    int report = -1;   // the read end of the server's -displayfd pipe, open while it runs
};

inline VirtualDisplay StartVirtualDisplay() {
    VirtualDisplay d;
    int report[2];
    if (pipe(report) != 0) return d;
    d.pid = fork();
    if (d.pid == 0) {
        close(report[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(report[1]);
        // -noreset: the server would start a new generation whenever its last client leaves
        // and write its display number to the pipe again.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
               "0", "1280x1024x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(report[1]);
    char buffer[32] = {};
    ssize_t n;
    do {
        n = read(report[0], buffer, sizeof buffer - 1);
    } while (n < 0 && errno == EINTR);
    // The read end stays open while the server runs: a server that writes to the pipe again
    // must not die of a closed pipe.
    d.report = report[0];
    fcntl(d.report, F_SETFD, FD_CLOEXEC);
    if (n > 0) d.name = ":" + std::to_string(std::atoi(buffer));
    return d;
}

inline void StopVirtualDisplay(VirtualDisplay& d) {
    if (d.pid > 0) {
        kill(d.pid, SIGTERM);
        int status;
        waitpid(d.pid, &status, 0);
    }
    d.pid = -1;
    if (d.report >= 0) close(d.report);
    d.report = -1;
}

// The process that started pid, or -1.
inline pid_t ParentOf(pid_t pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) return -1;
    return std::atoi(stat.c_str() + close + 4);  // after ") S "
}

// The player whose current directory is dir, or -1. For a moment after each fork the player's
// child (before it runs the demo) and its block keeper (before it takes its own name and leaves
// the folder) look like the player too: a process whose parent is a player is not one.
inline pid_t PlayerIn(const std::string& dir) {
    auto is_player_process = [](pid_t pid) {
        return ReadFile("/proc/" + std::to_string(pid) + "/comm") == "kelbra.prg\n";
    };
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return -1;
    pid_t found = -1;
    while (dirent* e = readdir(proc)) {
        pid_t pid = std::atoi(e->d_name);
        if (pid <= 0 || !is_player_process(pid)) continue;
        std::error_code ec;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec) != dir) {
            continue;
        }
        if (Alive(pid) && !is_player_process(ParentOf(pid))) found = pid;
    }
    closedir(proc);
    return found;
}

// A player's block for the process pid with the given answer words, as a stand-in player makes
// it; nullptr when it cannot be made. Unmap it with munmap(block, kPlayerBlockBytes).
inline PlayerBlock* MakePlayerBlock(pid_t pid, uint16_t bx, uint16_t cx) {
    char name[32];
    PlayerBlockName(name, sizeof name, pid);
    int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return nullptr;
    void* p = ftruncate(fd, kPlayerBlockBytes) == 0
                  ? mmap(nullptr, kPlayerBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
    close(fd);
    if (p == MAP_FAILED) {
        shm_unlink(name);
        return nullptr;
    }
    auto* block = new (p) PlayerBlock{};
    block->answer_bx = bx;
    block->answer_cx = cx;
    return block;
}

// What a shell command prints on its standard output.
inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}
