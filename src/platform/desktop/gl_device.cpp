// The OpenGL 3.3 core device: its making, its set-up with the original device's defaults and its
// end, and the entry points of the helper objects and of the desktop platform. What the device
// does is written in the files gl_device_internal.h lists.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/desktop/desktop.h"
#include "platform/desktop/gl_device_internal.h"

namespace gl {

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
  SetDefaultStates();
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

  MakeStreamBuffer();
  MakeSamplers();
  SetFixedGlState();
  return true;
}

// The original device's defaults.
void Device::SetDefaultStates() {
  for (Matrix& m : transforms_) m = MatrixIdentity();
  states_[static_cast<int>(RenderState::Lighting)] = 1;
  states_[static_cast<int>(RenderState::ZEnable)] = 1;
  states_[static_cast<int>(RenderState::SrcBlend)] = kBlendOne;
  states_[static_cast<int>(RenderState::DestBlend)] = kBlendZero;
  states_[static_cast<int>(RenderState::AlphaFunc)] = kCmpAlways;
  sampler_[static_cast<int>(SamplerState::MinFilter)] = kFilterPoint;
  sampler_[static_cast<int>(SamplerState::MagFilter)] = kFilterPoint;
  sampler_[static_cast<int>(SamplerState::MipFilter)] = kFilterNone;
  sampler_[static_cast<int>(SamplerState::MaxAnisotropy)] = 1;
}

// The streaming vertex buffer of immediate geometry and its vertex array.
void Device::MakeStreamBuffer() {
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
}

void Device::MakeSamplers() {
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
}

// What OpenGL holds from the start and the device never changes, and the states it tracks as off.
void Device::SetFixedGlState() {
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
    for (const LayerLevel& level : layer_.levels) {
      glDeleteFramebuffers(1, &level.fbo);
      glDeleteTextures(1, &level.colour);
      glDeleteRenderbuffers(1, &level.depth);
      if (level.reduce) glDeleteProgram(level.reduce);
    }
    glDeleteFramebuffers(1, &layer_.depthCopyFbo);
    GLuint textures[] = {layer_.depthCopy, atlas_.id};
    glDeleteTextures(2, textures);
    glDeleteVertexArrays(1, &layer_.emptyVao);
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

std::unique_ptr<Font> Device::CreateFont(const char* face, int height, bool fixedPitch) {
  return CreateFreeTypeFont(Link(), face, height, fixedPitch);
}

void SubmitOverlay(Device* device, const OverlayBatch& batch, const StreamVertex* triangles,
                   size_t count) {
  device->SubmitOverlay(batch, triangles, count);
}

Viewport DeviceViewport(const Device* device) {
  return device->GetViewport();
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
