#include "screens/workshop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "model/inventory.h"
#include "model/weapon.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "render/picking.h"
#include "render/weapon_draw.h"
#include "render/workshop_overlays.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "ui/button.h"

namespace {

// Indices of the starting weapon.
constexpr uint32_t kBody01 = 1, kBody02 = 2, kLaser = 8, kRifleBarrel = 9;

// The workshop's seven buttons (looked up when a test runs: the screens' tables are filled when
// the program starts).
std::array<Button*, 7> WorkshopButtons() {
  return {&GameButton("removePartButton"), &GameButton("addPartButton"),
          &GameButton("rotateLeftButton"), &GameButton("rotateRightButton"),
          &GameButton("nextPartButton"),   &GameButton("previousPartButton"),
          &GameButton("enableButton")};
}

bool Inside(const Button& b, int x, int y) {
  return b.x <= x && x <= b.x + b.width && b.y - b.height <= y && y <= b.y;
}

// The real game with its generated content, entered into the workshop: the set-up pass has run,
// then one workshop frame.
class WorkshopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorkshop();
    ASSERT_TRUE(game.Start());
    ASSERT_FALSE(weaponPartsMesh->Empty()) << "the generated weap_parts.x is needed";
    GameState.gamePhase = PhaseWorkshop;
    GameState.phaseChanged = true;
    ASSERT_TRUE(game.Pass());  // set-up pass
    ASSERT_TRUE(game.Pass());
  }
  void TearDown() override { ResetWorkshop(); }

  // Passes until the camera has settled on the selected part (80 % of the way per 16 ms frame).
  void Settle() { game.Passes(30); }
  // One pass with the left button going down at (x, y), then one with it let go.
  void ClickAt(int x, int y) {
    game.platform.SetCursor(x, y);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    ASSERT_TRUE(game.Pass());
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    ASSERT_TRUE(game.Pass());
  }
  void Click(const Button& b) {
    ClickAt(static_cast<int>(b.x) + b.width / 2, static_cast<int>(b.y) - b.height / 2);
  }
  // One pass with the given keys held, then one with them released.
  void Tap(std::initializer_list<int> keys) {
    for (int k : keys) game.platform.SetKeyHeld(k, true);
    ASSERT_TRUE(game.Pass());
    for (int k : keys) game.platform.SetKeyHeld(k, false);
    ASSERT_TRUE(game.Pass());
  }
  // Turns the camera by a quarter turn with the right button held: from the front only body 02
  // and its parts are seen, from the left side body 01 lies open.
  void LookFromTheLeft() {
    game.platform.SetKeyHeld(key::kRightMouse, true);
    game.platform.MoveMouse(196, 0);  // yaw 3 pi / 2 - 196 x 2 x 0.004 = pi
    ASSERT_TRUE(game.Pass());
    game.platform.SetKeyHeld(key::kRightMouse, false);
    Settle();
  }
  // Selects a part the way the workshop's own steps do, then lets the camera arrive.
  void Select(uint32_t part) {
    Workshop.workshopSelection = static_cast<int32_t>(part);
    Settle();
    ASSERT_EQ(playerWeapon.selectedPart, part);
  }
  // A pixel where the given part is the nearest one under the cursor and no workshop button
  // lies; searched around the part's projected origin.
  bool PixelOnPart(uint32_t part, int* x, int* y) {
    const Vec3 origin = Camera.cameraEye + playerWeapon.parts[playerWeapon.selectedPart].worldPos;
    const Vec2 centre = ProjectToScreen(playerWeapon.parts[part].worldPos);
    for (int r = 0; r <= 80; r += 2) {
      for (int dy = -r; dy <= r; dy += 2) {
        for (int dx = -r; dx <= r; dx += 2) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          const int px = static_cast<int>(centre.x) + dx, py = static_cast<int>(centre.y) + dy;
          if (py < 100) continue;  // the menu bar
          bool onButton = false;
          for (const Button* b : WorkshopButtons()) onButton = onButton || Inside(*b, px, py);
          if (onButton) continue;
          float best = 100000.0f;
          int nearest = -1;
          for (uint32_t j = 0; j < playerWeapon.parts.size(); ++j) {
            const float d = PickSubset(playerWeapon.parts[j].subset, origin, 1024, 768, px, py,
                                       PartWorldMatrix(j));
            if (d != 0 && d <= best) best = d, nearest = static_cast<int>(j);
          }
          if (nearest == static_cast<int>(part)) {
            *x = px, *y = py;
            return true;
          }
        }
      }
    }
    return false;
  }
  // Position in partSlotIndices of the part item with this name.
  int CandidateNamed(const std::string& name) {
    for (size_t i = 0; i < PlayerItems.partSlotIndices.size(); ++i)
      if (InventorySlot(PlayerItems.PlayerInventory, PlayerItems.partSlotIndices[i]).name == name)
        return static_cast<int>(i);
    ADD_FAILURE() << "no part item " << name;
    return 0;
  }
  bool Drawn(const std::string& label) {
    auto texts = game.device()->Texts();
    return std::find(texts.begin(), texts.end(), label) != texts.end();
  }
  // The translation of the preview drawn in the last pass; false when none was drawn.
  bool PreviewOrigin(Vec3* out) {
    bool found = false;
    for (const RecordedCall* c : game.device()->Find(RecordedCall::DrawSubset)) {
      if (c->object != weaponPartsMesh) continue;
      if (c->material.diffuse.a != sceneMaterials[MatPreview].diffuse.a) continue;
      *out = {c->matrix(3, 0), c->matrix(3, 1), c->matrix(3, 2)};
      found = true;
    }
    return found;
  }
  void Frame() {
    game.device()->ClearCalls();
    ASSERT_TRUE(game.Pass());
  }
  static void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  // Where slot k of part p hangs in the world.
  static Vec3 SlotPoint(uint32_t p, uint32_t k) {
    Matrix m = playerWeapon.parts[p].slots[k].transform * PartWorldMatrix(p);
    return {m(3, 0), m(3, 1), m(3, 2)};
  }

  ScriptedGame game{kTestSettings, true};
};

