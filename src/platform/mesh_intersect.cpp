#include <algorithm>
#include <cmath>

#include "platform/gfx.h"

namespace {

// Moller and Trumbore's test of triangle t, both faces: the distance along dir, or a negative
// value for no hit.
double HitDistance(const MeshData& mesh, size_t t, double ox, double oy, double oz, double dx,
                   double dy, double dz) {
  const size_t vertexCount = mesh.vertices.size();
  uint32_t i0 = mesh.indices[3 * t], i1 = mesh.indices[3 * t + 1], i2 = mesh.indices[3 * t + 2];
  if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) return -1;
  const Vec3& a = mesh.vertices[i0].position;
  const Vec3& b = mesh.vertices[i1].position;
  const Vec3& c = mesh.vertices[i2].position;
  double e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
  double e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
  double px = dy * e2z - dz * e2y, py = dz * e2x - dx * e2z, pz = dx * e2y - dy * e2x;
  double det = e1x * px + e1y * py + e1z * pz;
  if (det == 0.0 || !std::isfinite(det)) return -1;  // parallel to the plane, or degenerate
  double inv = 1.0 / det;
  double sx = ox - a.x, sy = oy - a.y, sz = oz - a.z;
  double u = (sx * px + sy * py + sz * pz) * inv;
  if (u < 0.0 || u > 1.0) return -1;
  double qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
  double v = (dx * qx + dy * qy + dz * qz) * inv;
  if (v < 0.0 || u + v > 1.0) return -1;
  return (e2x * qx + e2y * qy + e2z * qz) * inv;  // behind the ray's start when negative
}

// The nearest of the hits offered, in the order offered (the first of equals stays).
struct Nearest {
  bool hit = false;
  double best = 0;
  void Offer(double d) {
    if (d >= 0.0 && (!hit || d < best)) {
      hit = true;
      best = d;
    }
  }
  bool Give(float* distance) const {
    if (hit && distance) *distance = static_cast<float>(best);
    return hit;
  }
};

// Attributes a file may give past any real subset are picked by scanning the mesh, not listed.
constexpr uint32_t kListedSubsets = 4096;

}  // namespace

// Nearest hit over the subset's triangles (Moller and Trumbore's test, both faces). Works in
// double precision so that a ray through a shared edge or vertex is not lost between two
// triangles. Allocates nothing.
bool IntersectMeshSubset(const MeshData& mesh, uint32_t attribute, const Vec3& origin,
                         const Vec3& dir, float* distance) {
  const size_t triangles = std::min(mesh.attributes.size(), mesh.indices.size() / 3);
  Nearest nearest;
  for (size_t t = 0; t < triangles; ++t)
    if (mesh.attributes[t] == attribute)
      nearest.Offer(HitDistance(mesh, t, origin.x, origin.y, origin.z, dir.x, dir.y, dir.z));
  return nearest.Give(distance);
}

bool IntersectMeshTriangles(const MeshData& mesh, const uint32_t* list, size_t count,
                            const Vec3& origin, const Vec3& dir, float* distance) {
  const size_t triangles = std::min(mesh.attributes.size(), mesh.indices.size() / 3);
  Nearest nearest;
  for (size_t i = 0; i < count; ++i)
    if (list[i] < triangles)
      nearest.Offer(HitDistance(mesh, list[i], origin.x, origin.y, origin.z, dir.x, dir.y, dir.z));
  return nearest.Give(distance);
}

bool Mesh::IntersectSubset(uint32_t attribute, const Vec3& origin, const Vec3& dir,
                           float* distance) const {
  const MeshData& mesh = Data();
  if (!subsetsListed_) {
    const size_t triangles = std::min(mesh.attributes.size(), mesh.indices.size() / 3);
    for (size_t t = 0; t < triangles; ++t) {
      const uint32_t a = mesh.attributes[t];
      if (a >= kListedSubsets) continue;
      if (a >= subsetTriangles_.size()) subsetTriangles_.resize(a + 1);
      subsetTriangles_[a].push_back(static_cast<uint32_t>(t));
    }
    subsetsListed_ = true;
  }
  if (attribute >= kListedSubsets)
    return IntersectMeshSubset(mesh, attribute, origin, dir, distance);
  if (attribute >= subsetTriangles_.size()) return false;
  const std::vector<uint32_t>& list = subsetTriangles_[attribute];
  return IntersectMeshTriangles(mesh, list.data(), list.size(), origin, dir, distance);
}

namespace {

struct D3 {
  double x, y, z;
};
D3 Sub(const D3& a, const D3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const D3& a, const D3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 ToD3(const Vec3& v) {
  return {v.x, v.y, v.z};
}

// Squared distance from p to the nearest point of triangle abc (by the Voronoi regions of its
// corners, edges and face).
double TriangleDistanceSq(const D3& p, const D3& a, const D3& b, const D3& c) {
  const D3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
  auto at = [&](double v, double w) {
    D3 q{a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w, a.z + ab.z * v + ac.z * w};
    D3 d = Sub(p, q);
    return Dot(d, d);
  };
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return at(0, 0);
  const D3 bp = Sub(p, b);
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return at(1, 0);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(d1 / (d1 - d3), 0);
  const D3 cp = Sub(p, c);
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return at(0, 1);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(0, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return at(1 - w, w);
  }
  const double denominator = va + vb + vc;
  if (denominator == 0.0 || !std::isfinite(denominator)) return at(0, 0);  // degenerate
  return at(vb / denominator, vc / denominator);
}

}  // namespace

bool SphereTouchesMeshSubset(const MeshData& mesh, uint32_t attribute, const Vec3& centre,
                             float radius) {
  if (!(radius >= 0.0f)) return false;
  const size_t triangles = std::min(mesh.attributes.size(), mesh.indices.size() / 3);
  const size_t vertexCount = mesh.vertices.size();
  const D3 p = ToD3(centre);
  const double r2 = static_cast<double>(radius) * radius;
  for (size_t t = 0; t < triangles; ++t) {
    if (mesh.attributes[t] != attribute) continue;
    uint32_t i0 = mesh.indices[3 * t], i1 = mesh.indices[3 * t + 1], i2 = mesh.indices[3 * t + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    const D3 a = ToD3(mesh.vertices[i0].position), b = ToD3(mesh.vertices[i1].position),
             c = ToD3(mesh.vertices[i2].position);
    // The triangle's box first: most triangles of a mesh lie wholly beyond the ball on one axis.
    const double r = radius;
    if (p.x + r < std::min({a.x, b.x, c.x}) || p.x - r > std::max({a.x, b.x, c.x}) ||
        p.y + r < std::min({a.y, b.y, c.y}) || p.y - r > std::max({a.y, b.y, c.y}) ||
        p.z + r < std::min({a.z, b.z, c.z}) || p.z - r > std::max({a.z, b.z, c.z}))
      continue;
    if (TriangleDistanceSq(p, a, b, c) <= r2) return true;
  }
  return false;
}
