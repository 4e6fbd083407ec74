// The OpenGL device's sprite and line objects: screen quads handed to the device as overlays,
// an image for the sprite, the glyph atlas's covered texel for the line, so that a line is drawn
// in one batch with the text about it.
#include <cmath>

#include "platform/desktop/gl_device_internal.h"

namespace gl {

namespace {

class GlSprite : public Sprite {
 public:
  explicit GlSprite(DeviceLink link) : link_(std::move(link)) {}
  void Begin() override {}
  void SetTransform(const Matrix& transform) override { transform_ = transform; }
  void Draw(Texture* texture, const Vec3& position, uint32_t colour) override;
  void End() override {}

 private:
  DeviceLink link_;
  Matrix transform_ = MatrixIdentity();
};

class GlLine : public LineDrawer {
 public:
  explicit GlLine(DeviceLink link) : link_(std::move(link)) {}
  void SetWidth(float width) override { width_ = width; }
  void SetAntialias(bool) override {}
  void SetGLLines(bool) override {}
  void Begin() override {}
  void Draw(const Vec2* points, int count, uint32_t colour) override;
  void End() override {}

 private:
  DeviceLink link_;
  float width_ = 1;
  std::vector<StreamVertex> tris_;  // reused from draw to draw
};

void GlSprite::Draw(Texture* texture, const Vec3& position, uint32_t colour) {
  auto* t = dynamic_cast<GlTexture*>(texture);
  if (!link_.Alive() || !t || t->Empty()) return;
  const Viewport vp = DeviceViewport(link_.device);
  const float x0 = position.x, y0 = position.y;
  const float x1 = x0 + static_cast<float>(t->Width()), y1 = y0 + static_cast<float>(t->Height());
  auto corner = [&](float x, float y, float u, float v) {
    Vec3 p = Vec3TransformCoord({x, y, position.z}, transform_);
    return ScreenVertex(vp, p.x, p.y, u, v, colour);
  };
  StreamVertex a = corner(x0, y0, 0, 0), b = corner(x1, y0, 1, 0), c = corner(x1, y1, 1, 1),
               d = corner(x0, y1, 0, 1);
  StreamVertex tris[6] = {a, b, c, a, c, d};
  OverlayBatch batch;
  batch.texture = t->id();
  batch.texMode = TexMode::Rgba;
  SubmitOverlay(link_.device, batch, tris, 6);
}

void GlLine::Draw(const Vec2* points, int count, uint32_t colour) {
  if (!link_.Alive() || !points || count < 2 || !(width_ > 0)) return;
  const Viewport vp = DeviceViewport(link_.device);
  std::vector<StreamVertex>& tris = tris_;
  tris.clear();
  for (int i = 0; i + 1 < count; ++i) {
    const Vec2 p = points[i], q = points[i + 1];
    float dx = q.x - p.x, dy = q.y - p.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) continue;
    // Half the width on each side of the segment, across it; the ends stay where they are.
    float nx = -dy / len * width_ * 0.5f, ny = dx / len * width_ * 0.5f;
    const float u = kSolidTexelU, v = kSolidTexelV;
    StreamVertex a = ScreenVertex(vp, p.x + nx, p.y + ny, u, v, colour);
    StreamVertex b = ScreenVertex(vp, q.x + nx, q.y + ny, u, v, colour);
    StreamVertex c = ScreenVertex(vp, q.x - nx, q.y - ny, u, v, colour);
    StreamVertex d = ScreenVertex(vp, p.x - nx, p.y - ny, u, v, colour);
    StreamVertex quad[6] = {a, b, c, a, c, d};
    tris.insert(tris.end(), quad, quad + 6);
  }
  // The covered texel of the glyph atlas: the same pixels as an untextured line, in the same
  // batch as the text drawn about it.
  OverlayBatch batch;
  batch.texture = GlyphAtlas(link_.device);
  batch.texMode = TexMode::Coverage;
  batch.nearest = true;
  SubmitOverlay(link_.device, batch, tris.data(), tris.size());
}

}  // namespace

std::unique_ptr<Sprite> Device::CreateSprite() {
  return std::make_unique<GlSprite>(Link());
}

std::unique_ptr<LineDrawer> Device::CreateLine() {
  return std::make_unique<GlLine>(Link());
}

}  // namespace gl
