// The OpenGL 3.3 core device's own declarations, shared by the files it is written in: fixed-
// function style states tracked here and applied to OpenGL only when they change, one shader
// program for the pipeline, immediate geometry through one streaming vertex buffer, meshes in
// static buffers. The frame is drawn straight into the window when the window has the back
// buffer's size, else into an offscreen framebuffer that Present stretches over the window. Dense
// blended geometry can be drawn into a layer of half the resolution laid over the frame
// (BeginHalfResolution).
//
//   gl_device.cpp         the device's making, set-up and end; the helpers' entry points
//   gl_state_cache.cpp    the game's states, samplers and program variants applied to OpenGL
//   gl_batching.cpp       immediate geometry: the pending batch and the streaming vertex buffer
//   gl_meshes.cpp         meshes in static buffers and the draw of one subset
//   gl_textures.cpp       textures and their mip chains
//   gl_sprite_line.cpp    the sprite and line objects
//   gl_render_targets.cpp the frame's target and the half-resolution layer
//   gl_glyph_atlas.cpp    the fonts' shared glyph atlas
//   gl_present.cpp        the scene, clears, presentation, frames in flight and read-back
//
// Only the device's own files include this.
#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/desktop/drawable_triangles.h"
#include "platform/desktop/gl_device.h"

namespace gl {

class GlTexture : public Texture {
 public:
  GlTexture(Device* device, AliveToken alive, GLuint id, int w, int h)
      : device_(device), alive_(std::move(alive)), id_(id), width_(w), height_(h) {}
  ~GlTexture() override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return id_ == 0; }
  GLuint id() const { return id_; }
  const std::vector<Vec2>* VisibleOutline(int level) const override {
    if (outlines_.empty()) return nullptr;
    return &outlines_[static_cast<size_t>(std::clamp(level, 0, int(outlines_.size()) - 1))];
  }
  void SetOutlines(std::vector<std::vector<Vec2>> outlines) { outlines_ = std::move(outlines); }

 private:
  Device* device_;
  AliveToken alive_;
  GLuint id_;
  int width_, height_;
  std::vector<std::vector<Vec2>> outlines_;  // one a mip level
};

// A subset's run of a mesh's index buffer (gl_meshes.cpp).
struct SubsetRange;

class Device : public GraphicsDevice {
 public:
  static std::unique_ptr<Device> Create(SDL_Window* window, const DeviceParams& params,
                                        bool ownsWindow, bool keepFrames);
  ~Device() override;

  bool BeginScene() override;
  void ClearColour(uint32_t argb) override;
  void ClearDepth(float depth) override;
  void EndScene() override;
  void Present() override;
  void BeginHalfResolution() override;
  void EndHalfResolution() override;

  void SetRenderState(RenderState state, uint32_t value) override;
  uint32_t GetRenderState(RenderState state) const override;
  void SetSamplerState(SamplerState state, uint32_t value) override;
  void SetTexture(Texture* texture) override;
  void SetTransform(TransformKind kind, const Matrix& m) override;
  const Matrix& GetTransform(TransformKind kind) const override;
  void SetMaterial(const Material& material) override;
  void SetLight(int index, const Light& light) override;
  void LightEnable(int index, bool enable) override;
  Viewport GetViewport() const override {
    Viewport v;
    v.width = params_.backBufferWidth;
    v.height = params_.backBufferHeight;
    return v;
  }

  void DrawUserPrimitives(PrimitiveType type, uint32_t vertexFormat, const void* vertices,
                          uint32_t primitiveCount, uint32_t stride) override;

  std::unique_ptr<Texture> CreateTexture(const Image& image, const char* name) override;
  std::unique_ptr<Mesh> CreateMesh(MeshData data, const char* name) override;
  std::unique_ptr<Font> CreateFont(const char* face, int height, bool fixedPitch) override;
  std::unique_ptr<Sprite> CreateSprite() override;
  std::unique_ptr<LineDrawer> CreateLine() override;

