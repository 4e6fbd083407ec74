// The OpenGL 3.3 device: declarations shared by the device, its fonts and the headless helper.
// Only desktop code includes this.
#pragma once
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "platform/gfx.h"

namespace gl {

// One vertex of immediate geometry as the streaming buffer holds it: a position (model space, or
// clip space for screen geometry), the ARGB colour word, texture coordinates.
struct StreamVertex {
  float x, y, z, w;
  uint32_t colour;
  float u, v;
};

// How the texture of a batch is used.
enum class TexMode : int { None = 0, Rgba = 1, Coverage = 2 };

// A batch drawn by a helper object (font, sprite, line): screen geometry with straight alpha
// blending, no depth test, no lighting, no culling; the device's own states are not touched.
struct OverlayBatch {
  GLuint texture = 0;
  TexMode texMode = TexMode::None;
  bool nearest = false;  // point sampling (font atlas), else linear
};

// Whether a helper object's device is still there. Objects that outlive their device free only
// their memory.
using AliveToken = std::shared_ptr<const bool>;

class Device;

// Interface the font and sprite code use to reach the device.
struct DeviceLink {
  Device* device = nullptr;
  AliveToken alive;
  bool Alive() const { return alive && *alive; }
};

// Screen pixels (y down, depth 0..1) to clip space.
StreamVertex ScreenVertex(const Viewport& vp, float x, float y, float u, float v, uint32_t colour);

// The device's entry points for the helpers (gl_device.cpp, gl_glyph_atlas.cpp).
void SubmitOverlay(Device* device, const OverlayBatch& batch, const StreamVertex* triangles,
                   size_t count);
Viewport DeviceViewport(const Device* device);
// The glyph atlas all the fonts of a device share: a one-channel texture of kGlyphAtlasSize
// square, glyphs placed in rows one texel apart. Its first texel is fully covered, so that an
// untextured overlay (a line, a box) can be drawn as the coverage of that texel (kSolidTexelU,
// kSolidTexelV) with the same pixels, in one batch with the text about it. A font holds the
// atlas while it lives; once no font holds it, its room is free again.
constexpr int kGlyphAtlasSize = 1024;
constexpr float kSolidTexelU = 0.5f / kGlyphAtlasSize, kSolidTexelV = 0.5f / kGlyphAtlasSize;
GLuint GlyphAtlas(Device* device);  // made when first asked for
void HoldGlyphAtlas(Device* device);
void ReleaseGlyphAtlas(Device* device);
// Places a glyph's coverage (width x height, rows packed) in the atlas; false when it is full.
bool PlaceInGlyphAtlas(Device* device, int width, int height, const uint8_t* pixels, int* x,
                       int* y);

// Implemented in font_freetype.cpp.
std::unique_ptr<Font> CreateFreeTypeFont(DeviceLink link, const char* face, int height,
                                         bool fixedPitch);

// Shader source (gl_shader.cpp); null program (after a message) on failure. The fixed-function
// stand-in comes in variants that leave out what a draw can do without, with the same pixels.
// What they hand from vertex to fragment: every value (kFull); no specular colour, for draws
// whose specular colour is 0 (kNoSpecular); no texture coordinates, the specular colour added to
// the diffuse at the vertices, for draws without a texture (kColourOnly). lights: how many lights
// are lit, the lit ones given in the first places of the light uniforms (unlit draws take the
// same count, so that a frame needs fewer variants).
enum FixedOutputs { kFull, kNoSpecular, kColourOnly };
constexpr int kMaxLights = 2;
struct FixedVariant {
  FixedOutputs outputs = kFull;
  int lights = kMaxLights;
  constexpr int Index() const { return static_cast<int>(outputs) * (kMaxLights + 1) + lights; }
};
constexpr int kFixedVariants = 3 * (kMaxLights + 1);
GLuint BuildFixedFunctionProgram(FixedVariant variant);
// The half-resolution layer's passes: the frame's depth reduced to the layer (a depth texture on
// unit uDepth, uScale the frame's size over the layer's), and the layer laid over the frame (its
// colour texture on unit uLayer, uInvSize one over the frame's size).
GLuint BuildDepthReduceProgram();
GLuint BuildDepthReduceQuarterProgram();
GLuint BuildLayerCompositeProgram();

}  // namespace gl

// A device that also owns its window (and shuts SDL's video down with it): the headless helper.
// keepFrames: each presented frame is copied before the swap, for ReadFrame.
std::unique_ptr<GraphicsDevice> CreateGlDeviceOwningWindow(SDL_Window* window,
                                                           const DeviceParams& params,
                                                           bool keepFrames);
