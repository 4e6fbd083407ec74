// Normals under a scaled world: the game draws its held weapon at 0.15 and its floor at 600 and
// asks for renormalised normals. Normals go through the inverse transpose of world x view, so a
// uniform scale s makes them 1/s long; only renormalising gives back the unscaled lighting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/assets.h"
#include "platform/desktop/desktop.h"
#include "platform/gfx.h"
#include "support/image_compare.h"

namespace {

constexpr int kSize = 32;

struct NormalCase {
  const char* name;
  float scale;
  bool normalize;
  Material material;
  int r, g, b;
};

TEST(GlNormals, RenormalisingUndoesTheWorldScaleAndWithoutItTheScaledNormalLights) {
  auto device = CreateHeadlessDevice(kSize, kSize);
  ASSERT_NE(device, nullptr) << "no headless OpenGL 3.3 device";
  auto quad = LoadMeshFile(*device, (std::string(CINDER_TEST_DATA) + "/xfiles/quad.x").c_str());
  ASSERT_FALSE(quad->Empty());  // a unit square facing -z, normal (0, 0, -1)

  // Light diffuse 1 at 60 degrees to the normal: N.L = 0.5 for a unit normal. Material ambient
  // 0.5 x the global ambient grey 0x32 gives 25 / 255 everywhere.
  const Material a{{0.4f, 0.8f, 1.2f, 1}, {0.5f, 0.5f, 0.5f, 1}, {}, {}, 0};
  const Material b{{0.06f, 0.12f, 0.18f, 1}, {0.5f, 0.5f, 0.5f, 1}, {}, {}, 0};
  const NormalCase cases[] = {
      // 25 + 255 x 0.5 x (0.4, 0.8, 1.2) = (76, 127, 178).
      {"unscaled, renormalised", 1, true, a, 76, 127, 178},
      {"unscaled, as it comes", 1, false, a, 76, 127, 178},
      {"floor scale 600, renormalised", 600, true, a, 76, 127, 178},
      // N.L = 0.5 / 600: 25 + 255 x 0.4 / 1200 = 25.1.
      {"floor scale 600, as it comes: the short normal leaves ambient", 600, false, a, 25, 25, 25},
      // 25 + 255 x 0.5 x (0.06, 0.12, 0.18) = (32.7, 40.3, 48.0).
      {"weapon scale 0.15, renormalised", 0.15f, true, b, 33, 40, 48},
      // N.L = 0.5 / 0.15 = 3.33: 25 + 255 x 3.33 x (0.06, 0.12, 0.18) = (76, 127, 178).
      {"weapon scale 0.15, as it comes: the long normal brightens", 0.15f, false, b, 76, 127, 178},
  };
  for (const NormalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(device->BeginScene());
    device->SetRenderState(RenderState::Lighting, 1);
    device->SetRenderState(RenderState::NormalizeNormals, c.normalize);
    device->SetRenderState(RenderState::SpecularEnable, 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(RenderState::Ambient, 0xFF323232u);
    // The scaled square at 100 x scale down the view axis fills the view whatever the scale.
    device->SetTransform(TransformKind::World, MatrixScaling(c.scale, c.scale, c.scale) *
                                                   MatrixTranslation(0, 0, 100 * c.scale));
    device->SetTransform(TransformKind::View, MatrixIdentity());
    device->SetTransform(
        TransformKind::Projection,
        MatrixPerspectiveFovLH(2 * std::atan(0.5f / 100), 1, c.scale, 1000 * c.scale));
    Light sun;
    sun.type = LightType::Directional;
    sun.diffuse = {1, 1, 1, 1};
    sun.direction = {0, -0.8660254f, 0.5f};
    device->SetLight(0, sun);
    device->LightEnable(0, true);
    device->LightEnable(1, false);
    device->SetMaterial(c.material);
    device->ClearColour(0xFF000000);
    device->ClearDepth(1);
    quad->DrawSubset(0);
    device->EndScene();
    device->Present();
    Screenshot s;
    ASSERT_TRUE(CaptureFrame(*device, &s));
    for (auto [x, y] : {std::pair{16, 16}, {3, 28}, {28, 3}}) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      EXPECT_NEAR(s.Channel(x, y, 0), c.r, 2);
      EXPECT_NEAR(s.Channel(x, y, 1), c.g, 2);
      EXPECT_NEAR(s.Channel(x, y, 2), c.b, 2);
    }
  }
}

}  // namespace
