/*
 * Every counted draw ends in Upload, which appends its bytes to one stream and adds one to the
 * frame's count. Meshes, fonts, sprites and lines reach it through a plain pointer to the device
 * that created them, so the device must outlive them. Present closes the frame: it publishes the
 * count and empties the stream. Without it both keep growing from frame to frame.
 */
#include "null_device.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A texture with the size of its PNG header.
class NullTexture : public Texture {
 public:
  NullTexture(int width, int height) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return width_ <= 0 || height_ <= 0; }

 private:
  int width_ = 0, height_ = 0;
};

class NullMesh : public Mesh {
 public:
  NullMesh(NullDevice* device, MeshData data) : device_(device), data_(std::move(data)) {}
  // Only the four bytes of the subset number are copied, so a mesh draw counts as one however many
  // vertices the mesh has.
  void DrawSubset(uint32_t attribute) override { device_->Upload(&attribute, sizeof attribute); }
  const MeshData& Data() const override { return data_; }

 private:
  NullDevice* device_;
  MeshData data_;
};

// Measures text as the recording device does (half the height a character).
class NullFont : public Font {
 public:
  NullFont(NullDevice* device, int height) : device_(device), height_(height) {}
  int DrawText(const char* text, int count, Rect* rect, uint32_t flags, uint32_t) override {
    // Null text has length 0 and a negative count means the whole terminated string; otherwise
    // count is taken as given, so text must hold that many bytes.
    const size_t n = !text ? 0 : count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    // Measuring returns before the upload, so it isn't counted as a draw. Three characters at
    // height 17 give a width of 3 * 8 = 24, as the half height rounds down.
    if (flags & kTextCalcRect) {
      rect->right = rect->left + static_cast<int>(n) * (height_ / 2);
      rect->bottom = rect->top + height_;
      return height_;
    }
    device_->Upload(text, n);
    return height_;
  }

 private:
  NullDevice* device_;
  int height_;
};

class NullSprite : public Sprite {
 public:
  explicit NullSprite(NullDevice* device) : device_(device) {}
  void Begin() override {}
  void SetTransform(const Matrix& transform) override { transform_ = transform; }
  void Draw(Texture*, const Vec3& position, uint32_t) override {
    device_->Upload(&position, sizeof position);
  }
  void End() override {}

 private:
  NullDevice* device_;
  Matrix transform_;
};

class NullLine : public LineDrawer {
 public:
  explicit NullLine(NullDevice* device) : device_(device) {}
  void SetWidth(float) override {}
  void SetAntialias(bool) override {}
  void SetGLLines(bool) override {}
  void Begin() override {}
  void Draw(const Vec2* points, int count, uint32_t) override {
    // An empty or negative count is dropped here, before the cast could turn it into a huge size,
    // and counts no draw.
    if (count > 0) device_->Upload(points, sizeof(Vec2) * static_cast<size_t>(count));
  }
  void End() override {}

 private:
  NullDevice* device_;
};

}  // namespace

bool NullDevice::BeginScene() {
  // A second begin is refused until EndScene clears the flag.
  if (sceneOpen_) return false;
  sceneOpen_ = true;
  return true;
}

void NullDevice::Present() {
  lastFrameDraws_ = frameDraws_;
  frameDraws_ = 0;
  // Clearing keeps the vector's capacity, so later frames of similar size append without
  // allocating.
  stream_.clear();
}

void NullDevice::SetRenderState(RenderState state, uint32_t value) {
  states_[static_cast<int>(state)] = value;
}

uint32_t NullDevice::GetRenderState(RenderState state) const {
  return states_[static_cast<int>(state)];
}

void NullDevice::SetTransform(TransformKind kind, const Matrix& m) {
  transforms_[static_cast<int>(kind)] = m;
}

const Matrix& NullDevice::GetTransform(TransformKind kind) const {
  return transforms_[static_cast<int>(kind)];
}

Viewport NullDevice::GetViewport() const {
  Viewport v;
  v.width = params_.backBufferWidth;
  v.height = params_.backBufferHeight;
  return v;
}

void NullDevice::DrawUserPrimitives(PrimitiveType type, uint32_t vertexFormat, const void* vertices,
                                    uint32_t primitiveCount, uint32_t stride) {
  const uint32_t size = VertexFormatSize(vertexFormat);
  // A stride below the format's size, 0 included, is raised to it; vertices must then hold that
  // many bytes for each vertex.
  if (stride < size) stride = size;
  if (vertices)
    Upload(vertices, static_cast<size_t>(PrimitiveVertexCount(type, primitiveCount)) * stride);
}

void NullDevice::Upload(const void* bytes, size_t size) {
  const size_t at = stream_.size();
  stream_.resize(at + size);
  // Empty uploads skip the copy, as bytes may be null then, but still count as a draw.
  if (size > 0) std::memcpy(stream_.data() + at, bytes, size);
  ++frameDraws_;
}

std::unique_ptr<Texture> NullDevice::CreateTexture(const Image& image, const char*) {
  // Only the dimensions are kept; the pixels are not copied.
  return std::make_unique<NullTexture>(image.width, image.height);
}

std::unique_ptr<Mesh> NullDevice::CreateMesh(MeshData data, const char*) {
  return std::make_unique<NullMesh>(this, std::move(data));
}

std::unique_ptr<Font> NullDevice::CreateFont(const char*, int height, bool) {
  return std::make_unique<NullFont>(this, height);
}

std::unique_ptr<Sprite> NullDevice::CreateSprite() {
  return std::make_unique<NullSprite>(this);
}

std::unique_ptr<LineDrawer> NullDevice::CreateLine() {
  return std::make_unique<NullLine>(this);
}
