// Small volumes written by the tests into a folder of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void CopyFile(const std::string& from, const std::string& to);
// The main volume with every entry at its place; entry n's bytes are (n * 7 + i) & 255.
std::vector<uint8_t> MainVolumeBytes();
