#include "platform/gfx.h"

bool IntersectMeshSubset(const MeshData& mesh, uint32_t attribute, const Vec3& origin,
                         const Vec3& dir, float* distance) {
  (void)mesh, (void)attribute, (void)origin, (void)dir, (void)distance;
  return false;
}
