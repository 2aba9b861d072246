#include "show/program_state.h"

#include <cstring>

#include "gfx/toolkit_state.h"
#include "mesh/mesh.h"
#include "runtime/player.h"
#include "runtime/video.h"
#include "scenes/scatter_sprite.h"

// Each area with state that has a value at load adds its own restore here.
void RestoreLoadState() {
    PlayerPresent = false;
    std::memset(&FadeState, 0, sizeof FadeState);
    RestoreToolkitState();
    RestoreMeshRendererState();
    ScatterSpriteSlot = nullptr;
}
