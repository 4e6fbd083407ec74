// The OpenGL device, headless: pixels of finished frames against values worked out by hand from
// the lighting, blending and texturing rules the game relies on.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/assets.h"
#include "platform/decode/png_writer.h"
#include "platform/desktop/desktop.h"
#include "platform/gfx.h"
#include "support/image_compare.h"
#include "testkit/scripted_platform.h"

namespace {

constexpr int kW = 64, kH = 64;

struct RhwColourVertex {
  float x, y, z, rhw;
  uint32_t colour;
};
struct RhwTexVertex {
  float x, y, z, rhw;
  float u, v;
};
struct XyzColourVertex {
  float x, y, z;
  uint32_t colour;
};

std::string DataPath(const char* file) {
  return std::string(CINDER_TEST_DATA) + "/" + file;
}

std::string OutputPath(const char* file) {
  std::filesystem::create_directories(CINDER_TEST_OUTPUT);
  return std::string(CINDER_TEST_OUTPUT) + "/" + file;
}

class GlDevice : public testing::Test {
 protected:
  // The platform decodes the textures the tests load.
  void SetUp() override {
    SetCurrentPlatform(&platform_);
    device_ = CreateHeadlessDevice(kW, kH);
    ASSERT_NE(device_, nullptr) << "no headless OpenGL 3.3 device";
    ASSERT_TRUE(device_->BeginScene());
  }

  // The states the game sets at start-up.
  void GameStates() {
    GraphicsDevice& d = *device_;
    d.SetRenderState(RenderState::Lighting, 1);
    d.SetRenderState(RenderState::NormalizeNormals, 1);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::AlphaTestEnable, 1);
    d.SetRenderState(RenderState::AlphaFunc, kCmpAlways);
    d.SetRenderState(RenderState::SrcBlend, kBlendOne);
    d.SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    d.SetRenderState(RenderState::Ambient, 0xFF323232u);
    d.SetRenderState(RenderState::SpecularEnable, 1);
  }

  // A screen rectangle of one colour, as a fan of four pre-transformed vertices.
  void ScreenQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f) {
    RhwColourVertex v[4] = {{x0, y0, z, 1, colour},
                            {x1, y0, z, 1, colour},
                            {x1, y1, z, 1, colour},
                            {x0, y1, z, 1, colour}};
    device_->DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyzRhw | kFvfDiffuse, v, 2,
                                sizeof(RhwColourVertex));
  }

  void TexturedScreenQuad(float x0, float y0, float x1, float y1, float u1 = 1, float v1 = 1) {
    RhwTexVertex v[4] = {{x0, y0, 0.5f, 1, 0, 0},
                         {x1, y0, 0.5f, 1, u1, 0},
                         {x1, y1, 0.5f, 1, u1, v1},
                         {x0, y1, 0.5f, 1, 0, v1}};
    device_->DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyzRhw | kFvfTex1, v, 2,
                                sizeof(RhwTexVertex));
  }

  Screenshot Finish() {
    device_->EndScene();
    device_->Present();
    Screenshot s;
    EXPECT_TRUE(CaptureFrame(*device_, &s));
    EXPECT_EQ(s.width, kW);
    EXPECT_EQ(s.height, kH);
    return s;
  }

  void TearDown() override { SetCurrentPlatform(nullptr); }

  ScriptedPlatform platform_;
  std::unique_ptr<GraphicsDevice> device_;
};

void ExpectRgb(const Screenshot& s, int x, int y, int r, int g, int b, int tol = 2) {
  SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
  EXPECT_NEAR(s.Channel(x, y, 0), r, tol);
  EXPECT_NEAR(s.Channel(x, y, 1), g, tol);
  EXPECT_NEAR(s.Channel(x, y, 2), b, tol);
}

TEST_F(GlDevice, ClearsColourAndDepthSeparatelyAndRefusesASecondBeginScene) {
  EXPECT_FALSE(device_->BeginScene());  // already open
  device_->ClearColour(0xFF4D79FF);
  Screenshot s = Finish();
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {31, 40}})
    ExpectRgb(s, x, y, 0x4D, 0x79, 0xFF, 0);

  // Clearing depth leaves the colour; a depth of 0 then hides a quad at depth 0.5.
  ASSERT_TRUE(device_->BeginScene());
  device_->ClearDepth(0.0f);
  ScreenQuad(0, 0, 64, 64, 0xFFFF0000);
  s = Finish();
  ExpectRgb(s, 10, 10, 0x4D, 0x79, 0xFF, 0);
  ASSERT_TRUE(device_->BeginScene());
  device_->ClearDepth(1.0f);
  ScreenQuad(0, 0, 64, 64, 0xFFFF0000);
  ExpectRgb(Finish(), 10, 10, 255, 0, 0, 0);
}

// A unit quad facing -z, far down the view axis and filling the screen, lit by light 0.
struct LightCase {
  const char* name;
  Material material;
  Vec3 lightDirection;
  bool specular;
  int r, g, b;
};

