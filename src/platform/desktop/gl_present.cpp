// The OpenGL device's frame: the scene and its clears, the count of fragments, presentation (the
// offscreen frame stretched over the window, the kept copy taken before the swap), the frames in
// flight and the read-back of the last frame.
#include "platform/desktop/gl_device_internal.h"
#include "platform/platform.h"

namespace gl {

bool Device::BeginScene() {
  if (sceneOpen_) return false;
  MakeCurrent();
  sceneOpen_ = true;
  if (countFragments_ && !queryOpen_) {
    glBeginQuery(GL_SAMPLES_PASSED, fragmentQuery_);
    queryOpen_ = true;
  }
  return true;
}

void Device::ClearColour(uint32_t argb) {
  Flush();
  CloseLayer();
  glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
               (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void Device::ClearDepth(float depth) {
  Flush();
  CloseLayer();
  glClearDepth(std::clamp(depth, 0.0f, 1.0f));
  glClear(GL_DEPTH_BUFFER_BIT);
}

void Device::EndScene() {
  Flush();
  CloseLayer();
  sceneOpen_ = false;
}

void Device::CountFragments(bool on) {
  MakeCurrent();
  if (on && !fragmentQuery_) glGenQueries(1, &fragmentQuery_);
  countFragments_ = on;
  if (!on) lastFrameFragments_ = -1;
}

void Device::EndFragmentQuery() {
  if (!queryOpen_) return;
  glEndQuery(GL_SAMPLES_PASSED);
  queryOpen_ = false;
  GLint64 samples = 0;
  glGetQueryObjecti64v(fragmentQuery_, GL_QUERY_RESULT, &samples);
  lastFrameFragments_ = countFragments_ ? samples : -1;
}

void Device::Present() {
  MakeCurrent();
  Flush();
  CloseLayer();
  EndFragmentQuery();
  const int bw = params_.backBufferWidth, bh = params_.backBufferHeight;
  keptLast_ = false;
  if (direct_) {
    if (keepFrames_ || (keepNext_ && MakeOffscreenTarget())) {
      keptLast_ = true;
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
    // Letterboxed: the picture at its own aspect in the middle, black bars round it.
    ShownRect r{0, 0, dw, dh};
    if (params_.letterbox) {
      r = LetterboxRect(dw, dh, bw, bh);
      const GLfloat black[4] = {0, 0, 0, 1};
      glClearBufferfv(GL_COLOR, 0, black);
    }
    // The window's rows run from the bottom: the top bar is at dh - r.y.
    glBlitFramebuffer(0, 0, bw, bh, r.x, dh - r.y - r.height, r.x + r.width, dh - r.y,
                      GL_COLOR_BUFFER_BIT,
                      r.width == bw && r.height == bh ? GL_NEAREST : GL_LINEAR);
  }
  keepNext_ = false;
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

bool Device::SetSwapInterval(int interval) {
  MakeCurrent();
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void Device::WaitForFrames() {
  MakeCurrent();
  glFinish();
}

bool Device::ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height) {
  // Straight into the window, only the copy taken before the swap can be read.
  if (direct_ && !keepFrames_ && !keptLast_) return false;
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

}  // namespace gl
