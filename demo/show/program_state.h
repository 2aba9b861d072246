// The program-wide state as it is when the program is loaded. A real run loads the program once;
// the virtual machine runs the show several times in one process and puts this state back first.
#pragma once

void RestoreLoadState();