TEST_F(WorkshopTest, FrameDrawsGradientAxesWeaponAndMenuBarWithTheHeadLight) {
  Frame();
  const auto prims = game.device()->Find(RecordedCall::DrawPrimitives);
  ASSERT_GE(prims.size(), 4u);
  // The gradient: dark blue at the top corners, light blue at the bottom ones.
  uint32_t corners[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&corners[i], &prims[0]->data[5 * i + 4], 4);
  EXPECT_EQ(corners[0], 0xFF000099u);
  EXPECT_EQ(corners[1], 0xFF000099u);
  EXPECT_EQ(corners[2], 0xFF148AFFu);
  EXPECT_EQ(corners[3], 0xFF148AFFu);
  // Then the three axes of length 3 at home.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(prims[i]->index, static_cast<int>(PrimitiveType::LineStrip));
    EXPECT_FLOAT_EQ(prims[i]->data[4 + (i - 1)], 3.0f);
  }
  // The light points the way the camera looks: from the eye at -z towards +z.
  const auto lights = game.device()->Find(RecordedCall::SetLight);
  ASSERT_FALSE(lights.empty());
  EXPECT_EQ(lights[0]->index, 0);
  EXPECT_NEAR(lights[0]->light.direction.x, 0, 1e-4f);
  EXPECT_NEAR(lights[0]->light.direction.z, 15, 1e-4f);
  // Every part is drawn, the root selected.
  int partDraws = 0;
  for (const RecordedCall* c : game.device()->Find(RecordedCall::DrawSubset))
    if (c->object == weaponPartsMesh) ++partDraws;
  EXPECT_EQ(partDraws, 12);
  // The menu bar's background: its top-left corner first.
  const RecordedCall* bar = nullptr;
  for (const RecordedCall* c : prims)
    if (c->object == ContentTexture("bg_flip.png")) bar = c;
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->data[0], 512 - 150);
  EXPECT_FLOAT_EQ(bar->data[1], 94 - 95);
}

