// The OpenGL device's textures: made from a decoded image with the mip chain built here, and the
// outline of what each level shows; a texture deleted tells the device first.
#include <cstdio>

#include "platform/desktop/gl_device_internal.h"
#include "platform/mip_chain.h"

namespace gl {

GlTexture::~GlTexture() {
  if (id_ && alive_ && *alive_) {
    device_->ForgetTexture(id_);
    glDeleteTextures(1, &id_);
  }
}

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

}  // namespace gl
