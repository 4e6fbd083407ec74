#include "render/workshop_overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/weapon_draw.h"
#include "screens/workshop.h"
#include "support/game_buttons.h"
#include "weapon_scene.h"

namespace {

int Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// A marker as a comparable value.
struct Mark {
  float x, y, z;
  int code;
  bool operator==(const Mark&) const = default;
  bool operator<(const Mark& o) const {
    return std::tie(code, x, y, z) < std::tie(o.code, o.x, o.y, o.z);
  }
};

std::vector<Mark> SortedMarkers() {
  std::vector<Mark> out;
  for (const SlotMarker& m : playerWeapon.markers)
    out.push_back({m.x, m.y, m.z, static_cast<int>(m.code)});
  std::sort(out.begin(), out.end());
  return out;
}

// The stage's weapon: a root with one slot at (0, 0, -0.5), and on it
//   part 1, a body with free slots at +x, -x and -y and, at +y, part 2 (a kick);
//   or an emitter whose muzzle lies at the world origin.
// The camera looks from (0, 0, -15) at the origin: the origin is the screen centre (512, 384).
class OverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWorkshopButtons();
    InstallRoot(StagePart(PartBody, 0, {{0, 0, -0.5f}}, true));
  }
  void BuildBody() {
    AttachAt(0, 0, StagePart(PartBody, 1, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}));
    AttachAt(1, 2, StagePart(PartKick, 8, {}));
  }
  void BuildEmitter(bool enabled) {
    AttachAt(0, 0, StagePart(PartEmitter, 4, {{0, 0, 0.5f}}));
    playerWeapon.parts[1].enabled = enabled;
  }
  // A candidate in inventory slot 3 drawn with the given subset.
  void OfferCandidate(uint32_t subset) {
    PlayerItems.PlayerInventory.slots.resize(5);
    PlayerItems.PlayerInventory.slots[3].part.subset = subset;
    PlayerItems.partSlotIndices = {3};
  }
  // One workshop drawing, with its buttons, with the calls of this frame only.
  void Frame() {
    scene.rec().ClearCalls();
    DrawWorkshopWeapon(playerWeapon, {0, 0, -15});
  }
  // Textures set for the marker draws, in order.
  std::vector<int> MarkerIcons() {
    std::vector<int> out;
    const Texture* current = nullptr;
    for (const RecordedCall& c : scene.rec().calls) {
      if (c.kind == RecordedCall::SetTexture) current = static_cast<const Texture*>(c.object);
      if (c.kind == RecordedCall::DrawSubset && c.object == &scene.quad)
        for (int i = 0; i < 4; ++i)
          if (current == &scene.icons[i]) out.push_back(i);
    }
    return out;
  }
  bool PreviewDrawn() {
    for (const RecordedCall* c : scene.rec().Find(RecordedCall::DrawSubset))
      if (c->object == &scene.parts && SameMaterial(c->material, sceneMaterials[MatPreview]))
        return true;
    return false;
  }

  WeaponScene scene;
};

TEST_F(OverlaysTest, RootShowsItsSlotsOnlyAndNoRemoveButton) {
  SelectPart(0, -1);
  Frame();
  EXPECT_EQ(SortedMarkers(), (std::vector<Mark>{{0, 0, -0.5f, 3}}));
  EXPECT_EQ(MarkerIcons(), (std::vector<int>{3}));
  // A free slot: the preview buttons, but no remove button.
  auto texts = scene.rec().Texts();
  EXPECT_EQ(Count(texts, "-"), 0);
  EXPECT_EQ(Count(texts, "+"), 1);

  BuildBody();
  SelectPart(0, -1);
  Frame();
  EXPECT_EQ(SortedMarkers(), (std::vector<Mark>{{0, 0, -0.5f, 0}}));
  texts = scene.rec().Texts();
  EXPECT_EQ(Count(texts, "-"), 0);
  EXPECT_EQ(Count(texts, "+"), 0);
  EXPECT_FALSE(PreviewDrawn());
}