TEST_F(GlDevice, LightsMeshesPerVertexAsTheFixedPipeline) {
  auto quad = LoadMeshFile(*device_, DataPath("xfiles/quad.x").c_str());
  ASSERT_FALSE(quad->Empty());
  const Material plain{{0.6f, 0.6f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 1}, {}, {}, 0};
  const Material selected{{0.3f, 0.3f, 1.7f, 1}, {0.9f, 0.9f, 0.9f, 1}, {}, {}, 0};
  const Material hovered{{0.3f, 0.4f, 0.5f, 1}, {0.9f, 0.9f, 0.9f, 1}, {1, 1, 1, 1}, {}, 100};
  const Material glowing{{0, 0, 0, 1}, {0, 0, 0, 1}, {}, {0.2f, 0.4f, 0.6f, 1}, 0};
  const Vec3 toward{0, 0, 1};                // N.L = 1
  const Vec3 away{0, 0, -1};                 // N.L = -1
  const Vec3 slanted{0, -0.8660254f, 0.5f};  // N.L = 0.5
  // Global ambient 0x32 = 0.19608. Light diffuse (1.7, 1.6, 1.5), specular 1.
  const LightCase cases[] = {
      // 0.5 x 0.19608 = 0.098 -> 25.
      {"away from the light: material ambient x global ambient", plain, away, true, 25, 25, 25},
      // 0.6 x 1.7 + 0.098 = 1.118, 0.6 x 1.6 + 0.098 = 1.058, 0.6 x 1.5 + 0.098 = 0.998.
      {"facing the light: the clamped sum", plain, toward, true, 255, 255, 254},
      // 0.51 + 0.098 = 0.608 -> 155; 0.48 + 0.098 -> 147; 0.45 + 0.098 -> 140.
      {"at 60 degrees: light diffuse above 1 kept", plain, slanted, true, 155, 147, 140},
      // 0.3 x 1.7 x 0.5 + 0.9 x 0.19608 = 0.431 -> 110; 0.3 x 1.6 x 0.5 + 0.1765 -> 106;
      // 1.7 x 1.5 x 0.5 + 0.1765 = 1.45 -> 255 (237 if 1.7 were cut to 1).
      {"material diffuse 1.7 saturates", selected, slanted, true, 110, 106, 255},
      // 0.3 x 1.7 + 0.1765 = 0.6865 -> 175; 0.4 x 1.6 + 0.1765 -> 208; 0.5 x 1.5 + 0.1765 -> 236.
      {"specular off", hovered, toward, false, 175, 208, 236},
      {"specular on: (N.H)^100 near 1 adds white", hovered, toward, true, 255, 255, 255},
      {"specular only where N.L > 0", hovered, away, true, 45, 45, 45},
      {"emissive is added", glowing, away, true, 51, 102, 153},
  };
  const float fov = 2 * std::atan(0.5f / 100.0f);  // the quad at z = 100 fills the view
  for (const LightCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameStates();
    device_->SetRenderState(RenderState::SpecularEnable, c.specular);
    device_->SetTransform(TransformKind::World, MatrixTranslation(0, 0, 100));
    device_->SetTransform(TransformKind::View, MatrixIdentity());
    device_->SetTransform(TransformKind::Projection, MatrixPerspectiveFovLH(fov, 1, 1, 1000));
    Light sun;
    sun.type = LightType::Directional;
    sun.diffuse = {1.7f, 1.6f, 1.5f, 1};
    sun.specular = {1, 1, 1, 1};
    sun.direction = c.lightDirection;
    device_->SetLight(0, sun);
    device_->LightEnable(0, true);
    device_->SetMaterial(c.material);
    device_->ClearColour(0xFF000000);
    device_->ClearDepth(1);
    quad->DrawSubset(0);
    Screenshot s = Finish();
    ExpectRgb(s, 32, 32, c.r, c.g, c.b);
    ExpectRgb(s, 5, 58, c.r, c.g, c.b);
    ASSERT_TRUE(device_->BeginScene());
  }
}

TEST_F(GlDevice, LightingOffUsesVertexColourOrWhite) {
  GameStates();
  device_->SetRenderState(RenderState::Lighting, 0);
  device_->SetRenderState(RenderState::ZEnable, 0);
  device_->ClearColour(0xFF000000);
  XyzColourVertex v[4] = {{-1, -1, 0.5f, 0xFF00FF00},
                          {-1, 1, 0.5f, 0xFF00FF00},
                          {0, 1, 0.5f, 0xFF00FF00},
                          {0, -1, 0.5f, 0xFF00FF00}};
  device_->DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyz | kFvfDiffuse, v, 2,
                              sizeof(XyzColourVertex));
  auto quad = LoadMeshFile(*device_, DataPath("xfiles/quad.x").c_str());
  device_->SetTransform(TransformKind::World, MatrixTranslation(0.5f, 0, 0.5f));
  quad->DrawSubset(0);  // a mesh has no vertex colour: opaque white
  Screenshot s = Finish();
  ExpectRgb(s, 10, 32, 0, 255, 0, 0);
  ExpectRgb(s, 48, 32, 255, 255, 255, 0);
}

