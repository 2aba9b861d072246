/*
 * Sets up memory, video and player, runs the scene table in order, waits for Esc and restores text
 * mode.
 */
#include "show/sequence.h"

#include "gfx/picture.h"
#include "gfx/sort.h"
#include "mesh/mesh.h"
#include "platform/platform.h"
#include "runtime/arena.h"
#include "runtime/player.h"
#include "runtime/video.h"
#include "runtime/volume.h"
#include "scenes/scene_buffers.h"
#include "scenes/scenes.h"

void StartUp() {
    InitMemory();
    InitVolumes();
    SetGraphicsMode();
    AllocBackBuffer();
    InitTextureStaging();
    InitSortWorkspace(2038);
    // Taken before any scene's ArenaMark, so no scene's ArenaRelease gives them back.
    InitSceneBuffers();
    InitMeshRenderer(3000, 1500);
    UseBuiltInModel();
}

void RunSequence() {
    // Runs from 1 to 11 in the loop; the call after it passes 12.
    int scene = 1;
    for (const SceneRecord& record : SceneTable) {
        PlatformSceneBegins(scene++);
        record.run();
    }
    // The last picture stays on screen; nothing is drawn and no retrace is waited for.
    PlatformSceneBegins(scene);
    while (!PlatformEscDown()) PlatformYield();
}

void ShutDown() {
    SetTextMode();
}

bool StartShow() {
    StartUp();
    if (!DetectPlayer()) return false;
    PlayerCall(0);
    PlayerCall(3);
    SyncPlayerClock();
    OpenVolume("morkanth.vol", MainVolumeDirectory);
    return true;
}

void DemoMain() {
    // Without a player no scene runs, but text mode returns and the exit code is still 0.
    if (StartShow()) RunSequence();
    ShutDown();
    PlatformPrintLine("safe exit rulez 4 zawsze!");
    PlatformExit(0);
}
