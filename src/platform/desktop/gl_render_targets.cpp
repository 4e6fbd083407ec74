// The OpenGL device's render targets: the frame drawn straight into the window or into an
// offscreen framebuffer, and the layer of half the resolution that dense blended geometry is
// drawn into and that is laid over the frame.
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
  if (layer_.fbo) return true;
  if (layer_.failed) return false;
  layer_.failed = true;  // until everything below is made
  layer_.width = (params_.backBufferWidth + 1) / 2;
  layer_.height = (params_.backBufferHeight + 1) / 2;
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
  glGenTextures(1, &layer_.colour);
  glBindTexture(GL_TEXTURE_2D, layer_.colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, layer_.width, layer_.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glActiveTexture(GL_TEXTURE0);
  glGenRenderbuffers(1, &layer_.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, layer_.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, layer_.width, layer_.height);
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
  glGenFramebuffers(1, &layer_.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, layer_.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer_.colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, layer_.depth);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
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

}  // namespace gl