TEST_F(OverlaysTest, BodyShowsThreeFreeSlotsTheTakenOneAndItsOrigin) {
  BuildBody();
  SelectPart(1, -1);
  Frame();
  EXPECT_EQ(SortedMarkers(), (std::vector<Mark>{{0, 0, -0.5f, 0},
                                                {0, 1, -0.5f, 0},
                                                {-1, 0, -0.5f, 3},
                                                {0, -1, -0.5f, 3},
                                                {1, 0, -0.5f, 3}}));
  std::vector<int> icons = MarkerIcons();
  std::sort(icons.begin(), icons.end());
  EXPECT_EQ(icons, (std::vector<int>{0, 0, 3, 3, 3}));
  auto texts = scene.rec().Texts();
  EXPECT_EQ(Count(texts, "-"), 1);
  EXPECT_EQ(Count(texts, "Enabled") + Count(texts, "Disabled"), 0);
}

TEST_F(OverlaysTest, EmitterShowsMuzzleOriginLabelRemoveAndEnableButNoPreview) {
  BuildEmitter(true);
  OfferCandidate(7);
  SelectPart(1, -1);
  Frame();
  EXPECT_EQ(SortedMarkers(), (std::vector<Mark>{{0, 0, -0.5f, 0}, {0, 0, 0, 2}}));
  std::vector<int> icons = MarkerIcons();
  std::sort(icons.begin(), icons.end());
  EXPECT_EQ(icons, (std::vector<int>{0, 2}));
  EXPECT_FALSE(PreviewDrawn());
  // Label, then the remove and the enable button; no preview buttons.
  EXPECT_EQ(scene.rec().Texts(), (std::vector<std::string>{"Enabled", "-", "<"}));
  EXPECT_TRUE(GameButton("removePartButton").enabled);
  EXPECT_TRUE(GameButton("enableButton").enabled);
  EXPECT_FALSE(GameButton("addPartButton").enabled);
}

// The muzzle projects to the screen centre (512, 384); box, leader, text and button follow
// from there: box at x + 20 with width tw + 39, button at x + 60 + tw.
TEST_F(OverlaysTest, LabelAndEnableButtonSitByTheMuzzle) {
  struct Case {
    bool enabled;
    const char* text;
    const char* tooltip;
    int boxWidth, textRight;
    float buttonX;
  } cases[] = {
      {true, "Enabled", "Disable", 74, 587, 607},
      {false, "Disabled", "Enable", 79, 592, 612},
  };
  BuildEmitter(true);
  SelectPart(1, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    playerWeapon.parts[1].enabled = c.enabled;
    GameButton("enableButton").hovered = true;
    FrameInput.cursorX = 700, FrameInput.cursorY = 500;
    Frame();
    const std::vector<Segment> lines = Segments(scene.rec());
    ASSERT_GE(lines.size(), 6u);
    const int right = 532 + c.boxWidth;
    const std::vector<Segment> label(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(label, (std::vector<Segment>{{532, 414, right, 414, 20, 0x44000000u},
                                           {531, 424, right + 1, 424, 2, 0xFFFFFFFFu},
                                           {right, 424, right, 404, 2, 0xFFFFFFFFu},
                                           {531, 404, right + 1, 404, 2, 0xFFFFFFFFu},
                                           {532, 404, 532, 424, 2, 0xFFFFFFFFu},
                                           {512, 384, 532, 404, 3, 0xFFFFFFFFu}}));
    auto texts = scene.rec().Find(RecordedCall::DrawText);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0]->text, c.text);
    EXPECT_EQ(texts[0]->number, 20.0f);  // the large font
    EXPECT_EQ(texts[0]->value, 0x101u);
    EXPECT_EQ(texts[0]->count, 0xFFFFFFFFu);
    EXPECT_EQ(texts[0]->rect.left, 549);
    EXPECT_EQ(texts[0]->rect.top, 405);
    EXPECT_EQ(texts[0]->rect.right, c.textRight);
    EXPECT_EQ(texts[0]->rect.bottom, 768);
    EXPECT_FLOAT_EQ(GameButton("enableButton").x, c.buttonX);
    EXPECT_FLOAT_EQ(GameButton("enableButton").y, 424);
    EXPECT_FLOAT_EQ(GameButton("removePartButton").x,
                    522);  // the emitter's origin is on the axis too
    EXPECT_FLOAT_EQ(GameButton("removePartButton").y, 414);
    EXPECT_EQ(scene.rec().Texts().back(), c.tooltip);
    // The markers are drawn after the label, over it (they have no depth test).
    const std::vector<RecordedCall>& calls = scene.rec().calls;
    size_t labelText = 0, firstMarker = 0;
    for (size_t k = 0; k < calls.size(); ++k) {
      if (!labelText && calls[k].kind == RecordedCall::DrawText) labelText = k;
      if (!firstMarker && calls[k].kind == RecordedCall::DrawSubset &&
          calls[k].object == markerQuadMesh)
        firstMarker = k;
    }
    ASSERT_GT(labelText, 0u);
    ASSERT_GT(firstMarker, 0u);
    EXPECT_GT(firstMarker, labelText);
  }
}

