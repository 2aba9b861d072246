/*
 * Holds three shared arena blocks; the pointers are null until InitSceneBuffers has run.
 */
#include "scenes/scene_buffers.h"

#include "runtime/arena.h"

uint8_t* SpareScreen;
uint8_t* ScenePalette;
uint8_t* SecondPalette;

void InitSceneBuffers() {
    SpareScreen = ArenaAlloc(kSpareScreenSize);
    ScenePalette = ArenaAlloc(768);
    SecondPalette = ArenaAlloc(768);
}
