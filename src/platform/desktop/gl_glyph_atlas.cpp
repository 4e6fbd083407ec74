// The glyph atlas all the fonts of an OpenGL device share (gl_device.h): made when first asked
// for, glyphs placed in rows one texel apart, its room free again once no font holds it.
#include "platform/desktop/gl_device_internal.h"

namespace gl {

GLuint Device::GlyphAtlas() {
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

void Device::ReleaseGlyphAtlas() {
  if (atlas_.holders > 0 && --atlas_.holders == 0) {
    atlas_.penX = 2;
    atlas_.penY = atlas_.rowHeight = 0;
  }
}

bool Device::PlaceInGlyphAtlas(int width, int height, const uint8_t* pixels, int* x, int* y) {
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