// With a part on the muzzle there is no code-2 marker: the label hangs at the emitter's origin.
TEST_F(OverlaysTest, LabelOfAnEmitterWithATakenMuzzleHangsAtItsOrigin) {
  playerWeapon = Weapon{};
  InstallRoot(StagePart(PartBody, 0, {{3, 0, 0}}, true));
  AttachAt(0, 0, StagePart(PartEmitter, 4, {{0, 0, 0.5f}}));
  AttachAt(1, 0, StagePart(PartKick, 8, {}));
  SelectPart(1, -1);
  Frame();
  const Vec2 origin = ProjectToScreen({3, 0, 0});
  const std::vector<Segment> lines = Segments(scene.rec());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[5].x1, static_cast<int>(origin.x));
  EXPECT_EQ(lines[5].y1, static_cast<int>(origin.y));
  EXPECT_FLOAT_EQ(GameButton("enableButton").x, origin.x + 95);
}

TEST_F(OverlaysTest, ProjectionOfPointsAndOfPointsBehindTheCamera) {
  struct Case {
    Vec3 point;
    float x, y;
  } cases[] = {
      {{0, 0, 0}, 512, 384},
      // x = 512 x (1 + 3 / (15 x tan(pi / 8) x 4 / 3))
      {{3, 0, 0}, 697.41162f, 384},
      {{0, 0, -20}, -1000, -1000},
      {{0, 5, -15.5f}, -1000, -1000},
  };
  for (const Case& c : cases) {
    Vec2 p = ProjectToScreen(c.point);
    EXPECT_NEAR(p.x, c.x, 1e-3f);
    EXPECT_NEAR(p.y, c.y, 1e-3f);
  }
}

TEST_F(OverlaysTest, BehindTheCameraLabelAndButtonsGoOffScreen) {
  BuildEmitter(true);
  SelectPart(1, -1);
  LookFrom({0, 0, -15}, {0, 0, -30});  // turned away from the weapon
  Frame();
  const std::vector<Segment> lines = Segments(scene.rec());
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], (Segment{-980, -970, -906, -970, 20, 0x44000000u}));
  EXPECT_FLOAT_EQ(GameButton("removePartButton").x, -990);
  EXPECT_FLOAT_EQ(GameButton("removePartButton").y, -970);
  EXPECT_FLOAT_EQ(GameButton("enableButton").x, -905);
  EXPECT_FLOAT_EQ(GameButton("enableButton").y, -960);
}

TEST_F(OverlaysTest, SkippedButtonsKeepTheirFlagAndPlace) {
  BuildEmitter(true);
  SelectPart(1, -1);
  Frame();
  const float x = GameButton("enableButton").x, y = GameButton("enableButton").y;
  ASSERT_TRUE(GameButton("enableButton").enabled);
  SelectPart(0, -1);  // the root: its one slot is taken
  Frame();
  EXPECT_TRUE(GameButton("enableButton").enabled);
  EXPECT_EQ(GameButton("enableButton").x, x);
  EXPECT_EQ(GameButton("enableButton").y, y);
  EXPECT_TRUE(GameButton("removePartButton").enabled);
  EXPECT_TRUE(scene.rec().Texts().empty());  // nothing of them is drawn
}

