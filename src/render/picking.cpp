/*
 * Unprojects the cursor at the near and far planes to get a world-space direction, moves the ray
 * into the part's frame and lets the mesh test it there, so the mesh's vertices stay
 * untransformed.
 */
#include "render/picking.h"

#include "platform/gfx.h"
#include "state/camera.h"
#include "state/content.h"

float PickSubsetOf(const Mesh* mesh, uint32_t subset, const Vec3& rayOrigin, float screenW,
                   float screenH, int32_t mouseX, int32_t mouseY, const Matrix& partWorld) {
  if (!mesh) return 0.0f;
  // The doubled cursor is an integer; the division is in floating point.
  float nx = static_cast<float>(2 * mouseX) / screenW - 1.0f;
  // Screen y grows downwards and clip y upwards, hence the flip: at height 600, mouseY 150 gives 1
  // - 300/600 = 0.5.
  float ny = 1.0f - static_cast<float>(2 * mouseY) / screenH;
  Matrix inverseViewProjection;
  if (!MatrixInverse(&inverseViewProjection, nullptr, Camera.viewMatrix * Camera.projectionMatrix))
    return 0.0f;
  Vec3 nearPoint = Vec3TransformCoord({nx, ny, 0.0f}, inverseViewProjection);
  Vec3 farPoint = Vec3TransformCoord({nx, ny, 1.0f}, inverseViewProjection);
  Vec3 direction = Vec3Normalize(farPoint - nearPoint);
  Matrix toPart;
  if (!MatrixInverse(&toPart, nullptr, partWorld)) return 0.0f;
  Vec3 localOrigin = Vec3TransformCoord(rayOrigin, toPart);
  // Normalised again because a scale in partWorld changes the length; the distance then counts in
  // the part's own units.
  Vec3 localDirection = Vec3Normalize(Vec3TransformNormal(direction, toPart));
  float distance = 0.0f;
  if (!mesh->IntersectSubset(subset, localOrigin, localDirection, &distance)) return 0.0f;
  return distance;
}

float PickSubset(uint32_t subset, const Vec3& rayOrigin, float screenW, float screenH,
                 int32_t mouseX, int32_t mouseY, const Matrix& partWorld) {
  return PickSubsetOf(weaponPartsMesh, subset, rayOrigin, screenW, screenH, mouseX, mouseY,
                      partWorld);
}
