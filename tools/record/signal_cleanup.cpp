#include "record/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

// The handler reads these; the rest of the program changes them with the signals held back.
constexpr int kSlots = 8;
char paths[kSlots][PATH_MAX];
constexpr int kChildren = 2;  // the video's encoder and the sound's
volatile sig_atomic_t children_to_stop[kChildren] = {};

const int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void CleanUpAndEnd(int sig) {
    for (const volatile sig_atomic_t& child : children_to_stop) {
        if (child > 0) kill(child, SIGKILL);
    }
    for (const char* path : paths) {
        if (path[0] != '\0') unlink(path);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// Holds the ending signals back while the table changes.
class HeldSignals {
  public:
    HeldSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kEndingSignals) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

  private:
    sigset_t before_;
};

}  // namespace

void InstallSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = CleanUpAndEnd;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndingSignals) sigaddset(&action.sa_mask, sig);
    for (int sig : kEndingSignals) {
        struct sigaction old {};
        // A signal ignored by whoever started us stays ignored.
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

void RemoveOnSignal(const std::string& path) {
    if (path.empty() || path.size() >= PATH_MAX) return;
    HeldSignals held;
    for (char* slot : paths) {
        if (slot[0] == '\0') {
            std::memcpy(slot, path.c_str(), path.size() + 1);
            return;
        }
    }
}

void KeepOnSignal(const std::string& path) {
    HeldSignals held;
    for (char* slot : paths) {
        if (path == slot) slot[0] = '\0';
    }
}

void StopOnSignal(int pid) {
    HeldSignals held;
    for (volatile sig_atomic_t& child : children_to_stop) {
        if (pid == 0) {
            child = 0;
        } else if (child == 0) {
            child = pid;
            return;
        }
    }
}
