#include "runtime/arena.h"

#include <cstring>

#include "platform/platform.h"

MemoryPool Arena;
MemoryPool LowPool;
uint8_t* ArenaMarkSlot;
bool AllocFailed;

// The blocks are taken from the system once; a second start-up in the same process (the tests
// run the show more than once) starts again from their beginnings.
static uint8_t* arena_block;
static uint8_t* low_block;

void InitMemory() {
    if (arena_block == nullptr) {
        arena_block = PlatformTakeMemory(kArenaSize);
        low_block = PlatformTakeMemory(kLowPoolSize);
    }
    // Blocks fresh from the system are zeroed, so nothing of a run depends on what memory held.
    std::memset(arena_block, 0, kArenaSize);
    std::memset(low_block, 0, kLowPoolSize);
    Arena = {arena_block, arena_block + kArenaSize};
    LowPool = {low_block, low_block + kLowPoolSize};
    ArenaMarkSlot = Arena.top;
    AllocFailed = false;
}

static uint8_t* PoolAlloc(MemoryPool& pool, uint32_t size) {
    // Compared as a distance so that a huge size cannot wrap the pointer round.
    if (size > static_cast<uint32_t>(pool.end - pool.top)) {
        AllocFailed = true;
        return pool.top;
    }
    uint8_t* block = pool.top;
    pool.top += size;
    AllocFailed = false;
    return block;
}

uint8_t* ArenaAlloc(uint32_t size) {
    return PoolAlloc(Arena, size);
}
void ArenaMark() {
    ArenaMarkSlot = Arena.top;
}
void ArenaRelease() {
    Arena.top = ArenaMarkSlot;
}
uint8_t* LowMemAlloc(uint32_t size) {
    return PoolAlloc(LowPool, size);
}
