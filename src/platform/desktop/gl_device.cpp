// OpenGL device (first form: clears and presents; drawing comes with the full device).
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "platform/desktop/desktop.h"
#include "platform/gfx.h"

namespace {

class EmptyTexture : public Texture {
 public:
  int Width() const override { return 0; }
  int Height() const override { return 0; }
  bool Empty() const override { return true; }
};

class EmptyMesh : public Mesh {
 public:
  void DrawSubset(uint32_t) override {}
  const MeshData& Data() const override { return data_; }

 private:
  MeshData data_;
};

class EmptyFont : public Font {
 public:
  int DrawText(const char*, int, Rect*, uint32_t, uint32_t) override { return 0; }
};

class EmptySprite : public Sprite {
 public:
  void Begin() override {}
  void SetTransform(const Matrix&) override {}
  void Draw(Texture*, const Vec3&, uint32_t) override {}
  void End() override {}
};

class EmptyLine : public LineDrawer {
 public:
  void SetWidth(float) override {}
  void SetAntialias(bool) override {}
  void SetGLLines(bool) override {}
  void Begin() override {}
  void Draw(const Vec2*, int, uint32_t) override {}
  void End() override {}
};

class GlDevice : public GraphicsDevice {
 public:
  GlDevice(SDL_Window* window, SDL_GLContext context, const DeviceParams& params)
      : window_(window), context_(context), params_(params) {
    for (Matrix& m : transforms_) m = MatrixIdentity();
  }
  ~GlDevice() override { SDL_GL_DeleteContext(context_); }

  bool BeginScene() override {
    if (sceneOpen_) return false;
    sceneOpen_ = true;
    return true;
  }
  void ClearColour(uint32_t argb) override {
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                 (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void ClearDepth(float depth) override {
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  void EndScene() override { sceneOpen_ = false; }
  void Present() override { SDL_GL_SwapWindow(window_); }
  void SetRenderState(RenderState state, uint32_t value) override {
    states_[static_cast<int>(state)] = value;
  }
  uint32_t GetRenderState(RenderState state) const override {
    return states_[static_cast<int>(state)];
  }
  void SetSamplerState(SamplerState, uint32_t) override {}
  void SetTexture(Texture*) override {}
  void SetTransform(TransformKind kind, const Matrix& m) override {
    transforms_[static_cast<int>(kind)] = m;
  }
  const Matrix& GetTransform(TransformKind kind) const override {
    return transforms_[static_cast<int>(kind)];
  }
  void SetMaterial(const Material&) override {}
  void SetLight(int, const Light&) override {}
  void LightEnable(int, bool) override {}
  Viewport GetViewport() const override {
    Viewport v;
    v.width = params_.backBufferWidth;
    v.height = params_.backBufferHeight;
    return v;
  }
  void DrawUserPrimitives(PrimitiveType, uint32_t, const void*, uint32_t, uint32_t) override {}
  std::unique_ptr<Texture> LoadTexture(const char*) override {
    return std::make_unique<EmptyTexture>();
  }
  std::unique_ptr<Mesh> LoadMesh(const char*) override { return std::make_unique<EmptyMesh>(); }
  std::unique_ptr<Font> CreateFont(const char*, int, bool) override {
    return std::make_unique<EmptyFont>();
  }
  std::unique_ptr<Sprite> CreateSprite() override { return std::make_unique<EmptySprite>(); }
  std::unique_ptr<LineDrawer> CreateLine() override { return std::make_unique<EmptyLine>(); }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  DeviceParams params_;
  bool sceneOpen_ = false;
  uint32_t states_[static_cast<int>(RenderState::Count)] = {};
  Matrix transforms_[3];
};

}  // namespace

std::unique_ptr<GraphicsDevice> CreateGlDevice(SDL_Window* window, const DeviceParams& params) {
  if (!window) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "Cinder Hollow: no OpenGL 3.3 core context: %s\n", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);  // present without waiting for the retrace
  glViewport(0, 0, params.backBufferWidth, params.backBufferHeight);
  return std::make_unique<GlDevice>(window, context, params);
}
