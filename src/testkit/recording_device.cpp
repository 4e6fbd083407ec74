/*
 * Stands in for a graphics device by turning drawing and state calls into entries of one list.
 * Meshes, fonts, sprites and line drawers made here hold a plain pointer back to the device and
 * append to that same list, so the order across all of them is kept; they must not be used after
 * the device is gone. State setters also remember the latest value, which lets queries answer and
 * lets later draw entries include the state they were made under.
 */
#include "testkit/recording_device.h"

#include <cstdio>
#include <cstring>

namespace {

// A texture that knows only its file and its size.
class RecordingTexture : public Texture {
 public:
  // A null path is stored as an empty string, since a std::string cannot be built from a null
  // pointer.
  RecordingTexture(const char* path, int width, int height)
      : path_(path ? path : ""), width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return width_ <= 0 || height_ <= 0; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int width_ = 0, height_ = 0;
};

// Keeps the mesh data so that callers can still read vertices and indices, and leaves the
// recording to the device, which knows the current transform and material.
class RecordingMesh : public Mesh {
 public:
  RecordingMesh(RecordingDevice* device, std::string path, MeshData data)
      : device_(device), path_(std::move(path)), data_(std::move(data)) {}
  void DrawSubset(uint32_t attribute) override { device_->RecordSubset(this, path_, attribute); }
  const MeshData& Data() const override { return data_; }

 private:
  RecordingDevice* device_;
  std::string path_;
  MeshData data_;
};

// Text is measured as if every character were half the font height wide.
class RecordingFont : public Font {
 public:
  RecordingFont(RecordingDevice* device, std::string face, int height)
      : device_(device), face_(std::move(face)), height_(height) {}
  int DrawText(const char* text, int count, Rect* rect, uint32_t flags, uint32_t colour) override {
    // A negative count means the text ends at its null character; otherwise exactly count
    // characters are taken, so count must not exceed the text.
    std::string s = text ? (count < 0 ? std::string(text) : std::string(text, count)) : "";
    // Measuring only fills in the rectangle and records nothing, so it never shows up as drawn
    // text. At height 16, "abc" is 24 wide; at height 15 the halving rounds down to 7 a character,
    // giving 21.
    if (flags & kTextCalcRect) {
      rect->right = rect->left + static_cast<int>(s.size()) * (height_ / 2);
      rect->bottom = rect->top + height_;
      return height_;
    }
    RecordedCall c{RecordedCall::DrawText};
    c.text = s;
    c.rect = *rect;
    // The general fields are reused for text: value holds the flags, count the colour and number
    // the font height.
    c.value = flags;
    c.count = colour;
    c.object = this;
    c.number = static_cast<float>(height_);
    device_->calls.push_back(std::move(c));
    return height_;
  }
  const std::string& face() const { return face_; }

 private:
  RecordingDevice* device_;
  std::string face_;
  int height_;
};

class RecordingSprite : public Sprite {
 public:
  explicit RecordingSprite(RecordingDevice* device) : device_(device) {}
  void Begin() override { device_->calls.push_back(RecordedCall{RecordedCall::SpriteBegin}); }
  void SetTransform(const Matrix& transform) override {
    RecordedCall c{RecordedCall::SpriteTransform};
    // The matrix is recorded only with this call; later sprite draws do not repeat it, so a test
    // must look back for the last transform.
    c.matrix = transform;
    device_->calls.push_back(std::move(c));
  }
  void Draw(Texture* texture, const Vec3& position, uint32_t colour) override {
    RecordedCall c{RecordedCall::SpriteDraw};
    c.object = texture;
    c.position = position;
    c.value = colour;
    device_->calls.push_back(std::move(c));
  }
  void End() override { device_->calls.push_back(RecordedCall{RecordedCall::SpriteEnd}); }

