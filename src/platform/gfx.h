// The graphics device the game draws with: a fixed-function style 3D device with its font,
// sprite, line, texture and mesh objects. Two implementations exist: the OpenGL one of the
// desktop backend and a recording one for tests. Game code sees only this interface.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/maths.h"

// Render states the game sets. Values are booleans (0/1) unless noted.
enum class RenderState : int {
  Lighting,
  ZEnable,
  AlphaBlendEnable,
  SrcBlend,   // a BlendFactor
  DestBlend,  // a BlendFactor
  AlphaTestEnable,
  AlphaFunc,  // a CompareFunc
  NormalizeNormals,
  SpecularEnable,
  DitherEnable,
  Ambient,  // ARGB colour
  Count
};

// Blend factors, numbered as the original device numbers them.
enum BlendFactor : uint32_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
};

enum CompareFunc : uint32_t { kCmpNever = 1, kCmpLess = 2, kCmpLessEqual = 4, kCmpAlways = 8 };

enum class SamplerState : int { MinFilter, MagFilter, MipFilter, MaxAnisotropy, Count };

enum TextureFilter : uint32_t {
  kFilterNone = 0,
  kFilterPoint = 1,
  kFilterLinear = 2,
  kFilterAnisotropic = 3
};

enum class TransformKind : int { World, View, Projection };

enum class PrimitiveType : int {
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5,
  TriangleFan = 6
};

// Vertex format flags (combinations of these describe the vertices handed to DrawUserPrimitives).
// Supported combinations: Xyz|Diffuse (16 bytes), Xyz|Tex1 (20 bytes, or a larger stride),
// XyzRhw|Diffuse (20 bytes), XyzRhw|Tex1 (24), XyzRhw|Diffuse|Tex1 (28).
// Components are laid out in this order: position (3 floats, or 4 with rhw), diffuse ARGB word,
// then u, v. XyzRhw positions are screen pixels, already transformed, never lit.
enum VertexFormat : uint32_t {
  kFvfXyz = 0x002,
  kFvfXyzRhw = 0x004,
  kFvfDiffuse = 0x040,
  kFvfTex1 = 0x100,
};

// Vertex size in bytes of a vertex format.
uint32_t VertexFormatSize(uint32_t vertexFormat);
// Vertices drawn by a primitive count of a type.
uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount);

struct Material {
  ColorF diffuse, ambient, specular, emissive;
  float power = 0;
};

enum class LightType : int { Point = 1, Spot = 2, Directional = 3 };

struct Light {
  LightType type = LightType::Directional;
  ColorF diffuse, specular, ambient;
  Vec3 position, direction;
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0,
        phi = 0;
};

// A decoded image: RGBA bytes, rows top first, colours and alpha as stored. An image that knows
// only its size (a test platform's decoder) has no pixels.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4 bytes, or empty
  bool Empty() const { return width <= 0 || height <= 0; }
};

// A texture. An empty texture (failed load) draws as nothing.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const = 0;
  // Where a draw of the texture can change a pixel when its lookups use mip levels up to level
  // (0 the base): a convex polygon in texture coordinates outside which every texel such a
  // lookup reads is 0 in all four channels. Empty when nothing shows; null when not known (then
  // the whole texture may show).
  virtual const std::vector<Vec2>* VisibleOutline(int level) const {
    (void)level;
    return nullptr;
  }
};

// Mesh data as read from an X file: one merged vertex list, triangles with their attribute
// (subset) number, and the file's materials.
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  float u = 0, v = 0;
};

struct MeshMaterial {
  Material material;        // diffuse (face colour), power, specular, emissive; ambient 0
  std::string textureFile;  // empty when the material names none
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;     // three per triangle
  std::vector<uint32_t> attributes;  // one per triangle
  std::vector<MeshMaterial> materials;
  bool Empty() const { return indices.empty(); }
};

// Nearest hit of a ray with the triangles of one subset (both faces). dir must be normalised.
// Returns true and the distance along dir when there is a hit.
bool IntersectMeshSubset(const MeshData& mesh, uint32_t attribute, const Vec3& origin,
                         const Vec3& dir, float* distance);
// The same over the triangles listed (indices of triangles of the mesh, in the order tried).
bool IntersectMeshTriangles(const MeshData& mesh, const uint32_t* triangles, size_t count,
                            const Vec3& origin, const Vec3& dir, float* distance);
// Whether a ball reaches one subset: some point of its triangles lies within radius of centre.
bool SphereTouchesMeshSubset(const MeshData& mesh, uint32_t attribute, const Vec3& centre,
                             float radius);

class Mesh {
 public:
  virtual ~Mesh() = default;
  virtual void DrawSubset(uint32_t attribute) = 0;
  virtual const MeshData& Data() const = 0;
  bool Empty() const { return Data().Empty(); }
  const std::vector<MeshMaterial>& Materials() const { return Data().materials; }
  // IntersectMeshSubset over the subset's own triangles, listed at the first pick of the mesh
  // (the workshop picks each part of the weapon's mesh every frame).
  bool IntersectSubset(uint32_t attribute, const Vec3& origin, const Vec3& dir,
                       float* distance) const;

 private:
  mutable std::vector<std::vector<uint32_t>> subsetTriangles_;  // by attribute
  mutable bool subsetsListed_ = false;
};

