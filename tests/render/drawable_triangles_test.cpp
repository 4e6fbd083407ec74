// The triangles of a mesh subset the OpenGL device hands its rasteriser: which are left out, and
// that leaving them out changes no pixel.
#include "platform/desktop/drawable_triangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/assets.h"
#include "platform/desktop/desktop.h"
#include "platform/gfx.h"
#include "support/image_compare.h"
#include "testkit/scripted_platform.h"

namespace {

constexpr int kW = 64, kH = 48;

// Positions given in pixels of a kW x kH target (origin at the bottom left); z is the clip w,
// so a corner with z <= 0 lies at or behind the eye.
gl::DrawnSubset PixelSpace(bool cull) {
  gl::DrawnSubset where;
  where.worldView = MatrixIdentity();
  Matrix p{};
  p.m[0][0] = 2.0f / kW;
  p.m[1][1] = 2.0f / kH;
  p.m[2][0] = -1;  // x / w - 1 on the clip side: pixels stay pixels at any w
  p.m[2][1] = -1;
  p.m[2][3] = 1;
  where.projection = p;
  where.width = kW;
  where.height = kH;
  where.cullAnticlockwise = cull;
  return where;
}

std::vector<uint32_t> Kept(const std::vector<Vec3>& corners, bool cull) {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  for (const Vec3& c : corners) {
    // The position scaled by its w, so that the divide gives the pixel back.
    vertices.push_back(MeshVertex{Vec3{c.x * c.z, c.y * c.z, c.z}, {}, 0, 0});
    indices.push_back(static_cast<uint32_t>(indices.size()));
  }
  const gl::SubsetCorners gathered =
      gl::GatherCorners(vertices.data(), vertices.size(), indices.data(), indices.size());
  std::vector<uint32_t> out(indices.size());
  gl::CornerScratch scratch;
  out.resize(gl::KeepDrawableTriangles(PixelSpace(cull), gathered, indices.data(), indices.size(),
                                       out.data(), &scratch));
  return out;
}

TEST(DrawableTriangles, LeavesOutOnlyWhatSurelyDrawsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Vec3> corners;  // clockwise on screen (a front face) unless said
    bool cull;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"covers pixel centres", {{10, 10, 1}, {10, 20, 1}, {20, 10, 1}}, true, true},
      {"small, between centres",
       {{10.1f, 10.1f, 1}, {10.1f, 10.4f, 1}, {10.4f, 10.1f, 1}},
       true,
       false},
      {"small, over a centre",
       {{10.2f, 10.2f, 1}, {10.5f, 10.9f, 1}, {10.9f, 10.2f, 1}},
       true,
       true},
      {"a corner a hair's breadth short of a centre",
       {{10.1f, 10.1f, 1}, {10.1f, 10.499f, 1}, {10.499f, 10.499f, 1}},
       true,
       true},
      // Its bounds hold centres (10.5, 10.5) and (11.5, 11.5); it passes between them.
      {"sliver between centres",
       {{10.0f, 10.8f, 1}, {11.2f, 12.0f, 1}, {12.0f, 12.0f, 1}},
       true,
       false},
      {"back face", {{10, 10, 1}, {20, 10, 1}, {10, 20, 1}}, true, false},
      {"back face, not culled", {{10, 10, 1}, {20, 10, 1}, {10, 20, 1}}, false, true},
      {"edge on, through centres",
       {{10.5f, 10.5f, 1}, {12.5f, 10.5f, 1}, {11.5f, 10.5f, 1}},
       true,
       true},
      {"a corner behind the eye",
       {{10.1f, 10.1f, 1}, {10.1f, 10.4f, -1}, {10.4f, 10.1f, 1}},
       true,
       true},
      {"a corner not a number",
       {{10.1f, 10.1f, 1}, {nan, 10.4f, 1}, {10.4f, 10.1f, 1}},
       true,
       true},
      {"off the target", {{-30, 10, 1}, {-30, 20, 1}, {-20, 10, 1}}, true, false},
      {"over the edge, no centre on the target",
       {{-3, 10, 1}, {-3, 20, 1}, {0.4f, 10, 1}},
       true,
       false},
      {"far away, in front", {{10, 10, 1e4f}, {10, 20, 1e4f}, {20, 10, 1e4f}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Kept(c.corners, c.cull).size(), c.kept ? 3u : 0u);
  }
}

