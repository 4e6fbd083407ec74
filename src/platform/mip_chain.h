// Mipmap levels built on the processor: each level from the one above by a 2 x 2 box filter;
// and where a texture can show at all, for drawing only that part of a quad.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/maths.h"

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

// For each level L from the base (0) to the last of the chain: a convex polygon (at most an
// octagon, counter-clockwise in u right, v down) in texture coordinates outside which a bilinear
// lookup at any level up to L, with wrapping, reads only texels whose four channels are 0. A
// blended draw of the game's textures (colour stored multiplied by alpha) leaves every pixel
// outside it as it was. The whole 0..1 square where what shows reaches an edge of the texture;
// empty where nothing shows.
std::vector<std::vector<Vec2>> VisibleOutlines(const uint8_t* rgba, int width, int height,
                                               const std::vector<MipLevel>& chain);

// Cuts a convex polygon to the side of the line where n.p <= offset.
void ClipToHalfPlane(std::vector<Vec2>* polygon, Vec2 n, float offset);
// The same with a buffer of the caller's for the work (no allocation once both have grown).
void ClipToHalfPlane(std::vector<Vec2>* polygon, Vec2 n, float offset, std::vector<Vec2>* scratch);
