/*
 * Works out vertex sizes and counts, from which the extent of a vertex array handed to a draw
 * follows.
 */
#include "platform/gfx.h"

uint32_t VertexFormatSize(uint32_t f) {
  uint32_t size = 0;
  if (f & kFvfXyz) size += 12;
  if (f & kFvfXyzRhw) size += 16;
  if (f & kFvfDiffuse) size += 4;
  if (f & kFvfTex1) size += 8;
  return size;
}

uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t n) {
  switch (type) {
    case PrimitiveType::PointList:
      return n;
    case PrimitiveType::LineList:
      return 2 * n;
    case PrimitiveType::LineStrip:
      return n + 1;
    case PrimitiveType::TriangleList:
      return 3 * n;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
      // Each triangle after the first adds one vertex: 5 triangles take 7.
      return n + 2;
  }
  return 0;
}