TEST(DrawableTriangles, KeepsTheOrderOfWhatItKeeps) {
  const std::vector<Vec3> corners = {
      {10, 10, 1},       {10, 20, 1},       {20, 10, 1},        // kept
      {10.1f, 10.1f, 1}, {10.1f, 10.4f, 1}, {10.4f, 10.1f, 1},  // left out
      {30, 30, 1},       {30, 40, 1},       {40, 30, 1}};       // kept
  EXPECT_EQ(Kept(corners, true), (std::vector<uint32_t>{0, 1, 2, 6, 7, 8}));
}

// The real device draws the same frame, byte for byte, with and without the choice: meshes of
// many small triangles of both turns over each other, seen in perspective, some cut by the near
// plane.
class DrawableTrianglesOnTheDevice : public testing::Test {
 protected:
  void SetUp() override {
    SetCurrentPlatform(&platform_);
    device_ = CreateHeadlessDevice(kFrameW, kFrameH);
    ASSERT_NE(device_, nullptr) << "no headless OpenGL 3.3 device";
  }
  void TearDown() override { SetCurrentPlatform(nullptr); }

  // Triangles around random points of a box in front of the eye: sizes from a hundredth of a
  // pixel to tens of pixels on screen, both turns. Subset 1 is a few large triangles, one of
  // them reaching behind the eye.
  static MeshData RandomMesh(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1, 1);
    MeshData mesh;
    auto corner = [&](const Vec3& p) {
      Vec3 n{unit(random), unit(random), -1};
      mesh.vertices.push_back(MeshVertex{p, n, 0, 0});
      return static_cast<uint32_t>(mesh.vertices.size() - 1);
    };
    for (int t = 0; t < 3000; ++t) {
      const Vec3 c{2 * unit(random), 1.5f * unit(random), 3 + 2 * unit(random)};
      const float size = std::pow(10.0f, -3 + 2.5f * (unit(random) + 1) / 2);
      for (int k = 0; k < 3; ++k)
        mesh.indices.push_back(corner(
            {c.x + size * unit(random), c.y + size * unit(random), c.z + size * unit(random)}));
      mesh.attributes.push_back(0);
    }
    const Vec3 big[] = {{-3, -2, 2}, {3, -2, 2},  {0, 3, 6},    {-1, -1, 4}, {1, 2, 5},
                        {2, -1, 3},  {-2, 0, -1}, {2, 0.5f, 3}, {0, -2, 1}};
    for (const Vec3& p : big) mesh.indices.push_back(corner(p));
    mesh.attributes.insert(mesh.attributes.end(), 3, 1);
    MeshMaterial m;
    m.material.diffuse = {0.8f, 0.6f, 0.4f, 1};
    m.material.ambient = {0.2f, 0.2f, 0.2f, 1};
    m.material.specular = {0.5f, 0.5f, 0.5f, 1};
    m.material.power = 12;
    mesh.materials = {m, m};
    return mesh;
  }

  // eye: where the camera stands, looking at the middle of the meshes.
  Screenshot Frame(Mesh& mesh, bool choose, int* draws, Vec3 eye = {0.2f, 0.1f, -0.5f}) {
    GraphicsDevice& d = *device_;
    ChooseDrawableTriangles(d, choose);
    EXPECT_TRUE(d.BeginScene());
    d.SetRenderState(RenderState::Lighting, 1);
    d.SetRenderState(RenderState::NormalizeNormals, 1);
    d.SetRenderState(RenderState::SpecularEnable, 1);
    d.SetRenderState(RenderState::Ambient, 0xFF404040u);
    Light sun;
    sun.type = LightType::Directional;
    sun.diffuse = {1, 1, 1, 1};
    sun.specular = {1, 1, 1, 1};
    sun.direction = {-0.3f, -0.5f, 1};
    d.SetLight(0, sun);
    d.LightEnable(0, true);
    d.SetTransform(TransformKind::World, MatrixIdentity());
    d.SetTransform(TransformKind::View, MatrixLookAtLH(eye, {0, 0, 3}, {0, 1, 0}));
    d.SetTransform(TransformKind::Projection,
                   MatrixPerspectiveFovLH(1.0f, float(kFrameW) / kFrameH, 0.3f, 50));
    d.ClearColour(0xFF203040);
    d.ClearDepth(1.0f);
    for (uint32_t subset : {0u, 1u}) {
      d.SetMaterial(mesh.Data().materials[subset].material);
      mesh.DrawSubset(subset);
    }
    d.EndScene();
    d.Present();
    *draws = d.DrawCallsLastFrame();
    Screenshot s;
    EXPECT_TRUE(CaptureFrame(d, &s));
    return s;
  }

  static constexpr int kFrameW = 320, kFrameH = 240;
  ScriptedPlatform platform_;
  std::unique_ptr<GraphicsDevice> device_;
};