TEST_F(GlDevice, DrawsTheGamesOwnVertexLayouts) {
  // The beam's layout: position, texture coordinates, then a colour word the 24-byte stride
  // skips; and the axis line's: position and colour, as a line strip.
  const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255};  // red | green
  const std::string path = OutputPath("two_texels.png");
  ASSERT_TRUE(WritePng(path, pixels, 2, 1));
  auto tex = LoadTextureFile(*device_, path.c_str());
  struct BeamVertex {
    float x, y, z, u, v;
    uint32_t colour;
  } beam[4] = {{-1, 0, 0.5f, 0, 0, 0xFF0000FF},
               {1, 0, 0.5f, 1, 0, 0xFF0000FF},
               {1, -1, 0.5f, 1, 1, 0xFF0000FF},
               {-1, -1, 0.5f, 0, 1, 0xFF0000FF}};
  GameStates();
  device_->SetRenderState(RenderState::Lighting, 0);
  device_->SetSamplerState(SamplerState::MinFilter, kFilterPoint);
  device_->SetSamplerState(SamplerState::MagFilter, kFilterPoint);
  device_->ClearColour(0xFF000000);
  device_->SetTexture(tex.get());
  device_->DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyz | kFvfTex1, beam, 2,
                              sizeof(BeamVertex));
  device_->SetTexture(nullptr);
  XyzColourVertex axis[2] = {{-1, 0.5f, 0.5f, 0xFFFF0000}, {1, 0.5f, 0.5f, 0xFF0000FF}};
  device_->DrawUserPrimitives(PrimitiveType::LineStrip, kFvfXyz | kFvfDiffuse, axis, 1,
                              sizeof(XyzColourVertex));
  Screenshot s = Finish();
  ExpectRgb(s, 10, 48, 255, 0, 0, 0);
  ExpectRgb(s, 50, 48, 0, 255, 0, 0);
  // One pixel high at y = 16, its colour running from red to blue.
  int row = -1;
  for (int y = 14; y <= 18; ++y)
    if (s.Rgb(32, y) != 0) row = y;
  ASSERT_GE(row, 15);
  ASSERT_LE(row, 16);
  EXPECT_EQ(s.Rgb(32, row - 1), 0u);
  EXPECT_GT(s.Channel(2, row, 0), 240);
  EXPECT_LT(s.Channel(2, row, 2), 15);
  EXPECT_GT(s.Channel(61, row, 2), 240);
  EXPECT_NEAR(s.Channel(32, row, 0), 128, 8);
}

struct BlendCase {
  const char* name;
  bool blend;
  uint32_t src, dst;
  uint32_t colour;
  int r, g, b;
};

TEST_F(GlDevice, BlendsAsTheGameSetsIt) {
  // Over blue (0, 0, 255): a premultiplied half-red (alpha 0x80, red 0x80).
  const BlendCase cases[] = {
      // 128 + 0 x (1 - 0.502); blue 255 x (1 - 0.502) = 127.
      {"premultiplied: one, one minus source alpha", true, kBlendOne, kBlendInvSrcAlpha, 0x80800000,
       128, 0, 127},
      // 0.502 x 128 = 64; blue 127.
      {"straight: source alpha, one minus source alpha", true, kBlendSrcAlpha, kBlendInvSrcAlpha,
       0x80800000, 64, 0, 127},
      {"blending off", false, kBlendOne, kBlendInvSrcAlpha, 0x80800000, 128, 0, 0},
      {"zero, one keeps the destination", true, kBlendZero, kBlendOne, 0xFFFFFFFF, 0, 0, 255},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameStates();
    device_->SetRenderState(RenderState::AlphaBlendEnable, c.blend);
    device_->SetRenderState(RenderState::SrcBlend, c.src);
    device_->SetRenderState(RenderState::DestBlend, c.dst);
    device_->ClearColour(0xFF0000FF);
    ScreenQuad(0, 0, 64, 64, c.colour);
    ExpectRgb(Finish(), 20, 20, c.r, c.g, c.b, 1);
    ASSERT_TRUE(device_->BeginScene());
  }
}

// The game blends everything with (1, 1 - source alpha): an opaque texel covers the blue under
// it, a translucent texel, or a lit material whose alpha is below 1, keeps its share of it.
TEST_F(GlDevice, TranslucentTexelsAndMaterialsStayBlended) {
  // 2 x 1: opaque red, then premultiplied half green (0, 64, 0, 128).
  const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 64, 0, 128};
  const std::string path = OutputPath("translucent.png");
  ASSERT_TRUE(WritePng(path, pixels, 2, 1));
  auto tex = LoadTextureFile(*device_, path.c_str());
  ASSERT_FALSE(tex->Empty());
  GameStates();
  device_->SetSamplerState(SamplerState::MinFilter, kFilterPoint);
  device_->SetSamplerState(SamplerState::MagFilter, kFilterPoint);
  device_->SetSamplerState(SamplerState::MipFilter, kFilterNone);
  device_->ClearColour(0xFF0000FF);
  device_->ClearDepth(1.0f);
  device_->SetTexture(tex.get());
  TexturedScreenQuad(0, 0, 64, 32);
  device_->SetTexture(nullptr);
  // Lit, untextured, in clip space: half-red emissive at material alpha 0.5.
  Material m;
  m.diffuse = {0, 0, 0, 0.5f};
  m.emissive = {0.5f, 0, 0, 0};
  device_->SetMaterial(m);
  struct {
    float x, y, z;
  } lit[4] = {{-1, 0, 0.5f}, {1, 0, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};
  device_->DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyz, lit, 2, sizeof lit[0]);
  Screenshot s = Finish();
  ExpectRgb(s, 8, 16, 255, 0, 0, 0);     // the opaque texel covers the blue
  ExpectRgb(s, 40, 16, 0, 64, 127, 1);   // the translucent one keeps half of it
  ExpectRgb(s, 32, 48, 128, 0, 127, 1);  // so does the translucent material
}

