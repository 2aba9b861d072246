// Start-up, the scene sequence and the end of the show: the top of the demo.
#pragma once

void StartUp();
void RunSequence();
void ShutDown();

// The whole program, from start-up to the exit; never returns.
[[noreturn]] void DemoMain();
