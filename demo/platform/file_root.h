// Where a bare file name is looked up: the current directory on the window backend, a folder
// chosen by the harness on the virtual backend.
#pragma once

#include <string>

std::string PlatformFilePath(const char* name);

// Closes every file still open. The virtual machine calls it before each run: a run ends with
// the main volume open, as the program's end leaves it to the system to close.
void PlatformCloseAllFiles();