// After the set-up the root is selected and its one slot is taken: no preview, no preview
// buttons, no remove button.
TEST_F(WorkshopTest, OnEntryTheRootIsSelectedWithoutFreeSlots) {
  Frame();
  EXPECT_EQ(playerWeapon.selectedPart, 0u);
  EXPECT_TRUE(SlotChoice.freeSlots.empty());
  Vec3 preview;
  EXPECT_FALSE(PreviewOrigin(&preview));
  for (const char* label : {"+", "<", ">", "N", "P", "-"}) EXPECT_FALSE(Drawn(label)) << label;
}

TEST_F(WorkshopTest, ClickOnAPartSelectsItAndAClickOnNothingKeepsTheSelection) {
  LookFromTheLeft();
  int x = 0, y = 0;
  ASSERT_TRUE(PixelOnPart(kBody01, &x, &y));
  // The cursor arrives and presses in the same frame: the click reads this frame's pick.
  game.platform.SetCursor(x, y);
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(Workshop.workshopSelection, static_cast<int32_t>(kBody01));
  game.platform.SetKeyHeld(key::kLeftMouse, false);
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(playerWeapon.selectedPart, kBody01);  // the weapon follows in the next frame

  ClickAt(5, 760);
  EXPECT_EQ(Workshop.workshopSelection, static_cast<int32_t>(kBody01));
}

TEST_F(WorkshopTest, HeldRightArrowTurnsOnceUntilAllArrowsWereUp) {
  game.platform.SetKeyHeld(key::kRight, true);
  game.Passes(10);
  EXPECT_EQ(Workshop.previewRotation, 1);
  game.platform.SetKeyHeld(key::kRight, false);
  ASSERT_TRUE(game.Pass());
  game.platform.SetKeyHeld(key::kRight, true);
  game.Passes(3);
  EXPECT_EQ(Workshop.previewRotation, 2);
  // Right let go and left pressed in the same frame: not all arrows were up, nothing happens.
  game.platform.SetKeyHeld(key::kRight, false);
  Tap({key::kLeft});
  EXPECT_EQ(Workshop.previewRotation, 2);
  Tap({key::kLeft});
  EXPECT_EQ(Workshop.previewRotation, 1);
}

// With the console open the keys type into it: W A S D E Q do not move the camera's target and
// the arrows and Ctrl keys do not turn, choose or move anything. Closed again, they act.
TEST_F(WorkshopTest, KeysTypedIntoTheConsoleDoNotWorkTheWorkshop) {
  ASSERT_EQ(PlayerItems.partSlotIndices.size(), 11u);
  game.platform.PressKey(key::kBackslash, '\\');
  game.platform.ReleaseKey(key::kBackslash);
  ASSERT_TRUE(game.Pass());
  ASSERT_TRUE(GameState.consoleOpen);
  const Vec3 target = Camera.cameraTarget;
  const int8_t slotCursor = SlotChoice.freeSlotCursor;
  for (int k : {int{'W'}, int{'A'}, int{'E'}, int{'Q'}, key::kRight, key::kUp, key::kLeftControl}) {
    SCOPED_TRACE(k);
    game.platform.SetKeyHeld(k, true);
    game.Passes(5);
    game.platform.SetKeyHeld(k, false);
    ASSERT_TRUE(game.Pass());
  }
  EXPECT_EQ(Camera.cameraTarget, target);
  EXPECT_EQ(Workshop.previewRotation, 0);
  EXPECT_EQ(Workshop.candidateCursor, 0);
  EXPECT_EQ(SlotChoice.freeSlotCursor, slotCursor);

  game.platform.TypeText("\x1b");
  ASSERT_TRUE(game.Pass());
  ASSERT_FALSE(GameState.consoleOpen);
  game.platform.SetKeyHeld('E', true);
  game.platform.SetKeyHeld(key::kRight, true);
  game.Passes(5);
  game.platform.SetKeyHeld('E', false);
  game.platform.SetKeyHeld(key::kRight, false);
  EXPECT_GT(Camera.cameraTarget.y, target.y);
  EXPECT_EQ(Workshop.previewRotation, 1);
}

