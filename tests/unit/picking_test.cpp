#include "render/picking.h"

#include <gtest/gtest.h>

#include "render/weapon_draw.h"
#include "weapon_scene.h"

namespace {

constexpr float kTanHalfFov = 0.41421356f;  // tan(pi / 8)
constexpr float kAspect = 1024.0f / 768.0f;

class PickingTest : public ::testing::Test {
 protected:
  // The index the pick of one workshop drawing wrote, -1 for none.
  int PickedByDrawing(int x, int y) {
    FrameInput.cursorX = x, FrameInput.cursorY = y;
    DrawWeapon(playerWeapon, false, true, Camera.cameraEye, identityWorld);
    return playerWeapon.hoverPhase ? playerWeapon.hoverB : playerWeapon.hoverA;
  }
  WeaponScene scene;
};

// The ray through the top-left corner of the screen leaves the eye along (-t x aspect, t, 1):
// a tiny square on that line 10 units deep is hit there, and missed three pixels further in.
TEST_F(PickingTest, TopLeftPixelIsTheCornerOfTheView) {
  scene.parts.Add({0, {-10 * kTanHalfFov * kAspect, 10 * kTanHalfFov, 10}, 0.02f});
  LookFrom({0, 0, 0}, {0, 0, 1});
  const float expected = 10.0f * std::sqrt(1 + kTanHalfFov * kTanHalfFov * (1 + kAspect * kAspect));
  EXPECT_NEAR(PickSubset(0, {0, 0, 0}, 1024, 768, 0, 0, MatrixIdentity()), expected, 1e-3f);
  EXPECT_EQ(PickSubset(0, {0, 0, 0}, 1024, 768, 3, 3, MatrixIdentity()), 0.0f);
  EXPECT_EQ(PickSubset(0, {0, 0, 0}, 1024, 768, 1021, 765, MatrixIdentity()), 0.0f);
}

// At the centre of the screen the ray runs along the viewing direction, whatever the camera's
// angle: it passes the looked-at point at the eye's distance from it.
TEST_F(PickingTest, CentreOfTheScreenLooksAlongTheView) {
  const Vec3 eye = {3, 4, -12}, target = {1, 2, 3};
  scene.parts.Add({5, {0, 0, 0}, 0.05f});
  LookFrom(eye, target);
  const Matrix w = MatrixTranslation(target.x, target.y, target.z);
  EXPECT_NEAR(PickSubset(5, eye, 1024, 768, 512, 384, w), std::sqrt(233.0f), 1e-3f);
  EXPECT_EQ(PickSubset(5, eye, 1024, 768, 520, 384, w), 0.0f);
  EXPECT_EQ(PickSubset(5, eye, 1024, 768, 512, 376, w), 0.0f);
  EXPECT_EQ(PickSubset(4, eye, 1024, 768, 512, 384, w), 0.0f);  // another subset is not seen
}

// Parts 1 and 2 are large squares on the line of sight at the given depths; the root lies
// off to the side. The nearer one is hovered; at equal depth the later index wins.
TEST_F(PickingTest, NearestPartUnderTheCursorIsHoveredTiesToTheHigherIndex) {
  scene.parts.Add({0, {-8, 0, 0}, 1});
  scene.parts.Add({1, {0, 0, 0}, 2});
  scene.parts.Add({2, {0, 0, 0}, 2});
  struct Case {
    const char* name;
    float depth1, depth2;
    int hovered;
  } cases[] = {
      {"part 2 hidden behind part 1", 2, 5, 1},
      {"part 1 hidden behind part 2", 5, 2, 2},
      {"same plane", 3, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playerWeapon = Weapon{};
    InstallRoot(StagePart(PartBody, 0, {{0, 0, c.depth1}, {0, 0, c.depth2}}, true));
    AttachAt(0, 0, StagePart(PartBody, 1, {}));
    AttachAt(0, 1, StagePart(PartBody, 2, {}));
    SelectPart(0, -1);
    EXPECT_EQ(PickedByDrawing(512, 384), c.hovered);
    // The highlight of the next frame shows the same part.
    scene.rec().ClearCalls();
    PickedByDrawing(512, 384);
    EXPECT_EQ(scene.MaterialsBySubset()[c.hovered], MatHovered);
    EXPECT_EQ(scene.MaterialsBySubset()[3 - c.hovered], MatPlain);
  }
}

TEST_F(PickingTest, EmptySpaceHitsNothing) {
  scene.parts.Add({0, {0, 0, 0}, 1});
  scene.parts.Add({1, {0, 0, 0}, 1});
  InstallRoot(StagePart(PartBody, 0, {{0, 3, 0}}, true));
  AttachAt(0, 0, StagePart(PartBody, 1, {}));
  SelectPart(0, -1);
  PickedByDrawing(512, 384);  // lays the parts out; the root is under the centre
  ASSERT_EQ(PickedByDrawing(512, 384), 0);
  for (int frame = 0; frame < 2; ++frame) EXPECT_EQ(PickedByDrawing(100, 700), -1);
  for (uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(PickSubset(i, Camera.cameraEye, 1024, 768, 100, 700, PartWorldMatrix(i)), 0.0f);
}

// The cursor on a part's projected centre, however far its transform moves it from the origin.
TEST_F(PickingTest, FarTranslatedPartIsPickedWhereItIsDrawn) {
  scene.parts.Add({3, {0, 0, 0}, 1});
  const Vec3 centre = {40, -25, 400};
  const Matrix w = MatrixTranslation(centre.x, centre.y, centre.z);
  Viewport viewport;
  viewport.width = 1024, viewport.height = 768;
  const Vec3 p =
      Vec3Project(centre, viewport, Camera.projectionMatrix, Camera.viewMatrix, MatrixIdentity());
  const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
  const float expected = Vec3Length(centre - Camera.cameraEye);
  EXPECT_NEAR(PickSubset(3, Camera.cameraEye, 1024, 768, x, y, w), expected, 0.05f);
  // One unit at this depth is about 2.2 pixels: five pixels aside is off the square.
  EXPECT_EQ(PickSubset(3, Camera.cameraEye, 1024, 768, x + 5, y, w), 0.0f);
  EXPECT_EQ(PickSubset(3, Camera.cameraEye, 1024, 768, x, y - 5, w), 0.0f);
}

// A hit further than 100000 units is never taken as the hovered part.
TEST_F(PickingTest, HitsBeyondTheCutOffAreIgnored) {
  scene.parts.Add({0, {-8, 0, 0}, 1});
  scene.parts.Add({1, {0, 0, 0}, 60000});
  for (float depth : {50.0f, 200000.0f}) {
    SCOPED_TRACE(depth);
    playerWeapon = Weapon{};
    InstallRoot(StagePart(PartBody, 0, {{0, 0, depth}}, true));
    AttachAt(0, 0, StagePart(PartBody, 1, {}));
    SelectPart(0, -1);
    PickedByDrawing(512, 384);  // both hover slots have now been through one drawing
    EXPECT_EQ(PickedByDrawing(512, 384), depth < 100000 ? 1 : -1);
    EXPECT_NEAR(PickSubset(1, Camera.cameraEye, 1024, 768, 512, 384, PartWorldMatrix(1)),
                depth + 15, depth * 1e-5f);
  }
}

TEST_F(PickingTest, SingularTransformsMissInsteadOfFailing) {
  scene.parts.Add({0, {0, 0, 0}, 1});
  Matrix flat = MatrixScaling(1, 1, 0);
  EXPECT_EQ(PickSubset(0, Camera.cameraEye, 1024, 768, 512, 384, flat), 0.0f);
  Camera.viewMatrix = Matrix{};
  EXPECT_EQ(PickSubset(0, Camera.cameraEye, 1024, 768, 512, 384, MatrixIdentity()), 0.0f);
}

}  // namespace
