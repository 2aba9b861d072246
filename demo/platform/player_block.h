// The block that kelbra.prg shares with the program it runs, as a POSIX shared-memory object
// named "/kelbra-<player's process id>", readable and writable by its owner only. The player
// writes the two answer words before it starts its child; the child's installation check opens
// the object of its parent and compares them.
//
// Both sides map the same bytes, so every field that changes while both run is a lock-free
// atomic (lock-free atomics work across processes on a shared mapping).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint16_t kPlayerAnswerBx = 0x6B6C;  // "kl"
constexpr uint16_t kPlayerAnswerCx = 0x6272;  // "br"

struct PlayerBlock {
    uint16_t answer_bx;
    uint16_t answer_cx;
    // The position counter: the player adds the ticks it has played, so a 0 stored by the demo
    // goes on counting from 0. 50 units a second of music.
    std::atomic<uint32_t> counter;
    // The mailbox for far calls: the caller stores call_code, then bumps call_number; the player
    // carries out the function and then stores that number in done_number.
    std::atomic<uint32_t> call_code;
    std::atomic<uint32_t> call_number;
    std::atomic<uint32_t> done_number;
    // The monotonic instant (CLOCK_MONOTONIC, ns) at which the counter read exactly 0, to the
    // fraction of a unit: the counter is the units from there at 50 a second. 0 while the music
    // is held. The player updates it as it credits the counter, so it follows the sound device's
    // own clock; the demo times its retraces from it.
    std::atomic<int64_t> counter_zero_ns;
    // The length of a unit in monotonic picoseconds at the sound device's pace, which the zero
    // assumes: the counter reads (t - counter_zero_ns) / counter_unit_ps units at instant t. The
    // two are given together: clock_version is odd while they change.
    std::atomic<int64_t> counter_unit_ps;
    std::atomic<uint32_t> clock_version;
};

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<int64_t>::is_always_lock_free);
static_assert(offsetof(PlayerBlock, counter) % 4 == 0);

// Gives the counter's zero and unit together (a zero of 0 while the music is held).
inline void GiveCounterClock(PlayerBlock& block, int64_t zero_ns, int64_t unit_ps) {
    const uint32_t version = block.clock_version.load(std::memory_order_relaxed);
    block.clock_version.store(version + 1);
    block.counter_zero_ns.store(zero_ns);
    block.counter_unit_ps.store(unit_ps);
    block.clock_version.store(version + 2);
}

// The zero and unit as last given, read while they do not change. A player stopped halfway
// through giving them leaves them unknown: a zero of 0.
inline void TakeCounterClock(const PlayerBlock& block, int64_t& zero_ns, int64_t& unit_ps) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const uint32_t before = block.clock_version.load();
        zero_ns = block.counter_zero_ns.load();
        unit_ps = block.counter_unit_ps.load();
        if ((before & 1) == 0 && block.clock_version.load() == before) return;
    }
    zero_ns = 0;
    unit_ps = 0;
}

// The size of the shared object, a little more than the block.
constexpr size_t kPlayerBlockBytes = 256;
static_assert(sizeof(PlayerBlock) <= kPlayerBlockBytes);

constexpr int kPlayerUnitsPerSecond = 50;
constexpr int64_t kPlayerUnitNs = 1000000000 / kPlayerUnitsPerSecond;

// Monotonic nanoseconds per nanosecond of the counter's time, for a unit of unit_ps picoseconds.
inline double CounterPace(int64_t unit_ps) {
    return static_cast<double>(unit_ps) / static_cast<double>(kPlayerUnitNs * 1000);
}

// The whole units from the counter's zero to instant t by the clock as given, rounded down.
inline int64_t CounterUnitsAt(int64_t zero_ns, int64_t unit_ps, int64_t t) {
    const int64_t scaled = (t - zero_ns) * 1000;
    const int64_t units = scaled / unit_ps;
    return scaled % unit_ps != 0 && scaled < 0 ? units - 1 : units;
}

// How far the counter runs ahead of the module heard: the player plays this much silence when
// function 3 starts the music, and the counter counts it. The picture of a clock position
// reaches the screen two or three refreshes after the clock has passed it (the frame is drawn,
// the scene waits for a retrace and presents, the screen shows it from the refresh after), so
// the sound of a tick is heard three refreshes (3 x 800 x 449 dots of 1/25.175 MHz) after its
// tick, less the copy's millisecond. The recorder delays its soundtrack by the same.
constexpr int64_t kCounterLeadNs = 3 * 14368000000 / 1007 - 1000000;

// The player credits the counter this long after a unit begins, so that a reading of the clock
// never sees the unit before its time. The window's retraces come as much later against the
// counter's zero, so that they keep the virtual machine's phase against the counter itself.
constexpr int64_t kCounterCreditLateNs = 50000;

// "/kelbra-<pid>" into name (at least 32 bytes).
inline void PlayerBlockName(char* name, size_t size, long pid) {
    std::snprintf(name, size, "/kelbra-%ld", pid);
}
