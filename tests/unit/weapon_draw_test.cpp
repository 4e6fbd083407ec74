#include "render/weapon_draw.h"

#include <gtest/gtest.h>

#include "weapon_scene.h"

namespace {

// The screen point of a world point through the stage's camera, in whole pixels.
void CursorOn(const Vec3& world) {
  Viewport viewport;
  viewport.width = 1024, viewport.height = 768;
  Vec3 p =
      Vec3Project(world, viewport, Camera.projectionMatrix, Camera.viewMatrix, MatrixIdentity());
  FrameInput.cursorX = static_cast<int32_t>(std::lround(p.x));
  FrameInput.cursorY = static_cast<int32_t>(std::lround(p.y));
}

void ExpectMatrixNear(const Matrix& a, const Matrix& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), 1e-5f) << "row " << r << " col " << c;
}

// A root (subset 0, a square off to the left) with two parts on it: part 1 (subset 1) three
// units to the right, part 2 (subset 2) three units up. The root stays selected.
class WeaponDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.parts.Add({0, {-3, 0, 0}, 1});
    scene.parts.Add({1, {0, 0, 0}, 1});
    scene.parts.Add({2, {0, 0, 0}, 1});
    InstallRoot(StagePart(PartBody, 0, {{3, 0, 0}, {0, 3, 0}}, true));
    AttachAt(0, 0, StagePart(PartBody, 1, {}));
    AttachAt(0, 1, StagePart(PartBody, 2, {}));
    SelectPart(0, -1);
  }
  // One workshop drawing; returns the material of each part's subset.
  std::map<int, int> WorkshopFrame() {
    scene.rec().ClearCalls();
    DrawWeapon(playerWeapon, false, true, Camera.cameraEye, identityWorld);
    return scene.MaterialsBySubset();
  }

  WeaponScene scene;
};

TEST_F(WeaponDrawTest, LayoutOnlyCallDrawsNothingButLaysOutAndTurnsTheHoverBuffer) {
  Weapon& w = playerWeapon;
  w.cooldown = {3.0f, 0.5f, -2.0f};
  w.hoverA = 4, w.hoverB = 1, w.hoverPhase = true;
  for (WeaponPart& p : w.parts) p.hoverMark = true;
  const Matrix placement = MatrixTranslation(5, 0, 0);
  scene.rec().ClearCalls();

  DrawWeapon(w, true, false, {}, placement);

  EXPECT_TRUE(scene.rec().calls.empty());
  ExpectMatrixNear(w.world, placement);
  EXPECT_EQ(w.parts[0].worldPos, (Vec3{5, 0, 0}));
  EXPECT_EQ(w.parts[1].worldPos, (Vec3{8, 0, 0}));
  EXPECT_EQ(w.parts[2].worldPos, (Vec3{5, 3, 0}));
  for (const WeaponPart& p : w.parts) EXPECT_FALSE(p.hoverMark);
  EXPECT_EQ(w.cooldown, (std::array<float, 3>{3.0f, 0.5f, -2.0f}));
  // The slot read for highlighting (B, while the phase was true) is cleared, A is kept.
  EXPECT_EQ(w.hoverB, -1);
  EXPECT_EQ(w.hoverA, 4);
  EXPECT_FALSE(w.hoverPhase);
}

TEST_F(WeaponDrawTest, EveryDrawingIsOneCooldownTickWithoutALowerClamp) {
  struct Case {
    float start;
    int drawings;
    bool workshop;
    float expected;
  } cases[] = {
      {3.0f, 3, false, 0.0f},  {2.5f, 3, false, -0.5f}, {2.5f, 4, false, -0.5f},
      {0.4f, 1, false, -0.6f}, {0.0f, 2, false, 0.0f},  {3.0f, 2, true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " after " << c.drawings);
    playerWeapon.cooldown = {c.start, c.start, c.start};
    for (int i = 0; i < c.drawings; ++i)
      DrawWeapon(playerWeapon, false, c.workshop, Camera.cameraEye, identityWorld);
    for (float v : playerWeapon.cooldown) EXPECT_FLOAT_EQ(v, c.expected);
  }
}

TEST_F(WeaponDrawTest, HighlightFollowsTheMouseOneFrameLate) {
  CursorOn({3, 0, 0});  // over part 1
  EXPECT_EQ(WorkshopFrame()[1], MatPlain);
  EXPECT_EQ(WorkshopFrame()[1], MatHovered);
  EXPECT_EQ(WorkshopFrame()[1], MatHovered);
  FrameInput.cursorX = 5, FrameInput.cursorY = 5;  // empty space
  EXPECT_EQ(WorkshopFrame()[1], MatHovered);       // the last hit is still shown
  EXPECT_EQ(WorkshopFrame()[1], MatPlain);
  std::map<int, int> last = WorkshopFrame();
  EXPECT_EQ(last[0], MatSelected);
  EXPECT_EQ(last[1], MatPlain);
  EXPECT_EQ(last[2], MatPlain);
}

TEST_F(WeaponDrawTest, SelectedPartIsDrawnSelectedEvenUnderTheMouse) {
  // The workshop camera has arrived at the selected part: it looks from the eye plus the part's
  // position, and the pick starts its ray there.
  SelectPart(1, -1);
  LookFrom({3, 0, -15}, {3, 0, 0});
  Camera.cameraEye = {0, 0, -15};
  CursorOn({3, 0, 0});
  EXPECT_EQ(WorkshopFrame()[1], MatSelected);
  // The pick did see it: the slot this frame wrote (now the one to be read) names it.
  EXPECT_EQ(playerWeapon.hoverPhase ? playerWeapon.hoverB : playerWeapon.hoverA, 1);
  std::map<int, int> second = WorkshopFrame();
  EXPECT_EQ(second[1], MatSelected);
  EXPECT_EQ(second[0], MatPlain);
}