TEST_F(GlDevice, TexturesKeepOrientationColoursAndWrap) {
  // 2 x 2: top row red and premultiplied half green (0, 64, 0, 128); bottom row blue and white.
  const std::vector<uint8_t> pixels = {255, 0, 0,   255, 0,   64,  0,   128,
                                       0,   0, 255, 255, 255, 255, 255, 255};
  const std::string path = OutputPath("orientation.png");
  ASSERT_TRUE(WritePng(path, pixels, 2, 2));
  auto tex = LoadTextureFile(*device_, path.c_str());
  ASSERT_FALSE(tex->Empty());
  EXPECT_EQ(tex->Width(), 2);
  GameStates();
  device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
  device_->SetSamplerState(SamplerState::MinFilter, kFilterPoint);
  device_->SetSamplerState(SamplerState::MagFilter, kFilterPoint);
  device_->SetSamplerState(SamplerState::MipFilter, kFilterNone);
  device_->ClearColour(0xFF000000);
  device_->SetTexture(tex.get());
  TexturedScreenQuad(0, 0, 64, 32);         // v = 0 at the top edge
  TexturedScreenQuad(0, 32, 64, 64, 2, 1);  // u to 2: the image twice across
  Screenshot s = Finish();
  ExpectRgb(s, 8, 4, 255, 0, 0, 0);  // v = 0 shows the top row
  ExpectRgb(s, 40, 4, 0, 64, 0, 0);  // colours as stored, not divided by alpha
  ExpectRgb(s, 8, 28, 0, 0, 255, 0);
  ExpectRgb(s, 8, 36, 255, 0, 0, 0);   // second quad, first copy
  ExpectRgb(s, 40, 36, 255, 0, 0, 0);  // second copy: addressing wraps
  ExpectRgb(s, 24, 36, 0, 64, 0, 0);
}

TEST_F(GlDevice, MipmapsAreMadeAndTheMipFilterIsHonoured) {
  // A one-texel black and white checker of 64 x 64 drawn into 8 x 8 pixels: from the base level
  // every pixel is black or white, from the generated mipmaps every pixel is the mean grey.
  std::vector<uint8_t> checker(64 * 64 * 4, 255);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x + y) & 1)
        checker[4 * (64 * y + x)] = checker[4 * (64 * y + x) + 1] = checker[4 * (64 * y + x) + 2] =
            0;
  const std::string path = OutputPath("checker.png");
  ASSERT_TRUE(WritePng(path, checker, 64, 64));
  auto tex = LoadTextureFile(*device_, path.c_str());
  struct Case {
    const char* name;
    uint32_t minFilter, mipFilter;
    bool grey;
  } cases[] = {
      {"mip filter none: the base level", kFilterPoint, kFilterNone, false},
      {"point mipmaps", kFilterPoint, kFilterPoint, true},
      {"anisotropic, as the game sets it", kFilterAnisotropic, kFilterAnisotropic, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameStates();
    device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device_->SetSamplerState(SamplerState::MaxAnisotropy, 8);
    device_->SetSamplerState(SamplerState::MinFilter, c.minFilter);
    device_->SetSamplerState(SamplerState::MagFilter, c.minFilter);
    device_->SetSamplerState(SamplerState::MipFilter, c.mipFilter);
    device_->ClearColour(0xFF000000);
    device_->SetTexture(tex.get());
    TexturedScreenQuad(0, 0, 8, 8);
    device_->SetTexture(nullptr);
    Screenshot s = Finish();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        int v = s.Channel(x, y, 0);
        if (c.grey)
          EXPECT_NEAR(v, 128, 12) << x << "," << y;
        else
          EXPECT_TRUE(v == 0 || v == 255) << x << "," << y << ": " << v;
      }
    ASSERT_TRUE(device_->BeginScene());
  }
}

TEST_F(GlDevice, MissingOrBrokenTexturesAreEmptyAndDrawNothing) {
  const std::string broken = OutputPath("broken.png");
  {
    FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("\x89PNG\r\n\x1a\n not really", f);
    std::fclose(f);
  }
  for (const std::string& path : {DataPath("no/such/file.png"), broken}) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    auto tex = LoadTextureFile(*device_, path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tex->Empty());
    EXPECT_NE(err.find(path), std::string::npos) << err;
    GameStates();
    device_->ClearColour(0xFF102030);
    device_->SetTexture(tex.get());
    TexturedScreenQuad(0, 0, 64, 64);
    device_->SetTexture(nullptr);
    ExpectRgb(Finish(), 30, 30, 0x10, 0x20, 0x30, 0);
    ASSERT_TRUE(device_->BeginScene());
  }
}

TEST_F(GlDevice, CullsCounterClockwiseMeshFacesOnly) {
  auto halves = LoadMeshFile(*device_, DataPath("xfiles/cull.x").c_str());
  ASSERT_FALSE(halves->Empty());
  GameStates();
  device_->SetRenderState(RenderState::Lighting, 0);
  device_->SetTransform(TransformKind::World, MatrixTranslation(0, 0, 0.5f));
  device_->ClearColour(0xFF000000);
  halves->DrawSubset(0);
  halves->DrawSubset(1);
  // A counter-clockwise screen quad that the game builds itself is drawn.
  RhwColourVertex ccw[4] = {{0, 60, 0.2f, 1, 0xFFFF0000},
                            {64, 60, 0.2f, 1, 0xFFFF0000},
                            {64, 64, 0.2f, 1, 0xFFFF0000},
                            {0, 64, 0.2f, 1, 0xFFFF0000}};
  std::swap(ccw[1], ccw[3]);
  device_->DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyzRhw | kFvfDiffuse, ccw, 2,
                              sizeof(RhwColourVertex));
  Screenshot s = Finish();
  ExpectRgb(s, 10, 20, 255, 255, 255, 0);  // clockwise: a front face
  ExpectRgb(s, 50, 20, 0, 0, 0, 0);        // counter-clockwise: culled
  ExpectRgb(s, 50, 62, 255, 0, 0, 0);
}

