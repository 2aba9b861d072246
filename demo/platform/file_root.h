// Where a bare file name is looked up: the current directory on the window backend, a folder
// chosen by the harness on the virtual backend.
#pragma once

#include <string>

std::string PlatformFilePath(const char* name);
