// Picking the part under the mouse: a ray from the camera through the cursor, carried into the
// part's own frame and intersected with the part's subset of the weapon-parts mesh.
#pragma once
#include <cstdint>

#include "platform/maths.h"

class Mesh;

// Distance from rayOrigin to the nearest hit on the subset, in the part's own frame; exactly 0
// when the ray misses (or a transform cannot be inverted).
float PickSubset(uint32_t subset, const Vec3& rayOrigin, float screenW, float screenH,
                 int32_t mouseX, int32_t mouseY, const Matrix& partWorld);

// The same against a given mesh (tests use their own).
float PickSubsetOf(const Mesh* mesh, uint32_t subset, const Vec3& rayOrigin, float screenW,
                   float screenH, int32_t mouseX, int32_t mouseY, const Matrix& partWorld);
