// The textured, depth-shaded mesh renderer.
#pragma once

#include <cstdint>

void InitMeshRenderer(uint32_t vertices, uint32_t faces);
void UseBuiltInModel();
