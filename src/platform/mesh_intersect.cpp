#include <algorithm>
#include <cmath>

#include "platform/gfx.h"

// Nearest hit over the subset's triangles (Moller and Trumbore's test, both faces). Works in
// double precision so that a ray through a shared edge or vertex is not lost between two
// triangles. Allocates nothing.
bool IntersectMeshSubset(const MeshData& mesh, uint32_t attribute, const Vec3& origin,
                         const Vec3& dir, float* distance) {
  const size_t triangles = std::min(mesh.attributes.size(), mesh.indices.size() / 3);
  const size_t vertexCount = mesh.vertices.size();
  const double ox = origin.x, oy = origin.y, oz = origin.z;
  const double dx = dir.x, dy = dir.y, dz = dir.z;
  bool hit = false;
  double best = 0;
  for (size_t t = 0; t < triangles; ++t) {
    if (mesh.attributes[t] != attribute) continue;
    uint32_t i0 = mesh.indices[3 * t], i1 = mesh.indices[3 * t + 1], i2 = mesh.indices[3 * t + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    const Vec3& a = mesh.vertices[i0].position;
    const Vec3& b = mesh.vertices[i1].position;
    const Vec3& c = mesh.vertices[i2].position;
    double e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    double e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    double px = dy * e2z - dz * e2y, py = dz * e2x - dx * e2z, pz = dx * e2y - dy * e2x;
    double det = e1x * px + e1y * py + e1z * pz;
    if (det == 0.0 || !std::isfinite(det)) continue;  // parallel to the plane, or degenerate
    double inv = 1.0 / det;
    double sx = ox - a.x, sy = oy - a.y, sz = oz - a.z;
    double u = (sx * px + sy * py + sz * pz) * inv;
    if (u < 0.0 || u > 1.0) continue;
    double qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
    double v = (dx * qx + dy * qy + dz * qz) * inv;
    if (v < 0.0 || u + v > 1.0) continue;
    double d = (e2x * qx + e2y * qy + e2z * qz) * inv;
    if (d < 0.0) continue;  // behind the ray's start
    if (!hit || d < best) {
      hit = true;
      best = d;
    }
  }
  if (hit && distance) *distance = static_cast<float>(best);
  return hit;
}
