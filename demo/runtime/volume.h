// Data volumes: entries laid end to end with no header; the program carries the directories.
#pragma once

#include <cstdint>

#include "runtime/volume_directory.h"

constexpr uint32_t kEntryStagingSize = 65536;
// One DOS read request moves at most this many bytes.
constexpr uint32_t kReadChunk = 65520;

extern uint8_t* EntryStaging;

void InitVolumes();
// Makes directory current and opens the file; AbortDemo when it cannot be opened, or when it is
// shorter than the program's directory says.
void OpenVolume(const char* name, const VolumeEntry* directory);
// AbortDemo when the close fails.
void CloseVolume();
// Loads entry n (1-based) whole into destination, which holds at least the entry's size;
// AbortDemo when the file does not give it whole.
void LoadEntry(int32_t n, uint8_t* destination);
