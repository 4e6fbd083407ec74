#include "platform/desktop/drawable_triangles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace gl {
namespace {

// A bound on the relative error of a clip coordinate, counted against the sum of its terms'
// magnitudes: each side (this code and the vertex shader) rounds about eight times on the way,
// half a unit in the last place (6e-8) each; four times that for room.
constexpr float kClipError = 4e-6f;
// What the rasteriser adds after the divide: its viewport arithmetic and its snapping of corners
// to a 256th of a pixel.
constexpr float kSnapError = 1.0f / 256;
// A bbox holding more pixel centres than this is kept without looking at each centre.
constexpr int kCentresLooked = 4;
// A corner whose bound is wider than this is not looked at: its triangles are kept.
constexpr float kLargestError = 0.125f;

// For |v| well inside the int range; without branches, so that the loops over corners vectorise.
int FloorToInt(float v) {
  const int i = static_cast<int>(v);
  return i - static_cast<int>(v < static_cast<float>(i));
}
int CeilToInt(float v) {
  const int i = static_cast<int>(v);
  return i + static_cast<int>(v > static_cast<float>(i));
}

// Whether a pixel centre lies within distance r of the triangle (corners a, b, c, twice its
// signed area area2, not degenerate): for each edge, its signed distance from the edge's line
// is at least -r.
bool NearTriangle(const double* xs, const double* ys, double area2, double r, double px,
                  double py) {
  // The signed area's sign as this side worked it out; the caller makes sure it is sure.
  const double s = area2 > 0 ? 1.0 : -1.0;
  for (int e = 0; e < 3; ++e) {
    const int n = e == 2 ? 0 : e + 1;
    const double ex = xs[n] - xs[e], ey = ys[n] - ys[e];
    const double f = s * (ex * (py - ys[e]) - ey * (px - xs[e]));
    if (f < 0 && f * f > r * r * (ex * ex + ey * ey)) return false;
  }
  return true;
}

}  // namespace

SubsetCorners GatherCorners(const MeshVertex* vertices, size_t vertexCount, const uint32_t* indices,
                            size_t count) {
  SubsetCorners c;
  c.places.resize(count);
  std::unordered_map<uint32_t, uint32_t> seen;
  for (size_t i = 0; i < count; ++i) {
    auto [at, fresh] = seen.try_emplace(indices[i], static_cast<uint32_t>(c.x.size()));
    if (fresh) {
      const Vec3 p = indices[i] < vertexCount ? vertices[indices[i]].position : Vec3{};
      c.x.push_back(p.x);
      c.y.push_back(p.y);
      c.z.push_back(p.z);
    }
    c.places[i] = at->second;
  }
  return c;
}