TEST_F(DrawableTrianglesOnTheDevice, FramesAreTheSameWithAndWithoutTheChoice) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    auto mesh = device_->CreateMesh(RandomMesh(seed), "random");
    ASSERT_NE(mesh, nullptr);
    int drawsWith = 0, drawsWithout = 0;
    const Screenshot with = Frame(*mesh, true, &drawsWith);
    const Screenshot without = Frame(*mesh, false, &drawsWithout);
    ASSERT_EQ(with.rgba.size(), without.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < with.rgba.size(); ++i) differing += with.rgba[i] != without.rgba[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(drawsWith, drawsWithout);
    // Something was drawn, and not only the clear.
    size_t sky = 0;
    for (int y = 0; y < without.height; ++y)
      for (int x = 0; x < without.width; ++x) sky += without.Rgb(x, y) == 0x203040u;
    EXPECT_LT(sky, static_cast<size_t>(without.width * without.height) * 9 / 10);
  }
}

TEST_F(DrawableTrianglesOnTheDevice, AMovedCameraChoosesAgain) {
  // A choice kept from one place must not be drawn from another: the frame from the second
  // place, after a frame from the first, is the one drawn without any choice.
  auto mesh = device_->CreateMesh(RandomMesh(5), "random");
  ASSERT_NE(mesh, nullptr);
  const Vec3 second{-0.6f, 0.4f, 0.2f};
  int draws = 0;
  Frame(*mesh, true, &draws);
  const Screenshot moved = Frame(*mesh, true, &draws, second);
  const Screenshot without = Frame(*mesh, false, &draws, second);
  EXPECT_EQ(moved.rgba, without.rgba);
}

TEST_F(DrawableTrianglesOnTheDevice, ASubsetOfNothingDrawableIsNotDrawn) {
  // Tiny triangles between pixel centres only: the choice leaves the whole subset out.
  MeshData mesh = RandomMesh(4);
  mesh.vertices.clear();
  mesh.indices.clear();
  mesh.attributes.clear();
  for (int t = 0; t < 200; ++t) {
    for (const Vec3& p : {Vec3{0, 0, 3}, Vec3{0.0005f, 0.001f, 3}, Vec3{0.001f, 0, 3}}) {
      mesh.vertices.push_back(MeshVertex{p, {0, 0, -1}, 0, 0});
      mesh.indices.push_back(static_cast<uint32_t>(mesh.indices.size()));
    }
    mesh.attributes.push_back(0);
  }
  for (int k = 0; k < 3; ++k) {  // subset 1: one large triangle, drawn either way
    mesh.vertices.push_back(MeshVertex{{-1.0f + k, k == 1 ? 1.0f : -1.0f, 3}, {0, 0, -1}, 0, 0});
    mesh.indices.push_back(static_cast<uint32_t>(mesh.indices.size()));
  }
  mesh.attributes.push_back(1);
  auto m = device_->CreateMesh(mesh, "tiny");
  int drawsWith = 0, drawsWithout = 0;
  const Screenshot with = Frame(*m, true, &drawsWith);
  const Screenshot without = Frame(*m, false, &drawsWithout);
  EXPECT_EQ(with.rgba, without.rgba);
  EXPECT_EQ(drawsWith, drawsWithout - 1);
}

}  // namespace
