// A graphics device that draws nothing: it keeps the states the game reads back, copies the
// vertices of every draw into one reused buffer as a streaming upload would, and counts the draw
// calls. The frame benchmarks run the game's own work (logic, sorting, building geometry,
// submission) on it without any rasteriser.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx.h"

class NullDevice : public GraphicsDevice {
 public:
  explicit NullDevice(const DeviceParams& params) : params_(params) {
    for (Matrix& m : transforms_) m = MatrixIdentity();
  }

  bool BeginScene() override;
  void ClearColour(uint32_t) override {}
  void ClearDepth(float) override {}
  void EndScene() override { sceneOpen_ = false; }
  void Present() override;
  void SetRenderState(RenderState state, uint32_t value) override;
  uint32_t GetRenderState(RenderState state) const override;
  void SetSamplerState(SamplerState, uint32_t) override {}
  void SetTexture(Texture* texture) override { texture_ = texture; }
  void SetTransform(TransformKind kind, const Matrix& m) override;
  const Matrix& GetTransform(TransformKind kind) const override;
  void SetMaterial(const Material& material) override { material_ = material; }
  void SetLight(int, const Light&) override {}
  void LightEnable(int, bool) override {}
  Viewport GetViewport() const override;
  void DrawUserPrimitives(PrimitiveType type, uint32_t vertexFormat, const void* vertices,
                          uint32_t primitiveCount, uint32_t stride) override;
  std::unique_ptr<Texture> CreateTexture(const Image& image, const char* name) override;
  std::unique_ptr<Mesh> CreateMesh(MeshData data, const char* name) override;
  std::unique_ptr<Font> CreateFont(const char* face, int height, bool fixedPitch) override;
  std::unique_ptr<Sprite> CreateSprite() override;
  std::unique_ptr<LineDrawer> CreateLine() override;
  int DrawCallsLastFrame() const override { return lastFrameDraws_; }

  // Vertices or points handed over, counted as one draw each.
  void Upload(const void* bytes, size_t size);

 private:
  DeviceParams params_;
  bool sceneOpen_ = false;
  uint32_t states_[static_cast<int>(RenderState::Count)] = {};
  Matrix transforms_[3];
  Texture* texture_ = nullptr;
  Material material_;
  std::vector<uint8_t> stream_;
  int frameDraws_ = 0, lastFrameDraws_ = 0;
};
