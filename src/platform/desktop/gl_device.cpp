// The OpenGL 3.3 core device: fixed-function style states tracked here and applied to OpenGL
// only when they change, one shader program for the pipeline, immediate geometry through one
// streaming vertex buffer, meshes in static buffers. The frame is drawn straight into the window
// when the window has the back buffer's size, else into an offscreen framebuffer that Present
// stretches over the window. Dense blended geometry can be drawn into a layer of half the
// resolution laid over the frame (BeginHalfResolution).
#include "platform/desktop/gl_device.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/desktop/desktop.h"
#include "platform/desktop/drawable_triangles.h"
#include "platform/mip_chain.h"

namespace gl {

class Device;

namespace {

GLenum BlendFactorGl(uint32_t f) {
  switch (f) {
    case 1:
      return GL_ZERO;
    case 2:
      return GL_ONE;
    case 3:
      return GL_SRC_COLOR;
    case 4:
      return GL_ONE_MINUS_SRC_COLOR;
    case 5:
      return GL_SRC_ALPHA;
    case 6:
      return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
      return GL_DST_ALPHA;
    case 8:
      return GL_ONE_MINUS_DST_ALPHA;
    case 9:
      return GL_DST_COLOR;
    case 10:
      return GL_ONE_MINUS_DST_COLOR;
    case 11:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

Matrix Transposed3x3InverseOf(const Matrix& m) {
  Matrix inv;
  Matrix out = m;
  if (MatrixInverse(&inv, nullptr, m)) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) out.m[r][c] = inv.m[c][r];
  }
  return out;
}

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

// A subset's run of the index buffer and the vertices its triangles use, and the triangles last
// chosen for drawing it (DrawMeshRange), in a buffer of their own with where they were chosen
// for: a subset drawn again from the same place, as every frame of a still camera draws it, is
// not chosen again.
struct SubsetRange {
  uint32_t attribute = 0, first = 0, count = 0;
  SubsetCorners corners;
  GLuint chosenBuffer = 0;  // room for count indices, made at the first choice
  uint32_t chosenCount = 0;
  bool chosen = false;
  DrawnSubset chosenFor;
};

bool SamePlace(const DrawnSubset& a, const DrawnSubset& b) {
  return std::memcmp(&a.worldView, &b.worldView, sizeof a.worldView) == 0 &&
         std::memcmp(&a.projection, &b.projection, sizeof a.projection) == 0 &&
         a.width == b.width && a.height == b.height && a.cullAnticlockwise == b.cullAnticlockwise;
}

class GlMesh : public Mesh {
 public:
  GlMesh(Device* device, AliveToken alive, MeshData data);
  ~GlMesh() override;
  void DrawSubset(uint32_t attribute) override;
  const MeshData& Data() const override { return data_; }

 private:
  Device* device_;
  AliveToken alive_;
  MeshData data_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::vector<SubsetRange> ranges_;
  std::vector<uint32_t> indices_;  // what the index buffer holds
};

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

}  // namespace

class Device : public GraphicsDevice {
 public:
  static std::unique_ptr<Device> Create(SDL_Window* window, const DeviceParams& params,
                                        bool ownsWindow, bool keepFrames);
  ~Device() override;