size_t KeepDrawableTriangles(const DrawnSubset& where, const SubsetCorners& corners,
                             const uint32_t* indices, size_t count, uint32_t* out,
                             CornerScratch* scratch) {
  count = std::min(count - count % 3, corners.places.size() - corners.places.size() % 3);
  const int width = where.width, height = where.height;
  if (width <= 0 || height <= 0) {
    std::copy(indices, indices + count, out);
    return count;
  }

  // Each corner's place on screen and a bound on its error there; a corner at or behind the eye,
  // or so far off that the bound means nothing, is unusable (its x is NaN). The clip coordinates
  // are worked out here in one product, the shader's in two; the bound on either's error counts the
  // magnitudes of the terms of both: at most (|x| + |y| + |z| + 1) times a term of each column.
  const size_t n = corners.x.size();
  const float* px = corners.x.data();
  const float* py = corners.y.data();
  const float* pz = corners.z.data();
  scratch->x.resize(n);
  scratch->y.resize(n);
  float* sx = scratch->x.data();
  float* sy = scratch->y.data();
  const Matrix& wv = where.worldView;
  const Matrix& p = where.projection;
  const Matrix m = wv * p;
  float magnitude[3] = {};  // per clip coordinate x, y, w
  const int columns[3] = {0, 1, 3};
  for (int j = 0; j < 4; ++j) {
    const float largest = std::max({std::fabs(wv.m[0][j]), std::fabs(wv.m[1][j]),
                                    std::fabs(wv.m[2][j]), std::fabs(wv.m[3][j])});
    for (int k = 0; k < 3; ++k) magnitude[k] += largest * std::fabs(p.m[j][columns[k]]);
  }
  const float boundX = kClipError * magnitude[0], boundY = kClipError * magnitude[1],
              boundW = kClipError * magnitude[2];
  const float halfW = 0.5f * static_cast<float>(width), halfH = 0.5f * static_cast<float>(height);
  const float halfMax = std::max(halfW, halfH);
  const float m00 = m.m[0][0], m10 = m.m[1][0], m20 = m.m[2][0], m30 = m.m[3][0];
  const float m01 = m.m[0][1], m11 = m.m[1][1], m21 = m.m[2][1], m31 = m.m[3][1];
  const float m03 = m.m[0][3], m13 = m.m[1][3], m23 = m.m[2][3], m33 = m.m[3][3];
  scratch->error.resize(n);
  uint32_t* errorBits = scratch->error.data();
  for (size_t i = 0; i < n; ++i) {
    const float vx = px[i], vy = py[i], vz = pz[i];
    const float cx = vx * m00 + vy * m10 + vz * m20 + m30;
    const float cy = vx * m01 + vy * m11 + vz * m21 + m31;
    const float cw = vx * m03 + vy * m13 + vz * m23 + m33;
    const float size = std::fabs(vx) + std::fabs(vy) + std::fabs(vz) + 1;
    const float iw = 1 / cw;
    const float nx = cx * iw, ny = cy * iw;
    // 1 / (cw - bw) is at most 4/3 of 1 / cw where the corner is usable (cw > 4 bw).
    const float ndcError =
        size * (boundX + boundY + (std::fabs(nx) + std::fabs(ny)) * boundW) * iw * (4.0f / 3);
    const float x = (nx + 1) * halfW, y = (ny + 1) * halfH;
    const float error = halfMax * ndcError + kSnapError;
    // Written so that a NaN anywhere leaves the corner unusable; an unusable corner's x is NaN.
    const bool usable = (cw > 4 * size * boundW) & (std::fabs(x) < 1e6f) & (std::fabs(y) < 1e6f) &
                        (error < kLargestError);
    sx[i] = usable ? x : std::numeric_limits<float>::quiet_NaN();
    sy[i] = usable ? y : 0.0f;
    // The bits of a float that is not negative order as the float does.
    errorBits[i] = usable ? std::bit_cast<uint32_t>(error) : 0;
  }
  uint32_t largestBits = 0;
  for (size_t i = 0; i < n; ++i) largestBits = std::max(largestBits, errorBits[i]);
  const float largestError = std::bit_cast<float>(largestBits);
  // How far the rasteriser's triangle may lie from this one: each corner moved by at most the
  // largest bound in x and in y. Then each corner's reach in pixel centres (k + 0.5): the
  // triangle's bounds hold the centres between its corners' lowest and highest.
  const float r = 1.4143f * largestError;
  // An unusable corner reaches everywhere: its triangles are not left out for their bounds.
  constexpr float kEverywhere = 1e7f;
  scratch->lattice.resize(4 * n);
  int* lowX = scratch->lattice.data();
  int* highX = lowX + n;
  int* lowY = highX + n;
  int* highY = lowY + n;
  for (size_t i = 0; i < n; ++i) {
    const bool usable = sx[i] == sx[i];  // not NaN
    lowX[i] = CeilToInt(usable ? sx[i] - r - 0.5f : -kEverywhere);
    highX[i] = FloorToInt(usable ? sx[i] + r - 0.5f : kEverywhere);
    lowY[i] = CeilToInt(usable ? sy[i] - r - 0.5f : -kEverywhere);
    highY[i] = FloorToInt(usable ? sy[i] + r - 0.5f : kEverywhere);
  }

  size_t kept = 0;
  const uint32_t* places = corners.places.data();
  for (size_t t = 0; t < count; t += 3) {
    const uint32_t ia = places[t], ib = places[t + 1], ic = places[t + 2];
    const int x0 = std::max(std::min(std::min(lowX[ia], lowX[ib]), lowX[ic]), 0);
    const int x1 = std::min(std::max(std::max(highX[ia], highX[ib]), highX[ic]), width - 1);
    const int y0 = std::max(std::min(std::min(lowY[ia], lowY[ib]), lowY[ic]), 0);
    const int y1 = std::min(std::max(std::max(highY[ia], highY[ib]), highY[ic]), height - 1);
    bool keep = x0 <= x1 && y0 <= y1;
    const float ax = sx[ia], bx = sx[ib], cx = sx[ic];
    if (keep && !std::isnan(ax + bx + cx)) {
      const float ay = sy[ia], by = sy[ib], cy = sy[ic];
      const float cross1 = (bx - ax) * (cy - ay), cross2 = (by - ay) * (cx - ax);
      const float area2 = cross1 - cross2;
      // The rounding of area2 itself, and whether it says anything of the triangle's turn.
      const float rounding = 1e-6f * (std::fabs(cross1) + std::fabs(cross2));
      const float perimeter = std::fabs(bx - ax) + std::fabs(by - ay) + std::fabs(cx - bx) +
                              std::fabs(cy - by) + std::fabs(ax - cx) + std::fabs(ay - cy);
      if (where.cullAnticlockwise && area2 > 2 * r * perimeter + 4 * r * r + rounding) {
        keep = false;  // anticlockwise even with every corner moved: culled
      } else if (std::fabs(area2) > 8 * rounding &&
                 (x1 - x0 + 1) * (y1 - y0 + 1) <= kCentresLooked) {
        const double xs[3] = {ax, bx, cx}, ys[3] = {ay, by, cy};
        keep = false;
        for (int y = y0; y <= y1 && !keep; ++y)
          for (int x = x0; x <= x1 && !keep; ++x)
            keep = NearTriangle(xs, ys, area2, r, x + 0.5, y + 0.5);
      }
    }
    if (keep) {
      out[kept] = indices[t];
      out[kept + 1] = indices[t + 1];
      out[kept + 2] = indices[t + 2];
      kept += 3;
    }
  }
  return kept;
}

}  // namespace gl
