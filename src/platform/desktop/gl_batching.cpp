// The OpenGL device's immediate geometry: the game's vertices and the helper objects' overlays
// gathered into one pending batch while what they need stays the same, and drawn from the
// streaming vertex buffer when it changes.
#include "platform/desktop/gl_device_internal.h"

namespace gl {

namespace {

// Where the game's vertices are and how they are laid out: each read into a stream vertex.
struct UserVertices {
  const unsigned char* bytes;
  uint32_t stride;
  bool rhw, hasColour, hasTex;
  float fw, fh;  // the back buffer's size

  StreamVertex operator()(uint32_t i) const {
    const unsigned char* p = bytes + static_cast<size_t>(i) * stride;
    // What the format leaves out keeps these values: opaque white and texture coordinates of 0.
    StreamVertex v{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    float pos[4] = {0, 0, 0, 1};
    // Copied by bytes, since the caller's stride need not align the floats. Without rhw only 12
    // bytes are read and pos[3] stays 1.
    std::memcpy(pos, p, rhw ? 16 : 12);
    p += rhw ? 16 : 12;
    if (hasColour) {
      std::memcpy(&v.colour, p, 4);
      p += 4;
    }
    if (hasTex) {
      std::memcpy(&v.u, p, 4);
      std::memcpy(&v.v, p + 4, 4);
    }
    if (rhw) {
      // Screen pixels with depth 0..1 and a reciprocal w: clip space with w = 1 / rhw.
      float cw = pos[3] > 0 ? 1.0f / pos[3] : 1.0f;
      // Multiplying by cw cancels OpenGL's later division by w. With fw 800, x 600 and rhw 0.5, cw
      // is 2 and v.x is (1.5 - 1) * 2 = 1, which divides back to 0.5, three quarters across. y
      // changes sign because pixel rows count downwards.
      v.x = (2.0f * pos[0] / fw - 1.0f) * cw;
      v.y = (1.0f - 2.0f * pos[1] / fh) * cw;
      v.z = (2.0f * pos[2] - 1.0f) * cw;
      v.w = cw;
    } else {
      v.x = pos[0], v.y = pos[1], v.z = pos[2], v.w = 1;
    }
    return v;
  }
};

// The n vertices of a primitive of the given type as lists of points, lines or triangles in out;
// the OpenGL mode they are drawn with.
GLenum ListPrimitives(PrimitiveType type, uint32_t n, const UserVertices& vertex,
                      std::vector<StreamVertex>* out) {
  std::vector<StreamVertex>& scratch = *out;
  GLenum mode = GL_TRIANGLES;
  switch (type) {
    case PrimitiveType::PointList:
      mode = GL_POINTS;
      for (uint32_t i = 0; i < n; ++i) scratch.push_back(vertex(i));
      break;
    case PrimitiveType::LineList:
      mode = GL_LINES;
      for (uint32_t i = 0; i < n; ++i) scratch.push_back(vertex(i));
      break;
    case PrimitiveType::LineStrip:
      mode = GL_LINES;
      // Written as i + 1 < n because n - 1 would wrap round for an unsigned n of 0.
      for (uint32_t i = 0; i + 1 < n; ++i) {
        scratch.push_back(vertex(i));
        scratch.push_back(vertex(i + 1));
      }
      break;
    case PrimitiveType::TriangleList:
      for (uint32_t i = 0; i < n; ++i) scratch.push_back(vertex(i));
      break;
    case PrimitiveType::TriangleStrip:
      for (uint32_t i = 0; i + 2 < n; ++i) {
        bool odd = i & 1;
        // Odd triangles swap their first two corners so that all keep one winding for face
        // culling: vertices 0 to 3 give 0, 1, 2 and then 2, 1, 3.
        scratch.push_back(vertex(odd ? i + 1 : i));
        scratch.push_back(vertex(odd ? i : i + 1));
        scratch.push_back(vertex(i + 2));
      }
      break;
    case PrimitiveType::TriangleFan: {
      // Read before the loop tests n, so a fan needs at least one vertex; DrawUserPrimitives turns
      // away a count of zero primitives.
      StreamVertex first = vertex(0);
      for (uint32_t i = 1; i + 1 < n; ++i) {
        scratch.push_back(first);
        scratch.push_back(vertex(i));
        scratch.push_back(vertex(i + 1));
      }
      break;
    }
  }
  return mode;
}

}  // namespace

// Only neighbouring submissions with equal keys are joined, so drawing order is kept. The flush
// comes before the new key is stored because Flush draws with pendingKey_. The vertices are
// copied, so the caller may reuse its array at once.
void Device::Append(const BatchKey& key, const StreamVertex* v, size_t count) {
  if (count == 0) return;
  if (!pending_.empty() && !(key == pendingKey_)) Flush();
  pendingKey_ = key;
  pending_.insert(pending_.end(), v, v + count);
}

void Device::Flush() {
  if (pending_.empty()) return;
  const BatchKey key = pendingKey_;
  // Done before this batch's states and buffer are bound, so that closing the layer cannot disturb
  // them.
  if (layer_.open && !LayerTakes(key.overlay)) CloseLayer();
  if (key.overlay)
    ApplyOverlayState(key);
  else
    ApplyGameState(key.pretransformed, key.hasColour, false, key.texture, key.texMode);
  BindVao(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  const size_t bytes = pending_.size() * sizeof(StreamVertex);
  // Growth at least doubles the room: with a capacity of 1000, a batch of 1500 bytes makes it
  // 2000. The new storage is empty, so writing starts at 0.
  if (bytes > streamCapacity_) {
    streamCapacity_ = std::max(bytes, 2 * streamCapacity_);
    glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
    streamOffset_ = 0;
  } else if (streamOffset_ + bytes > streamCapacity_) {
    // Fresh storage lets draws still under way keep reading the old one. Within one storage each
    // batch goes after the last, so nothing already handed to a draw is overwritten.
    glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);  // orphan
    streamOffset_ = 0;
  }
  if (layer_.open && key.mode == GL_TRIANGLES && !key.pretransformed)
    AddLayerFill(pending_.data(), pending_.size());
  glBufferSubData(GL_ARRAY_BUFFER, streamOffset_, bytes, pending_.data());
  // The attribute pointers start at the buffer's beginning, so the batch is found by its first
  // vertex. The division is exact because the offset grows by whole vertices only.
  glDrawArrays(key.mode, static_cast<GLint>(streamOffset_ / sizeof(StreamVertex)),
               static_cast<GLsizei>(pending_.size()));
  ++frameDraws_;
  streamOffset_ += bytes;
  // pendingKey_ keeps its old value, which Append ignores while nothing is pending.
  pending_.clear();
}

// Takes pixels from the viewport's top left corner, y downwards: in a width of 800, x 200 becomes
// -0.5. Depth is fixed at the near plane, and an empty viewport divides by 1 instead of 0.
StreamVertex ScreenVertex(const Viewport& vp, float x, float y, float u, float v, uint32_t colour) {
  float w = vp.width > 0 ? static_cast<float>(vp.width) : 1.0f;
  float h = vp.height > 0 ? static_cast<float>(vp.height) : 1.0f;
  return StreamVertex{2.0f * x / w - 1.0f, 1.0f - 2.0f * y / h, -1.0f, 1.0f, colour, u, v};
}

void Device::DrawUserPrimitives(PrimitiveType type, uint32_t format, const void* vertices,
                                uint32_t primitiveCount, uint32_t stride) {
  if (!vertices || primitiveCount == 0 || textureEmpty_) return;
  const bool rhw = format & kFvfXyzRhw;
  if (!rhw && !(format & kFvfXyz)) return;
  const bool hasColour = format & kFvfDiffuse;
  const bool hasTex = format & kFvfTex1;
  uint32_t size = (rhw ? 16 : 12) + (hasColour ? 4 : 0) + (hasTex ? 8 : 0);
  // A stride too short for the fields, 0 included, means tightly packed: rhw, colour and texture
  // take 16 + 4 + 8 = 28 bytes.
  if (stride < size) stride = size;
  uint32_t n = PrimitiveVertexCount(type, primitiveCount);
  // Pretransformed positions are measured against the whole back buffer, whereas ScreenVertex
  // measures against the viewport.
  const UserVertices vertex{static_cast<const unsigned char*>(vertices),
                            stride,
                            rhw,
                            hasColour,
                            hasTex,
                            static_cast<float>(params_.backBufferWidth),
                            static_cast<float>(params_.backBufferHeight)};
  scratch_.clear();
  BatchKey key;
  key.mode = ListPrimitives(type, n, vertex, &scratch_);
  key.pretransformed = rhw;
  key.hasColour = hasColour;
  key.texture = textureId_;
  key.texMode = textureId_ ? TexMode::Rgba : TexMode::None;
  Append(key, scratch_.data(), scratch_.size());
}

// The vertices must already be in clip space, as ScreenVertex makes them. They share the pending
// batch with the game's geometry, so the two are drawn in the order submitted.
void Device::SubmitOverlay(const OverlayBatch& batch, const StreamVertex* triangles, size_t count) {
  BatchKey key;
  key.overlay = true;
  key.mode = GL_TRIANGLES;
  key.pretransformed = true;
  key.hasColour = true;
  key.texture = batch.texture;
  // Without a texture the caller's texMode is disregarded.
  key.texMode = batch.texture ? batch.texMode : TexMode::None;
  key.nearest = batch.nearest;
  Append(key, triangles, count);
}

}  // namespace gl