  bool BeginScene() override {
    if (sceneOpen_) return false;
    MakeCurrent();
    sceneOpen_ = true;
    if (countFragments_ && !queryOpen_) {
      glBeginQuery(GL_SAMPLES_PASSED, fragmentQuery_);
      queryOpen_ = true;
    }
    return true;
  }
  void ClearColour(uint32_t argb) override {
    Flush();
    CloseLayer();
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                 (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void ClearDepth(float depth) override {
    Flush();
    CloseLayer();
    glClearDepth(std::clamp(depth, 0.0f, 1.0f));
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  void EndScene() override {
    Flush();
    CloseLayer();
    sceneOpen_ = false;
  }
  void Present() override;
  void BeginHalfResolution() override;
  void EndHalfResolution() override {
    Flush();
    CloseLayer();
  }

  void SetRenderState(RenderState state, uint32_t value) override {
    int i = static_cast<int>(state);
    if (i < 0 || i >= kStates || states_[i] == value) return;
    Flush();
    states_[i] = value;
    if (state == RenderState::Ambient) Stale(kAmbientGroup);
  }
  uint32_t GetRenderState(RenderState state) const override {
    int i = static_cast<int>(state);
    return i >= 0 && i < kStates ? states_[i] : 0;
  }
  void SetSamplerState(SamplerState state, uint32_t value) override {
    int i = static_cast<int>(state);
    if (i < 0 || i >= kSamplers || sampler_[i] == value) return;
    Flush();
    sampler_[i] = value;
    samplerDirty_ = true;
  }
  void SetTexture(Texture* texture) override {
    if (texture == texture_) return;
    Flush();
    texture_ = texture;
    auto* t = dynamic_cast<GlTexture*>(texture);
    textureId_ = t ? t->id() : 0;
    textureEmpty_ = texture && textureId_ == 0;
  }
  void SetTransform(TransformKind kind, const Matrix& m) override {
    int i = static_cast<int>(kind);
    if (i < 0 || i > 2 || std::memcmp(&transforms_[i], &m, sizeof m) == 0) return;
    Flush();
    transforms_[i] = m;
    Stale(kind == TransformKind::Projection ? kProjectionGroup : kWorldViewGroup);
    if (kind == TransformKind::View) Stale(kLightsGroup);
  }
  const Matrix& GetTransform(TransformKind kind) const override {
    int i = std::clamp(static_cast<int>(kind), 0, 2);
    return transforms_[i];
  }
  void SetMaterial(const Material& material) override {
    if (std::memcmp(&material, &material_, sizeof material) == 0) return;
    Flush();
    material_ = material;
    Stale(kMaterialGroup);
  }
  void SetLight(int index, const Light& light) override {
    if (index < 0 || index > 1) return;
    Flush();
    lights_[index] = light;
    Stale(kLightsGroup);
  }
  void LightEnable(int index, bool enable) override {
    if (index < 0 || index > 1 || lightOn_[index] == enable) return;
    Flush();
    lightOn_[index] = enable;
    Stale(kLightsGroup);
  }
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
  std::unique_ptr<Font> CreateFont(const char* face, int height, bool fixedPitch) override {
    return CreateFreeTypeFont(Link(), face, height, fixedPitch);
  }
  std::unique_ptr<Sprite> CreateSprite() override { return std::make_unique<GlSprite>(Link()); }
  std::unique_ptr<LineDrawer> CreateLine() override { return std::make_unique<GlLine>(Link()); }

  int DrawCallsLastFrame() const override { return lastFrameDraws_; }
  void CountFragments(bool on) override {
    MakeCurrent();
    if (on && !fragmentQuery_) glGenQueries(1, &fragmentQuery_);
    countFragments_ = on;
    if (!on) lastFrameFragments_ = -1;
  }
  int64_t FragmentsLastFrame() const override { return lastFrameFragments_; }
  void WaitForFrames() override {
    MakeCurrent();
    glFinish();
  }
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
  GLuint GlyphAtlas() {
    if (atlas_.id) return atlas_.id;
    glGenTextures(1, &atlas_.id);
    glBindTexture(GL_TEXTURE_2D, atlas_.id);
    boundTexture_ = atlas_.id;
    std::vector<uint8_t> texels(static_cast<size_t>(kGlyphAtlasSize) * kGlyphAtlasSize, 0);
    texels[0] = 255;  // the fully covered texel
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kGlyphAtlasSize, kGlyphAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    atlas_.penX = 2;  // glyphs start past the covered texel and a texel of space
    return atlas_.id;
  }
  void HoldGlyphAtlas() { ++atlas_.holders; }
  void ReleaseGlyphAtlas() {
    if (atlas_.holders > 0 && --atlas_.holders == 0) {
      atlas_.penX = 2;
      atlas_.penY = atlas_.rowHeight = 0;
    }
  }
  bool PlaceInGlyphAtlas(int width, int height, const uint8_t* pixels, int* x, int* y) {
    const GLuint id = GlyphAtlas();
    if (width <= 0 || height <= 0 || width + 1 > kGlyphAtlasSize || height + 1 > kGlyphAtlasSize)
      return false;
    if (atlas_.penX + width + 1 > kGlyphAtlasSize) {
      atlas_.penX = 0;
      atlas_.penY += atlas_.rowHeight + 1;
      atlas_.rowHeight = 0;
    }
    if (atlas_.penY + height + 1 > kGlyphAtlasSize) return false;
    *x = atlas_.penX;
    *y = atlas_.penY;
    // A pending batch may already use other parts of the atlas; the new region is unused by it.
    glBindTexture(GL_TEXTURE_2D, id);
    boundTexture_ = id;
    glTexSubImage2D(GL_TEXTURE_2D, 0, *x, *y, width, height, GL_RED, GL_UNSIGNED_BYTE, pixels);
    atlas_.penX += width + 1;
    atlas_.rowHeight = std::max(atlas_.rowHeight, height);
    return true;
  }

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
  bool Init();
  bool MakeOffscreenTarget();
  bool MakeLayer();
  GLuint FrameTarget() const { return direct_ ? 0 : fbo_; }
  // Whether what is about to be drawn can go into the open layer: the game's geometry with a
  // blend that adds to what lies under it or covers it by alpha, without reading its colour.
  bool LayerTakes(bool overlay) const;
  // Lays the open layer over the frame and goes on drawing into the frame.
  void CloseLayer();
  void DrawWholeTarget(GLuint program);
  void ChooseFrameTarget();
  void KeepFramesInFlight();
  DeviceLink Link() { return DeviceLink{this, alive_}; }

  void Append(const BatchKey& key, const StreamVertex* v, size_t count);
  void Flush();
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

  // The half-resolution layer: its colour and depth, the frame's depth copied for reducing, the
  // two passes' programs. Made when first asked for.
  struct Layer {
    bool open = false, failed = false;
    int width = 0, height = 0;
    GLuint fbo = 0, colour = 0, depth = 0;
    GLuint depthCopyFbo = 0, depthCopy = 0;
    GLenum depthCopyFormat = 0;
    GLuint reduce = 0, composite = 0, emptyVao = 0;
  } layer_;

  // The frames handed to the driver and not yet known to be drawn, oldest first.
  static constexpr int kFramesInFlight = 2;
  GLsync inFlight_[kFramesInFlight] = {};

  int frameDraws_ = 0, lastFrameDraws_ = 0;
  GLuint fragmentQuery_ = 0;
  bool countFragments_ = false, queryOpen_ = false;
  int64_t lastFrameFragments_ = -1;
};

// ---------------------------------------------------------------------------------------------

std::unique_ptr<Device> Device::Create(SDL_Window* window, const DeviceParams& params,
                                       bool ownsWindow, bool keepFrames) {
  auto fail = [&](const char* why) -> std::unique_ptr<Device> {
    std::fprintf(stderr, "Cinder Hollow: %s\n", why);
    if (ownsWindow && window) {
      SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return nullptr;
  };
  if (!window) return fail("no window for the OpenGL device");
  if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0)
    return fail("the back buffer has no size");
  // fontconfig reads its configuration and caches while the context is made: the fonts made
  // after the device find it ready.
  std::thread fontConfig([] { FcInit(); });
  struct Join {
    std::thread& t;
    ~Join() { t.join(); }
  } join{fontConfig};
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::string why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return fail(why.c_str());
  }
  SDL_GL_MakeCurrent(window, context);
  if (epoxy_gl_version() < 33) {
    SDL_GL_DeleteContext(context);
    return fail("OpenGL 3.3 is not available");
  }
  SDL_GL_SetSwapInterval(0);  // present without waiting for the retrace
  std::unique_ptr<Device> d(new Device(window, context, params, ownsWindow, keepFrames));
  if (!d->Init()) {
    d->ownsWindow_ = false;
    d.reset();
    return fail("cannot set up the OpenGL device");
  }
  return d;
}

bool Device::Init() {
  for (Matrix& m : transforms_) m = MatrixIdentity();
  // The original device's defaults.
  states_[static_cast<int>(RenderState::Lighting)] = 1;
  states_[static_cast<int>(RenderState::ZEnable)] = 1;
  states_[static_cast<int>(RenderState::SrcBlend)] = kBlendOne;
  states_[static_cast<int>(RenderState::DestBlend)] = kBlendZero;
  states_[static_cast<int>(RenderState::AlphaFunc)] = kCmpAlways;
  sampler_[static_cast<int>(SamplerState::MinFilter)] = kFilterPoint;
  sampler_[static_cast<int>(SamplerState::MagFilter)] = kFilterPoint;
  sampler_[static_cast<int>(SamplerState::MipFilter)] = kFilterNone;
  sampler_[static_cast<int>(SamplerState::MaxAnisotropy)] = 1;

  if (!BuildFixed(*fixedInUse_, kOverlayVariant)) return false;
  glUseProgram(fixedInUse_->id);

  const char* driver = SDL_GetCurrentVideoDriver();
  flushAfterSwap_ = driver && std::strcmp(driver, "offscreen") == 0;
  if (keepFrames_ && !MakeOffscreenTarget()) return false;
  ChooseFrameTarget();
  glViewport(0, 0, params_.backBufferWidth, params_.backBufferHeight);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glGenVertexArrays(1, &streamVao_);
  glGenBuffers(1, &streamVbo_);
  glBindVertexArray(streamVao_);
  boundVao_ = streamVao_;
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
  const GLsizei stride = sizeof(StreamVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(StreamVertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(StreamVertex, u)));
  glVertexAttrib3f(1, 0, 0, 0);  // immediate geometry has no normals
  glVertexAttrib4f(2, 1, 1, 1, 1);

  // Anisotropic filtering where the driver does it in hardware. A software rasteriser (Mesa's
  // llvmpipe or softpipe) offers the extension too, but there the game's floor costs some fifty
  // times what trilinear filtering does, a slideshow instead of a steady frame rate.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const bool softwareRasteriser =
      renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
  if (!softwareRasteriser && (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                              epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))) {
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
  }
  glGenSamplers(1, &deviceSampler_);
  glGenSamplers(1, &linearSampler_);
  glGenSamplers(1, &nearestSampler_);
  // The game's textures wrap; the sprite's images and the glyph atlas stay inside their edges.
  for (GLenum p : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
    glSamplerParameteri(deviceSampler_, p, GL_REPEAT);
    glSamplerParameteri(linearSampler_, p, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearestSampler_, p, GL_CLAMP_TO_EDGE);
  }
  glSamplerParameteri(linearSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(linearSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Meshes: clockwise front faces, counter-clockwise ones culled (enabled per draw).
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  return true;
}

// The offscreen framebuffer at the back buffer's size: the frame itself when the window has
// another size, the copy of each presented frame when frames are kept.
bool Device::MakeOffscreenTarget() {
  if (fbo_) return true;
  const int w = params_.backBufferWidth, h = params_.backBufferHeight;
  glGenRenderbuffers(1, &colourRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, colourRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glGenRenderbuffers(1, &depthRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &colourRb_);
  glDeleteRenderbuffers(1, &depthRb_);
  fbo_ = colourRb_ = depthRb_ = 0;
  return false;
}

// The next frame goes straight into the window when the window has the back buffer's size (no
// copy at Present), else into the offscreen framebuffer.
void Device::ChooseFrameTarget() {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  direct_ =
      (dw == params_.backBufferWidth && dh == params_.backBufferHeight) || !MakeOffscreenTarget();
  glBindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : fbo_);
}

Device::~Device() {
  *alive_ = false;
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    GLuint samplers[] = {deviceSampler_, linearSampler_, nearestSampler_};
    glDeleteSamplers(3, samplers);
    glDeleteBuffers(1, &streamVbo_);
    glDeleteVertexArrays(1, &streamVao_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colourRb_);
    glDeleteRenderbuffers(1, &depthRb_);
    GLuint framebuffers[] = {layer_.fbo, layer_.depthCopyFbo};
    glDeleteFramebuffers(2, framebuffers);
    GLuint textures[] = {layer_.colour, layer_.depthCopy, atlas_.id};
    glDeleteTextures(3, textures);
    glDeleteRenderbuffers(1, &layer_.depth);
    glDeleteVertexArrays(1, &layer_.emptyVao);
    if (layer_.reduce) glDeleteProgram(layer_.reduce);
    if (layer_.composite) glDeleteProgram(layer_.composite);
    for (GLsync& fence : inFlight_)
      if (fence) glDeleteSync(fence);
    if (fragmentQuery_) glDeleteQueries(1, &fragmentQuery_);
    for (const FixedProgram& p : fixed_)
      if (p.id) glDeleteProgram(p.id);
    SDL_GL_DeleteContext(context_);
  }
  if (ownsWindow_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void Device::Present() {
  MakeCurrent();
  Flush();
  CloseLayer();
  if (queryOpen_) {
    glEndQuery(GL_SAMPLES_PASSED);
    queryOpen_ = false;
    GLint64 samples = 0;
    glGetQueryObjecti64v(fragmentQuery_, GL_QUERY_RESULT, &samples);
    lastFrameFragments_ = countFragments_ ? samples : -1;
  }
  const int bw = params_.backBufferWidth, bh = params_.backBufferHeight;
  if (direct_) {
    if (keepFrames_) {
      // Read before the swap, after which the window's back buffer holds nothing defined.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
      glBlitFramebuffer(0, 0, bw, bh, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  } else {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (dw <= 0 || dh <= 0) dw = bw, dh = bh;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, bw, bh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                      dw == bw && dh == bh ? GL_NEAREST : GL_LINEAR);
  }
  SDL_GL_SwapWindow(window_);
  if (flushAfterSwap_) glFlush();
  KeepFramesInFlight();
  ChooseFrameTarget();
  lastFrameDraws_ = frameDraws_;
  frameDraws_ = 0;
}

// At most two presented frames wait to be drawn: before a third is handed over, the oldest is
// waited for. A rasteriser that queues whole frames (llvmpipe keeps dozens, each with its binned
// geometry, when nothing makes it wait: SDL's offscreen driver shows nothing) would otherwise run
// up tens of megabytes of queued frames and show each later than it was made.
void Device::KeepFramesInFlight() {
  if (GLsync oldest = inFlight_[0]) {
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(oldest);
  }
  for (int i = 0; i + 1 < kFramesInFlight; ++i) inFlight_[i] = inFlight_[i + 1];
  inFlight_[kFramesInFlight - 1] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool Device::ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height) {
  // Straight into the window, only the copy taken before the swap can be read.
  if (direct_ && !keepFrames_) return false;
  MakeCurrent();
  Flush();
  const int w = params_.backBufferWidth, h = params_.backBufferHeight;
  std::vector<uint8_t> raw(4 * static_cast<size_t>(w) * h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : fbo_);
  rgba->resize(raw.size());
  const size_t row = 4 * static_cast<size_t>(w);
  for (int y = 0; y < h; ++y)
    std::memcpy(rgba->data() + row * y, raw.data() + row * (h - 1 - y), row);
  for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 0xFF;  // the back buffer has no alpha
  *width = w;
  *height = h;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The half-resolution layer. Between BeginHalfResolution and its end, the game's blended geometry
// goes into a target of half the frame's width and height whose depth is the frame's reduced to
// it, each layer pixel taking the farthest of the four frame pixels under it: geometry in front
// of any of them is drawn there, so at the edge of a nearer object the layer reaches over the
// edge by up to a pixel (a faint fringe of flame over its silhouette) rather than stopping short
// of it (a seam without flame round it). The layer starts with nothing and alpha 0; each blend
// that keeps (1 - alpha) of what lies under it scales the layer's transmission (1 - its alpha)
// by the same, an adding one leaves it, so that laid over the frame with (1, 1 - alpha) the
// layer gives what drawing into the frame would have, with the layer's resolution.

bool Device::MakeLayer() {
  if (layer_.fbo) return true;
  if (layer_.failed) return false;
  layer_.failed = true;  // until everything below is made
  const int w = params_.backBufferWidth, h = params_.backBufferHeight;
  layer_.width = (w + 1) / 2;
  layer_.height = (h + 1) / 2;
  layer_.reduce = BuildDepthReduceProgram();
  layer_.composite = BuildLayerCompositeProgram();
  if (!layer_.reduce || !layer_.composite) return false;
  glUseProgram(layer_.reduce);
  glUniform1i(glGetUniformLocation(layer_.reduce, "uDepth"), 1);
  glUniform2f(glGetUniformLocation(layer_.reduce, "uScale"), float(w) / float(layer_.width),
              float(h) / float(layer_.height));
  glUseProgram(layer_.composite);
  glUniform1i(glGetUniformLocation(layer_.composite, "uLayer"), 1);
  glUniform2f(glGetUniformLocation(layer_.composite, "uInvSize"), 1.0f / float(w), 1.0f / float(h));
  glUseProgram(fixedInUse_->id);
  glGenVertexArrays(1, &layer_.emptyVao);

  // The frame's depth is copied as it is: a copy needs the same depth format on both sides (a
  // window's depth often comes with 8 bits of stencil; the offscreen frame's never does).
  GLint depthBits = 24, stencilBits = 0, depthKind = GL_UNSIGNED_NORMALIZED;
  glBindFramebuffer(GL_FRAMEBUFFER, FrameTarget());
  const GLenum depthAttachment = direct_ ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, depthAttachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, depthAttachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &depthKind);
  if (direct_)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
  const bool withStencil = depthBits == 24 && stencilBits == 8;
  const bool floats = depthKind == GL_FLOAT;
  layer_.depthCopyFormat = withStencil       ? GL_DEPTH24_STENCIL8
                           : depthBits == 16 ? GL_DEPTH_COMPONENT16
                           : floats          ? GL_DEPTH_COMPONENT32F
                           : depthBits == 32 ? GL_DEPTH_COMPONENT32
                                             : GL_DEPTH_COMPONENT24;
  const GLenum depthType = withStencil ? GL_UNSIGNED_INT_24_8 : floats ? GL_FLOAT : GL_UNSIGNED_INT;
  glActiveTexture(GL_TEXTURE1);
  glGenTextures(1, &layer_.depthCopy);
  glBindTexture(GL_TEXTURE_2D, layer_.depthCopy);
  glTexImage2D(GL_TEXTURE_2D, 0, layer_.depthCopyFormat, w, h, 0,
               withStencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT, depthType, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenTextures(1, &layer_.colour);
  glBindTexture(GL_TEXTURE_2D, layer_.colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, layer_.width, layer_.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glActiveTexture(GL_TEXTURE0);
  glGenRenderbuffers(1, &layer_.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, layer_.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, layer_.width, layer_.height);

  glGenFramebuffers(1, &layer_.depthCopyFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, layer_.depthCopyFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER,
                         withStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                         GL_TEXTURE_2D, layer_.depthCopy, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenFramebuffers(1, &layer_.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, layer_.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer_.colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, layer_.depth);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, FrameTarget());
  layer_.failed = !complete;
  return complete;
}

void Device::BeginHalfResolution() {
  if (!sceneOpen_ || layer_.open) return;
  MakeCurrent();
  Flush();
  if (!MakeLayer()) return;
  const int w = params_.backBufferWidth, h = params_.backBufferHeight;
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, FrameTarget());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, layer_.depthCopyFbo);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  if (glGetError() != GL_NO_ERROR) {
    // The frame's depth cannot be copied here (another format): no layer on this device.
    std::fprintf(stderr, "Cinder Hollow: no half-resolution layer: the depth cannot be copied\n");
    layer_.failed = true;
    glBindFramebuffer(GL_FRAMEBUFFER, FrameTarget());
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, layer_.fbo);
  glViewport(0, 0, layer_.width, layer_.height);
  Blend(false, GL_ONE, GL_ZERO);
  Depth(true);
  Cull(false);
  glDepthFunc(GL_ALWAYS);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, layer_.depthCopy);
  glBindSampler(1, nearestSampler_);
  glActiveTexture(GL_TEXTURE0);
  DrawWholeTarget(layer_.reduce);
  glDepthFunc(GL_LEQUAL);
  layer_.open = true;
}

bool Device::LayerTakes(bool overlay) const {
  if (overlay) return false;  // text and images stay sharp
  auto st = [&](RenderState s) { return states_[static_cast<int>(s)]; };
  if (!st(RenderState::AlphaBlendEnable)) return false;
  const uint32_t src = st(RenderState::SrcBlend), dst = st(RenderState::DestBlend);
  const bool srcReadsFrame = src != kBlendZero && src != kBlendOne && src != kBlendSrcColor &&
                             src != kBlendInvSrcColor && src != kBlendSrcAlpha &&
                             src != kBlendInvSrcAlpha;
  return !srcReadsFrame && (dst == kBlendInvSrcAlpha || dst == kBlendOne);
}

void Device::CloseLayer() {
  if (!layer_.open) return;
  layer_.open = false;
  const int w = params_.backBufferWidth, h = params_.backBufferHeight;
  glBindFramebuffer(GL_FRAMEBUFFER, FrameTarget());
  glViewport(0, 0, w, h);
  Blend(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Depth(false);
  Cull(false);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, layer_.colour);
  glBindSampler(1, linearSampler_);
  glActiveTexture(GL_TEXTURE0);
  DrawWholeTarget(layer_.composite);
}

void Device::DrawWholeTarget(GLuint program) {
  glUseProgram(program);
  BindVao(layer_.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++frameDraws_;
  glUseProgram(fixedInUse_->id);
}

// ---------------------------------------------------------------------------------------------
// Immediate geometry.

void Device::Append(const BatchKey& key, const StreamVertex* v, size_t count) {
  if (count == 0) return;
  if (!pending_.empty() && !(key == pendingKey_)) Flush();
  pendingKey_ = key;
  pending_.insert(pending_.end(), v, v + count);
}

void Device::Flush() {
  if (pending_.empty()) return;
  const BatchKey key = pendingKey_;
  if (layer_.open && !LayerTakes(key.overlay)) CloseLayer();
  if (key.overlay)
    ApplyOverlayState(key);
  else
    ApplyGameState(key.pretransformed, key.hasColour, false, key.texture, key.texMode);
  BindVao(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  const size_t bytes = pending_.size() * sizeof(StreamVertex);
  if (bytes > streamCapacity_) {
    streamCapacity_ = std::max(bytes, 2 * streamCapacity_);
    glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
    streamOffset_ = 0;
  } else if (streamOffset_ + bytes > streamCapacity_) {
    glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);  // orphan
    streamOffset_ = 0;
  }
  glBufferSubData(GL_ARRAY_BUFFER, streamOffset_, bytes, pending_.data());
  glDrawArrays(key.mode, static_cast<GLint>(streamOffset_ / sizeof(StreamVertex)),
               static_cast<GLsizei>(pending_.size()));
  ++frameDraws_;
  streamOffset_ += bytes;
  pending_.clear();
}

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
  if (stride < size) stride = size;
  uint32_t n = PrimitiveVertexCount(type, primitiveCount);
  const auto* bytes = static_cast<const unsigned char*>(vertices);
  const float fw = static_cast<float>(params_.backBufferWidth);
  const float fh = static_cast<float>(params_.backBufferHeight);
  auto vertex = [&](uint32_t i) {
    const unsigned char* p = bytes + static_cast<size_t>(i) * stride;
    StreamVertex v{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    float pos[4] = {0, 0, 0, 1};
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
      v.x = (2.0f * pos[0] / fw - 1.0f) * cw;
      v.y = (1.0f - 2.0f * pos[1] / fh) * cw;
      v.z = (2.0f * pos[2] - 1.0f) * cw;
      v.w = cw;
    } else {
      v.x = pos[0], v.y = pos[1], v.z = pos[2], v.w = 1;
    }
    return v;
  };
  scratch_.clear();
  GLenum mode = GL_TRIANGLES;
  switch (type) {
    case PrimitiveType::PointList:
      mode = GL_POINTS;
      for (uint32_t i = 0; i < n; ++i) scratch_.push_back(vertex(i));
      break;
    case PrimitiveType::LineList:
      mode = GL_LINES;
      for (uint32_t i = 0; i < n; ++i) scratch_.push_back(vertex(i));
      break;
    case PrimitiveType::LineStrip:
      mode = GL_LINES;
      for (uint32_t i = 0; i + 1 < n; ++i) {
        scratch_.push_back(vertex(i));
        scratch_.push_back(vertex(i + 1));
      }
      break;
    case PrimitiveType::TriangleList:
      for (uint32_t i = 0; i < n; ++i) scratch_.push_back(vertex(i));
      break;
    case PrimitiveType::TriangleStrip:
      for (uint32_t i = 0; i + 2 < n; ++i) {
        bool odd = i & 1;
        scratch_.push_back(vertex(odd ? i + 1 : i));
        scratch_.push_back(vertex(odd ? i : i + 1));
        scratch_.push_back(vertex(i + 2));
      }
      break;
    case PrimitiveType::TriangleFan: {
      StreamVertex first = vertex(0);
      for (uint32_t i = 1; i + 1 < n; ++i) {
        scratch_.push_back(first);
        scratch_.push_back(vertex(i));
        scratch_.push_back(vertex(i + 1));
      }
      break;
    }
  }
  BatchKey key;
  key.mode = mode;
  key.pretransformed = rhw;
  key.hasColour = hasColour;
  key.texture = textureId_;
  key.texMode = textureId_ ? TexMode::Rgba : TexMode::None;
  Append(key, scratch_.data(), scratch_.size());
}

void Device::SubmitOverlay(const OverlayBatch& batch, const StreamVertex* triangles, size_t count) {
  BatchKey key;
  key.overlay = true;
  key.mode = GL_TRIANGLES;
  key.pretransformed = true;
  key.hasColour = true;
  key.texture = batch.texture;
  key.texMode = batch.texture ? batch.texMode : TexMode::None;
  key.nearest = batch.nearest;
  Append(key, triangles, count);
}

void Device::DrawMeshRange(const MeshRange& mesh) {
  SubsetRange& range = *mesh.range;
  if (range.count == 0 || textureEmpty_) return;
  Flush();
  if (layer_.open && !LayerTakes(false)) CloseLayer();
  // Only what may be drawn goes to the rasteriser: on the frame itself (the layer's pixels are
  // others), and for a subset of enough triangles that the choosing pays.
  GLuint indexBuffer = mesh.indexBuffer;
  size_t count = range.count, offset = size_t{range.first} * sizeof(uint32_t);
  bool fresh = false, newBuffer = false;
  if (chooseTriangles_ && !layer_.open && range.count >= kChosenFrom) {
    DrawnSubset where;
    where.worldView = transforms_[0] * transforms_[1];
    where.projection = transforms_[2];
    where.width = params_.backBufferWidth;
    where.height = params_.backBufferHeight;
    where.cullAnticlockwise = true;
    if (!range.chosen || !SamePlace(range.chosenFor, where)) {
      chosen_.resize(range.count);
      range.chosenCount = static_cast<uint32_t>(
          KeepDrawableTriangles(where, range.corners, mesh.indices + range.first, range.count,
                                chosen_.data(), &corners_));
      range.chosenFor = where;
      range.chosen = fresh = true;
    }
    if (range.chosenCount == 0) return;
    if (!range.chosenBuffer) {
      glGenBuffers(1, &range.chosenBuffer);
      newBuffer = true;
    }
    indexBuffer = range.chosenBuffer;
    count = range.chosenCount;
    offset = 0;
  }
  ApplyGameState(false, false, true, textureId_, textureId_ ? TexMode::Rgba : TexMode::None);
  BindVao(mesh.vao);
  // The index buffer is the vertex array's own state: set for every draw, as the chosen
  // triangles' buffers are set on the same arrays.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  if (fresh) {
    if (newBuffer)
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(range.count * sizeof(uint32_t)),
                   nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(uint32_t)),
                    chosen_.data());
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(offset)));
  ++frameDraws_;
}

// ---------------------------------------------------------------------------------------------
// State.

void Device::UpdateDeviceSampler() {
  if (!samplerDirty_) return;
  samplerDirty_ = false;
  uint32_t minF = sampler_[static_cast<int>(SamplerState::MinFilter)];
  uint32_t magF = sampler_[static_cast<int>(SamplerState::MagFilter)];
  uint32_t mipF = sampler_[static_cast<int>(SamplerState::MipFilter)];
  bool minLinear = minF >= kFilterLinear;
  GLenum minGl;
  if (mipF == kFilterNone)
    minGl = minLinear ? GL_LINEAR : GL_NEAREST;
  else if (mipF == kFilterPoint)
    minGl = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else
    minGl = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(deviceSampler_, GL_TEXTURE_MIN_FILTER, minGl);
  glSamplerParameteri(deviceSampler_, GL_TEXTURE_MAG_FILTER,
                      magF >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
  if (maxAnisotropy_ > 1) {
    float a = 1;
    if (minF == kFilterAnisotropic)
      a = std::clamp(static_cast<float>(sampler_[static_cast<int>(SamplerState::MaxAnisotropy)]),
                     1.0f, maxAnisotropy_);
    glSamplerParameterf(deviceSampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, a);
  }
}

void Device::ApplyOverlayState(const BatchKey& key) {
  Blend(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Depth(false);
  Cull(false);
  // Unlit, but with the lit draws' count of lights, so that a frame needs fewer variants (each
  // one a program of its own for the rasteriser to compile): the shader leaves the lights alone
  // for unlit geometry.
  UseFixed(FixedVariant{key.texMode == TexMode::None ? kColourOnly : kNoSpecular, LitLights()});
  SetInt(kUPretransformed, 1);
  SetInt(kULighting, 0);
  SetInt(kUHasColour, 1);
  SetInt(kUTexMode, static_cast<int>(key.texMode));
  SetInt(kUTexAlphaModulate, 1);
  SetInt(kUAlphaFunc, kCmpAlways);
  if (key.texture) BindTexture(key.texture, key.nearest ? nearestSampler_ : linearSampler_);
}

void Device::ApplyGameState(bool pretransformed, bool hasColour, bool cull, GLuint texture,
                            TexMode mode) {
  auto st = [&](RenderState s) { return states_[static_cast<int>(s)]; };
  const GLenum src = BlendFactorGl(st(RenderState::SrcBlend));
  const GLenum dst = BlendFactorGl(st(RenderState::DestBlend));
  if (layer_.open) {
    // The layer's alpha is its coverage: what lies under it is kept in the share
    // 1 - coverage, the product of the factors the blend leaves it.
    Blend(true, src, dst, dst == GL_ONE ? GL_ZERO : GL_ONE, dst);
  } else {
    Blend(st(RenderState::AlphaBlendEnable) != 0, src, dst);
  }
  Depth(st(RenderState::ZEnable) != 0);
  Cull(cull);
  const bool lit = st(RenderState::Lighting) && !pretransformed;
  const bool specular =
      lit && st(RenderState::SpecularEnable) &&
      (material_.specular.r != 0 || material_.specular.g != 0 || material_.specular.b != 0);
  UseFixed(FixedVariant{mode == TexMode::None ? kColourOnly
                        : specular            ? kFull
                                              : kNoSpecular,
                        LitLights()});
  SetInt(kUPretransformed, pretransformed ? 1 : 0);
  SetInt(kULighting, lit ? 1 : 0);
  SetInt(kUHasColour, hasColour ? 1 : 0);
  SetInt(kUNormalize, st(RenderState::NormalizeNormals) ? 1 : 0);
  SetInt(kUSpecular, st(RenderState::SpecularEnable) ? 1 : 0);
  SetInt(kUTexMode, static_cast<int>(mode));
  SetInt(kUTexAlphaModulate, 0);
  SetInt(kUAlphaFunc, st(RenderState::AlphaTestEnable)
                          ? static_cast<int>(st(RenderState::AlphaFunc))
                          : static_cast<int>(kCmpAlways));
  if (texture) {
    UpdateDeviceSampler();
    BindTexture(texture, deviceSampler_);
  }
  if (!pretransformed) UploadGameUniforms();
}

bool Device::BuildFixed(FixedProgram& p, FixedVariant variant) {
  p.failed = true;
  p.id = BuildFixedFunctionProgram(variant);
  if (!p.id) return false;
  p.failed = false;
  glUseProgram(p.id);
  const char* intNames[kIntUniforms] = {"uPretransformed",   "uLighting", "uHasColour",
                                        "uNormalize",        "uSpecular", "uTexMode",
                                        "uTexAlphaModulate", "uAlphaFunc"};
  for (int i = 0; i < kIntUniforms; ++i) {
    p.intLoc[i] = glGetUniformLocation(p.id, intNames[i]);
    p.intCache[i] = -1;
  }
  p.worldView = glGetUniformLocation(p.id, "uWorldView");
  p.projection = glGetUniformLocation(p.id, "uProjection");
  p.normalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
  p.matDiffuse = glGetUniformLocation(p.id, "uMatDiffuse");
  p.matAmbient = glGetUniformLocation(p.id, "uMatAmbient");
  p.matSpecular = glGetUniformLocation(p.id, "uMatSpecular");
  p.matEmissive = glGetUniformLocation(p.id, "uMatEmissive");
  p.matPower = glGetUniformLocation(p.id, "uMatPower");
  p.globalAmbient = glGetUniformLocation(p.id, "uGlobalAmbient");
  p.lightOn = glGetUniformLocation(p.id, "uLightOn");
  p.lightToward = glGetUniformLocation(p.id, "uLightToward");
  p.lightDiffuse = glGetUniformLocation(p.id, "uLightDiffuse");
  p.lightSpecular = glGetUniformLocation(p.id, "uLightSpecular");
  p.lightAmbient = glGetUniformLocation(p.id, "uLightAmbient");
  glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
  p.stale = kEveryGroup;
  return true;
}

void Device::UseFixed(FixedVariant variant) {
  // A variant that cannot be built (it has said why) is stood in for by the full one, which
  // hands everything over; should that fail too, the current program draws.
  FixedProgram* p = nullptr;
  for (const FixedVariant v : {variant, FixedVariant{}}) {
    p = &fixed_[v.Index()];
    if (!p->id && !p->failed) {
      BuildFixed(*p, v);
      glUseProgram(fixedInUse_->id);
    }
    if (p->id) break;
  }
  if (!p->id || p == fixedInUse_) return;
  glUseProgram(p->id);
  fixedInUse_ = p;
}

int Device::LitLights() const {
  int n = 0;
  for (int i = 0; i < kMaxLights; ++i) n += LightLit(i) ? 1 : 0;
  return n;
}

void Device::UploadGameUniforms() {
  FixedProgram& p = *fixedInUse_;
  if (p.stale & kWorldViewGroup) {
    Matrix wv = transforms_[0] * transforms_[1];
    glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &wv.m[0][0]);
    Matrix n = Transposed3x3InverseOf(wv);
    float n3[9] = {n.m[0][0], n.m[0][1], n.m[0][2], n.m[1][0], n.m[1][1],
                   n.m[1][2], n.m[2][0], n.m[2][1], n.m[2][2]};
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, n3);
  }
  if (p.stale & kProjectionGroup) {
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, &transforms_[2].m[0][0]);
  }
  if (p.stale & kMaterialGroup) {
    glUniform4fv(p.matDiffuse, 1, &material_.diffuse.r);
    glUniform4fv(p.matAmbient, 1, &material_.ambient.r);
    glUniform4fv(p.matSpecular, 1, &material_.specular.r);
    glUniform4fv(p.matEmissive, 1, &material_.emissive.r);
    glUniform1f(p.matPower, material_.power);
  }
  if (p.stale & kAmbientGroup) {
    uint32_t a = states_[static_cast<int>(RenderState::Ambient)];
    glUniform3f(p.globalAmbient, ((a >> 16) & 0xFF) / 255.0f, ((a >> 8) & 0xFF) / 255.0f,
                (a & 0xFF) / 255.0f);
  }
  if (p.stale & kLightsGroup) {
    // The lit lights first, in their order: a variant for fewer lights reads only those places.
    int order[kMaxLights], n = 0;
    for (int i = 0; i < kMaxLights; ++i)
      if (LightLit(i)) order[n++] = i;
    for (int i = 0; i < kMaxLights; ++i)
      if (!LightLit(i)) order[n++] = i;
    GLint on[kMaxLights];
    float toward[3 * kMaxLights], diffuse[3 * kMaxLights], specular[3 * kMaxLights],
        ambient[3 * kMaxLights];
    for (int i = 0; i < kMaxLights; ++i) {
      const Light& l = lights_[order[i]];
      on[i] = LightLit(order[i]) ? 1 : 0;
      Vec3 t =
          Vec3Normalize(Vec3TransformNormal(Vec3Normalize(l.direction) * -1.0f, transforms_[1]));
      toward[3 * i] = t.x, toward[3 * i + 1] = t.y, toward[3 * i + 2] = t.z;
      const ColorF* cs[3] = {&l.diffuse, &l.specular, &l.ambient};
      float* outs[3] = {diffuse, specular, ambient};
      for (int k = 0; k < 3; ++k) {
        outs[k][3 * i] = cs[k]->r;
        outs[k][3 * i + 1] = cs[k]->g;
        outs[k][3 * i + 2] = cs[k]->b;
      }
    }
    glUniform1iv(p.lightOn, kMaxLights, on);
    glUniform3fv(p.lightToward, kMaxLights, toward);
    glUniform3fv(p.lightDiffuse, kMaxLights, diffuse);
    glUniform3fv(p.lightSpecular, kMaxLights, specular);
    glUniform3fv(p.lightAmbient, kMaxLights, ambient);
  }
  p.stale = 0;
}

