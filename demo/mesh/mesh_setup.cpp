#include "mesh/mesh.h"

#include "runtime/volume.h"

// Not built yet beyond its file access: the textures are read from "virtual.vol" during
// start-up, so a missing texture volume ends the program before the player is looked for.
void InitMeshRenderer(uint32_t, uint32_t) {
    OpenVolume("virtual.vol", TextureVolumeDirectory);
    CloseVolume();
}

void UseBuiltInModel() {}
