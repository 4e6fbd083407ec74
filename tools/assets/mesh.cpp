/*
 * Builds triangle meshes from parametric shapes, places them with 4 x 4 matrices and writes them
 * as DirectX .x text. Sweep turns a cross-section and a path into a Geo, and Prism and Lathe are
 * thin layers over it, while Box, Ellipsoid and Torus make their quads directly. Geo::Tri settles
 * the winding from an outward hint, so shape code need not order corners by hand. Mesh::Add copies
 * a Geo through a matrix into the mesh's arrays with a subset number per triangle; Weld then
 * merges equal vertices, and ToXText groups the faces by subset.
 */
#include "mesh.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace assets {

// Points are row vectors multiplied from the left, so a * b applies a first. Scaling(2,2,2) *
// Translation(5,0,0) takes (1,0,0) to (7,0,0), while the reverse order gives (12,0,0).
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// The offset sits in the last row, to suit row vectors. The entries not set here rely on a default
// Mat4 being the identity, as do the scaling and rotation builders.
Mat4 Translation(double x, double y, double z) {
  Mat4 r;
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Mat4 Scaling(double x, double y, double z) {
  Mat4 r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

// A positive angle turns +y towards +z: at a quarter turn (0,1,0) becomes (0,0,1).
Mat4 RotationX(double a) {
  Mat4 r;
  double c = std::cos(a), s = std::sin(a);
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

// A positive angle turns +z towards +x, so the signs of s are swapped compared with the other two
// rotations.
Mat4 RotationY(double a) {
  Mat4 r;
  double c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

// A positive angle turns +x towards +y.
Mat4 RotationZ(double a) {
  Mat4 r;
  double c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// The rows are the images of the local axes, and t is where the local origin lands. The last
// column 0, 0, 0, 1 keeps w at 1. Axes are taken as given, neither normalised nor made
// perpendicular.
static Mat4 FromRows(Vec3 x, Vec3 y, Vec3 z, Vec3 t) {
  Mat4 r;
  const Vec3 rows[4] = {x, y, z, t};
  for (int i = 0; i < 4; ++i) {
    r.m[i][0] = rows[i].x;
    r.m[i][1] = rows[i].y;
    r.m[i][2] = rows[i].z;
    r.m[i][3] = i == 3 ? 1 : 0;
  }
  return r;
}

Mat4 Basis(Vec3 x, Vec3 y, Vec3 z, Vec3 t) {
  return FromRows(x, y, z, t);
}

// Gauss-Jordan elimination on the matrix with an identity beside it: once the left half has been
// reduced to the identity, the right half holds the inverse.
Mat4 Inverse(const Mat4& a) {
  double m[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      m[i][j] = a.m[i][j];
      m[i][j + 4] = i == j ? 1 : 0;
    }
  for (int c = 0; c < 4; ++c) {
    // Picks the largest remaining entry of the column as pivot, which avoids dividing by zero or
    // by a needlessly small number.
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
    for (int j = 0; j < 8; ++j) std::swap(m[c][j], m[p][j]);
    double d = m[c][c];
    // A singular matrix yields a default Mat4 with no error reported, so callers cannot tell it
    // from a real result.
    if (std::fabs(d) < 1e-300) return Mat4{};
    for (int j = 0; j < 8; ++j) m[c][j] /= d;
    for (int r = 0; r < 4; ++r)
      if (r != c) {
        // Copied first, because the loop below overwrites m[r][c] when j reaches c.
        double f = m[r][c];
        for (int j = 0; j < 8; ++j) m[r][j] -= f * m[c][j];
      }
  }
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m[i][j + 4];
  return r;
}

// The camera's axes go into the columns, so a transformed point holds its distances along right,
// up and forward, measured from the eye. The direction of up must not be parallel to the view, or
// their cross product gives no right axis.
Mat4 LookAtLH(Vec3 eye, Vec3 at, Vec3 up) {
  Vec3 z = Normalize(at - eye);
  Vec3 x = Normalize(Cross(up, z));
  Vec3 y = Cross(z, x);
  Mat4 r;
  r.m[0][0] = x.x;
  r.m[1][0] = x.y;
  r.m[2][0] = x.z;
  r.m[0][1] = y.x;
  r.m[1][1] = y.y;
  r.m[2][1] = y.z;
  r.m[0][2] = z.x;
  r.m[1][2] = z.y;
  r.m[2][2] = z.z;
  r.m[3][0] = -Dot(x, eye);
  r.m[3][1] = -Dot(y, eye);
  r.m[3][2] = -Dot(z, eye);
  return r;
}

// Depth maps zn to 0 and zf to 1 after the division by w, which receives the view-space z. With zn
// = 1 and zf = 101, the two z terms are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101
// = 1.
Mat4 PerspectiveFovLH(double fovY, double aspect, double zn, double zf) {
  Mat4 r;
  double ys = 1.0 / std::tan(fovY / 2), xs = ys / aspect;
  r.m[0][0] = xs;
  r.m[1][1] = ys;
  r.m[2][2] = zf / (zf - zn);
  r.m[2][3] = 1;
  r.m[3][2] = -zn * zf / (zf - zn);
  r.m[3][3] = 0;
  return r;
}

Vec3 TransformPoint(Vec3 p, const Mat4& m) {
  double x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  double y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  double z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
  double w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  // Affine matrices leave w at 1 and skip the division. A point with w = 0 has no finite image and
  // is returned undivided.
  if (w != 0 && w != 1) return {x / w, y / w, z / w};
  return {x, y, z};
}

// Determinant of the upper-left 3 x 3 part. AppendTransformed uses its sign: negative means that
// the matrix mirrors.
double Determinant3(const Mat4& m) {
  const auto& a = m.m;
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Normals go through the inverse transpose of the linear part.
static Vec3 TransformNormal(Vec3 n, const Mat4& inv) {
  // Indexing inv by rows does the transposing. Under Scaling(2,1,1) a normal of (0.71,0.71,0)
  // becomes (0.35,0.71,0) and, normalised, (0.45,0.89,0), still perpendicular to the stretched
  // surface.
  return Normalize({n.x * inv.m[0][0] + n.y * inv.m[0][1] + n.z * inv.m[0][2],
                    n.x * inv.m[1][0] + n.y * inv.m[1][1] + n.z * inv.m[1][2],
                    n.x * inv.m[2][0] + n.y * inv.m[2][1] + n.z * inv.m[2][2]});
}

// Returns the new vertex's index for use in Tri and Quad. The normal may have any nonzero length,
// so callers can pass a plain sum of normals.
int Geo::Add(Vec3 p, Vec3 n, double u, double v) {
  verts.push_back({p, Normalize(n), u, v});
  return static_cast<int>(verts.size()) - 1;
}

void Geo::Tri(int a, int b, int c, Vec3 outward) {
  // The cross product is perpendicular to the triangle and as long as twice its area, so it serves
  // both the degenerate test and the winding test.
  Vec3 n = Cross(verts[b].p - verts[a].p, verts[c].p - verts[a].p);
  if (Length(n) < 1e-10) return;  // degenerate: nothing to draw
  if (Dot(n, outward) < 0) std::swap(b, c);
  tris.push_back({a, b, c});
}

// The corners must follow the outline in either direction, as the split runs along a-c. If two
// neighbours coincide, Tri drops the empty half and the other remains, which is how pole and tip
// quads become single triangles.
void Geo::Quad(int a, int b, int c, int d, Vec3 outward) {
  Tri(a, b, c, outward);
  Tri(a, c, d, outward);
}

static void AppendTransformed(std::vector<Vertex>& dv, std::vector<std::array<int, 3>>& dt,
                              const Geo& g, const Mat4& m) {
  // Normals need the inverse, so m should be invertible; a singular one would leave them
  // transformed by Inverse's fallback.
  Mat4 inv = Inverse(m);
  bool mirror = Determinant3(m) < 0;
  // Taken before any vertex is added, since g's indices count from zero and must be shifted past
  // those already present.
  int base = static_cast<int>(dv.size());
  for (const Vertex& v : g.verts)
    dv.push_back({TransformPoint(v.p, m), TransformNormal(v.n, inv), v.u, v.v});
  for (auto t : g.tris) {
    // A mirroring matrix reverses the turning sense of a triangle, so two corners are swapped to
    // keep its front outside.
    if (mirror) std::swap(t[1], t[2]);
    dt.push_back({t[0] + base, t[1] + base, t[2] + base});
  }
}

void Geo::Append(const Geo& g, const Mat4& m) {
  AppendTransformed(verts, tris, g, m);
}

void Mesh::Add(int subset, const Geo& g, const Mat4& m) {
  AppendTransformed(verts_, tris_, g, m);
  // Growing the array gives the subset to the new triangles and leaves older entries alone, which
  // keeps attrs_ parallel to tris_.
  attrs_.resize(tris_.size(), subset);
}

// Compares each triangle's geometric normal with the sum of its vertex normals. An empty string
// means that all agree; triangles without area are reported too, since their product is 0.
std::string Mesh::CheckWinding() const {
  std::ostringstream out;
  for (size_t i = 0; i < tris_.size(); ++i) {
    const auto& t = tris_[i];
    Vec3 a = verts_[t[0]].p, b = verts_[t[1]].p, c = verts_[t[2]].p;
    Vec3 g = Cross(b - a, c - a);
    Vec3 n = verts_[t[0]].n + verts_[t[1]].n + verts_[t[2]].n;
    if (Dot(g, n) <= 0) out << "triangle " << i << " (subset " << attrs_[i] << ") faces inwards\n";
  }
  return out.str();
}

// Values that would round to zero at six decimals become a plain 0.0. Otherwise -0.0000003 would
// print as "-0.000000" and differ from its positive twin in both the file and the weld keys.
static double Clean(double v) {
  return std::fabs(v) < 5e-7 ? 0.0 : v;
}

static std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", Clean(v));
  return buf;
}

// Uses the same rounding as the file, and includes normal and texture coordinates, so hard edges
// and texture seams keep separate vertices. A Box with volume therefore still has 24 vertices
// after welding.
static std::string VertexKey(const Vertex& v) {
  return Num(v.p.x) + ' ' + Num(v.p.y) + ' ' + Num(v.p.z) + ' ' + Num(v.n.x) + ' ' + Num(v.n.y) +
         ' ' + Num(v.n.z) + ' ' + Num(v.u) + ' ' + Num(v.v);
}

// Keeps the first vertex for each key, in order of appearance, and points the triangles at the
// survivors.
void Mesh::Weld() {
  std::map<std::string, int> seen;
  std::vector<int> remap(verts_.size());
  std::vector<Vertex> out;
  for (size_t i = 0; i < verts_.size(); ++i) {
    // If the key is already present, emplace changes nothing and returns the earlier entry, whose
    // index then goes into remap.
    auto [it, fresh] = seen.emplace(VertexKey(verts_[i]), static_cast<int>(out.size()));
    if (fresh) out.push_back(verts_[i]);
    remap[i] = it->second;
  }
  std::vector<std::array<int, 3>> tris;
  std::vector<int> attrs;
  for (size_t i = 0; i < tris_.size(); ++i) {
    std::array<int, 3> t{remap[tris_[i][0]], remap[tris_[i][1]], remap[tris_[i][2]]};
    // Triangles with two corners welded together have no area left. They go along with their
    // subset number, so the arrays stay in step.
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    tris.push_back(t);
    attrs.push_back(attrs_[i]);
  }
  verts_ = std::move(out);
  tris_ = std::move(tris);
  attrs_ = std::move(attrs);
}

std::string Mesh::ToXText(const std::string& frameName) const {
  // Faces grouped by subset, in subset order.
  std::vector<size_t> order(tris_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // A stable sort keeps triangles of one subset in the order they were added.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return attrs_[a] < attrs_[b]; });
  std::string s;
  s += "xof 0303txt 0032\n\n";
  s += "Frame " + frameName + " {\n";
  s += " FrameTransformMatrix {\n";
  s += "  1.000000,0.000000,0.000000,0.000000,\n";
  s += "  0.000000,1.000000,0.000000,0.000000,\n";
  s += "  0.000000,0.000000,1.000000,0.000000,\n";
  s += "  0.000000,0.000000,0.000000,1.000000;;\n";
  s += " }\n\n";
  s += " Mesh " + frameName + "Mesh {\n";
  const size_t nv = verts_.size(), nf = order.size();
  s += "  " + std::to_string(nv) + ";\n";
  for (size_t i = 0; i < nv; ++i) {
    const Vec3& p = verts_[i].p;
    // The text format ends each vector with a semicolon, then separates entries by commas and
    // closes the list with another semicolon.
    s += "  " + Num(p.x) + ";" + Num(p.y) + ";" + Num(p.z) + ";" + (i + 1 < nv ? "," : ";") + "\n";
  }
  // Written twice, for the mesh and for its normals. Both use the same indices because positions
  // and normals come from the same vertex array.
  auto faces = [&](std::string& out, const char* indent) {
    out += indent + std::to_string(nf) + ";\n";
    for (size_t k = 0; k < nf; ++k) {
      const auto& t = tris_[order[k]];
      out += indent;
      out += "3;" + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) +
             ";" + (k + 1 < nf ? "," : ";") + "\n";
    }
  };
  faces(s, "  ");
  s += "\n  MeshNormals {\n";
  s += "   " + std::to_string(nv) + ";\n";
  for (size_t i = 0; i < nv; ++i) {
    const Vec3& n = verts_[i].n;
    s += "   " + Num(n.x) + ";" + Num(n.y) + ";" + Num(n.z) + ";" + (i + 1 < nv ? "," : ";") + "\n";
  }
  faces(s, "   ");
  s += "  }\n\n";
  s += "  MeshTextureCoords {\n";
  s += "   " + std::to_string(nv) + ";\n";
  for (size_t i = 0; i < nv; ++i)
    s += "   " + Num(verts_[i].u) + ";" + Num(verts_[i].v) + ";" + (i + 1 < nv ? "," : ";") + "\n";
  s += "  }\n\n";
  s += "  MeshMaterialList {\n";
  s += "   " + std::to_string(materials_.size()) + ";\n";
  s += "   " + std::to_string(nf) + ";\n";
  for (size_t k = 0; k < nf; ++k)
    s += "   " + std::to_string(attrs_[order[k]]) + (k + 1 < nf ? "," : ";") + "\n";
  for (const Material& m : materials_) {
    s += "\n   Material {\n";
    s += "    " + Num(m.r) + ";" + Num(m.g) + ";" + Num(m.b) + ";" + Num(m.a) + ";;\n";
    s += "    " + Num(m.power) + ";\n";
    s += "    " + Num(m.sr) + ";" + Num(m.sg) + ";" + Num(m.sb) + ";;\n";
    s += "    " + Num(m.er) + ";" + Num(m.eg) + ";" + Num(m.eb) + ";;\n";
    if (!m.texture.empty()) s += "    TextureFilename {\n     \"" + m.texture + "\";\n    }\n";
    s += "   }\n";
  }
  s += "  }\n";
  s += " }\n";
  s += "}\n";
  return s;
}

// ---- primitives ----

Geo Box(Vec3 lo, Vec3 hi) {
  Geo g;
  Vec3 c[8];
  // The bits of i choose the high side on x, y and z: corner 5, binary 101, is (hi.x, lo.y, hi.z).
  for (int i = 0; i < 8; ++i)
    c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  struct Face {
    int a, b, c, d;
    Vec3 n;
  };
  const Face faces[6] = {{0, 2, 6, 4, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}},
                         {0, 1, 5, 4, {0, -1, 0}}, {2, 3, 7, 6, {0, 1, 0}},
                         {0, 1, 3, 2, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}}};
  for (const Face& f : faces) {
    // Each face gets four vertices of its own, since a corner shared by three faces needs three
    // normals to look sharp.
    int a = g.Add(c[f.a], f.n, 0, 0), b = g.Add(c[f.b], f.n, 1, 0), cc = g.Add(c[f.c], f.n, 1, 1),
        d = g.Add(c[f.d], f.n, 0, 1);
    g.Quad(a, b, cc, d, f.n);
  }
  return g;
}

// Counter-clockwise points without repeating the first; Sweep closes the outline itself.
std::vector<SectionPoint> CircleSection(int n, double r, double phase) {
  std::vector<SectionPoint> s;
  for (int k = 0; k < n; ++k) {
    double a = phase + 2 * kPi * k / n;
    s.push_back({r * std::cos(a), r * std::sin(a), true});
  }
  return s;
}

// Counter-clockwise with hard corners. With w = 4, h = 2 and chamfer = 0.5 the outline starts
// (-1.5,-1), (1.5,-1), (2,-0.5). The chamfer should stay below half the shorter side, or the
// points pass each other.
std::vector<SectionPoint> RectSection(double w, double h, double chamfer) {
  double x = w / 2, y = h / 2, c = chamfer;
  if (c <= 0) return {{-x, -y, false}, {x, -y, false}, {x, y, false}, {-x, y, false}};
  return {{-x + c, -y, false}, {x - c, -y, false}, {x, -y + c, false}, {x, y - c, false},
          {x - c, y, false},   {-x + c, y, false}, {-x, y - c, false}, {-x, -y + c, false}};
}

std::vector<SectionPoint> PolySection(const std::vector<std::array<double, 2>>& pts, bool soft) {
  std::vector<SectionPoint> s;
  for (const auto& p : pts) s.push_back({p[0], p[1], soft});
  return s;
}

Geo Sweep(const std::vector<PathPoint>& path, Vec3 ref, const std::vector<SectionPoint>& section,
          bool closed, bool capStart, bool capEnd) {
  Geo g;
  const int n = static_cast<int>(path.size()), m = static_cast<int>(section.size());
  if (n < 2 || m < 3) return g;
  std::vector<Vec3> T(n), U(n), V(n);
  for (int i = 0; i < n; ++i) {
    // The tangent runs from the previous to the next point. An open path clamps at its ends, using
    // the single segment there, while a closed one wraps round.
    Vec3 prev = closed ? path[(i + n - 1) % n].p : path[std::max(i - 1, 0)].p;
    Vec3 next = closed ? path[(i + 1) % n].p : path[std::min(i + 1, n - 1)].p;
    T[i] = Normalize(next - prev);
  }
  // ref fixes the section's y direction at the start and must not be parallel to the path there.
  // Later frames project the previous V off the new tangent, so the section follows bends without
  // sudden twists.
  V[0] = Normalize(ref - T[0] * Dot(ref, T[0]));
  for (int i = 1; i < n; ++i) V[i] = Normalize(V[i - 1] - T[i] * Dot(V[i - 1], T[i]));
  for (int i = 0; i < n; ++i) U[i] = Cross(V[i], T[i]);
  double cx = 0, cy = 0;
  for (const auto& s : section) cx += s.x / m, cy += s.y / m;

  // The modulo lets k = m name the first corner again, closing the outline.
  auto ring = [&](int i, int k) {
    const PathPoint& pp = path[i];
    const SectionPoint& s = section[k % m];
    return pp.p + U[i] * (s.x * pp.sx) + V[i] * (s.y * pp.sy);
  };
  auto centre = [&](int i) {
    return path[i].p + U[i] * (cx * path[i].sx) + V[i] * (cy * path[i].sy);
  };
  std::vector<double> len(n, 0.0);
  for (int i = 1; i < n; ++i) len[i] = len[i - 1] + Length(path[i].p - path[i - 1].p);
  // A closed path also counts the segment back to its start, so v covers the whole loop.
  double total = closed ? len[n - 1] + Length(path[0].p - path[n - 1].p) : len[n - 1];
  if (total <= 0) total = 1;

  const int segs = closed ? n : n - 1;
  // Face normal of each quad (segment s, section edge j); zero when the quad has collapsed.
  std::vector<Vec3> F(segs * m);
  for (int s = 0; s < segs; ++s) {
    int s1 = (s + 1) % n;
    Vec3 Tm = Normalize(T[s] + T[s1]);
    double dz = Dot(path[s1].p - path[s].p, Tm);
    for (int j = 0; j < m; ++j) {
      Vec3 A = ring(s, j), B = ring(s, j + 1), C = ring(s1, j + 1), D = ring(s1, j);
      // The product of the diagonals still gives a normal when one edge has shrunk to a point, as
      // at a cone's tip.
      Vec3 nq = Cross(C - A, D - B);
      double mx = (section[j].x + section[(j + 1) % m].x) / 2 - cx;
      double my = (section[j].y + section[(j + 1) % m].y) / 2 - cy;
      Vec3 r0 = U[s] * (mx * path[s].sx) + V[s] * (my * path[s].sy);
      Vec3 r1 = U[s1] * (mx * path[s1].sx) + V[s1] * (my * path[s1].sy);
      Vec3 radial = Normalize(r0 + r1);
      // Outward direction of a sloping side. With an advance of 2 and a radius falling from 1 to 0
      // it is 2 * radial + Tm, tilted towards the tip; with a constant radius it is purely radial.
      Vec3 guess = radial * dz - Tm * (Length(r1) - Length(r0));
      if (Dot(nq, guess) < 0) nq = -nq;
      F[s * m + j] = Normalize(nq);
    }
  }
  auto face = [&](int s, int j) -> Vec3 {
    if (closed) s = (s + segs) % segs;
    // Beyond an open end the normal is zero and so adds nothing to a sum.
    if (s < 0 || s >= segs) return {0, 0, 0};
    return F[s * m + (j + m) % m];
  };
  for (int s = 0; s < segs; ++s) {
    int s1 = (s + 1) % n;
    for (int j = 0; j < m; ++j) {
      Vec3 fn = face(s, j);
      if (Length(fn) == 0) continue;
      int idx[4];
      const int rings[4] = {s, s, s1, s1};
      const int corners[4] = {j, j + 1, j + 1, j};
      for (int q = 0; q < 4; ++q) {
        int r = rings[q], k = corners[q];
        int sn = (q < 2) ? s - 1 : s + 1;  // the other segment meeting at this ring
        // Normals are averaged across a ring unless the path point is creased or the path ends
        // there; section corners follow their soft flag in the same way. A vertex smooth in both
        // directions sums four faces.
        bool shareRing = !path[r].crease && (closed || (sn >= 0 && sn < segs));
        int jn = (k == j) ? j - 1 : j + 1;  // the other edge meeting at this corner
        bool shareCorner = section[k % m].soft;
        Vec3 sum = fn;
        if (shareRing) sum = sum + face(sn, j);
        if (shareCorner) {
          sum = sum + face(s, jn);
          if (shareRing) sum = sum + face(sn, jn);
        }
        // The last segment of a closed path ends on ring 0, whose length is 0. Using 1 there stops
        // the texture from running backwards over that segment.
        double v = (closed && r == 0 && q >= 2) ? 1.0 : len[r] / total;
        idx[q] = g.Add(ring(r, k), Length(sum) > 0 ? sum : fn, static_cast<double>(k) / m, v);
      }
      g.Quad(idx[0], idx[1], idx[2], idx[3], fn);
    }
  }
  auto cap = [&](int i, Vec3 outward) {
    // An end scaled down to a point or a line has no area to cover.
    if (path[i].sx * path[i].sy <= 1e-12) return;
    // Dividing by the largest distance from the centre keeps the cap's texture coordinates within
    // 0 to 1.
    double maxr = 1e-9;
    for (const auto& s : section) maxr = std::max(maxr, std::hypot(s.x - cx, s.y - cy));
    int c = g.Add(centre(i), outward, 0.5, 0.5);
    std::vector<int> rim(m);
    for (int k = 0; k < m; ++k)
      rim[k] = g.Add(ring(i, k), outward, 0.5 + 0.5 * (section[k].x - cx) / maxr,
                     0.5 - 0.5 * (section[k].y - cy) / maxr);
    // A fan from the centre, so the section must be fully visible from the average of its points.
    for (int k = 0; k < m; ++k) g.Tri(c, rim[k], rim[(k + 1) % m], outward);
  };
  if (!closed && capStart) cap(0, -T[0]);
  if (!closed && capEnd) cap(n - 1, T[n - 1]);
  return g;
}

// With the path along +z and ref at +y, section x and y map straight to world x and y. Different
// s0 and s1 taper the prism, and a zero gives a point.
Geo Prism(const std::vector<SectionPoint>& section, double z0, double z1, double s0, double s1) {
  return Sweep({{{0, 0, z0}, s0, s0, true}, {{0, 0, z1}, s1, s1, true}}, {0, 1, 0}, section);
}

Geo Lathe(const std::vector<LathePoint>& profile, int sides, double phase, bool smooth) {
  std::vector<PathPoint> path;
  for (const auto& p : profile) path.push_back({{0, 0, p.z}, p.r, p.r, p.crease});
  auto section = CircleSection(sides, 1.0, phase);
  for (auto& s : section) s.soft = smooth;
  // A unit circle is scaled by the radius at each profile point, about the z axis. Ends of radius
  // 0 close by themselves and get no cap. The profile must not be empty, as front and back are
  // read before Sweep can check it.
  return Sweep(path, {0, 1, 0}, section, false, profile.front().r > 0, profile.back().r > 0);
}

Geo Ellipsoid(Vec3 radii, int segments, int rings) {
  Geo g;
  auto point = [&](int i, int j) {
    double th = kPi * i / rings, ph = 2 * kPi * j / segments;
    return Vec3{radii.x * std::sin(th) * std::cos(ph), radii.y * std::cos(th),
                radii.z * std::sin(th) * std::sin(ph)};
  };
  auto normal = [&](Vec3 p) {
    // The gradient of the ellipsoid's equation, which differs from the direction of p unless the
    // radii are equal. No radius may be zero.
    return Normalize(
        {p.x / (radii.x * radii.x), p.y / (radii.y * radii.y), p.z / (radii.z * radii.z)});
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // Rings run from the +y pole down to -y. At a pole two corners coincide, and Quad keeps just
      // the other triangle.
      Vec3 p[4] = {point(i, j), point(i, j + 1), point(i + 1, j + 1), point(i + 1, j)};
      double us[4] = {1.0 * j / segments, 1.0 * (j + 1) / segments, 1.0 * (j + 1) / segments,
                      1.0 * j / segments};
      double vs[4] = {1.0 * i / rings, 1.0 * i / rings, 1.0 * (i + 1) / rings,
                      1.0 * (i + 1) / rings};
      int idx[4];
      for (int q = 0; q < 4; ++q) idx[q] = g.Add(p[q], normal(p[q]), us[q], vs[q]);
      g.Quad(idx[0], idx[1], idx[2], idx[3], normal(p[0] + p[1] + p[2] + p[3]));
    }
  return g;
}

// The ring lies in the xy plane: R is the distance from the z axis to the tube's centre, r the
// tube's radius.
Geo Torus(double R, double r, int segments, int sides) {
  Geo g;
  auto at = [&](int i, int j, Vec3* n) {
    double ph = 2 * kPi * i / segments, th = 2 * kPi * j / sides;
    Vec3 radial{std::cos(ph), std::sin(ph), 0};
    *n = radial * std::cos(th) + Vec3{0, 0, 1} * std::sin(th);
    return radial * R + *n * r;
  };
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      Vec3 n[4], p[4];
      p[0] = at(i, j, &n[0]);
      p[1] = at(i + 1, j, &n[1]);
      p[2] = at(i + 1, j + 1, &n[2]);
      p[3] = at(i, j + 1, &n[3]);
      int idx[4];
      for (int q = 0; q < 4; ++q)
        idx[q] = g.Add(p[q], n[q], 1.0 * (i + (q == 1 || q == 2)) / segments,
                       1.0 * (j + (q >= 2)) / sides);
      g.Quad(idx[0], idx[1], idx[2], idx[3], n[0] + n[1] + n[2] + n[3]);
    }
  return g;
}

// Puts the local origin at a and local +z towards b without scaling, so (0, 0, Length(b - a))
// lands on b.
Mat4 SegmentFrame(Vec3 a, Vec3 b, Vec3 up) {
  Vec3 z = Normalize(b - a);
  Vec3 x = Normalize(Cross(up, z));
  // When up runs along the segment their product vanishes, and the x axis stands in. For an
  // upright segment with up = (0,1,0) this gives x = (0,0,1) and y = (1,0,0).
  if (Length(x) < 1e-9) x = Normalize(Cross(Vec3{1, 0, 0}, z));
  Vec3 y = Cross(z, x);
  return FromRows(x, y, z, a);
}

}  // namespace assets
