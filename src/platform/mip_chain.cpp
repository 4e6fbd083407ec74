/*
 * Halves an RGBA image repeatedly into mip levels, then finds for each level the convex region in
 * which it or a larger one can show. VisibleOutlines feeds the base and then the chain into one
 * Extremes, whose bounds only widen, and takes a polygon after each level. Polygon starts from the
 * unit square and cuts it with ClipToHalfPlane along four axes. The chain must therefore come from
 * the same base image and be in descending order.
 */
#include "platform/mip_chain.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>

std::vector<MipLevel> BuildMipChain(const uint8_t* rgba, int width, int height) {
  std::vector<MipLevel> chain;
  if (!rgba || width <= 0 || height <= 0) return chain;
  const uint8_t* above = rgba;
  int aw = width, ah = height;
  while (aw > 1 || ah > 1) {
    MipLevel level;
    level.width = std::max(1, aw / 2);
    level.height = std::max(1, ah / 2);
    level.rgba.resize(4 * static_cast<size_t>(level.width) * level.height);
    for (int y = 0; y < level.height; ++y) {
      const size_t row0 = static_cast<size_t>(std::min(2 * y, ah - 1)) * aw;
      const size_t row1 = static_cast<size_t>(std::min(2 * y + 1, ah - 1)) * aw;
      for (int x = 0; x < level.width; ++x) {
        const size_t x0 = static_cast<size_t>(std::min(2 * x, aw - 1));
        const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, aw - 1));
        uint8_t* out = &level.rgba[4 * (static_cast<size_t>(y) * level.width + x)];
        for (int c = 0; c < 4; ++c) {
          const int sum = above[4 * (row0 + x0) + c] + above[4 * (row0 + x1) + c] +
                          above[4 * (row1 + x0) + c] + above[4 * (row1 + x1) + c];
          // Adding 2 before dividing by 4 rounds to nearest, with halves going up: channel values
          // 0, 0, 1, 1 sum to 2 and give 1, not 0.
          out[c] = static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    chain.push_back(std::move(level));
    // The next level reads from the stored copy, because level has been moved from. The pointer is
    // replaced after each push_back, so it never has to outlast a growth of chain.
    above = chain.back().rgba.data();
    aw = chain.back().width;
    ah = chain.back().height;
  }
  return chain;
}

void ClipToHalfPlane(std::vector<Vec2>* polygon, Vec2 n, float offset) {
  std::vector<Vec2> scratch;
  ClipToHalfPlane(polygon, n, offset, &scratch);
}

void ClipToHalfPlane(std::vector<Vec2>* polygon, Vec2 n, float offset, std::vector<Vec2>* scratch) {
  std::vector<Vec2>& out = *scratch;
  out.clear();
  const size_t count = polygon->size();
  for (size_t i = 0; i < count; ++i) {
    const Vec2 a = (*polygon)[i], b = (*polygon)[(i + 1) % count];
    const float da = n.x * a.x + n.y * a.y - offset, db = n.x * b.x + n.y * b.y - offset;
    if (da <= 0) out.push_back(a);
    // A corner exactly on the line is kept by the test above and must not count as a crossing too,
    // or it would appear twice. With n (1, 0) and offset 0.5, the edge (0, 0) to (1, 0) has da
    // -0.5 and db 0.5, so t is 0.5 and the cut is at (0.5, 0).
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
      const float t = da / (da - db);
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  // The swap leaves the old polygon's storage in scratch for the next call to reuse.
  polygon->swap(out);
}

namespace {

// The extremes of u, v, u + v and u - v over every point where a lookup reads a texel that is
// not 0: a texel's centre lies half a texel inside it, and a bilinear lookup reads the texels
// whose centres are less than one texel away, so the points lie within a square of two texels
// around each centre.
struct Extremes {
  float lo[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
  float hi[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
  bool any = false, edge = false;

  void AddLevel(const uint8_t* rgba, int w, int h) {
    auto zero = [&](size_t i) {
      const uint8_t* t = rgba + 4 * i;
      return (t[0] | t[1] | t[2] | t[3]) == 0;
    };
    for (int y = 0; y < h; ++y) {
      const size_t row = static_cast<size_t>(y) * w;
      int first = 0, last = w - 1;
      while (first < w && zero(row + first)) ++first;
      // Skipping blank rows also guarantees that the backward scan below stops, at first at the
      // latest.
      if (first == w) continue;
      while (zero(row + last)) --last;
      // With w 8, first 2 and last 4, the reach is 1.5 / 8 to 5.5 / 8. A visible texel in column 0
      // gives a negative u0, which sets edge.
      const float u0 = (first - 0.5f) / w, u1 = (last + 1.5f) / w;
      const float v0 = (y - 0.5f) / h, v1 = (y + 1.5f) / h;
      any = true;
      edge = edge || u0 < 0 || v0 < 0 || u1 > 1 || v1 > 1;
      const float lows[4] = {u0, v0, u0 + v0, u0 - v1}, highs[4] = {u1, v1, u1 + v1, u1 - v0};
      for (int k = 0; k < 4; ++k) {
        lo[k] = std::min(lo[k], lows[k]);
        hi[k] = std::max(hi[k], highs[k]);
      }
    }
  }

  std::vector<Vec2> Polygon() const {
    if (!any) return {};
    std::vector<Vec2> p = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Past an edge, wrapping brings the visible texels in on the opposite side, which one clipped
    // polygon could not cover.
    if (edge) return p;
    const Vec2 axes[4] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (int k = 0; k < 4; ++k) {
      ClipToHalfPlane(&p, axes[k], hi[k]);
      // Negating both the axis and the bound turns "at most" into "at least lo".
      ClipToHalfPlane(&p, {-axes[k].x, -axes[k].y}, -lo[k]);
    }
    return p;
  }
};

}  // namespace

std::vector<std::vector<Vec2>> VisibleOutlines(const uint8_t* rgba, int width, int height,
                                               const std::vector<MipLevel>& chain) {
  std::vector<std::vector<Vec2>> outlines;
  if (!rgba || width <= 0 || height <= 0) return outlines;
  Extremes e;
  e.AddLevel(rgba, width, height);
  outlines.push_back(e.Polygon());
  for (const MipLevel& level : chain) {
    e.AddLevel(level.rgba.data(), level.width, level.height);
    outlines.push_back(e.Polygon());
  }
  return outlines;
}