TEST_F(WorkshopTest, ArrowLatchSpansAllFourKeys) {
  ASSERT_EQ(PlayerItems.partSlotIndices.size(), 11u);
  game.platform.SetKeyHeld(key::kLeft, true);
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(Workshop.previewRotation, -1);
  game.platform.SetKeyHeld(key::kUp, true);  // a second arrow while the first is held
  game.Passes(2);
  game.platform.SetKeyHeld(key::kLeft, false);  // up is still held
  game.Passes(2);
  EXPECT_EQ(Workshop.candidateCursor, 0);
  game.platform.SetKeyHeld(key::kUp, false);  // all four up in one frame
  ASSERT_TRUE(game.Pass());
  Tap({key::kUp});
  EXPECT_EQ(Workshop.candidateCursor, 10);  // 0 - 1 wrapped over the eleven candidates
  Tap({key::kDown});
  EXPECT_EQ(Workshop.candidateCursor, 0);
  EXPECT_EQ(Workshop.previewRotation, -1);
}

// Body 01 keeps slots 1 and 2 free; the preview stands at slot 1, left Ctrl moves it to slot 2
// and, wrapping, back to slot 1. Right Ctrl goes the other way.
TEST_F(WorkshopTest, CtrlKeysWalkTheFreeSlotsOfBody01) {
  Select(kBody01);
  EXPECT_EQ(SlotChoice.freeSlots, (std::vector<uint8_t>{1, 2}));
  struct Step {
    int key;
    int8_t cursor;
    uint32_t slot;
  } steps[] = {{0, 0, 1},
               {key::kLeftControl, 1, 2},
               {key::kLeftControl, 0, 1},
               {key::kRightControl, 1, 2},
               {key::kRightControl, 0, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "cursor " << int{s.cursor});
    if (s.key) Tap({s.key});
    EXPECT_EQ(SlotChoice.freeSlotCursor, s.cursor);
    Frame();
    Vec3 preview;
    ASSERT_TRUE(PreviewOrigin(&preview));
    ExpectNear(preview, SlotPoint(kBody01, s.slot));
  }
  // Both Ctrl keys share one latch: holding left and adding right moves once.
  game.platform.SetKeyHeld(key::kLeftControl, true);
  game.Passes(2);
  game.platform.SetKeyHeld(key::kRightControl, true);
  game.Passes(2);
  game.platform.SetKeyHeld(key::kLeftControl, false);
  game.platform.SetKeyHeld(key::kRightControl, false);
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(SlotChoice.freeSlotCursor, 1);
}

// The preview buttons act on the candidate cursor and the rotation; with candidates [3, 4, 5]
// and the cursor at 0, "Next part" gives 2 and "Previous part" then 0.
TEST_F(WorkshopTest, PreviewButtonsMoveTheCandidateAndTheRotation) {
  PlayerItems.partSlotIndices = {3, 4, 5};
  Select(kBody01);
  struct Case {
    Button* button;
    int8_t cursor;
    float rotation;
  } cases[] = {{&GameButton("nextPartButton"), 2, 0},     {&GameButton("previousPartButton"), 0, 0},
               {&GameButton("previousPartButton"), 1, 0}, {&GameButton("rotateRightButton"), 1, 1},
               {&GameButton("rotateLeftButton"), 1, 0},   {&GameButton("rotateLeftButton"), 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->label);
    Click(*c.button);
    EXPECT_EQ(Workshop.candidateCursor, c.cursor);
    EXPECT_EQ(Workshop.previewRotation, c.rotation);
    EXPECT_EQ(Workshop.workshopSelection,
              static_cast<int32_t>(kBody01));  // no click went to the weapon
  }
}