TEST_F(GlDevice, DepthTestOrdersAndCanBeSwitchedOff) {
  GameStates();
  device_->SetRenderState(RenderState::Lighting, 0);
  for (bool depth : {true, false}) {
    SCOPED_TRACE(depth ? "depth test on" : "depth test off");
    device_->SetRenderState(RenderState::ZEnable, depth);
    device_->ClearColour(0xFF000000);
    device_->ClearDepth(1);
    ScreenQuad(0, 0, 64, 64, 0xFF00FF00, 0.3f);  // near, first
    ScreenQuad(0, 0, 40, 64, 0xFFFF0000, 0.7f);  // far, later
    Screenshot s = Finish();
    if (depth)
      ExpectRgb(s, 20, 20, 0, 255, 0, 0);
    else
      ExpectRgb(s, 20, 20, 255, 0, 0, 0);
    ExpectRgb(s, 50, 20, 0, 255, 0, 0);
    ASSERT_TRUE(device_->BeginScene());
  }
}

TEST_F(GlDevice, DrawsSubsetsByAttribute) {
  auto halves = LoadMeshFile(*device_, DataPath("xfiles/cull.x").c_str());
  GameStates();
  device_->SetRenderState(RenderState::Lighting, 0);
  // Seen from +z the right half turns clockwise and the left half is the back.
  device_->SetTransform(TransformKind::World,
                        MatrixRotationY(maths::kPi) * MatrixTranslation(0, 0, 0.5f));
  device_->ClearColour(0xFF000000);
  halves->DrawSubset(1);
  halves->DrawSubset(7);  // no such subset: nothing
  Screenshot s = Finish();
  ExpectRgb(s, 10, 20, 255, 255, 255, 0);  // the turned right half lands on the left
  ExpectRgb(s, 50, 20, 0, 0, 0, 0);
}

TEST_F(GlDevice, LineBandsHaveTheirWidthAndUnextendedEnds) {
  auto line = device_->CreateLine();
  line->SetAntialias(false);
  line->SetGLLines(true);
  GameStates();
  device_->SetRenderState(RenderState::ZEnable, 1);
  device_->ClearColour(0xFF000000);
  ScreenQuad(0, 40, 64, 64, 0xFF0000FF, 0.0f);  // the nearest depth: lines ignore it
  line->Begin();
  line->SetWidth(4);
  const Vec2 h[2] = {{10, 20}, {50, 20}};
  line->Draw(h, 2, 0xFFFF0000);
  line->SetWidth(10);
  const Vec2 v[2] = {{30, 30}, {30, 60}};
  line->Draw(v, 2, 0x80FFFFFF);  // straight alpha: half white over black and over blue
  line->End();
  // The game's premultiplied blending is back for the game's own drawing.
  ScreenQuad(0, 0, 4, 4, 0x80800000);
  EXPECT_EQ(device_->GetRenderState(RenderState::SrcBlend), kBlendOne);
  Screenshot s = Finish();
  // Width 4 around y = 20 covers rows 18 to 21; x from 10 to 49.
  for (int y = 18; y <= 21; ++y) ExpectRgb(s, 30 - 5, y, 255, 0, 0, 0);
  ExpectRgb(s, 25, 17, 0, 0, 0, 0);
  ExpectRgb(s, 25, 22, 0, 0, 0, 0);
  ExpectRgb(s, 10, 20, 255, 0, 0, 0);
  ExpectRgb(s, 49, 20, 255, 0, 0, 0);
  ExpectRgb(s, 9, 20, 0, 0, 0, 0);
  ExpectRgb(s, 50, 20, 0, 0, 0, 0);
  // Width 10 around x = 30: columns 25 to 34, rows 30 to 59.
  ExpectRgb(s, 25, 35, 128, 128, 128, 1);
  ExpectRgb(s, 34, 35, 128, 128, 128, 1);
  ExpectRgb(s, 24, 35, 0, 0, 0, 0);
  ExpectRgb(s, 35, 35, 0, 0, 0, 0);
  ExpectRgb(s, 30, 29, 0, 0, 0, 0);
  ExpectRgb(s, 30, 59, 128, 128, 255, 1);  // over the blue quad, in spite of its depth
  ExpectRgb(s, 30, 60, 0, 0, 255, 0);
  ExpectRgb(s, 1, 1, 128, 0, 0, 1);
}

