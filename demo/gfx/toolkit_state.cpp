/*
 * Resets the random generator and the drawing globals in one call.
 */
#include "gfx/toolkit_state.h"

#include <cstring>

#include "gfx/caption.h"
#include "gfx/fixed.h"
#include "gfx/gouraud.h"
#include "gfx/picture.h"
#include "gfx/quad.h"
#include "gfx/random.h"
#include "gfx/sort.h"

// The sort workspace loses its pointers and capacity too, so InitSortWorkspace has to run again
// before the next RadixSortKeys.
void RestoreToolkitState() {
    RestoreRandomState();
    RotationAngles = {};
    SpriteX = 0;
    SpriteY = 0;
    TextureStaging = nullptr;
    TextureExtent = {};
    std::memset(GouraudVertices, 0, sizeof GouraudVertices);
    std::memset(QuadCorners, 0, sizeof QuadCorners);
    QuadTexOrigin = {};
    std::memset(&TexEdgeTable, 0, sizeof TexEdgeTable);
    TexStaleRowsDrawn = 0;
    CaptionColour = 0;
    std::memset(CaptionJitter, 0, sizeof CaptionJitter);
    SortList = {};
    SortBuckets = {};
}
