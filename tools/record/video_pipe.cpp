#include "record/video_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "record/encoder_args.h"

namespace {

std::vector<char*> ArgPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

bool WaitFor(int pid, const std::string& what, std::string& error) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = what + ": " + std::strerror(errno);
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = what + " failed (" +
            (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                               : "signal " + std::to_string(WTERMSIG(status))) +
            ")";
    return false;
}

}  // namespace

std::string FindFfmpeg() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/ffmpeg";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

bool RunProgram(const std::vector<std::string>& argv, std::string& error) {
    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        std::vector<char*> args = ArgPointers(argv);
        execv(args[0], args.data());
        _exit(127);
    }
    return WaitFor(pid, argv[0], error);
}

namespace {

// Starts argv with its standard input fed from a new pipe, whose writing end goes to vp.
bool StartWithPipe(const std::vector<std::string>& argv, VideoPipe& vp, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args = ArgPointers(argv);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[0]);
    signal(SIGPIPE, SIG_IGN);
    vp.fd = fds[1];
    vp.pid = pid;
    return true;
}

// A pipe holds 64 KB unless asked for more: ffmpeg would then wait on the recorder some fifteen
// times a frame. With room for a whole frame it takes each in one read while the next is made.
// The system refuses a size above its limit for pipes (1 MB unless changed): then 1 MB is asked,
// and should that be refused too the pipe stays as it was, which only costs time.
void MakeRoomForFrame(int fd, size_t frame_bytes) {
    if (fcntl(fd, F_SETPIPE_SZ, static_cast<int>(frame_bytes)) >= 0) return;
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

}  // namespace

bool OpenVideoPipe(VideoPipe& vp, const std::string& ffmpeg, const std::string& path, int width,
                   int height, FrameRate rate, std::string& error) {
    std::vector<std::string> argv = VideoEncodeArgs(width, height, rate, path);
    argv.insert(argv.begin(), ffmpeg);
    vp.frame_bytes = size_t{320 * 3} * static_cast<size_t>(height);
    if (!StartWithPipe(argv, vp, error)) return false;
    MakeRoomForFrame(vp.fd, vp.frame_bytes);
    return true;
}

bool OpenSoundPipe(VideoPipe& vp, const std::string& ffmpeg, const std::string& path,
                   std::string& error) {
    // clang-format off
    std::vector<std::string> argv = {
        ffmpeg, "-hide_banner", "-loglevel", "error", "-y",
        "-f", "s16le", "-ar", "48000", "-ac", "2", "-i", "pipe:0",
        "-c:a", "aac", "-b:a", "96k", "-f", "mp4", path};
    // clang-format on
    return StartWithPipe(argv, vp, error);
}

bool WriteVideoFrame(VideoPipe& vp, const uint8_t* rgb) {
    size_t left = vp.frame_bytes;
    while (left > 0) {
        ssize_t n = write(vp.fd, rgb + (vp.frame_bytes - left), left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool CloseVideoPipe(VideoPipe& vp, std::string& error) {
    if (vp.fd >= 0) close(vp.fd);
    vp.fd = -1;
    bool ok = WaitFor(vp.pid, "ffmpeg", error);
    vp.pid = -1;
    return ok;
}

bool MuxSound(const std::string& ffmpeg, const std::string& video_path,
              const std::string& sound_path, const std::string& out_path, std::string& error) {
    std::vector<std::string> argv = MuxArgs(video_path, sound_path, out_path);
    argv.insert(argv.begin(), ffmpeg);
    return RunProgram(argv, error);
}