TEST_F(WeaponDrawTest, OutsideTheWorkshopNothingIsPickedHighlightedOrMarked) {
  CursorOn({3, 0, 0});
  for (int frame = 0; frame < 3; ++frame) {
    scene.rec().ClearCalls();
    DrawWeapon(playerWeapon, false, false, {}, identityWorld);
    for (const auto& [subset, material] : scene.MaterialsBySubset())
      EXPECT_EQ(material, MatPlain) << "subset " << subset;
    EXPECT_EQ(scene.MaterialsBySubset().size(), 3u);
    EXPECT_TRUE(scene.rec().Find(RecordedCall::SetTexture).empty());
    EXPECT_TRUE(scene.rec().Find(RecordedCall::LineDraw).empty());
  }
  EXPECT_EQ(playerWeapon.hoverA, -1);
  EXPECT_EQ(playerWeapon.hoverB, -1);
  EXPECT_FALSE(playerWeapon.markersValid);
  EXPECT_TRUE(playerWeapon.markers.empty());
}

TEST_F(WeaponDrawTest, RootIsDrawnAtThePlacementAndChildrenThroughTheirSlots) {
  const Matrix placement = MatrixRotationY(0.3f) * MatrixTranslation(1, 2, 3);
  scene.rec().ClearCalls();
  DrawWeapon(playerWeapon, false, false, {}, placement);
  auto draws = scene.rec().Find(RecordedCall::DrawSubset);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0]->index, 0);
  ExpectMatrixNear(draws[0]->matrix, placement);
  EXPECT_EQ(draws[1]->index, 1);
  ExpectMatrixNear(draws[1]->matrix, MatrixTranslation(3, 0, 0) * placement);
  EXPECT_EQ(draws[2]->index, 2);
  ExpectMatrixNear(draws[2]->matrix, MatrixTranslation(0, 3, 0) * placement);
  EXPECT_NEAR(playerWeapon.parts[1].worldPos.x, draws[1]->matrix(3, 0), 1e-6f);
}

TEST_F(WeaponDrawTest, MarkersAreRebuiltOnceAfterASelectionAndOverlaysDrawnEveryFrame) {
  WorkshopFrame();
  EXPECT_TRUE(playerWeapon.markersValid);
  ASSERT_EQ(playerWeapon.markers.size(), 2u);
  // A stale list is kept while the selection stands...
  playerWeapon.markers.pop_back();
  auto markerDraws = [&] {
    int n = 0;
    for (const RecordedCall* c : scene.rec().Find(RecordedCall::DrawSubset))
      if (c->object == &scene.quad) ++n;
    return n;
  };
  WorkshopFrame();
  EXPECT_EQ(markerDraws(), 1);
  // ... and a new selection rebuilds it.
  SelectPart(0, -1);
  WorkshopFrame();
  EXPECT_EQ(markerDraws(), 2);
}

// Billboard rows worked out by hand: the eye straight behind the point along -z, the camera
// upright, so F = (0, 0, -1), R = up x F = (-1, 0, 0), U = F x R = (0, 1, 0).
TEST(BillboardMatrix, FacesTheEyeWithRowsThatAreNotNormalised) {
  Matrix savedView = Camera.viewMatrix;
  Camera.viewMatrix = MatrixLookAtLH({0, 0, -15}, {0, 0, 0}, {0, 1, 0});
  Matrix m = BillboardMatrix({0, 0, -15}, {0, 0, 10}, {0, 1, 0});
  const float expected[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 10, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), expected[r][c], 1e-6f) << r << c;

  // Seen from above at 45 degrees, F leans against the camera's up u = (0, 0.7071, 0.7071):
  // F = (0, 0.7071, -0.7071), R = u x F = (-1, 0, 0) and U = F x R = (0, 0.7071, 0.7071). For a
  // point below the target F = (0, 0.8944, -0.4472) is no longer perpendicular to u:
  // |R| = sin(angle between u and F) = 0.9487.
  Camera.viewMatrix = MatrixLookAtLH({0, 10, -10}, {0, 0, 0}, {0, 1, 0});
  m = BillboardMatrix({0, 10, -10}, {0, 0, 0}, {0, 1, 0});
  EXPECT_NEAR(m(0, 0), -1, 1e-5f);
  EXPECT_NEAR(m(1, 1), 0.70710678f, 1e-5f);
  EXPECT_NEAR(m(1, 2), 0.70710678f, 1e-5f);
  EXPECT_NEAR(m(2, 1), 0.70710678f, 1e-5f);
  EXPECT_NEAR(m(2, 2), -0.70710678f, 1e-5f);
  m = BillboardMatrix({0, 10, -10}, {0, -10, 0}, {0, 1, 0});
  const float rowLength = std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1) + m(0, 2) * m(0, 2));
  EXPECT_NEAR(rowLength, 0.9486833f, 1e-5f);
  EXPECT_EQ(Row3(m), (Vec3{0, -10, 0}));
  Camera.viewMatrix = savedView;
}

}  // namespace
