#include "runtime/arena.h"
#include "scenes/scenes.h"

// Not built yet: the scene takes and gives back its mark and returns at once.
void RunScene5() {
    ArenaMark();
    ArenaRelease();
}
