// Small volumes written by the tests into a folder of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh empty folder under the system's temporary folder.
std::string MakeTempDir(const char* tag);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// A texture volume of eight 256 x 200 pictures, as start-up reads it.
void WriteTextureVolume(const std::string& dir);
// The main volume with every entry at its place; entry n's bytes are (n * 7 + i) & 255.
std::vector<uint8_t> MainVolumeBytes();