// Text placement flags, numbered as the original font object numbers them.
enum TextFlags : uint32_t {
  kTextLeft = 0x0000,
  kTextTop = 0x0000,
  kTextCenter = 0x0001,
  kTextRight = 0x0002,
  kTextVCenter = 0x0004,
  kTextBottom = 0x0008,
  kTextSingleLine = 0x0020,
  kTextNoClip = 0x0100,
  kTextCalcRect = 0x0400,
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Font {
 public:
  virtual ~Font() = default;
  // Draws text (count bytes, or up to the terminator when count is -1) into rect with the flags
  // and an ARGB colour. With kTextCalcRect nothing is drawn and rect's right and bottom are set
  // to the text's extent. Returns the text height in pixels.
  virtual int DrawText(const char* text, int count, Rect* rect, uint32_t flags,
                       uint32_t colour) = 0;
};

class Sprite {
 public:
  virtual ~Sprite() = default;
  virtual void Begin() = 0;  // alpha blending (source alpha, one minus source alpha)
  virtual void SetTransform(const Matrix& transform) = 0;
  // Draws the whole texture with its top-left corner at position (after the transform), the
  // colour modulating it.
  virtual void Draw(Texture* texture, const Vec3& position, uint32_t colour) = 0;
  virtual void End() = 0;
};

// Screen-space line bands: a segment of the set width, centred on it, ends not extended.
class LineDrawer {
 public:
  virtual ~LineDrawer() = default;
  virtual void SetWidth(float width) = 0;
  virtual void SetAntialias(bool on) = 0;
  virtual void SetGLLines(bool on) = 0;
  virtual void Begin() = 0;
  virtual void Draw(const Vec2* points, int count, uint32_t colour) = 0;
  virtual void End() = 0;
};

struct DeviceParams {
  int backBufferWidth = 0;
  int backBufferHeight = 0;
  bool windowed = true;
  // Present shows the back buffer at its own aspect, centred, with black bars (see
  // LetterboxRect); otherwise stretched over the whole window.
  bool letterbox = false;
};

class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;

  // Frame. BeginScene while a scene is open is refused (returns false, changes nothing).
  virtual bool BeginScene() = 0;
  virtual void ClearColour(uint32_t argb) = 0;
  virtual void ClearDepth(float depth) = 0;
  virtual void EndScene() = 0;
  virtual void Present() = 0;

  // State.
  virtual void SetRenderState(RenderState state, uint32_t value) = 0;
  virtual uint32_t GetRenderState(RenderState state) const = 0;
  virtual void SetSamplerState(SamplerState state, uint32_t value) = 0;
  virtual void SetTexture(Texture* texture) = 0;  // stage 0; null for none
  virtual void SetTransform(TransformKind kind, const Matrix& m) = 0;
  virtual const Matrix& GetTransform(TransformKind kind) const = 0;
  virtual void SetMaterial(const Material& material) = 0;
  virtual void SetLight(int index, const Light& light) = 0;
  virtual void LightEnable(int index, bool enable) = 0;
  virtual Viewport GetViewport() const = 0;

  // Geometry drawn from memory through the device's streaming buffer.
  virtual void DrawUserPrimitives(PrimitiveType type, uint32_t vertexFormat, const void* vertices,
                                  uint32_t primitiveCount, uint32_t stride) = 0;

  // Objects made from data the game has read and decoded (platform/assets.h reads the files).
  // name is the file the data came from, for messages and records. An empty image or mesh, or
  // one the device cannot take (with a message on standard error naming it), gives an empty
  // object; nothing fails hard.
  virtual std::unique_ptr<Texture> CreateTexture(const Image& image, const char* name) = 0;
  virtual std::unique_ptr<Mesh> CreateMesh(MeshData data, const char* name) = 0;
  virtual std::unique_ptr<Font> CreateFont(const char* face, int height, bool fixedPitch) = 0;
  virtual std::unique_ptr<Sprite> CreateSprite() = 0;
  virtual std::unique_ptr<LineDrawer> CreateLine() = 0;

  // Blended geometry that covers the screen many times over (a dense cloud of shots) may be
  // drawn at half the back buffer's resolution: between these two calls the device may draw the
  // game's blended geometry into a layer of half the width and height, depth-tested against the
  // frame's depth reduced to that size, and lay the layer over the frame at the end, so that each
  // pixel of the layer costs a quarter. What the layer cannot hold (a blend that reads the
  // frame's colour, one that replaces it, a clear, screen text and images) ends the layer first,
  // and is drawn at full resolution after it. The depth buffer after the layer holds the frame's
  // depth without the layer's geometry. A device without such a layer draws as usual.
  virtual void BeginHalfResolution() {}
  virtual void EndHalfResolution() {}

  // Diagnostics: draw calls the last presented frame submitted to the GPU (batched immediate
  // geometry counts once per batch, each DrawSubset once).
  virtual int DrawCallsLastFrame() const { return 0; }
  // Fragments that passed the depth test in the last presented frame while counting is on
  // (counting makes Present wait for the frame); -1 when the device does not count them.
  virtual void CountFragments(bool on) { (void)on; }
  virtual int64_t FragmentsLastFrame() const { return -1; }
  // Returns once every frame presented so far is drawn: a rasteriser that queues its work would
  // otherwise be timed by what it was handed instead of what it did.
  virtual void WaitForFrames() {}
  // Whether Present waits for the display's retrace (1) or not (0, as the device starts). False
  // when the driver cannot change it.
  virtual bool SetSwapInterval(int interval) {
    (void)interval;
    return false;
  }
  // The next presented frame is kept for ReadFrame even where frames go straight to the window.
  virtual void KeepNextFrame() {}
  // Reads the last finished frame as RGBA rows, top row first. False if unsupported.
  virtual bool ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height) {
    (void)rgba, (void)width, (void)height;
    return false;
  }
};