// "Weapon body 02" at body 01's slot 2: the new body is selected with its slot 0 chosen, all
// seven slots free, and the preview at the unchanged cursor's slot.
TEST_F(WorkshopTest, AttachingBody02SelectsItWithItsFirstSlotChosen) {
  Select(kBody01);
  Tap({key::kLeftControl});  // slot 2
  Workshop.candidateCursor = static_cast<int8_t>(CandidateNamed("Weapon body 02"));
  Settle();
  Click(GameButton("addPartButton"));
  ASSERT_EQ(playerWeapon.parts.size(), 13u);
  const uint32_t added = 12;
  EXPECT_EQ(playerWeapon.parts[added].parentIndex, kBody01);
  EXPECT_EQ(playerWeapon.parts[added].parentSlot, 2u);
  EXPECT_EQ(playerWeapon.parts[added].subset, 2u);
  EXPECT_EQ(Workshop.workshopSelection, static_cast<int32_t>(added));
  EXPECT_EQ(playerWeapon.selectedPart, added);
  EXPECT_TRUE(playerWeapon.parts[added].slots[0].chosen);
  EXPECT_EQ(SlotChoice.freeSlots, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(SlotChoice.freeSlotCursor, 1);
  // The item stays in the inventory.
  EXPECT_EQ(PlayerItems.partSlotIndices.size(), 11u);
  Settle();
  Frame();
  Vec3 preview;
  ASSERT_TRUE(PreviewOrigin(&preview));
  ExpectNear(preview, SlotPoint(added, 1));
}

// A part's world position is known from the moment it is attached: in the frame after the
// click the focus eases towards the new part (the next frame's drawing confirms the place), not
// towards the origin, and the buttons by it do not jump there and back.
TEST_F(WorkshopTest, TheFocusGoesStraightForANewPart) {
  Select(kBody01);
  Tap({key::kLeftControl});  // slot 2
  Workshop.candidateCursor = static_cast<int8_t>(CandidateNamed("Weapon body 02"));
  Settle();
  const Button& add = GameButton("addPartButton");
  game.platform.SetCursor(static_cast<int>(add.x) + add.width / 2,
                          static_cast<int>(add.y) - add.height / 2);
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  ASSERT_TRUE(game.Pass());
  game.platform.SetKeyHeld(key::kLeftMouse, false);
  ASSERT_EQ(playerWeapon.parts.size(), 13u);
  const Vec3 attached = playerWeapon.parts[12].worldPos;
  const Matrix world = PartWorldMatrix(12);
  ExpectNear(attached, Vec3{world.m[3][0], world.m[3][1], world.m[3][2]});
  const Vec3 before = Camera.workshopFocus;
  std::vector<float> addX;
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(game.Pass());
    addX.push_back(add.x);
  }
  ExpectNear(playerWeapon.parts[12].worldPos, attached);  // the drawing found the same place
  // Four frames of 80 % each: 0.2^4 of the way is left.
  ExpectNear(Camera.workshopFocus, attached + (before - attached) * 0.0016f, 1e-3f);
  for (size_t i = 1; i < addX.size(); ++i)
    EXPECT_LE(std::abs(addX[i] - addX.back()), std::abs(addX[i - 1] - addX.back()) + 0.5f);
}

// "Sniper scope" has no slots: it is selected by the next frame's step, and with no free slot
// the add buttons go.
TEST_F(WorkshopTest, AttachingTheScopeSelectsItAndHidesTheAddButtons) {
  Select(kBody01);
  Workshop.candidateCursor = static_cast<int8_t>(CandidateNamed("Sniper scope"));
  Settle();
  Click(GameButton("addPartButton"));
  ASSERT_EQ(playerWeapon.parts.size(), 13u);
  EXPECT_EQ(Workshop.workshopSelection, 12);
  EXPECT_EQ(playerWeapon.selectedPart, 12u);
  EXPECT_TRUE(SlotChoice.freeSlots.empty());
  Frame();
  Vec3 preview;
  EXPECT_FALSE(PreviewOrigin(&preview));
  EXPECT_FALSE(Drawn("+"));
  EXPECT_TRUE(Drawn("-"));
}

// Without any candidate "Add part" attaches nothing and the selection stays where it was.
TEST_F(WorkshopTest, AddWithoutCandidatesAttachesNothing) {
  PlayerItems.partSlotIndices.clear();
  Select(kBody01);
  Frame();
  ASSERT_TRUE(Drawn("+"));
  Click(GameButton("addPartButton"));
  EXPECT_EQ(playerWeapon.parts.size(), 12u);
  EXPECT_EQ(Workshop.workshopSelection, static_cast<int32_t>(kBody01));
  EXPECT_EQ(playerWeapon.selectedPart, kBody01);
}

// A hidden button keeps reacting at its last place: the enable button, last placed by the LASER
// barrel, flips whatever part is selected now.
TEST_F(WorkshopTest, HiddenEnableButtonStillFlipsTheSelectedPart) {
  Select(kLaser);
  Select(kBody01);
  Frame();
  ASSERT_FALSE(Drawn("Enabled"));
  ASSERT_FALSE(playerWeapon.parts[kBody01].enabled);
  Click(GameButton("enableButton"));
  EXPECT_TRUE(playerWeapon.parts[kBody01].enabled);
  EXPECT_TRUE(playerWeapon.parts[kLaser].enabled);
}

