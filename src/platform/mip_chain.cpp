#include "platform/mip_chain.h"

#include <algorithm>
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
          out[c] = static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    chain.push_back(std::move(level));
    above = chain.back().rgba.data();
    aw = chain.back().width;
    ah = chain.back().height;
  }
  return chain;
}