// ---------------------------------------------------------------------------------------------
// Objects.

std::unique_ptr<Texture> Device::CreateTexture(const Image& image, const char* name) {
  const int w = image.width, h = image.height;
  if (!name) name = "(null)";
  if (image.Empty()) return std::make_unique<GlTexture>(this, alive_, 0, 0, 0);
  if (image.rgba.size() != 4 * static_cast<size_t>(w) * static_cast<size_t>(h)) {
    std::fprintf(stderr, "%s: cannot load texture: the image has no pixels of its size\n", name);
    return std::make_unique<GlTexture>(this, alive_, 0, 0, 0);
  }
  const std::vector<uint8_t>& rgba = image.rgba;
  MakeCurrent();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (w > maxSize || h > maxSize) {
    std::fprintf(stderr, "%s: cannot load texture: %dx%d is too large\n", name, w, h);
    return std::make_unique<GlTexture>(this, alive_, 0, 0, 0);
  }
  Flush();
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  boundTexture_ = id;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // The mip chain is built here rather than by the driver: a rasteriser on the processor makes
  // each level by drawing it, which cost most of the start-up.
  const std::vector<MipLevel> levels = BuildMipChain(rgba.data(), w, h);
  for (size_t i = 0; i < levels.size(); ++i)
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, levels[i].width,
                 levels[i].height, 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[i].rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()));
  auto texture = std::make_unique<GlTexture>(this, alive_, id, w, h);
  texture->SetOutlines(VisibleOutlines(rgba.data(), w, h, levels));
  return texture;
}