// Body 02 carries seven parts of the starting weapon with itself; the assault rifle barrel goes
// with it, so channel 0 is left with its type and its magazine and no emitter.
TEST_F(WorkshopTest, RemovingBody02RemovesSevenPartsAndEmptiesChannel0) {
  Select(kBody02);
  Settle();
  Click(GameButton("removePartButton"));
  EXPECT_EQ(playerWeapon.parts.size(), 5u);
  EXPECT_EQ(Workshop.workshopSelection, static_cast<int32_t>(kBody01));
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(playerWeapon.selectedPart, kBody01);
  EXPECT_TRUE(playerWeapon.channelEmitters[0].empty());
  EXPECT_EQ(playerWeapon.channelType[0], 0);
  EXPECT_EQ(playerWeapon.channelSources[0], (std::vector<uint8_t>{4}));  // the magazine, moved down
  EXPECT_EQ(playerWeapon.parts[4].kind, PartSource);

  // With the root selected "remove" takes nothing away and keeps the root.
  Select(0);
  Click(GameButton("removePartButton"));  // the button keeps its last place while hidden
  EXPECT_EQ(playerWeapon.parts.size(), 5u);
  EXPECT_EQ(Workshop.workshopSelection, 0);
}

// Disabling keeps the barrel in its channel; enabling binds the channel again, which restores
// the interval from the barrel's fire interval.
TEST_F(WorkshopTest, DisablingAndEnablingTheRifleBarrel) {
  Select(kRifleBarrel);
  Settle();
  ASSERT_TRUE(playerWeapon.parts[kRifleBarrel].enabled);
  Frame();
  EXPECT_TRUE(Drawn("Enabled"));
  Click(GameButton("enableButton"));
  EXPECT_FALSE(playerWeapon.parts[kRifleBarrel].enabled);
  EXPECT_EQ(playerWeapon.channelEmitters[0], (std::vector<uint8_t>{kRifleBarrel}));
  Frame();
  EXPECT_TRUE(Drawn("Disabled"));

  playerWeapon.interval[0] = 99;
  Settle();
  Click(GameButton("enableButton"));
  EXPECT_TRUE(playerWeapon.parts[kRifleBarrel].enabled);
  EXPECT_EQ(playerWeapon.interval[0], 5.0f);
  EXPECT_EQ(playerWeapon.channelType[0], 0);
  EXPECT_EQ(playerWeapon.channelEmitters[0], (std::vector<uint8_t>{kRifleBarrel}));
}

// The LASER barrel's muzzle is free: its label and enable button hang there.
TEST_F(WorkshopTest, LaserBarrelShowsItsLabelAtTheMuzzle) {
  Select(kLaser);
  Frame();
  EXPECT_TRUE(Drawn("Enabled"));
  const Vec2 muzzle = ProjectToScreen(SlotPoint(kLaser, 0));
  EXPECT_NEAR(GameButton("enableButton").x, muzzle.x + 95, 1e-3f);
  EXPECT_NEAR(GameButton("enableButton").y, muzzle.y + 40, 1e-3f);
}

TEST_F(WorkshopTest, InventoryTabLeavesForTheInventoryPage) {
  Click(GameButton("inventoryTabButton"));  // its rectangle: 522..622 x 20..120
  EXPECT_EQ(GameState.gamePhase, PhaseFiring);
  EXPECT_TRUE(GameState.menuOpen);
  EXPECT_EQ(GameState.menuPage, PageInventory);
  EXPECT_FALSE(GameButton("inventoryTabButton").enabled);
  EXPECT_TRUE(GameButton("workshopTabButton").enabled);
  EXPECT_FALSE(GameState.phaseChanged);  // the firing set-up has run in the second pass
}