// The preview of a candidate at the body's slot +x, turned by 8 steps (a quarter turn about the
// slot's Y axis): rows (0, 0, -1), (0, 1, 0), (1, 0, 0), origin (1, 0, -0.5).
TEST_F(OverlaysTest, PreviewShowsTheCandidateTurnedAtTheChosenSlot) {
  BuildBody();
  OfferCandidate(7);
  SelectPart(1, -1);
  SlotChoice.freeSlotCursor = 0;
  Workshop.previewRotation = 8;
  Frame();
  const RecordedCall* preview = nullptr;
  size_t previewAt = 0;
  for (size_t i = 0; i < scene.rec().calls.size(); ++i) {
    const RecordedCall& c = scene.rec().calls[i];
    if (c.kind == RecordedCall::DrawSubset && c.object == &scene.parts &&
        SameMaterial(c.material, sceneMaterials[MatPreview]))
      preview = &c, previewAt = i;
  }
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->index, 7);
  const float expected[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 0, -0.5f, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(preview->matrix(r, c), expected[r][c], 1e-6f);
  // The plain material is set right after it.
  bool plainAfter = false;
  for (size_t i = previewAt + 1; i < scene.rec().calls.size(); ++i)
    if (scene.rec().calls[i].kind == RecordedCall::SetMaterial) {
      plainAfter = SameMaterial(scene.rec().calls[i].material, sceneMaterials[MatPlain]);
      break;
    }
  EXPECT_TRUE(plainAfter);

  // The five buttons around the preview's origin.
  const Vec2 s = ProjectToScreen({1, 0, -0.5f});
  struct Placed {
    const Button& button;
    float dx, dy;
  } placed[] = {{GameButton("addPartButton"), 21, 21},
                {GameButton("rotateLeftButton"), -21, 41},
                {GameButton("rotateRightButton"), 0, 41},
                {GameButton("nextPartButton"), -42, 21},
                {GameButton("previousPartButton"), -42, 1}};
  for (const Placed& p : placed) {
    EXPECT_TRUE(p.button.enabled) << p.button.label;
    EXPECT_FLOAT_EQ(p.button.x, s.x + p.dx) << p.button.label;
    EXPECT_FLOAT_EQ(p.button.y, s.y + p.dy) << p.button.label;
  }
}

TEST_F(OverlaysTest, ButtonsAreDrawnInTableOrderThenTheirTooltips) {
  BuildBody();
  OfferCandidate(7);
  SelectPart(1, -1);
  for (Button* b : {&GameButton("removePartButton"), &GameButton("addPartButton"),
                    &GameButton("rotateLeftButton"), &GameButton("rotateRightButton"),
                    &GameButton("nextPartButton"), &GameButton("previousPartButton"),
                    &GameButton("enableButton")})
    b->enabled = true, b->hovered = true;
  FrameInput.cursorX = 10, FrameInput.cursorY = 700;
  Frame();
  EXPECT_EQ(
      scene.rec().Texts(),
      (std::vector<std::string>{"-", "Remove current part", "+", "<", ">", "N", "P", "Add part",
                                "Rotate left", "Rotate right", "Next part", "Previous part"}));
}

TEST_F(OverlaysTest, WithoutACandidateThePreviewDrawsNothingButItsButtonsStay) {
  BuildBody();
  SelectPart(1, -1);
  Frame();
  EXPECT_FALSE(PreviewDrawn());
  EXPECT_EQ(Count(scene.rec().Texts(), "+"), 1);

  // A cursor past the end of the list is read wrapped.
  OfferCandidate(9);
  Workshop.candidateCursor = 3;
  Frame();
  ASSERT_TRUE(PreviewDrawn());
}

