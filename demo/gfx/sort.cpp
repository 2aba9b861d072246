#include "gfx/sort.h"

// Not built yet.
void InitSortWorkspace(uint32_t) {}
