// Lays entries end to end exactly as a volume directory places them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/volume_directory.h"

using Bytes = std::vector<uint8_t>;

// Returns the whole volume; on an entry whose size differs from its directory record, or a
// record that does not follow the one before, returns an empty volume and says why in error.
Bytes AssembleVolume(const VolumeEntry* directory, int count, const std::vector<Bytes>& entries,
                     std::string& error);
