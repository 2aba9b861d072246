// Start-up, the scene sequence and the end of the show: the top of the demo.
#pragma once

void StartUp();
// Start-up, then the player found, its music rewound and started and the clock synchronised to
// it, and the main volume opened: everything before the first scene. False, with the volume not
// opened, when there is no player.
bool StartShow();
void RunSequence();
void ShutDown();

// The whole program, from start-up to the exit; never returns.
[[noreturn]] void DemoMain();