TEST_F(GlDevice, SpriteDrawsTheWholeTextureWithColourAndTransform) {
  std::vector<uint8_t> img(4 * 4 * 4, 0);
  for (size_t i = 0; i < img.size(); i += 4) img[i] = 255, img[i + 3] = 255;  // opaque red
  img[3] = 0;  // top-left pixel transparent
  const std::string path = OutputPath("sprite.png");
  ASSERT_TRUE(WritePng(path, img, 4, 4));
  auto tex = LoadTextureFile(*device_, path.c_str());
  auto sprite = device_->CreateSprite();
  GameStates();
  device_->ClearColour(0xFF000000);
  sprite->Begin();
  const Vec2 scale{4, 2};
  sprite->SetTransform(MatrixTransformation2D(nullptr, 0, &scale, nullptr, 0, nullptr));
  sprite->Draw(tex.get(), {2, 10, 0}, 0x80FFFFFF);  // 16 x 8 at (8, 20), half alpha
  sprite->End();
  tex.reset();  // released before the frame ends: what was drawn with it stays drawn
  Screenshot s = Finish();
  ExpectRgb(s, 12, 24, 128, 0, 0, 1);
  ExpectRgb(s, 23, 27, 128, 0, 0, 1);
  ExpectRgb(s, 9, 20, 0, 0, 0, 0);  // the transparent texel
  ExpectRgb(s, 24, 24, 0, 0, 0, 0);
  ExpectRgb(s, 12, 28, 0, 0, 0, 0);
  ExpectRgb(s, 7, 24, 0, 0, 0, 0);
}

TEST_F(GlDevice, BatchesImmediateDrawingUntilStateChanges) {
  auto line = device_->CreateLine();
  GameStates();
  device_->ClearColour(0xFF000000);
  line->Begin();
  for (int i = 0; i < 10; ++i) {
    const Vec2 p[2] = {{0, 2.0f + 4 * i}, {64, 2.0f + 4 * i}};
    line->Draw(p, 2, 0xFFFFFFFF);
  }
  line->End();
  device_->EndScene();
  device_->Present();
  EXPECT_EQ(device_->DrawCallsLastFrame(), 1);

  // A state change between two quads splits them, and their order is kept.
  ASSERT_TRUE(device_->BeginScene());
  device_->ClearColour(0xFF000000);
  ScreenQuad(0, 0, 64, 64, 0xFFFF0000);
  device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
  ScreenQuad(0, 0, 32, 64, 0x0000FF00);
  device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
  ScreenQuad(0, 0, 16, 64, 0x00000080);  // premultiplied, alpha 0: adds blue
  Screenshot s = Finish();
  EXPECT_EQ(device_->DrawCallsLastFrame(), 3);
  ExpectRgb(s, 8, 8, 0, 255, 128, 0);
  ExpectRgb(s, 24, 8, 0, 255, 0, 0);
  ExpectRgb(s, 48, 8, 255, 0, 0, 0);
}

TEST_F(GlDevice, FontsDrawAndMeasureAtTheirCellHeight) {
  auto medium = device_->CreateFont("Arial", 16, false);
  auto small = device_->CreateFont("Courier", 10, true);
  Rect r{10, 5, 0, 0};
  // Arial's metrics (Liberation Sans keeps them): cell 1854 + 434 = 2288 units of 2048, so
  // 16 pixels are 14.33 pixels per em; advances H 1479, e 1139, l 455, o 1139 round to 10, 8, 3,
  // 3, 8.
  EXPECT_EQ(medium->DrawText("Hello", -1, &r, kTextCalcRect, 0), 16);
  EXPECT_NEAR(r.right - r.left, 32, 1);
  EXPECT_EQ(r.bottom - r.top, 16);
  // "Courier" keeps the original's bitmap cells: 8 x 13 for any height up to 15, 9 x 16, 12 x 20.
  struct Cell {
    int height, width, cellHeight;
  } cells[] = {{10, 8, 13}, {13, 8, 13}, {16, 9, 16}, {19, 9, 16}, {24, 12, 20}};
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.height);
    auto courier = device_->CreateFont("Courier", c.height, true);
    for (const char* text : {"iiii", "MMMM", "a b."}) {
      Rect m{3, 4, 0, 0};
      EXPECT_EQ(courier->DrawText(text, -1, &m, kTextCalcRect, 0), c.cellHeight);
      EXPECT_EQ(m.right - m.left, 4 * c.width) << text;
      EXPECT_EQ(m.bottom - m.top, c.cellHeight);
    }
  }
  // A face fontconfig has never heard of still gives a face that draws.
  auto unknown = device_->CreateFont("No Such Face At All", 16, false);
  Rect u{0, 0, 0, 0};
  unknown->DrawText("Hello", -1, &u, kTextCalcRect, 0);
  EXPECT_GT(u.right, 10);
  Rect twoLines{0, 0, 0, 0};
  EXPECT_EQ(small->DrawText("ab\nabcd", -1, &twoLines, kTextCalcRect, 0), 26);
  EXPECT_EQ(twoLines.right, 32);

  GameStates();
  device_->ClearColour(0xFF000000);
  Rect at{10, 5, 64, 64};
  medium->DrawText("Hello", -1, &at, kTextLeft | kTextNoClip, 0xFFFFFFFF);
  Rect clipped{0, 40, 12, 64};  // only the first letters fit
  medium->DrawText("MMMM", -1, &clipped, kTextLeft, 0xFF00FF00);
  Screenshot s = Finish();
  int inkLeft = 64, inkRight = -1, inkTop = 64, inkBottom = -1, greenRight = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (s.Channel(x, y, 0) > 128) {
        inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
      }
      if (s.Channel(x, y, 1) > 128 && s.Channel(x, y, 0) < 64) greenRight = std::max(greenRight, x);
    }
  // "Hello" ink: from near x = 10 to about x = 41, from the cap height down to the baseline at
  // 5 + ascent (round(1854 x 16 / 2288) = 13), so rows 6 to 17.
  EXPECT_NEAR(inkLeft, 11, 1);
  EXPECT_NEAR(inkRight, 40, 2);
  EXPECT_NEAR(inkTop, 8, 1);
  EXPECT_NEAR(inkBottom, 17, 1);
  EXPECT_GE(greenRight, 6);
  EXPECT_LT(greenRight, 12);  // cut at the rectangle's right edge
}

