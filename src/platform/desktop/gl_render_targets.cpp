// The OpenGL device's render targets: the frame drawn straight into the window or into an
// offscreen framebuffer, and the layer of half the resolution that dense blended geometry is
// drawn into (at a quarter of the resolution when it is denser still) and that is laid over
// the frame.
#include <cmath>
#include <cstdio>

#include "platform/desktop/gl_device_internal.h"

namespace gl {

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
  if (layer_.levels[0].fbo) return true;
  if (layer_.failed) return false;
  layer_.failed = true;  // until everything below is made
  for (int i = 0; i < 2; ++i) {
    const int d = 2 << i;
    layer_.levels[i].width = (params_.backBufferWidth + d - 1) / d;
    layer_.levels[i].height = (params_.backBufferHeight + d - 1) / d;
  }
  if (!MakeLayerPrograms()) return false;
  glGenVertexArrays(1, &layer_.emptyVao);
  GLenum depthType = GL_UNSIGNED_INT;
  const bool withStencil = ChooseDepthCopyFormat(&depthType);
  MakeLayerTextures(withStencil, depthType);
  const bool complete = MakeLayerFramebuffers(withStencil);
  layer_.failed = !complete;
  return complete;
}

bool Device::MakeLayerPrograms() {
  const int w = params_.backBufferWidth, h = params_.backBufferHeight;
  LayerLevel& half = layer_.levels[0];
  LayerLevel& quarter = layer_.levels[1];
  half.reduce = BuildDepthReduceProgram();
  quarter.reduce = BuildDepthReduceQuarterProgram();
  layer_.composite = BuildLayerCompositeProgram();
  if (!half.reduce || !quarter.reduce || !layer_.composite) return false;
  glUseProgram(half.reduce);
  glUniform1i(glGetUniformLocation(half.reduce, "uDepth"), 1);
  glUniform2f(glGetUniformLocation(half.reduce, "uScale"), float(w) / float(half.width),
              float(h) / float(half.height));
  glUseProgram(quarter.reduce);
  glUniform1i(glGetUniformLocation(quarter.reduce, "uDepth"), 1);
  glUseProgram(layer_.composite);
  glUniform1i(glGetUniformLocation(layer_.composite, "uLayer"), 1);
  glUniform2f(glGetUniformLocation(layer_.composite, "uInvSize"), 1.0f / float(w), 1.0f / float(h));
  glUseProgram(fixedInUse_->id);
  return true;
}

bool Device::ChooseDepthCopyFormat(GLenum* depthType) {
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
  *depthType = withStencil ? GL_UNSIGNED_INT_24_8 : floats ? GL_FLOAT : GL_UNSIGNED_INT;
  return withStencil;
}

// The frame's depth copy at the frame's size, the layer's colour and depth at its own.
void Device::MakeLayerTextures(bool withStencil, GLenum depthType) {
  const int w = params_.backBufferWidth, h = params_.backBufferHeight;
  glActiveTexture(GL_TEXTURE1);
  glGenTextures(1, &layer_.depthCopy);
  glBindTexture(GL_TEXTURE_2D, layer_.depthCopy);
  glTexImage2D(GL_TEXTURE_2D, 0, layer_.depthCopyFormat, w, h, 0,
               withStencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT, depthType, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  for (LayerLevel& level : layer_.levels) {
    glGenTextures(1, &level.colour);
    glBindTexture(GL_TEXTURE_2D, level.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenRenderbuffers(1, &level.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, level.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, level.width, level.height);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Whether both of the layer's framebuffers are complete; the frame's target is bound after.
bool Device::MakeLayerFramebuffers(bool withStencil) {
  glGenFramebuffers(1, &layer_.depthCopyFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, layer_.depthCopyFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER,
                         withStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                         GL_TEXTURE_2D, layer_.depthCopy, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  for (LayerLevel& level : layer_.levels) {
    glGenFramebuffers(1, &level.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, level.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, level.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, level.depth);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, FrameTarget());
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
  // The level: a quarter once the last layer's fill was past the mark, so that a steady stream
  // of dense fire stays at one level.
  layer_.level = layer_.lastFill > kQuarterLayerScreens ? 1 : 0;
  layer_.fill = 0;
  const LayerLevel& level = layer_.levels[layer_.level];
  glBindFramebuffer(GL_FRAMEBUFFER, level.fbo);
  glViewport(0, 0, level.width, level.height);
  Blend(false, GL_ONE, GL_ZERO);
  Depth(true);
  Cull(false);
  glDepthFunc(GL_ALWAYS);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, layer_.depthCopy);
  glBindSampler(1, nearestSampler_);
  glActiveTexture(GL_TEXTURE0);
  DrawWholeTarget(level.reduce);
  glDepthFunc(GL_LEQUAL);
  layer_.open = true;
}

void Device::EndHalfResolution() {
  Flush();
  CloseLayer();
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
  layer_.lastFill = layer_.fill;
  const int w = params_.backBufferWidth, h = params_.backBufferHeight;
  glBindFramebuffer(GL_FRAMEBUFFER, FrameTarget());
  glViewport(0, 0, w, h);
  Blend(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Depth(false);
  Cull(false);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, layer_.levels[layer_.level].colour);
  glBindSampler(1, linearSampler_);
  glActiveTexture(GL_TEXTURE0);
  DrawWholeTarget(layer_.composite);
}

// The screens a batch of the game's triangles covers, each projected with the device's
// transforms and its area cut to the screen's bounds (the smaller of its own area and that of
// its bounding box inside the screen); a triangle with a corner at or behind the eye counts as
// a whole screen.
void Device::AddLayerFill(const StreamVertex* v, size_t count) {
  const Matrix m = transforms_[0] * transforms_[1] * transforms_[2];
  double screens = 0;
  for (size_t k = 0; k + 2 < count; k += 3) {
    float x[3], y[3];
    bool behind = false;
    for (int c = 0; c < 3; ++c) {
      const StreamVertex& p = v[k + static_cast<size_t>(c)];
      const float cx = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
      const float cy = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
      const float cw = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
      if (!(cw > 1e-6f)) {
        behind = true;
        break;
      }
      x[c] = cx / cw;
      y[c] = cy / cw;
    }
    if (behind) {
      screens += 1;
      continue;
    }
    const double area =
        0.5 * std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    const double w = std::min(1.0f, std::max({x[0], x[1], x[2]})) -
                     std::max(-1.0f, std::min({x[0], x[1], x[2]}));
    const double h = std::min(1.0f, std::max({y[0], y[1], y[2]})) -
                     std::max(-1.0f, std::min({y[0], y[1], y[2]}));
    if (w > 0 && h > 0) screens += std::min(area, w * h) / 4;  // the screen is 2 x 2
  }
  layer_.fill += screens;
}

void Device::DrawWholeTarget(GLuint program) {
  glUseProgram(program);
  BindVao(layer_.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++frameDraws_;
  glUseProgram(fixedInUse_->id);
}

}  // namespace gl
