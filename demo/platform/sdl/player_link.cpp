// The link to kelbra.prg: the shared block of the parent process, when the parent is the player.
#include "platform/sdl/player_link.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/player_block.h"
#include "platform/sdl/window_timing.h"

namespace {

PlayerBlock* block;
pid_t player_pid;

void SleepBriefly() {
    timespec ts{0, 100000};  // 0.1 ms
    nanosleep(&ts, nullptr);
}

}  // namespace

bool PlatformDetectPlayer() {
    if (block != nullptr) return true;
    pid_t parent = getppid();
    char name[32];
    PlayerBlockName(name, sizeof name, parent);
    int fd = shm_open(name, O_RDWR, 0);
    if (fd < 0) return false;
    struct stat st;
    // Only a block of our own user that is large enough counts.
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() ||
        st.st_size < static_cast<off_t>(sizeof(PlayerBlock))) {
        close(fd);
        return false;
    }
    void* p = mmap(nullptr, sizeof(PlayerBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) return false;
    auto* b = static_cast<PlayerBlock*>(p);
    if (b->answer_bx != kPlayerAnswerBx || b->answer_cx != kPlayerAnswerCx) {
        munmap(p, sizeof(PlayerBlock));
        return false;
    }
    block = b;
    player_pid = parent;
    return true;
}

void PlatformPlayerCall(uint16_t code) {
    TakeClockReadInstant();
    if (block == nullptr) return;
    uint32_t number = block->call_number.load(std::memory_order_relaxed) + 1;
    block->call_code.store(code, std::memory_order_relaxed);
    block->call_number.store(number, std::memory_order_release);
    // The player answers within a few milliseconds; a player that has gone away (this process
    // then has another parent), or one that has been stopped, never will.
    while (block->done_number.load(std::memory_order_acquire) != number) {
        if (getppid() != player_pid || PlatformQuitRequested()) return;
        SleepBriefly();
    }
}

// The counter as of the instant at which the virtual machine would read it, when that is known
// and the demo comes later: the units of the player's clock up to then, when the counter has gone
// one unit past them since. Any other difference is the demo's own setting of the counter, which
// the clock as given does not know yet.
uint32_t CounterAsOf(uint32_t value, int64_t at) {
    if (at == 0) return value;
    const PlayerCounterClock clock = ReadPlayerCounterClock();
    if (clock.zero_ns == 0 || clock.unit_ps <= 0 || at < clock.zero_ns) return value;
    const int64_t units = CounterUnitsAt(clock.zero_ns, clock.unit_ps, at);
    return static_cast<uint32_t>(units) + 1 == value ? value - 1 : value;
}

uint32_t PlatformReadCounter() {
    const int64_t at = TakeClockReadInstant();
    uint32_t value = block == nullptr ? 0 : block->counter.load(std::memory_order_acquire);
    value = CounterAsOf(value, at);
    DrawWindowAfterClockRead();
    return value;
}

void PlatformWriteCounter(uint32_t value) {
    TakeClockReadInstant();
    if (block != nullptr) block->counter.store(value, std::memory_order_release);
}

PlayerCounterClock ReadPlayerCounterClock() {
    PlayerCounterClock clock{0, 0};
    if (block != nullptr) TakeCounterClock(*block, clock.zero_ns, clock.unit_ps);
    return clock;
}
