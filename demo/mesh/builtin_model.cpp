/*
 * Defines the built-in model's arrays, whose addresses identify it to BuiltInModelIsCurrent.
 */
#include "mesh/mesh.h"

const MeshVertex BuiltInVertices[kBuiltInVertexCount] = {};
const MeshFace BuiltInFaces[kBuiltInFaceCount] = {};