 private:
  RecordingDevice* device_;
};

class RecordingLine : public LineDrawer {
 public:
  explicit RecordingLine(RecordingDevice* device) : device_(device) {}
  void SetWidth(float width) override {
    // Remembered so that each later Draw entry carries the width in force, even after the recorded
    // calls have been cleared.
    width_ = width;
    RecordedCall c{RecordedCall::LineWidth};
    c.number = width;
    device_->calls.push_back(std::move(c));
  }
  // Neither this setting nor the next leaves an entry.
  void SetAntialias(bool) override {}
  void SetGLLines(bool) override {}
  void Begin() override { device_->calls.push_back(RecordedCall{RecordedCall::LineBegin}); }
  void Draw(const Vec2* points, int count, uint32_t colour) override {
    RecordedCall c{RecordedCall::LineDraw};
    c.value = colour;
    c.number = width_;
    // Points are flattened to x, y pairs: three points give six floats.
    for (int i = 0; i < count; ++i) {
      c.data.push_back(points[i].x);
      c.data.push_back(points[i].y);
    }
    device_->calls.push_back(std::move(c));
  }
  void End() override { device_->calls.push_back(RecordedCall{RecordedCall::LineEnd}); }

 private:
  RecordingDevice* device_;
  float width_ = 1;
};

}  // namespace

// Copies the world transform and material into the entry, so a test can check one subset without
// replaying the state calls before it.
void RecordingDevice::RecordSubset(const void* mesh, const std::string& name, uint32_t attribute) {
  RecordedCall c{RecordedCall::DrawSubset};
  c.index = static_cast<int>(attribute);
  c.text = name;
  c.object = mesh;
  c.matrix = GetTransform(TransformKind::World);
  c.material = material();
  calls.push_back(std::move(c));
}

RecordingDevice::RecordingDevice(const DeviceParams& params) : params_(params) {
  // Gives GetTransform an identity matrix for every kind until one is set.
  for (Matrix& m : transforms_) m = MatrixIdentity();
}

std::vector<const RecordedCall*> RecordingDevice::Find(RecordedCall::Kind kind) const {
  std::vector<const RecordedCall*> out;
  // The pointers lead into calls, so recording another call or clearing the list can leave them
  // dangling; use them before the device is used again.
  for (const RecordedCall& c : calls)
    if (c.kind == kind) out.push_back(&c);
  return out;
}

std::vector<std::string> RecordingDevice::Texts() const {
  std::vector<std::string> out;
  for (const RecordedCall& c : calls)
    if (c.kind == RecordedCall::DrawText) out.push_back(c.text);
  return out;
}

bool RecordingDevice::BeginScene() {
  RecordedCall c{RecordedCall::BeginScene};
  // A second begin without an end is recorded with accepted false and refused, so a test can see
  // the attempt.
  c.accepted = !sceneOpen_;
  calls.push_back(c);
  if (sceneOpen_) return false;
  sceneOpen_ = true;
  return true;
}

void RecordingDevice::ClearColour(uint32_t argb) {
  RecordedCall c{RecordedCall::ClearColour};
  c.value = argb;
  calls.push_back(c);
}

void RecordingDevice::ClearDepth(float depth) {
  RecordedCall c{RecordedCall::ClearDepth};
  c.number = depth;
  calls.push_back(c);
}

void RecordingDevice::EndScene() {
  calls.push_back(RecordedCall{RecordedCall::EndScene});
  sceneOpen_ = false;
}

void RecordingDevice::Present() {
  calls.push_back(RecordedCall{RecordedCall::Present});
  ++presents_;
}

void RecordingDevice::SetRenderState(RenderState state, uint32_t value) {
  RecordedCall c{RecordedCall::SetRenderState};
  c.index = static_cast<int>(state);
  c.value = value;
  calls.push_back(c);
  // Kept beside the log so that GetRenderState still answers after ClearCalls.
  states_[static_cast<int>(state)] = value;
}

uint32_t RecordingDevice::GetRenderState(RenderState state) const {
  return states_[static_cast<int>(state)];
}

void RecordingDevice::SetSamplerState(SamplerState state, uint32_t value) {
  RecordedCall c{RecordedCall::SetSamplerState};
  c.index = static_cast<int>(state);
  c.value = value;
  calls.push_back(c);
  sampler_[static_cast<int>(state)] = value;
}

