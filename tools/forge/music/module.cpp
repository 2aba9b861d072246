#include "forge/music/module.h"

// Placeholder until the music is composed.
Bytes MakeModule() { return {}; }
