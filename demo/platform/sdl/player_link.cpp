// The link to kelbra.prg. Until the player exists the demo finds none and skips the show.
#include "platform/platform.h"

bool PlatformDetectPlayer() { return false; }
void PlatformPlayerCall(uint16_t) {}
uint32_t PlatformReadCounter() { return 0; }
void PlatformWriteCounter(uint32_t) {}