  int DrawCallsLastFrame() const override { return lastFrameDraws_; }
  void CountFragments(bool on) override;
  int64_t FragmentsLastFrame() const override { return lastFrameFragments_; }
  void WaitForFrames() override;
  bool SetSwapInterval(int interval) override;
  void KeepNextFrame() override { keepNext_ = true; }
  bool ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height) override;

  // For the helper objects.
  void SubmitOverlay(const OverlayBatch& batch, const StreamVertex* triangles, size_t count);
  // One subset of a mesh: its vertex array (vertices and the index buffer), the indices that
  // buffer holds, and the subset's run of them.
  struct MeshRange {
    GLuint vao = 0, indexBuffer = 0;
    const uint32_t* indices = nullptr;
    SubsetRange* range = nullptr;
  };
  void DrawMeshRange(const MeshRange& mesh);
  void ChooseTriangles(bool on) { chooseTriangles_ = on; }
  // A texture about to be deleted: whatever still waits to be drawn with it is drawn now.
  void ForgetTexture(GLuint id) {
    if (!pending_.empty() && pendingKey_.texture == id) Flush();
    if (boundTexture_ == id) boundTexture_ = 0;
    if (textureId_ == id && id != 0) {
      Flush();
      texture_ = nullptr;
      textureId_ = 0;
      textureEmpty_ = false;
    }
  }
  void ForgetVertexArray(GLuint vao) {
    if (boundVao_ == vao) boundVao_ = 0;
  }
  AliveToken alive() const { return alive_; }
  GLuint GlyphAtlas();
  void HoldGlyphAtlas() { ++atlas_.holders; }
  void ReleaseGlyphAtlas();
  bool PlaceInGlyphAtlas(int width, int height, const uint8_t* pixels, int* x, int* y);

 private:
  static constexpr int kStates = static_cast<int>(RenderState::Count);
  static constexpr int kSamplers = static_cast<int>(SamplerState::Count);
  static constexpr size_t kStreamBytes = 1 << 20;

  // What a pending batch of immediate geometry needs to stay one draw.
  struct BatchKey {
    bool overlay = false;
    GLenum mode = GL_TRIANGLES;
    bool pretransformed = false;
    bool hasColour = false;
    GLuint texture = 0;
    TexMode texMode = TexMode::None;
    bool nearest = false;
    bool operator==(const BatchKey&) const = default;
  };

  enum IntUniform {
    kUPretransformed,
    kULighting,
    kUHasColour,
    kUNormalize,
    kUSpecular,
    kUTexMode,
    kUTexAlphaModulate,
    kUAlphaFunc,
    kIntUniforms
  };

  Device(SDL_Window* window, SDL_GLContext context, const DeviceParams& params, bool ownsWindow,
         bool keepFrames)
      : window_(window),
        context_(context),
        params_(params),
        ownsWindow_(ownsWindow),
        keepFrames_(keepFrames) {}
  // Set-up (gl_device.cpp).
  bool Init();
  void SetDefaultStates();
  void MakeStreamBuffer();
  void MakeSamplers();
  void SetFixedGlState();
  // Targets (gl_render_targets.cpp).
  bool MakeOffscreenTarget();
  bool MakeLayer();
  bool MakeLayerPrograms();
  // Sets the layer's depth copy format to the frame's depth format; whether it has stencil.
  bool ChooseDepthCopyFormat(GLenum* depthType);
  void MakeLayerTextures(bool withStencil, GLenum depthType);
  bool MakeLayerFramebuffers(bool withStencil);
  GLuint FrameTarget() const { return direct_ ? 0 : fbo_; }
  // Whether what is about to be drawn can go into the open layer: the game's geometry with a
  // blend that adds to what lies under it or covers it by alpha, without reading its colour.
  bool LayerTakes(bool overlay) const;
  // Lays the open layer over the frame and goes on drawing into the frame.
  void CloseLayer();
  void DrawWholeTarget(GLuint program);
  void ChooseFrameTarget();
  // Presentation (gl_present.cpp).
  void EndFragmentQuery();
  void KeepFramesInFlight();
  DeviceLink Link() { return DeviceLink{this, alive_}; }

  // Meshes (gl_meshes.cpp). The index buffer a subset is drawn from, how many indices from where,
  // and whether they were chosen for this draw (fresh) into a buffer just made (newBuffer).
  struct IndexRun {
    GLuint buffer = 0;
    size_t count = 0, offset = 0;
    bool fresh = false, newBuffer = false;
  };
  // The subset's triangles that may be drawn, chosen again where it is drawn from another place
  // than last time; false when none may be.
  bool ChooseSubsetTriangles(const MeshRange& mesh, IndexRun* run);

  // Immediate geometry (gl_batching.cpp).
  void Append(const BatchKey& key, const StreamVertex* v, size_t count);
  void Flush();
  // States and programs (gl_state_cache.cpp).
  void ApplyGameState(bool pretransformed, bool hasColour, bool cull, GLuint texture, TexMode mode);
  void ApplyOverlayState(const BatchKey& key);
  void UploadGameUniforms();
  // The uniforms the game's states set, in groups sent together when one of them changes.
  enum UniformGroup : uint8_t {
    kWorldViewGroup = 1,
    kProjectionGroup = 2,
    kMaterialGroup = 4,
    kAmbientGroup = 8,
    kLightsGroup = 16,
    kEveryGroup = 31
  };
  // One variant of the fixed-function program: where its uniforms are, the values it holds and
  // the groups it has not been sent since they changed. Each is built when first drawn with.
  struct FixedProgram {
    GLuint id = 0;
    bool failed = false;
    GLint intLoc[kIntUniforms] = {};
    int intCache[kIntUniforms] = {};
    GLint worldView = -1, projection = -1, normalMatrix = -1, matDiffuse = -1, matAmbient = -1,
          matSpecular = -1, matEmissive = -1, matPower = -1, globalAmbient = -1, lightOn = -1,
          lightToward = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
    uint8_t stale = kEveryGroup;
  };
  bool BuildFixed(FixedProgram& p, FixedVariant variant);
  // Makes the variant current (the full program where the variant could not be built).
  void UseFixed(FixedVariant variant);
  void UploadLights(const FixedProgram& p);
  // A light counts when it is on and directional; the others light nothing.
  bool LightLit(int i) const { return lightOn_[i] && lights_[i].type == LightType::Directional; }
  int LitLights() const;
  void Stale(UniformGroup group) {
    for (FixedProgram& p : fixed_) p.stale |= group;
  }
  void SetInt(IntUniform u, int value) {
    if (fixedInUse_->intCache[u] != value) {
      glUniform1i(fixedInUse_->intLoc[u], value);
      fixedInUse_->intCache[u] = value;
    }
  }
  void Blend(bool on, GLenum src, GLenum dst) { Blend(on, src, dst, src, dst); }
  void Blend(bool on, GLenum src, GLenum dst, GLenum srcAlpha, GLenum dstAlpha) {
    if (on != blendOn_) {
      on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
      blendOn_ = on;
    }
    if (on && (src != blendSrc_ || dst != blendDst_ || srcAlpha != blendSrcAlpha_ ||
               dstAlpha != blendDstAlpha_)) {
      glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
      blendSrc_ = src;
      blendDst_ = dst;
      blendSrcAlpha_ = srcAlpha;
      blendDstAlpha_ = dstAlpha;
    }
  }
  void Depth(bool on) {
    if (on != depthOn_) {
      on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
      depthOn_ = on;
    }
  }
  void Cull(bool on) {
    if (on != cullOn_) {
      on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      cullOn_ = on;
    }
  }
  void BindTexture(GLuint id, GLuint sampler) {
    if (id != boundTexture_) {
      glBindTexture(GL_TEXTURE_2D, id);
      boundTexture_ = id;
    }
    if (sampler != boundSampler_) {
      glBindSampler(0, sampler);
      boundSampler_ = sampler;
    }
  }
  void BindVao(GLuint vao) {
    if (vao != boundVao_) {
      glBindVertexArray(vao);
      boundVao_ = vao;
    }
  }
  void UpdateDeviceSampler();
  // Several devices may live in one process (the benchmarks run the game's next to reference
  // loops): each makes its own context current before it works.
  void MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  DeviceParams params_;
  bool ownsWindow_;
  // Each presented frame is copied before the swap, for ReadFrame.
  bool keepFrames_;
  bool keepNext_ = false;  // KeepNextFrame: the next Present copies the frame for ReadFrame
  bool keptLast_ = false;  // the last Present did
  // Drawn straight into the window (framebuffer 0); else into fbo_, stretched by Present.
  bool direct_ = false;
  // SDL's offscreen driver presents to a surface nobody shows, and its swap hands nothing to the
  // driver: a rasteriser that queues its work needs a flush there, or a frame still queued when
  // the next one clears the buffer is dropped undrawn.
  bool flushAfterSwap_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // Device states as the game set them.
  bool sceneOpen_ = false;
  uint32_t states_[kStates] = {};
  uint32_t sampler_[kSamplers] = {};
  Matrix transforms_[3];
  Texture* texture_ = nullptr;
  GLuint textureId_ = 0;
  bool textureEmpty_ = false;
  Material material_;
  Light lights_[2];
  bool lightOn_[2] = {false, false};

  // What OpenGL holds.
  FixedProgram fixed_[kFixedVariants];
  // The overlays' variant, which every frame draws with, is built with the device: if it cannot
  // be, there is no device. The others are built at their first draw.
  static constexpr FixedVariant kOverlayVariant{kNoSpecular, 0};
  FixedProgram* fixedInUse_ = &fixed_[kOverlayVariant.Index()];
  GLuint fbo_ = 0, colourRb_ = 0, depthRb_ = 0;
  GLuint streamVao_ = 0, streamVbo_ = 0;
  // The choice of mesh subsets' drawable triangles (DrawMeshRange). Subsets of fewer indices
  // than kChosenFrom are drawn whole.
  static constexpr uint32_t kChosenFrom = 96;
  bool chooseTriangles_ = true;
  std::vector<uint32_t> chosen_;
  CornerScratch corners_;
  // The fonts' shared glyph atlas and where its next glyph goes.
  struct {
    GLuint id = 0;
    int holders = 0, penX = 0, penY = 0, rowHeight = 0;
  } atlas_;
  GLuint deviceSampler_ = 0, linearSampler_ = 0, nearestSampler_ = 0;
  size_t streamCapacity_ = kStreamBytes, streamOffset_ = 0;
  float maxAnisotropy_ = 1;
  bool blendOn_ = false, depthOn_ = false, cullOn_ = false;
  GLenum blendSrc_ = GL_ONE, blendDst_ = GL_ZERO, blendSrcAlpha_ = GL_ONE, blendDstAlpha_ = GL_ZERO;
  GLuint boundTexture_ = 0, boundSampler_ = 0, boundVao_ = 0;
  bool samplerDirty_ = true;

  // The pending batch.
  BatchKey pendingKey_;
  std::vector<StreamVertex> pending_;
  std::vector<StreamVertex> scratch_;

  // The layer of dense blended geometry: its colour and depth at half the frame's width and
  // height and at a quarter, the frame's depth copied for reducing, the passes' programs. Made
  // when first asked for. Each layer is drawn at the level its predecessor's fill asks for.
  struct LayerLevel {
    int width = 0, height = 0;
    GLuint fbo = 0, colour = 0, depth = 0;
    GLuint reduce = 0;
  };
  struct Layer {
    bool open = false, failed = false;
    LayerLevel levels[2];  // half, quarter
    int level = 0;         // of the open layer
    // The screens the triangles drawn into the layer cover (projected, cut to the screen's
    // bounds, overlaps counted each time): of the open layer, and of the last one closed.
    double fill = 0, lastFill = 0;
    GLuint depthCopyFbo = 0, depthCopy = 0;
    GLenum depthCopyFormat = 0;
    GLuint composite = 0, emptyVao = 0;
  } layer_;
  // Past this many screens of fill, a layer is drawn at a quarter of the width and height.
  static constexpr double kQuarterLayerScreens = 48;
  void AddLayerFill(const StreamVertex* v, size_t count);

  // The frames handed to the driver and not yet known to be drawn, oldest first.
  static constexpr int kFramesInFlight = 2;
  GLsync inFlight_[kFramesInFlight] = {};

  int frameDraws_ = 0, lastFrameDraws_ = 0;
  GLuint fragmentQuery_ = 0;
  bool countFragments_ = false, queryOpen_ = false;
  int64_t lastFrameFragments_ = -1;
};

}  // namespace gl