std::unique_ptr<Mesh> Device::CreateMesh(MeshData data, const char* name) {
  (void)name;
  MakeCurrent();
  Flush();
  auto mesh = std::make_unique<GlMesh>(this, alive_, std::move(data));
  boundVao_ = 0;  // the mesh's set-up bound its own
  return mesh;
}

namespace {

GlTexture::~GlTexture() {
  if (id_ && alive_ && *alive_) {
    device_->ForgetTexture(id_);
    glDeleteTextures(1, &id_);
  }
}

GlMesh::GlMesh(Device* device, AliveToken alive, MeshData data)
    : device_(device), alive_(std::move(alive)), data_(std::move(data)) {
  const size_t triangles = std::min(data_.attributes.size(), data_.indices.size() / 3);
  if (triangles == 0 || data_.vertices.empty()) return;
  // Triangles grouped by attribute so that each subset is one range.
  std::vector<uint32_t> order(triangles);
  for (size_t i = 0; i < triangles; ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return data_.attributes[a] < data_.attributes[b];
  });
  std::vector<uint32_t> indices;
  indices.reserve(3 * triangles);
  for (uint32_t t : order) {
    uint32_t attr = data_.attributes[t];
    if (ranges_.empty() || ranges_.back().attribute != attr) {
      SubsetRange& r = ranges_.emplace_back();
      r.attribute = attr;
      r.first = static_cast<uint32_t>(indices.size());
    }
    for (int k = 0; k < 3; ++k) indices.push_back(data_.indices[3 * t + k]);
    ranges_.back().count += 3;
  }
  std::vector<float> verts;
  verts.reserve(8 * data_.vertices.size());
  for (const MeshVertex& v : data_.vertices) {
    float f[8] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                  v.normal.y,   v.normal.z,   v.u,          v.v};
    verts.insert(verts.end(), f, f + 8);
  }
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(float), verts.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(),
               GL_STATIC_DRAW);
  for (SubsetRange& r : ranges_)
    r.corners = GatherCorners(data_.vertices.data(), data_.vertices.size(),
                              indices.data() + r.first, r.count);
  indices_ = std::move(indices);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
}

