// kelbra.prg @OPTIONFILE: the resident music player. Reads the option file that setup wrote,
// plays the module it names and runs the program it names as a child while the music plays;
// ends when the child ends, with the child's status.
//
// The child finds the player through the shared block "/kelbra-<our pid>": the answer words, the
// position counter (50 units a second of music heard) and the mailbox for the player's functions
// 0 (rewind and hold), 2 (poll) and 3 (play). The block is removed on every way out, by a keeper
// process when the player is killed outright.
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "counter_clock.h"
#include "music.h"
#include "options.h"
#include "platform/monotonic_clock.h"
#include "platform/player_block.h"

namespace {

// A child that never calls the player hears the music after this long.
constexpr int64_t kUnaskedStartNs = 2000000000;
// How long a child that is told to end may take before it is killed.
constexpr int64_t kChildGraceNs = 3000000000;

char block_name[32];
bool block_created;
PlayerBlock* block;
pid_t child = -1;

void SleepNs(long ns) {
    timespec ts{0, ns};
    nanosleep(&ts, nullptr);
}

void RemoveBlock() {
    if (!block_created) return;
    shm_unlink(block_name);
    block_created = false;
}

// Asks the child to end, kills it if it does not, and reaps it.
void EndChild() {
    if (child <= 0) return;
    kill(child, SIGTERM);
    int64_t deadline = MonotonicNs() + kChildGraceNs;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (MonotonicNs() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        SleepNs(10000000);
    }
    child = -1;
}

[[noreturn]] void Quit(int status) {
    StopMusic();
    RemoveBlock();
    std::exit(status);
}

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "kelbra.prg: %s\n", message.c_str());
    EndChild();
    Quit(1);
}

std::string Why() {
    return std::strerror(errno);
}

// The most the two files can hold: eight short lines, and a module of a few MiB.
constexpr size_t kOptionFileLimit = 4096;
constexpr size_t kModuleLimit = 8 << 20;

std::string OwnerName(uid_t uid) {
    passwd* entry = getpwuid(uid);
    std::string id = "uid " + std::to_string(uid);
    return entry != nullptr ? std::string(entry->pw_name) + " (" + id + ")" : id;
}

// Reads a regular file of at most limit bytes; a pipe or a device is refused before it is read
// or waited on. An option file (own_only) must also be our own user's, and not a link: whoever
// wrote it chooses the program we run.
bool ReadFileWithin(const std::string& path, size_t limit, bool own_only,
                    std::vector<uint8_t>& bytes, std::string& reason) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (own_only ? O_NOFOLLOW : 0));
    if (fd < 0) {
        reason =
            errno == ELOOP && own_only ? "it is a symbolic link, not a file of your own" : Why();
        return false;
    }
    struct stat st;
    bool ok = false;
    if (fstat(fd, &st) != 0) {
        reason = Why();
    } else if (S_ISDIR(st.st_mode)) {
        reason = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
    } else if (own_only && st.st_uid != geteuid()) {
        reason = "it belongs to " + OwnerName(st.st_uid) + ", not to you";
    } else if (static_cast<uint64_t>(st.st_size) > limit) {
        reason = "it is larger than " + std::to_string(limit) + " bytes";
    } else {
        ok = true;
    }
    bytes.clear();
    uint8_t buffer[65536];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = Why();
            ok = false;
        } else if (n == 0) {
            break;
        } else if (bytes.size() + static_cast<size_t>(n) > limit) {
            // It grew while it was read.
            reason = "it is larger than " + std::to_string(limit) + " bytes";
            ok = false;
        } else {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }
    close(fd);
    return ok;
}

void CreateBlock() {
    PlayerBlockName(block_name, sizeof block_name, getpid());
    int fd = shm_open(block_name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Left behind by a player with our process id that was killed outright.
        shm_unlink(block_name);
        fd = shm_open(block_name, O_RDWR | O_CREAT | O_EXCL, 0600);
    }
    struct stat other;
    if (fd < 0 && errno == EEXIST &&
        stat((std::string("/dev/shm") + block_name).c_str(), &other) == 0) {
        // Made in advance by someone else, in a folder where only its owner may remove it.
        Fail(std::string("cannot create the shared block ") + block_name +
             ": one of that name already belongs to " + OwnerName(other.st_uid) +
             ", who (or root) must remove /dev/shm" + block_name);
    }
    if (fd < 0) Fail(std::string("cannot create the shared block ") + block_name + ": " + Why());
    block_created = true;
    // The mode given to shm_open passes through the umask; the block must stay usable by its
    // owner and by nobody else.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, kPlayerBlockBytes) != 0) {
        std::string why = Why();
        close(fd);
        Fail(std::string("cannot set up the shared block ") + block_name + ": " + why);
    }
    void* p = mmap(nullptr, kPlayerBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    std::string why = Why();
    close(fd);
    if (p == MAP_FAILED)
        Fail(std::string("cannot map the shared block ") + block_name + ": " + why);
    block = new (p) PlayerBlock{};
    block->answer_bx = kPlayerAnswerBx;
    block->answer_cx = kPlayerAnswerCx;
}