// 80 % of the way in one 16 ms frame: 10 units away becomes 2.
TEST_F(WorkshopTest, FocusEasesTowardsTheSelectedPart) {
  const Vec3 part = playerWeapon.parts[0].worldPos;
  Camera.workshopFocus = part + Vec3{10, 0, 0};
  ASSERT_TRUE(game.Pass(16));
  ExpectNear(Camera.workshopFocus, part + Vec3{2, 0, 0}, 1e-4f);
}

// On frames longer than 20 ms the share would pass 1 and throw the camera past the part, ever
// further beyond 40 ms; it stops at the part instead.
TEST_F(WorkshopTest, FocusConvergesAtLongFrames) {
  Select(kBody02);
  const Vec3 part = playerWeapon.parts[kBody02].worldPos;
  for (int ms : {25, 60, 200}) {
    SCOPED_TRACE(ms);
    Camera.workshopFocus = part + Vec3{10, -4, 6};
    float last = 1e9f;
    for (int frame = 0; frame < 6; ++frame) {
      ASSERT_TRUE(game.Pass(ms));
      const float d = Vec3Length(Camera.workshopFocus - part);
      EXPECT_LE(d, last);
      last = d;
    }
    EXPECT_LT(last, 1e-3f);
  }
}

// The markers are sorted and sized from the workshop's eye, focus + zoom x offset, which leaves
// the camera target out: after the target has been walked away they still measure from it.
TEST_F(WorkshopTest, MarkersMeasureFromTheFocusedEyeNotTheCamera) {
  Select(kBody01);
  game.platform.SetKeyHeld('W', true);
  game.Passes(10);
  game.platform.SetKeyHeld('W', false);
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  const Vec3 eye = Camera.workshopFocus + Camera.cameraZoom * Camera.cameraOffset;
  ASSERT_GT(Vec3Length(Camera.cameraEye - eye), 1.0f);  // the target has moved
  std::vector<Matrix> drawn;
  for (const RecordedCall* c : game.device()->Find(RecordedCall::DrawSubset))
    if (c->object == markerQuadMesh) drawn.push_back(c->matrix);
  ASSERT_EQ(drawn.size(), playerWeapon.markers.size());
  ASSERT_FALSE(drawn.empty());
  // In drawing order (far to near from that eye), each at the scale its distance gives.
  float last = 1e30f;
  for (size_t k = 0; k < drawn.size(); ++k) {
    const SlotMarker& m = playerWeapon.markers[k];
    const Vec3 p{m.x, m.y, m.z};
    const float d = Vec3Length(p - eye);
    EXPECT_LE(d, last + 1e-4f);
    last = d;
    const float s = d * 0.015f;
    const Matrix expected =
        MatrixScaling(s, s, s) * MatrixRotationY(maths::kPi) * BillboardMatrix(eye, p, {0, 1, 0});
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(drawn[k].m[r][c], expected.m[r][c], 1e-4f);
  }
}

// --- the workshop's names ---

// The texts the last pass drew with a font, with the top-left corner of each.
struct DrawnText {
  std::string text;
  int left, top, right, bottom;
};
std::vector<DrawnText> TextsWith(const RecordingDevice& device, const Font* font) {
  std::vector<DrawnText> out;
  for (const RecordedCall* c : device.Find(RecordedCall::DrawText))
    if (c->object == font)
      out.push_back({c->text, c->rect.left, c->rect.top, c->rect.right, c->rect.bottom});
  return out;
}

TEST_F(WorkshopTest, TheStatusLineNamesTheSelectedPartTheCandidateAndTheSlot) {
  auto status = [&]() -> std::string {
    game.device()->ClearCalls();
    EXPECT_TRUE(game.Pass());
    for (const DrawnText& t : TextsWith(*game.device(), fontMedium))
      if (t.left == 10 && t.top == 768 - 28) return t.text;
    return "";
  };
  // On entry the root (the grip) is selected and its one slot is taken.
  EXPECT_EQ(status(), "Grip \x97 candidate: Weapon body 01, no free slot");
  Select(kBody01);  // free slots 1 and 2
  EXPECT_EQ(status(), "Weapon body 01 \x97 candidate: Weapon body 01, slot 1 of 2");
  Tap({key::kDown});
  EXPECT_EQ(status(), "Weapon body 01 \x97 candidate: Weapon body 02, slot 1 of 2");
  Tap({key::kLeftControl});
  EXPECT_EQ(status(), "Weapon body 01 \x97 candidate: Weapon body 02, slot 2 of 2");
  Select(kLaser);  // a muzzle takes no part
  EXPECT_EQ(status(), "LASER barrel \x97 candidate: Weapon body 02, no free slot");
  // Without any weapon-part item there is no candidate.
  ClearInventory();
  EXPECT_EQ(status(), "LASER barrel \x97 candidate: none, no free slot");
}