// A font draws a text it drew lately from the quads it built then: frame after frame, the text
// drawn by a font that has drawn it (and its neighbours, each differing in one argument) is the
// text a font new to it draws.
TEST_F(GlDevice, TextsDrawnAgainAreTheTextsLaidOutAnew) {
  struct Call {
    const char* text;
    Rect rect;
    uint32_t flags, colour;
  } calls[] = {
      {"Ammo 25", {4, 4, 60, 20}, kTextLeft, 0xFFFFFFFF},
      {"Ammo 25", {4, 4, 60, 20}, kTextLeft, 0xFF00FF00},   // another colour
      {"Ammo 25", {4, 30, 60, 46}, kTextLeft, 0xFFFFFFFF},  // another place
      {"Ammo 25", {4, 4, 60, 20}, kTextRight, 0xFFFFFFFF},  // another alignment
      {"Ammo 26", {4, 4, 60, 20}, kTextLeft, 0xFFFFFFFF},   // another text
      {"Ammo 25", {4, 4, 20, 20}, kTextLeft, 0xFFFFFFFF},   // clipped shorter
      {"Ammo 25", {4, 4, 60, 20}, kTextLeft, 0xFFFFFFFF},   // the first again
  };
  auto warm = device_->CreateFont("Arial", 12, false);
  for (int round = 0; round < 2; ++round) {
    for (const Call& c : calls) {
      SCOPED_TRACE(testing::Message() << c.text << " round " << round);
      std::vector<Screenshot> frames;
      for (Font* font : {warm.get(), static_cast<Font*>(nullptr)}) {
        std::unique_ptr<Font> fresh;
        if (!font) font = (fresh = device_->CreateFont("Arial", 12, false)).get();
        GameStates();
        device_->ClearColour(0xFF000000);
        Rect r = c.rect;
        font->DrawText(c.text, -1, &r, c.flags, c.colour);
        frames.push_back(Finish());
        ASSERT_TRUE(device_->BeginScene());
      }
      EXPECT_EQ(frames[0].rgba, frames[1].rgba);
    }
  }
}

TEST_F(GlDevice, CentredTextSitsInTheMiddleOfItsRectangle) {
  auto small = device_->CreateFont("Courier", 10, true);
  GameStates();
  device_->ClearColour(0xFF000000);
  Rect r{0, 20, 64, 44};
  small->DrawText("+", -1, &r, kTextCenter | kTextVCenter | kTextNoClip, 0xFFFFFFFF);
  Screenshot s = Finish();
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (int v = s.Channel(x, y, 0); v > 0) sx += v * (x + 0.5), sy += v * (y + 0.5), n += v;
  ASSERT_GT(n, 0);
  EXPECT_NEAR(sx / n, 32, 1.5);
  EXPECT_NEAR(sy / n, 32, 2.5);
}

// Rectangles at the ends of the 32-bit range lay out as on paper: text centred in the widest
// rectangle sits round pixel (0, 0), and a measure past the range ends at its edge.
TEST_F(GlDevice, TextLayoutHoldsForRectanglesAtTheEndsOfTheRange) {
  auto small = device_->CreateFont("Courier", 10, true);
  Rect far{INT32_MAX - 4, INT32_MAX - 4, 0, 0};
  small->DrawText("MMMM\nMMMM", -1, &far, kTextCalcRect, 0);
  EXPECT_EQ(far.right, INT32_MAX);
  EXPECT_EQ(far.bottom, INT32_MAX);

  GameStates();
  device_->ClearColour(0xFF000000);
  Rect all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  small->DrawText("MMMM", -1, &all, kTextCenter | kTextVCenter | kTextNoClip, 0xFFFFFFFF);
  Rect right{INT32_MIN, 40, INT32_MIN + 64, 60};
  small->DrawText("MMMM", -1, &right, kTextRight | kTextNoClip, 0xFFFFFFFF);  // far off the left
  Screenshot s = Finish();
  int lit = 0, litElsewhere = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (s.Channel(x, y, 0) > 0) ++(x < 16 && y < 7 ? lit : litElsewhere);
  EXPECT_GT(lit, 10);  // the right half of the text's upper half
  EXPECT_EQ(litElsewhere, 0);
}

