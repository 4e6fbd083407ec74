/*
 * Checks how an RGBA image is reduced to a chain of smaller levels, and how polygons are found
 * that enclose what can be seen in it. BuildMipChain runs first, because VisibleOutlines takes the
 * finished chain along with the base image. The chain leaves the base out, so chain[0] is level 1,
 * whereas outlines[0] belongs to the base. The outlines are tested by brute force: a grid of
 * lookups outside the polygon must find nothing but zeros.
 */
#include "platform/mip_chain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Calls texel once per channel and packs the bytes row by row without padding, four to a texel.
// The parameter is a plain function pointer, so a lambda passed in cannot capture anything.
std::vector<uint8_t> Image(int w, int h, uint8_t (*texel)(int x, int y, int c)) {
  std::vector<uint8_t> rgba(4 * static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) rgba[4 * (static_cast<size_t>(y) * w + x) + c] = texel(x, y, c);
  return rgba;
}

// Each side is halved and rounded down but does not fall below 1, and the chain ends at 1 x 1.
// From 19 x 22 come 9 x 11, 4 x 5, 2 x 2 and 1 x 1. A 1 x 1 base has nothing smaller, so its chain
// is empty.
TEST(MipChain, LevelSizesHalveRoundingDownToOne) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> sizes;
  } cases[] = {
      {256, 256, {{128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
      {19, 22, {{9, 11}, {4, 5}, {2, 2}, {1, 1}}},
      {340, 5, {{170, 2}, {85, 1}, {42, 1}, {21, 1}, {10, 1}, {5, 1}, {2, 1}, {1, 1}}},
      {1, 3, {{1, 1}}},
      {1, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> base(4 * static_cast<size_t>(c.w) * c.h, 7);
    std::vector<MipLevel> chain = BuildMipChain(base.data(), c.w, c.h);
    ASSERT_EQ(chain.size(), c.sizes.size()) << c.w << "x" << c.h;
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i].width, c.sizes[i].first) << c.w << "x" << c.h << " level " << i + 1;
      EXPECT_EQ(chain[i].height, c.sizes[i].second) << c.w << "x" << c.h << " level " << i + 1;
      EXPECT_EQ(chain[i].rgba.size(), 4u * chain[i].width * chain[i].height);
      for (uint8_t v : chain[i].rgba) ASSERT_EQ(v, 7);  // a flat image stays flat
    }
  }
  // A missing image or a side of 0 gives an empty chain instead of a failure.
  EXPECT_TRUE(BuildMipChain(nullptr, 4, 4).empty());
  EXPECT_TRUE(BuildMipChain(std::vector<uint8_t>(16).data(), 0, 4).empty());
}

TEST(MipChain, EachTexelIsTheRoundedMeanOfItsFourAboveAndChannelsStayApart) {
  // A one-texel checker of 0 and 255 averages to 128 (127.5 rounded up); the channels carry
  // different patterns so that a mixed-up channel shows.
  auto base = Image(4, 4, [](int x, int y, int c) -> uint8_t {
    if (c == 0) return (x + y) % 2 ? 255 : 0;
    if (c == 1) return static_cast<uint8_t>(10 * x);  // columns 0, 10, 20, 30
    if (c == 2) return static_cast<uint8_t>(40 * y);  // rows 0, 40, 80, 120
    return 255;
  });
  std::vector<MipLevel> chain = BuildMipChain(base.data(), 4, 4);
  ASSERT_EQ(chain.size(), 2u);
  const MipLevel& l1 = chain[0];
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      // Level 1 is 2 texels wide, so a row is 8 bytes.
      const uint8_t* t = &l1.rgba[4 * (y * 2 + x)];
      EXPECT_EQ(t[0], 128);
      EXPECT_EQ(t[1], 20 * x + 5);  // (20x + 20x + 10 + ...) / 4
      // Rows 2y and 2y + 1 of the base hold 80y and 80y + 40, whose mean is 80y + 20. The column
      // pattern above works the same way with 20x and 20x + 10.
      EXPECT_EQ(t[2], 80 * y + 20);
      EXPECT_EQ(t[3], 255);
    }
  // Level 2 is built from level 1, not from the base.
  EXPECT_EQ(chain[1].rgba[1], 15);  // (5 + 25 + 5 + 25) / 4
  EXPECT_EQ(chain[1].rgba[2], 60);  // (20 + 20 + 100 + 100) / 4
}

TEST(MipChain, AnOddSideLeavesItsLastTexelsOutAndASideOfOneIsTakenTwice) {
  // 3 x 1: level 1 is 1 x 1 from texels 0 and 1 (each taken twice, the row being 1 high); the
  // third texel is left out.
  auto base = Image(3, 1, [](int x, int, int) -> uint8_t { return x == 2 ? 255 : (x ? 100 : 50); });
  std::vector<MipLevel> chain = BuildMipChain(base.data(), 3, 1);
  ASSERT_EQ(chain.size(), 1u);
  // (50 + 100 + 50 + 100) / 4 = 75; letting the 255 into the mean would push it well above that.
  EXPECT_EQ(chain[0].rgba[0], 75);
}

