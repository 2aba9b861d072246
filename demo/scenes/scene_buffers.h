// Scene buffers taken once at start-up and shared by all scenes; never cleared.
#pragma once

#include <cstdint>

constexpr uint32_t kSpareScreenSize = 65536;
extern uint8_t* SpareScreen;
extern uint8_t* ScenePalette;
extern uint8_t* SecondPalette;

// Takes the three buffers from the arena, in the order above.
void InitSceneBuffers();