TEST_F(GlDevice, ASingleLineTextKeepsItsLineFeedsOnItsLine) {
  auto small = device_->CreateFont("Courier", 10, true);
  // The rows of the frame that the text lit.
  auto litRows = [&](uint32_t flags) {
    GameStates();
    device_->ClearColour(0xFF000000);
    Rect r{2, 2, kW, kH};
    small->DrawText("ab\ncd", -1, &r, flags | kTextNoClip, 0xFFFFFFFF);
    Screenshot s = Finish();
    int top = kH, bottom = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (s.Channel(x, y, 0) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
    return bottom - top;
  };
  const int twoLines = litRows(0);
  const int oneLine = litRows(kTextSingleLine);
  EXPECT_GT(twoLines, 13);  // the second line starts a 13-pixel cell lower
  EXPECT_LT(oneLine, 13);
}

TEST_F(GlDevice, SceneMatchesItsReference) {
  auto cube = LoadMeshFile(*device_, DataPath("xfiles/cube.x").c_str());
  auto font = device_->CreateFont("Arial", 16, false);
  auto line = device_->CreateLine();
  GameStates();
  device_->ClearColour(0xFF4D79FF);
  device_->ClearDepth(1);
  device_->SetTransform(TransformKind::View, MatrixLookAtLH({2.5f, 3, -3}, {0, 1, 0}, {0, 1, 0}));
  device_->SetTransform(TransformKind::Projection,
                        MatrixPerspectiveFovLH(maths::kPi / 4, 1, 0.5f, 100));
  Light sun;
  sun.diffuse = {1.7f, 1.6f, 1.5f, 1};
  sun.specular = {1, 1, 1, 1};
  sun.direction = {-100, -50, 5};
  device_->SetLight(0, sun);
  device_->LightEnable(0, true);
  for (uint32_t subset = 0; subset < 2; ++subset) {
    device_->SetMaterial(cube->Materials()[subset].material);
    cube->DrawSubset(subset);
  }
  line->Begin();
  line->SetWidth(3);
  const Vec2 p[2] = {{4, 60}, {60, 48}};
  line->Draw(p, 2, 0xFFFFC800);
  line->End();
  Rect r{2, 2, 64, 64};
  font->DrawText("Cub", -1, &r, kTextNoClip, 0xFFFFFFFF);
  Screenshot s = Finish();
  EXPECT_TRUE(MatchesReference("gl_scene", s));
}

// One frame of a device: a red quad of w x h pixels over a cleared screen.
void RedQuadFrame(GraphicsDevice& d, float w, float h) {
  d.BeginScene();
  d.ClearColour(0xFF000000);
  d.ClearDepth(1.0f);
  d.SetRenderState(RenderState::Lighting, 0);
  RhwColourVertex v[4] = {{0, 0, 0.5f, 1, 0xFFFF0000},
                          {w, 0, 0.5f, 1, 0xFFFF0000},
                          {w, h, 0.5f, 1, 0xFFFF0000},
                          {0, h, 0.5f, 1, 0xFFFF0000}};
  d.DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyzRhw | kFvfDiffuse, v, 2,
                       sizeof(RhwColourVertex));
  d.EndScene();
  d.Present();
}

// A window of the back buffer's size is drawn into directly: a device made without frame reading
// cannot read its frames back, yet its frames are drawn, as the fragments the rasteriser counted
// show. Two devices in one process each draw into their own window in turn.
TEST(GlDevicePresentation, DirectFramesAreDrawnAndCountedPerDevice) {
  auto a = CreateHeadlessDevice(kW, kH, false);
  auto b = CreateHeadlessDevice(kW, kH, true);
  ASSERT_TRUE(a && b);
  a->CountFragments(true);
  b->CountFragments(true);
  for (int i = 0; i < 2; ++i) {
    RedQuadFrame(*a, 16, 16);
    RedQuadFrame(*b, 32, 8);
    EXPECT_EQ(a->FragmentsLastFrame(), 16 * 16);
    EXPECT_EQ(b->FragmentsLastFrame(), 32 * 8);
  }
  a->CountFragments(false);
  RedQuadFrame(*a, 16, 16);
  EXPECT_EQ(a->FragmentsLastFrame(), -1);

  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_FALSE(a->ReadFrame(&rgba, &w, &h));
  // The other keeps a copy of each frame, taken before its swap.
  ASSERT_TRUE(b->ReadFrame(&rgba, &w, &h));
  ASSERT_EQ(w, kW);
  EXPECT_EQ(rgba[4 * (4 * kW + 30)], 255);  // inside the 32 x 8 quad
  EXPECT_EQ(rgba[4 * (20 * kW + 30)], 0);   // below it
}

// A window of another size than the back buffer gets the frame stretched over it from the
// offscreen target, which ReadFrame reads.
TEST(GlDevicePresentation, AnotherWindowSizeIsStretched) {
  auto keepVideo = CreateHeadlessDevice(kW, kH);  // SDL's video and the OpenGL attributes
  ASSERT_NE(keepVideo, nullptr);
  SDL_Window* window =
      SDL_CreateWindow("stretched", 0, 0, 2 * kW, 2 * kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  {
    auto d = CreateGlDevice(window, DeviceParams{kW, kH, true});
    ASSERT_NE(d, nullptr);
    RedQuadFrame(*d, kW / 2, kH);  // the left half
    Screenshot s;
    ASSERT_TRUE(CaptureFrame(*d, &s));
    EXPECT_EQ(s.width, kW);
    EXPECT_EQ(s.Rgb(10, 10), 0xFF0000u);
    EXPECT_EQ(s.Rgb(50, 10), 0u);
    // The window's own pixels (the offscreen driver's swap leaves them where they are).
    std::vector<uint8_t> window(4 * 4 * kW * kH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, 2 * kW, 2 * kH, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    auto red = [&](int x, int y) { return window[4 * (static_cast<size_t>(y) * 2 * kW + x)]; };
    EXPECT_EQ(red(20, 64), 255);  // the left half, twice as wide
    EXPECT_EQ(red(100, 64), 0);
  }
  SDL_DestroyWindow(window);
}

TEST(GlDeviceCreation, NoWindowGivesNoDevice) {
  testing::internal::CaptureStderr();
  auto d = CreateGlDevice(nullptr, DeviceParams{64, 64, true});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(d, nullptr);
  EXPECT_FALSE(err.empty());
}

}  // namespace