// Whether a bilinear lookup at (u, v) of the level, wrapping, reads a texel that is not 0.
bool ReadsSomething(const uint8_t* rgba, int w, int h, float u, float v) {
  // Texel centres lie at half steps, so u = 0.5 / w falls exactly on texel 0. At u = 0, x is -0.5
  // and the lookup also reaches the texel before the first.
  const float x = u * w - 0.5f, y = v * h - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      // The remainder of a negative number is negative in C++, so the width is added before the
      // second remainder: -1 with a width of 64 becomes 63, the last column.
      const int tx = ((x0 + dx) % w + w) % w, ty = ((y0 + dy) % h + h) % h;
      const uint8_t* t = rgba + 4 * (static_cast<size_t>(ty) * w + tx);
      // Any non-zero channel counts, colour without alpha included. The blend weights are ignored,
      // so a texel that would contribute nothing still counts, which makes the check stricter than
      // a real lookup.
      if (t[0] | t[1] | t[2] | t[3]) return true;
    }
  return false;
}

// Tests on which side of every edge the point lies, which works for a convex polygon whose signed
// area is positive. The small negative limit counts points on the border as inside. Fewer than
// three corners enclose nothing, so an empty outline leaves every grid point to be checked.
bool Inside(const std::vector<Vec2>& polygon, float u, float v) {
  if (polygon.size() < 3) return false;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    if ((b.x - a.x) * (v - a.y) - (b.y - a.y) * (u - a.x) < -1e-6f) return false;
  }
  return true;
}

// Signed area by the shoelace formula. The corners (0,0), (1,0), (1,1), (0,1) sum to 2 and give 1;
// listed the other way round they give -1. A positive result thus also confirms the winding that
// Inside needs.
float Area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i)
    a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return a / 2;
}

// A blob like a flame's tongue in a 64 x 64 texture, and one that only colours its texels (alpha
// 0: a blend of colour stored multiplied by alpha would still add it).
TEST(VisibleOutlines, NoLookupOutsideReadsAnythingAtAnyLevelUpToIts) {
  struct Case {
    const char* name;
    std::vector<uint8_t> rgba;
  } cases[] = {
      {"egg", Image(64, 64,
                    [](int x, int y, int c) -> uint8_t {
                      // An ellipse around (30, 36) with radii 22 and 15. It stays clear of the
                      // borders, so a polygon smaller than the whole square can enclose it.
                      const float dx = (x - 30) / 22.0f, dy = (y - 36) / 15.0f;
                      return dx * dx + dy * dy < 1 ? (c == 3 ? 200 : 90) : 0;
                    })},
      {"colour without alpha", Image(64, 64,
                                     [](int x, int y, int c) -> uint8_t {
                                       return x > 40 && x < 50 && y > 5 && y < 20 && c == 0 ? 30
                                                                                            : 0;
                                     })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MipLevel> chain = BuildMipChain(c.rgba.data(), 64, 64);
    std::vector<std::vector<Vec2>> outlines = VisibleOutlines(c.rgba.data(), 64, 64, chain);
    // A side of 64 gives six levels below the base, hence seven outlines.
    ASSERT_EQ(outlines.size(), chain.size() + 1);
    EXPECT_LT(Area(outlines[0]), 0.6f);  // much less than the whole square
    EXPECT_GT(Area(outlines[0]), 0.0f);
    for (size_t level = 0; level < outlines.size(); ++level) {
      SCOPED_TRACE(level);
      if (level > 0) {
        // An outline has to cover its own level and all finer ones, so going up a level may not
        // make it smaller, apart from rounding.
        EXPECT_GE(Area(outlines[level]), Area(outlines[level - 1]) - 1e-6f);
      }
      // Steps of 1/256 give four samples per base texel. Both ends, 0 and 1, are included because
      // lookups there wrap to the opposite side.
      for (int j = 0; j <= 256; ++j)
        for (int i = 0; i <= 256; ++i) {
          const float u = i / 256.0f, v = j / 256.0f;
          if (Inside(outlines[level], u, v)) continue;
          ASSERT_FALSE(ReadsSomething(c.rgba.data(), 64, 64, u, v)) << u << "," << v;
          // outlines[level] answers for the base and for chain[0] up to chain[level - 1], which is
          // level itself.
          for (size_t k = 0; k < level; ++k)
            ASSERT_FALSE(
                ReadsSomething(chain[k].rgba.data(), chain[k].width, chain[k].height, u, v))
                << "level " << k + 1 << " at " << u << "," << v;
        }
    }
  }
}

TEST(VisibleOutlines, ReachingAnEdgeGivesTheWholeSquareAndNothingGivesNothing) {
  // Only the left column is lit, but a wrapping lookup at the right border reads it too, so no
  // smaller polygon would do.
  auto edge = Image(16, 16, [](int x, int, int) -> uint8_t { return x == 0 ? 255 : 0; });
  std::vector<MipLevel> chain = BuildMipChain(edge.data(), 16, 16);
  EXPECT_FLOAT_EQ(Area(VisibleOutlines(edge.data(), 16, 16, chain)[0]), 1.0f);
  std::vector<uint8_t> clear(16 * 16 * 4, 0);
  // The chain has to be rebuilt from the clear image; the old one still holds the lit column's
  // averages.
  chain = BuildMipChain(clear.data(), 16, 16);
  for (const std::vector<Vec2>& outline : VisibleOutlines(clear.data(), 16, 16, chain))
    EXPECT_TRUE(outline.empty());
}

}  // namespace
