// Memory is the same on every backend: zeroed blocks from the C library, taken once and kept.
#include <cstdlib>

#include "platform/platform.h"

uint8_t* PlatformTakeMemory(uint32_t size) {
    return static_cast<uint8_t*>(std::calloc(size, 1));
}
