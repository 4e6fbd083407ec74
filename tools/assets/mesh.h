// Small geometry kit for the content generator: vectors and matrices in the game's convention
// (row vectors, translation in the fourth row, A * B applies A first, left-handed rotations),
// primitive builders, and a mesh with one material per subset.
//
// Winding: a front face is clockwise when seen from outside, which in a left-handed system means
// (b - a) x (c - a) points outwards. Every builder decides the winding from an explicit outward
// direction, and Mesh::CheckWinding verifies the whole mesh against its vertex normals.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace assets {

inline constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(Vec3 a) {
  return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(double s, Vec3 a) {
  return a * s;
}
inline double Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) {
  return std::sqrt(Dot(a, a));
}
inline Vec3 Normalize(Vec3 a) {
  double l = Length(a);
  return l > 1e-12 ? a * (1.0 / l) : Vec3{0, 0, 0};
}

struct Mat4 {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Mat4 operator*(const Mat4& a, const Mat4& b);  // applies a first, then b
Mat4 Translation(double x, double y, double z);
inline Mat4 Translation(Vec3 v) {
  return Translation(v.x, v.y, v.z);
}
Mat4 Scaling(double x, double y, double z);
inline Mat4 Scaling(double s) {
  return Scaling(s, s, s);
}
Mat4 RotationX(double a);
Mat4 RotationY(double a);
Mat4 RotationZ(double a);
// The matrix whose rows are the images of the x, y and z axes, then the translation.
Mat4 Basis(Vec3 x, Vec3 y, Vec3 z, Vec3 t = {});
Mat4 Inverse(const Mat4& a);
Mat4 LookAtLH(Vec3 eye, Vec3 at, Vec3 up);
Mat4 PerspectiveFovLH(double fovY, double aspect, double zn, double zf);
Vec3 TransformPoint(Vec3 p, const Mat4& m);
double Determinant3(const Mat4& m);

struct Vertex {
  Vec3 p, n;
  double u = 0, v = 0;
};

// Loose geometry of one primitive, in its own coordinates.
struct Geo {
  std::vector<Vertex> verts;
  std::vector<std::array<int, 3>> tris;

  int Add(Vec3 p, Vec3 n, double u, double v);
  // Adds triangle a b c, turned so that its front faces `outward`.
  void Tri(int a, int b, int c, Vec3 outward);
  void Quad(int a, int b, int c, int d, Vec3 outward);  // a b c d around the rim
  void Append(const Geo& g, const Mat4& m);
};

struct Material {
  double r = 0.6, g = 0.6, b = 0.6, a = 1.0;
  double power = 8;
  double sr = 0.1, sg = 0.1, sb = 0.1;
  double er = 0, eg = 0, eb = 0;
  std::string texture;  // empty: none
};

class Mesh {
 public:
  explicit Mesh(int subsets) : materials_(subsets) {}
  void Add(int subset, const Geo& g, const Mat4& m = Mat4{});
  Material& MaterialOf(int subset) { return materials_.at(subset); }
  const std::vector<Material>& materials() const { return materials_; }
  const std::vector<Vertex>& verts() const { return verts_; }
  const std::vector<std::array<int, 3>>& tris() const { return tris_; }
  const std::vector<int>& attrs() const { return attrs_; }
  // Every triangle whose geometric normal disagrees with its vertex normals, as a text; empty
  // when the mesh is consistent.
  std::string CheckWinding() const;
  // Merges vertices that are identical once written with six decimals.
  void Weld();
  // Text X file with frame, mesh, normals, texture coordinates and material list.
  std::string ToXText(const std::string& frameName) const;

 private:
  std::vector<Material> materials_;
  std::vector<Vertex> verts_;
  std::vector<std::array<int, 3>> tris_;
  std::vector<int> attrs_;
};

// ---- primitives (all in local coordinates) ----

// Axis-aligned box.
Geo Box(Vec3 lo, Vec3 hi);

// A corner of a sweep's cross-section; soft corners get shared, rounded normals.
struct SectionPoint {
  double x, y;
  bool soft;
};
// A convex polygon section in the section plane (x across, y along the reference direction).
std::vector<SectionPoint> CircleSection(int n, double r, double phase = 0.0);
std::vector<SectionPoint> RectSection(double w, double h, double chamfer = 0.0);
std::vector<SectionPoint> PolySection(const std::vector<std::array<double, 2>>& pts, bool soft);

struct PathPoint {
  Vec3 p;
  double sx = 1, sy = 1;  // scale of the section at this point
  bool crease = false;    // normals are not shared across this ring
};

// Sweeps a convex section along a path. The section's y axis follows `ref` (kept perpendicular
// to the path by parallel transport), its x axis is ref x tangent.
Geo Sweep(const std::vector<PathPoint>& path, Vec3 ref, const std::vector<SectionPoint>& section,
          bool closed = false, bool capStart = true, bool capEnd = true);

// Straight prism/cylinder/frustum along +z from z0 to z1 (section scaled from s0 to s1).
Geo Prism(const std::vector<SectionPoint>& section, double z0, double z1, double s0 = 1.0,
          double s1 = 1.0);
// Solid of revolution about +z: profile points (z, radius), n sides. Hard edges where `crease`.
struct LathePoint {
  double z, r;
  bool crease = false;
};
Geo Lathe(const std::vector<LathePoint>& profile, int sides, double phase = 0.0,
          bool smooth = true);
// Ellipsoid centred at the origin.
Geo Ellipsoid(Vec3 radii, int segments, int rings);
// Torus about +z: ring radius R, tube radius r.
Geo Torus(double R, double r, int segments, int sides);

// Frame that maps local +z to the segment a->b and local +y towards `up`, with origin at a.
Mat4 SegmentFrame(Vec3 a, Vec3 b, Vec3 up);

}  // namespace assets
