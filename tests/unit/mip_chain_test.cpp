#include "platform/mip_chain.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Image(int w, int h, uint8_t (*texel)(int x, int y, int c)) {
  std::vector<uint8_t> rgba(4 * static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) rgba[4 * (static_cast<size_t>(y) * w + x) + c] = texel(x, y, c);
  return rgba;
}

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
      const uint8_t* t = &l1.rgba[4 * (y * 2 + x)];
      EXPECT_EQ(t[0], 128);
      EXPECT_EQ(t[1], 20 * x + 5);  // (20x + 20x + 10 + ...) / 4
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
  EXPECT_EQ(chain[0].rgba[0], 75);
}

}  // namespace
