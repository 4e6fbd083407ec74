// Mipmap levels built on the processor: each level from the one above by a 2 x 2 box filter.
#pragma once
#include <cstdint>
#include <vector>

struct MipLevel {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top first, 4 bytes a texel
};

// The levels below a base image of width x height RGBA texels, down to 1 x 1, in the sizes
// OpenGL gives them (each side halved, rounded down, at least 1). A texel of a level is the
// rounded mean of the 2 x 2 texels above it; where a side of the level above is odd its last row
// or column is left out, and where it is already 1 the texel is taken twice. Colours stored
// multiplied by their alpha stay so. Empty for an empty base image or one of 1 x 1.
std::vector<MipLevel> BuildMipChain(const uint8_t* rgba, int width, int height);
