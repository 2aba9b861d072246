// Depth-key radix sort.
#pragma once

#include <cstdint>

void InitSortWorkspace(uint32_t entries);
