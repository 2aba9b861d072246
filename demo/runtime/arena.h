// The memory arena and the low pool: bump allocators over two blocks taken at start.
// Blocks are never returned one by one; a single mark slot gives back a scene's blocks at once.
#pragma once

#include <cstdint>

struct MemoryPool {
    uint8_t* top;  // next free byte
    uint8_t* end;  // just past the last usable byte
};

extern MemoryPool Arena;
extern MemoryPool LowPool;
extern uint8_t* ArenaMarkSlot;
// Set by a failed ArenaAlloc or LowMemAlloc, cleared by a successful one.
extern bool AllocFailed;

constexpr uint32_t kArenaSize = 4u << 20;
constexpr uint32_t kLowPoolSize = 65536 + 4096;

// Takes the two blocks from the system. Called once, before anything allocates.
void InitMemory();

// Neither clears nor aligns. On failure the top stays and the address has no meaning.
uint8_t* ArenaAlloc(uint32_t size);
void ArenaMark();
void ArenaRelease();
uint8_t* LowMemAlloc(uint32_t size);
