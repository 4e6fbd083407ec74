// A graphics device that draws nothing and keeps every call with its arguments, so tests can
// check what a screen drew: positions, colours, texts, states and their order.
#pragma once
#include <string>
#include <vector>

#include "platform/gfx.h"

struct RecordedCall {
  enum Kind {
    BeginScene,
    ClearColour,
    ClearDepth,
    EndScene,
    Present,
    SetRenderState,
    SetSamplerState,
    SetTexture,
    SetTransform,
    SetMaterial,
    SetLight,
    LightEnable,
    DrawPrimitives,
    DrawSubset,
    DrawText,
    SpriteBegin,
    SpriteTransform,
    SpriteDraw,
    SpriteEnd,
    LineWidth,
    LineBegin,
    LineDraw,
    LineEnd,
    BeginHalfResolution,
    EndHalfResolution,
  };
  RecordedCall(Kind k = BeginScene) : kind(k) {}  // NOLINT: implicit from a kind
  Kind kind;
  int index = 0;         // state, transform kind, light index, primitive type, subset
  uint32_t value = 0;    // state value, colour, vertex format, text flags
  uint32_t count = 0;    // primitive count, byte count
  float number = 0;      // depth, line width
  bool accepted = true;  // BeginScene: false when refused
  std::string text;      // drawn text; path of a texture or mesh; font face
  Rect rect;             // text rectangle
  Matrix matrix;         // transform
  Material material;
  Light light;
  Vec3 position;                 // sprite position
  std::vector<float> data;       // vertices (as floats; colour words reinterpreted) or line points
  const void* object = nullptr;  // texture, mesh or font involved
};

class RecordingDevice : public GraphicsDevice {
 public:
  explicit RecordingDevice(const DeviceParams& params = {});

  std::vector<RecordedCall> calls;
  void ClearCalls() { calls.clear(); }
  // Records a mesh's DrawSubset with the world transform and material in force.
  void RecordSubset(const void* mesh, const std::string& name, uint32_t attribute);
  // Calls of one kind, in order.
  std::vector<const RecordedCall*> Find(RecordedCall::Kind kind) const;
  // Texts drawn, in order.
  std::vector<std::string> Texts() const;
  bool sceneOpen() const { return sceneOpen_; }
  int presents() const { return presents_; }
  const DeviceParams& params() const { return params_; }

  bool BeginScene() override;
  void ClearColour(uint32_t argb) override;
  void ClearDepth(float depth) override;
  void EndScene() override;
  void Present() override;
  void SetRenderState(RenderState state, uint32_t value) override;
  uint32_t GetRenderState(RenderState state) const override;
  void SetSamplerState(SamplerState state, uint32_t value) override;
  void SetTexture(Texture* texture) override;
  void SetTransform(TransformKind kind, const Matrix& m) override;
  const Matrix& GetTransform(TransformKind kind) const override;
  void SetMaterial(const Material& material) override;
  void SetLight(int index, const Light& light) override;
  void LightEnable(int index, bool enable) override;
  Viewport GetViewport() const override;
  void DrawUserPrimitives(PrimitiveType type, uint32_t vertexFormat, const void* vertices,
                          uint32_t primitiveCount, uint32_t stride) override;
  void BeginHalfResolution() override {
    calls.push_back(RecordedCall{RecordedCall::BeginHalfResolution});
  }
  void EndHalfResolution() override {
    calls.push_back(RecordedCall{RecordedCall::EndHalfResolution});
  }
  std::unique_ptr<Texture> CreateTexture(const Image& image, const char* name) override;
  std::unique_ptr<Mesh> CreateMesh(MeshData data, const char* name) override;
  std::unique_ptr<Font> CreateFont(const char* face, int height, bool fixedPitch) override;
  std::unique_ptr<Sprite> CreateSprite() override;
  std::unique_ptr<LineDrawer> CreateLine() override;

  uint32_t samplerState(SamplerState s) const { return sampler_[static_cast<int>(s)]; }
  Texture* texture() const { return texture_; }
  const Material& material() const { return material_; }
  const Light& light(int i) const { return lights_[i & 1]; }
  bool lightEnabled(int i) const { return lightOn_[i & 1]; }

 private:
  DeviceParams params_;
  bool sceneOpen_ = false;
  int presents_ = 0;
  uint32_t states_[static_cast<int>(RenderState::Count)] = {};
  uint32_t sampler_[static_cast<int>(SamplerState::Count)] = {};
  Matrix transforms_[3];
  Texture* texture_ = nullptr;
  Material material_;
  Light lights_[2];
  bool lightOn_[2] = {false, false};
};