// A player killed outright cannot remove its block, so a small keeper process does it: it waits
// on a pipe whose only writer is this process and removes the block when the pipe closes, that
// is when we are gone, however we went. It is started before any thread, is nobody's child but
// init's (so that only the show is ours), and keeps the signals a terminal sends to the whole
// group blocked, as they are here.
void StartBlockKeeper() {
    int link[2];
    if (pipe2(link, O_CLOEXEC) != 0) Fail(std::string("cannot start the block keeper: ") + Why());
    pid_t between = fork();
    if (between < 0) Fail(std::string("cannot start the block keeper: ") + Why());
    if (between == 0) {
        if (fork() != 0) _exit(0);
        close(link[1]);
        prctl(PR_SET_NAME, "kelbra-keeper");
        if (chdir("/") != 0) {
        }
        int null = open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) dup2(null, fd);
        if (null > 2) close(null);
        char byte;
        while (read(link[0], &byte, 1) < 0 && errno == EINTR) {
        }
        shm_unlink(block_name);
        _exit(0);
    }
    close(link[0]);
    waitpid(between, nullptr, 0);
    // The write end stays open, unused, for as long as we live; the child does not inherit it.
}

// Starts the program in the current directory as our child, with the signal mask we had at
// start. Should we die without taking it down (killed outright), it is killed too: without us
// its clock stands still.
void StartChild(const std::string& program, const std::string& option_file,
                const sigset_t& start_mask) {
    std::string path = program.find('/') == std::string::npos ? "./" + program : program;
    if (access(path.c_str(), X_OK) != 0) {
        Fail(option_file + ":" + std::to_string(kProgramLine) + ": cannot run program " + program +
             ": " + Why());
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) Fail("cannot start " + program + ": " + Why());
    std::vector<char> arg0(program.begin(), program.end());
    arg0.push_back('\0');
    char* argv[] = {arg0.data(), nullptr};
    pid_t parent = getpid();
    child = fork();
    if (child < 0) Fail("cannot start " + program + ": " + Why());
    if (child == 0) {
        close(report[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        sigprocmask(SIG_SETMASK, &start_mask, nullptr);
        execv(path.c_str(), argv);
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    // The pipe closes on a successful exec; otherwise the child sends its errno first.
    int e = 0;
    ssize_t n;
    do {
        n = read(report[0], &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof e)) {
        waitpid(child, nullptr, 0);
        child = -1;
        errno = e;
        Fail(option_file + ":" + std::to_string(kProgramLine) + ": cannot run program " + program +
             ": " + Why());
    }
}

// The player's side of the link, run every two milliseconds and just after each unit of the
// counter: calls wait at most that long for their answer, and the counter goes up within a
// twentieth of a millisecond of the music reaching the unit.
struct Link {
    uint32_t served = 0;       // the last call number answered
    uint64_t credited = 0;     // ticks of music already added to the counter
    int64_t next_unit_ns = 0;  // when the counter next goes up
    CounterClock clock;
    bool asked = false;  // the child has called a function
};

void ZeroCounter(Link& link) {
    block->counter.store(0, std::memory_order_release);
    link.credited = 0;
    ResetCounterClock(link.clock);
}

void ServeCall(Link& link) {
    uint32_t number = block->call_number.load(std::memory_order_acquire);
    if (number == link.served) return;
    uint32_t code = block->call_code.load(std::memory_order_relaxed);
    link.asked = true;
    if (code == 0) {
        RewindMusic();
        ZeroCounter(link);
    } else if (code == 3 && MusicHeld()) {
        PlayMusic();
        ZeroCounter(link);
    }
    // Function 2 is a poll: the answer itself is all it does.
    link.served = number;
    block->done_number.store(number, std::memory_order_release);
}

// Adds the units heard since the last call to the counter, and says where its units fall: the
// counter is the units heard less those that were heard when the demo last set it. The counter
// goes up on the units of the clock as given, not of the latest reading, so that it keeps the
// phase that the demo's retraces, timed from the same clock, have against it.
void CreditTicks(Link& link) {
    if (MusicHeld()) {
        ResetCounterClock(link.clock);
        if (block->counter_zero_ns.load(std::memory_order_relaxed) != 0) {
            GiveCounterClock(*block, 0, 0);
        }
        return;
    }
    const uint64_t heard_ns = MusicNsPlayed();
    const int64_t now = MonotonicNs();
    const uint32_t units_before =
        static_cast<uint32_t>(link.credited) - block->counter.load(std::memory_order_acquire);
    if (TakeHeardReading(link.clock, now, heard_ns, units_before)) {
        GiveCounterClock(*block, link.clock.zero_ns, link.clock.unit_ps);
    }
    const uint64_t ticks = UnitsHeardBy(link.clock, now, units_before);
    uint32_t counter;
    if (ticks > link.credited) {
        const auto add = static_cast<uint32_t>(ticks - link.credited);
        counter = block->counter.fetch_add(add, std::memory_order_acq_rel) + add;
        link.credited = ticks;
    } else {
        counter = block->counter.load(std::memory_order_acquire);
    }
    link.next_unit_ns = NextUnitNs(link.clock, counter);
}

int StatusOf(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // setup passes the command tail " @config.kbo"; a leading space is allowed.
    const ProgramUsage program = {
        "kelbra.prg",
        "usage: kelbra.prg @OPTIONFILE\n"
        "plays the module that the option file names and runs its program while it plays\n"
        "  --help, --version\n"};
    std::vector<std::string> operands = ReadCommandLine(argc, argv, program, {}, nullptr);
    const char* tail = operands.size() == 1 ? operands[0].c_str() : "";
    while (*tail == ' ') ++tail;
    if (tail[0] != '@' || tail[1] == '\0') UsageError(program, "wants one @OPTIONFILE");
    std::string option_file = tail + 1;

    std::vector<uint8_t> text;
    std::string reason;
    if (!ReadFileWithin(option_file, kOptionFileLimit, true, text, reason))
        Fail(option_file + ": cannot read: " + reason);
    PlayerOptions options;
    OptionError error;
    if (!ParsePlayerOptions(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), options,
            error)) {
        Fail(DescribeOptionError(option_file, error));
    }
    std::string where = option_file + ":" + std::to_string(kProgramLine) + ": ";
    std::vector<uint8_t> module;
    if (!ReadFileWithin(options.module, kModuleLimit, false, module, reason)) {
        Fail(where + "cannot read module " + options.module + ": " + reason);
    }
    if (!LoadMusic(module, reason)) Fail(where + "module " + options.module + ": " + reason);
    module.clear();

    // From here on signals are taken in the main loop, never by handlers; threads started later
    // (the sound's) inherit the mask and leave them to us. Until now they ended us at once:
    // there was nothing to clean up.
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&stops, s);
    sigset_t start_mask;
    sigprocmask(SIG_BLOCK, &stops, &start_mask);

    // The counter goes up within a twentieth of a millisecond of a unit; the kernel's default
    // slack would let the wait run up to 50 microseconds past its end.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    CreateBlock();
    StartBlockKeeper();
    if (options.driver == SoundDriver::kSilence) {
        StartSilentMusic();
    } else if (!StartSoundMusic(options, reason)) {
        // The show still runs, in step with a silent clock.
        std::fprintf(stderr, "kelbra.prg: no sound device (%s); playing without sound\n",
                     reason.c_str());
        StartSilentMusic();
    }
    StartChild(options.program, option_file, start_mask);

    int64_t child_start = MonotonicNs();
    Link link;
    for (;;) {
        // Every two milliseconds, and just after the counter's next unit, so that the counter
        // goes up when the music reaches it.
        int64_t wait = 2000000;
        if (!MusicHeld()) {
            wait = std::clamp<int64_t>(link.next_unit_ns - MonotonicNs() + kCounterCreditLateNs,
                                       kCounterCreditLateNs, wait);
        }
        const timespec period{0, static_cast<long>(wait)};
        siginfo_t info;
        int sig = sigtimedwait(&stops, &info, &period);
        if (sig == SIGCHLD) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                Quit(StatusOf(status));
            }
        } else if (sig > 0) {
            // Ended from outside: the child goes first, then we end by the same signal.
            EndChild();
            StopMusic();
            RemoveBlock();
            signal(sig, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            sigprocmask(SIG_UNBLOCK, &one, nullptr);
            raise(sig);
            _exit(128 + sig);
        }
        ServeCall(link);
        if (!link.asked && MusicHeld() && MonotonicNs() - child_start >= kUnaskedStartNs)
            PlayMusic();
        CreditTicks(link);
    }
}
