// Start-up, the scene sequence and the ways out of the demo.
#pragma once

#include <cstdint>

// Scene buffers taken once at start-up and shared by all scenes; never cleared.
constexpr uint32_t kSpareScreenSize = 65536;
extern uint8_t* SpareScreen;
extern uint8_t* ScenePalette;
extern uint8_t* SecondPalette;

void StartUp();
void RunSequence();
void ShutDown();
[[noreturn]] void AbortDemo();

// The whole program, from start-up to the exit; never returns.
[[noreturn]] void DemoMain();