// Markers straight ahead of the eye at 100 and at 10 units: scale 1.5 and 0.15, turned to face
// the eye (the half turn cancels the billboard's mirror), the farther one drawn first, over
// everything and unlit.
TEST_F(OverlaysTest, MarkersAreSortedFarFirstAndSizedByDistance) {
  playerWeapon.markers = {{0, 0, -5, 3}, {0, 0, 85, 2}};
  scene.rec().ClearCalls();
  DrawSlotMarkers(playerWeapon, {0, 0, -15});
  std::vector<const RecordedCall*> draws;
  for (const RecordedCall* c : scene.rec().Find(RecordedCall::DrawSubset)) draws.push_back(c);
  ASSERT_EQ(draws.size(), 2u);
  struct Expected {
    float scale, z;
  } expected[] = {{1.5f, 85}, {0.15f, -5}};
  for (int i = 0; i < 2; ++i) {
    const Matrix& m = draws[i]->matrix;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(m(r, c), r == c ? expected[i].scale : 0.0f, 1e-5f) << i << r << c;
    EXPECT_NEAR(m(3, 2), expected[i].z, 1e-5f);
    EXPECT_EQ(draws[i]->index, 0);
  }
  EXPECT_EQ(MarkerIcons(), (std::vector<int>{2, 3}));
  EXPECT_EQ(playerWeapon.markers[0].z, 85);  // sorted in place

  // States: depth test and lighting off around the draws, back on and no texture afterwards.
  std::vector<std::pair<int, uint32_t>> states;
  for (const RecordedCall* c : scene.rec().Find(RecordedCall::SetRenderState))
    states.push_back({c->index, c->value});
  const int z = static_cast<int>(RenderState::ZEnable), l = static_cast<int>(RenderState::Lighting);
  EXPECT_EQ(states, (std::vector<std::pair<int, uint32_t>>{{z, 0}, {l, 0}, {z, 1}, {l, 1}}));
  EXPECT_EQ(scene.rec().calls.back().kind, RecordedCall::SetTexture);
  EXPECT_EQ(scene.rec().calls.back().object, nullptr);
}

TEST_F(OverlaysTest, AxesAreThreeColouredLinesFromTheOrigin) {
  scene.rec().ClearCalls();
  DrawAxes({1, 2, 3}, 3.0f);
  auto lines = scene.rec().Find(RecordedCall::DrawPrimitives);
  ASSERT_EQ(lines.size(), 3u);
  struct Axis {
    Vec3 to;
    uint32_t colour;
  } axes[] = {{{4, 2, 3}, 0xFFFF0000u}, {{1, 5, 3}, 0xFF00FF00u}, {{1, 2, 6}, 0xFF0000FFu}};
  for (int i = 0; i < 3; ++i) {
    const RecordedCall& c = *lines[i];
    EXPECT_EQ(c.index, static_cast<int>(PrimitiveType::LineStrip));
    EXPECT_EQ(c.value, 0x42u);
    EXPECT_EQ(c.count, 1u);
    ASSERT_EQ(c.data.size(), 8u);
    uint32_t c0, c1;
    std::memcpy(&c0, &c.data[3], 4);
    std::memcpy(&c1, &c.data[7], 4);
    EXPECT_EQ((Vec3{c.data[0], c.data[1], c.data[2]}), (Vec3{1, 2, 3}));
    EXPECT_EQ((Vec3{c.data[4], c.data[5], c.data[6]}), axes[i].to);
    EXPECT_EQ(c0, axes[i].colour);
    EXPECT_EQ(c1, axes[i].colour);
    EXPECT_EQ(c.object, nullptr);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(c.matrix(r, k), r == k ? 1.0f : 0.0f);
  }
  // Lighting off for each line and on again; the depth test is left alone.
  std::vector<uint32_t> lighting;
  for (const RecordedCall* c : scene.rec().Find(RecordedCall::SetRenderState)) {
    EXPECT_EQ(c->index, static_cast<int>(RenderState::Lighting));
    lighting.push_back(c->value);
  }
  EXPECT_EQ(lighting, (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));
}

TEST_F(OverlaysTest, LineColoursArePackedPerEnd) {
  scene.rec().ClearCalls();
  // 0.5 -> 128, above 1 -> 255, below 0 -> 0, 0.25 -> 64.
  DrawLine3D({0, 0, 0}, {1, 1, 1}, {0.5f, 1.2f, -0.1f, 0.25f}, {1, 1, 1, 1});
  auto lines = scene.rec().Find(RecordedCall::DrawPrimitives);
  ASSERT_EQ(lines.size(), 1u);
  uint32_t c0, c1;
  std::memcpy(&c0, &lines[0]->data[3], 4);
  std::memcpy(&c1, &lines[0]->data[7], 4);
  EXPECT_EQ(c0, 0x4080FF00u);
  EXPECT_EQ(c1, 0xFFFFFFFFu);
}

}  // namespace
