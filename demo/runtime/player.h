// The link to the resident music player.
#pragma once

#include <cstdint>

// True once DetectPlayer has found the player; the other calls do nothing without it.
extern bool PlayerPresent;

bool DetectPlayer();
void PlayerCall(uint16_t code);
// Counter to 0, function 2 until it reads 25 or more, then 0 again.
void SyncPlayerClock();
