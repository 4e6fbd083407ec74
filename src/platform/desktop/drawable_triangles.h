// Which of a mesh subset's triangles can put a pixel on the frame.
//
// A software rasteriser sets up every triangle it is handed on the thread that calls OpenGL, also
// one that faces away from the eye or covers no pixel centre (most of a small, finely built
// weapon part). The device hands it only the triangles that may be drawn. A triangle is left out
// only when that is sure whatever the rounding of the processor's and the rasteriser's own
// arithmetic: each corner's place on screen is given a bound on its error, and the triangle goes
// only when even moved by that much it would be culled as a back face, or cover no pixel centre.
// Nothing drawn changes; the triangles keep their order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx.h"

namespace gl {

// Where the subset is drawn. Row vectors, as the device's transforms: clip = position x
// worldView x projection (only x, y and w of clip space are used). The target is width x height
// pixels with its origin at the bottom left (OpenGL's window coordinates). cullAnticlockwise:
// triangles whose corners run anticlockwise there are culled (the device's back faces).
struct DrawnSubset {
  Matrix worldView, projection;
  int width = 0, height = 0;
  bool cullAnticlockwise = false;
};

// The positions of the vertices a subset's triangles use, each once, and for each of its indices
// the place of its vertex among them: so that a subset is looked at through its own corners only,
// however its vertices lie among the mesh's.
struct SubsetCorners {
  std::vector<float> x, y, z;
  std::vector<uint32_t> places;  // one per index
};
// Indices past the end of vertices (vertexCount of them) are given a corner at the origin: the
// rasteriser is never handed them (the mesh's loader refuses such a mesh).
SubsetCorners GatherCorners(const MeshVertex* vertices, size_t vertexCount, const uint32_t* indices,
                            size_t count);

// Reusable room for the corners' places on screen.
struct CornerScratch {
  std::vector<float> x, y;
  std::vector<uint32_t> error;
  std::vector<int> lattice;
};

// Writes the triangles of indices (three each, count of them; corners gathered from the same
// indices) that may be drawn to out, in their order, and returns how many indices it wrote. out
// has room for count indices.
size_t KeepDrawableTriangles(const DrawnSubset& where, const SubsetCorners& corners,
                             const uint32_t* indices, size_t count, uint32_t* out,
                             CornerScratch* scratch);

}  // namespace gl