GlMesh::~GlMesh() {
  if (!vao_ || !alive_ || !*alive_) return;
  device_->ForgetVertexArray(vao_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  for (const SubsetRange& r : ranges_)
    if (r.chosenBuffer) glDeleteBuffers(1, &r.chosenBuffer);
}

void GlMesh::DrawSubset(uint32_t attribute) {
  if (!vao_ || !alive_ || !*alive_) return;
  auto it = std::lower_bound(ranges_.begin(), ranges_.end(), attribute,
                             [](const SubsetRange& r, uint32_t a) { return r.attribute < a; });
  if (it == ranges_.end() || it->attribute != attribute) return;
  device_->DrawMeshRange(Device::MeshRange{vao_, ibo_, indices_.data(), &*it});
}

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

void SubmitOverlay(Device* device, const OverlayBatch& batch, const StreamVertex* triangles,
                   size_t count) {
  device->SubmitOverlay(batch, triangles, count);
}

Viewport DeviceViewport(const Device* device) {
  return device->GetViewport();
}

GLuint GlyphAtlas(Device* device) {
  return device->GlyphAtlas();
}
void HoldGlyphAtlas(Device* device) {
  device->HoldGlyphAtlas();
}
void ReleaseGlyphAtlas(Device* device) {
  device->ReleaseGlyphAtlas();
}
bool PlaceInGlyphAtlas(Device* device, int width, int height, const uint8_t* pixels, int* x,
                       int* y) {
  return device->PlaceInGlyphAtlas(width, height, pixels, x, y);
}

}  // namespace gl

std::unique_ptr<GraphicsDevice> CreateGlDevice(SDL_Window* window, const DeviceParams& params) {
  // A window on SDL's offscreen driver is seen by nobody but the program that reads its frames
  // back (a test of the whole game on the desktop platform): there the frames are kept.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool keepFrames = driver && std::strcmp(driver, "offscreen") == 0;
  return gl::Device::Create(window, params, false, keepFrames);
}

std::unique_ptr<GraphicsDevice> CreateGlDeviceOwningWindow(SDL_Window* window,
                                                           const DeviceParams& params,
                                                           bool keepFrames) {
  return gl::Device::Create(window, params, true, keepFrames);
}

void ChooseDrawableTriangles(GraphicsDevice& device, bool on) {
  if (auto* d = dynamic_cast<gl::Device*>(&device)) d->ChooseTriangles(on);
}