void RecordingDevice::SetTexture(Texture* texture) {
  RecordedCall c{RecordedCall::SetTexture};
  c.object = texture;
  calls.push_back(c);
  // Only the pointer is kept, so a later primitive entry names the texture by address; the device
  // does not own it.
  texture_ = texture;
}

void RecordingDevice::SetTransform(TransformKind kind, const Matrix& m) {
  RecordedCall c{RecordedCall::SetTransform};
  c.index = static_cast<int>(kind);
  c.matrix = m;
  calls.push_back(c);
  transforms_[static_cast<int>(kind)] = m;
}

const Matrix& RecordingDevice::GetTransform(TransformKind kind) const {
  return transforms_[static_cast<int>(kind)];
}

void RecordingDevice::SetMaterial(const Material& material) {
  RecordedCall c{RecordedCall::SetMaterial};
  c.material = material;
  calls.push_back(c);
  material_ = material;
}

void RecordingDevice::SetLight(int index, const Light& light) {
  RecordedCall c{RecordedCall::SetLight};
  c.index = index;
  c.light = light;
  calls.push_back(c);
  // The entry keeps the index as given, but there are two slots and only the lowest bit selects
  // one: index 3 is logged as 3 and stored in slot 1.
  lights_[index & 1] = light;
}

void RecordingDevice::LightEnable(int index, bool enable) {
  RecordedCall c{RecordedCall::LightEnable};
  c.index = index;
  c.value = enable ? 1 : 0;
  calls.push_back(c);
  lightOn_[index & 1] = enable;
}

Viewport RecordingDevice::GetViewport() const {
  // Position and depth range keep the defaults of Viewport; only the size comes from the back
  // buffer.
  Viewport v;
  v.width = params_.backBufferWidth;
  v.height = params_.backBufferHeight;
  return v;
}

void RecordingDevice::DrawUserPrimitives(PrimitiveType type, uint32_t vertexFormat,
                                         const void* vertices, uint32_t primitiveCount,
                                         uint32_t stride) {
  RecordedCall c{RecordedCall::DrawPrimitives};
  c.index = static_cast<int>(type);
  c.value = vertexFormat;
  c.count = primitiveCount;
  // Texture and transform are copied from the current state, so the entry is complete without the
  // calls before it.
  c.object = texture_;
  c.matrix = transforms_[0];
  uint32_t n = PrimitiveVertexCount(type, primitiveCount);
  // Only the bytes the format describes are recorded; padding up to the stride is skipped. A
  // 16-byte vertex of position and colour gives four floats.
  uint32_t used = VertexFormatSize(vertexFormat);
  // A stride below the vertex size is raised to it, so vertices are then read as tightly packed.
  if (stride < used) stride = used;
  const unsigned char* bytes = static_cast<const unsigned char*>(vertices);
  for (uint32_t i = 0; i < n && bytes; ++i) {
    for (uint32_t off = 0; off + 4 <= used; off += 4) {
      float f;
      // Copies the bits instead of converting. A colour word therefore looks like an odd float,
      // and a test must copy the bits back to get the colour.
      std::memcpy(&f, bytes + i * stride + off, 4);
      c.data.push_back(f);
    }
  }
  calls.push_back(std::move(c));
}

std::unique_ptr<Texture> RecordingDevice::CreateTexture(const Image& image, const char* name) {
  // Only the size is taken from the image; its pixels are not kept.
  return std::make_unique<RecordingTexture>(name, image.width, image.height);
}

std::unique_ptr<Mesh> RecordingDevice::CreateMesh(MeshData data, const char* name) {
  return std::make_unique<RecordingMesh>(this, name ? name : "", std::move(data));
}

// The fixed-pitch choice is ignored, since measuring treats every font as fixed-pitch.
std::unique_ptr<Font> RecordingDevice::CreateFont(const char* face, int height, bool) {
  return std::make_unique<RecordingFont>(this, face ? face : "", height);
}

std::unique_ptr<Sprite> RecordingDevice::CreateSprite() {
  return std::make_unique<RecordingSprite>(this);
}

std::unique_ptr<LineDrawer> RecordingDevice::CreateLine() {
  return std::make_unique<RecordingLine>(this);
}