TEST_F(WorkshopTest, F1HidesAndShowsTheKeyHelpOncePerPress) {
  auto helpShown = [&] {
    for (const DrawnText& t : TextsWith(*game.device(), fontSmall))
      if (t.text == kWorkshopKeyHelp) return t.top == 768 - 28 - 18;
    return false;
  };
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_TRUE(helpShown());
  game.platform.SetKeyHeld(key::kF1, true);
  game.Passes(5);  // held: one switch
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_FALSE(helpShown());
  game.platform.SetKeyHeld(key::kF1, false);
  ASSERT_TRUE(game.Pass());
  Tap({key::kF1});
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_TRUE(helpShown());
}

TEST_F(WorkshopTest, TheHoveredPartIsNamedAtTheCursor) {
  LookFromTheLeft();
  int x = 0, y = 0;
  ASSERT_TRUE(PixelOnPart(kBody01, &x, &y));
  game.platform.SetCursor(x, y);
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  std::vector<DrawnText> texts = TextsWith(*game.device(), fontMedium);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().text, "Weapon body 01");
  EXPECT_EQ(texts.back().left, x);
  EXPECT_EQ(texts.back().top, y - 20);
  // Over nothing, no name.
  game.platform.SetCursor(5, 700);
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  texts = TextsWith(*game.device(), fontMedium);
  ASSERT_EQ(texts.size(), 1u);  // the status line alone
}

// With the laser barrel selected, the name of the part under the cursor never covers the
// "Enabled" label (box and leader line) or a button drawn beside it, wherever the cursor is
// round them; it moves aside instead of hiding.
TEST_F(WorkshopTest, TheHoveredNameNeverCoversTheLabelOrTheButtons) {
  Select(kLaser);
  Frame();
  const Button& enable = GameButton("enableButton");
  const Button& remove = GameButton("removePartButton");
  const Vec2 muzzle = ProjectToScreen(SlotPoint(kLaser, 0));
  const Rect label{static_cast<int>(muzzle.x), static_cast<int>(muzzle.y),
                   static_cast<int>(muzzle.x) + 95, static_cast<int>(muzzle.y) + 40};
  auto overlaps = [](const DrawnText& t, const Rect& r) {
    return t.left < r.right && r.left < t.right && t.top < r.bottom && r.top < t.bottom;
  };
  auto rectOf = [](const Button& b) {
    return Rect{static_cast<int>(b.x), static_cast<int>(b.y) - b.height,
                static_cast<int>(b.x) + b.width, static_cast<int>(b.y)};
  };
  int named = 0;
  for (int dy = -60; dy <= 80; dy += 10) {
    for (int dx = -160; dx <= 140; dx += 10) {
      const int x = static_cast<int>(muzzle.x) + dx, y = static_cast<int>(muzzle.y) + dy;
      game.platform.SetCursor(x, y);
      ASSERT_TRUE(game.Pass());
      game.device()->ClearCalls();
      ASSERT_TRUE(game.Pass());
      for (const DrawnText& t : TextsWith(*game.device(), fontMedium)) {
        if (t.text.rfind("Weapon", 0) != 0 && t.text.find("barrel") == std::string::npos &&
            t.text != "Grip")
          continue;
        ++named;
        SCOPED_TRACE(testing::Message() << t.text << " with the cursor at " << x << ", " << y);
        EXPECT_FALSE(overlaps(t, label));
        if (!enable.hovered) {
          EXPECT_FALSE(overlaps(t, rectOf(enable)));
        }
        if (!remove.hovered) {
          EXPECT_FALSE(overlaps(t, rectOf(remove)));
        }
      }
    }
  }
  EXPECT_GT(named, 20) << "the sweep named parts";
}

}  // namespace
