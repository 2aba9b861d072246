/*
 * Takes the demo from start-up through the scenes to its exit. DemoMain sets up memory and screen,
 * then runs the show only if a player is found. Without one it goes straight to text mode and the
 * closing line.
 */
#include "runtime/sequence.h"

#include "gfx/picture.h"
#include "gfx/sort.h"
#include "mesh/mesh.h"
#include "platform/platform.h"
#include "runtime/arena.h"
#include "runtime/player.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "scenes/scenes.h"

uint8_t* SpareScreen;
uint8_t* ScenePalette;
uint8_t* SecondPalette;

void StartUp() {
    // Must come first: the arena allocations below draw on its block.
    InitMemory();
    InitVolumes();
    SetGraphicsMode();
    AllocBackBuffer();
    InitTextureStaging();
    InitSortWorkspace(2038);
    SpareScreen = ArenaAlloc(kSpareScreenSize);
    ScenePalette = ArenaAlloc(768);
    SecondPalette = ArenaAlloc(768);
    InitMeshRenderer(3000, 1500);
    UseBuiltInModel();
}

void RunSequence() {
    static void (*const kScenes[])() = {RunScene1, RunScene2,  RunScene3, RunScene4,
                                        RunScene5, RunScene6,  RunScene7, RunScene8,
                                        RunScene9, RunScene10, RunScene11};
    // Reaches 12 after the eleven scenes, the number announced for the wait for Esc.
    int scene = 1;
    for (auto run : kScenes) {
        PlatformSceneBegins(scene++);
        run();
    }
    // The last picture stays on screen; nothing is drawn and no retrace is waited for.
    PlatformSceneBegins(scene);
    while (!PlatformEscDown()) PlatformYield();
}

void ShutDown() {
    SetTextMode();
}

void AbortDemo() {
    SetTextMode();
    PlatformExit(0);
}

void DemoMain() {
    StartUp();
    if (DetectPlayer()) {
        // Rewind, then start: SyncPlayerClock loops until the counter reaches 25, so the music
        // must already be running.
        PlayerCall(0);
        PlayerCall(3);
        SyncPlayerClock();
        OpenVolume("morkanth.vol", MainVolumeDirectory);
        RunSequence();
    }
    ShutDown();
    PlatformPrintLine("safe exit rulez 4 zawsze!");
    PlatformExit(0);
}
