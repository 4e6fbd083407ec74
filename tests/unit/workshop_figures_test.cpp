// The workshop's build figures (build_figures) and the framing of the whole weapon
// (frame_weapon): the panel's shots a second against what the firing fires, and where the panel
// and the framed weapon stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "content/setup.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "model/parts.h"
#include "model/weapon.h"
#include "platform/keys.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "support/scripted_game.h"
#include "ui/button.h"

namespace {

class Figures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    ASSERT_FALSE(weaponPartsMesh->Empty()) << "the generated content is needed";
    ASSERT_TRUE(game.Pass());  // the firing set-up
    buildFiguresEnabled = frameWeaponEnabled = rangeEnabled = true;
  }
  void TearDown() override {
    buildFiguresEnabled = frameWeaponEnabled = rangeEnabled = false;
    Shots.shots.clear();
  }
  void ToWorkshop(int ms = 16) {
    EnterPhase(PhaseWorkshop);
    game.Passes(80, ms);  // the set-up, then a second and more: the frame rate is known
  }
  void Tap(int key) {
    game.platform.SetKeyHeld(key, true);
    ASSERT_TRUE(game.Pass());
    game.platform.SetKeyHeld(key, false);
    ASSERT_TRUE(game.Pass());
  }
  bool Drawn(const std::string& text) {
    for (const std::string& t : game.device()->Texts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  ScriptedGame game{kTestSettings, /*withContent=*/true};
};

int32_t PartNamed(const char* name) {
  for (size_t i = 0; i < playerWeapon.parts.size(); ++i)
    if (std::string(PartName(playerWeapon.parts[i].partId)) == name) return static_cast<int>(i);
  return -1;
}

// Each mouse button held for 5 s of steady frames fires as many shots as the panel says it fires
// a second, times 5: at 16 and 33 ms a frame, and with the coil put on the left button beside
// the rifle (two shots a firing). The panel draws the figure it gives.
TEST_F(Figures, ShotsASecondAreWhatTheFiringFires) {
  struct Case {
    const char* what;
    int ms;
    bool coilOnLeft;
  };
  const int buttons[3] = {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse};
  for (const Case& c : {Case{"16 ms frames", 16, false}, Case{"33 ms frames", 33, false},
                        Case{"the coil on the left button too", 16, true}}) {
    SCOPED_TRACE(c.what);
    if (c.coilOnLeft) {
      const int32_t coil = PartNamed("Tesla coil");
      ASSERT_GE(coil, 0);
      SetFireButton(static_cast<uint32_t>(coil), 0);
    }
    ToWorkshop(c.ms);
    for (int ch = 0; ch < 3; ++ch) {
      SCOPED_TRACE(ch);
      const ButtonFigures f = FiguresOf(ch, FiguresFrameMs());
      EXPECT_FLOAT_EQ(FiguresFrameMs(), static_cast<float>(c.ms));
      char text[64];
      std::snprintf(text, sizeof text, "%s button: %.1f shots/s",
                    ch == 0   ? "Left"
                    : ch == 1 ? "Right"
                              : "Middle",
                    f.shotsPerSecond);
      game.device()->ClearCalls();
      ASSERT_TRUE(game.Pass(c.ms));
      EXPECT_TRUE(Drawn(text)) << text;

      EnterPhase(PhaseFiring);
      ASSERT_TRUE(game.Pass(c.ms));
      ResetRangeReadout();
      playerWeapon.cooldown = {0, 0, 0};
      game.platform.SetKeyHeld(buttons[ch], true);
      game.Passes(5000 / c.ms, c.ms);
      game.platform.SetKeyHeld(buttons[ch], false);
      ASSERT_TRUE(game.Pass(c.ms));
      const float fired = static_cast<float>(RangeState.rangeReadout[ch].fired);
      const float seconds = static_cast<float>(5000 / c.ms * c.ms) / 1000.0f;
      EXPECT_GT(f.shotsPerSecond, 0.0f);
      EXPECT_NEAR(fired, f.shotsPerSecond * seconds, c.coilOnLeft && ch == 0 ? 2.0f : 1.0f);
      Shots.shots.clear();
      ToWorkshop(c.ms);
    }
  }
}

// What the panel says of a button that cannot fire, and of the selected part.
TEST_F(Figures, AButtonThatCannotFireShowsNone) {
  ToWorkshop();
  const int32_t rifle = playerWeapon.channelEmitters[0].at(0);
  playerWeapon.parts[static_cast<size_t>(rifle)].enabled = false;
  ButtonFigures f = FiguresOf(0, 16.0f);
  EXPECT_EQ(f.shotsPerSecond, 0.0f);
  EXPECT_NE(f.barrels.find("(off)"), std::string::npos);
  playerWeapon.parts[static_cast<size_t>(rifle)].enabled = true;
  const int32_t source = ChannelSource(playerWeapon, 0);
  ASSERT_GE(source, 0);
  playerWeapon.parts[static_cast<size_t>(source)].ammo = 0;
  f = FiguresOf(0, 16.0f);
  EXPECT_EQ(f.shotsPerSecond, 0.0f);
  EXPECT_EQ(f.ammo, "empty");
  playerWeapon.parts[static_cast<size_t>(source)].ammo = 7;
  EXPECT_EQ(FiguresOf(0, 16.0f).ammo, "7 left");
  EXPECT_EQ(FiguresOf(0, 16.0f).source, "Assault rifle magazine");
}

bool Overlap(const Rect& a, float x, float y, int w, int h) {
  return a.left < x + static_cast<float>(w) && x < static_cast<float>(a.right) && a.top < y &&
         y - static_cast<float>(h) < static_cast<float>(a.bottom);
}

// The panel is shown at first, switched by Tab and its button, and keeps clear of the tab bar,
// the bottom lines, the corner's buttons and the selected part's label and buttons (it moves to
// the right edge when they stand at the left).
TEST_F(Figures, ThePanelKeepsClearAndSwitches) {
  ToWorkshop();
  Rect panel = WorkshopFiguresRect();
  ASSERT_GT(panel.right, panel.left);
  for (const char* name :
       {"workshopTabButton", "inventoryTabButton", "figuresButton", "homeButton", "frameButton"}) {
    const Button* b = FindButton(name);
    ASSERT_NE(b, nullptr);
    // A tab grows by a tenth on every side when it pulses.
    EXPECT_FALSE(Overlap(panel, b->x - b->width * 0.1f, b->y + b->height * 0.1f,
                         static_cast<int>(b->width * 1.2f), static_cast<int>(b->height * 1.2f)))
        << name;
  }
  EXPECT_LE(panel.bottom, 768 - 46) << "above the bottom lines";
  EXPECT_FALSE(Overlap(panel, 512 - 150, 94, 300, 95)) << "the tab bar's background";

  // A barrel selected and the view moved so that its label stands at the left.
  const int32_t rifle = playerWeapon.channelEmitters[0].at(0);
  Workshop.workshopSelection = rifle;
  game.Passes(30);
  // The view's centre moved (right and up) until the label's buttons stand in the panel's
  // place at the left.
  const Button* enable = FindButton("enableButton");
  for (int k = 0; k < 300; ++k) {
    if (enable->x > 170) Camera.cameraTarget.x += 0.1f;
    if (enable->x < 130) Camera.cameraTarget.x -= 0.1f;
    if (enable->y < 200) Camera.cameraTarget.y += 0.1f;
    if (enable->y > 240) Camera.cameraTarget.y -= 0.1f;
    game.Passes(2);
  }
  ASSERT_LT(enable->x, 200.0f) << "the label did not come to the left";
  ASSERT_GT(enable->y, 150.0f);
  ASSERT_LT(enable->y, 290.0f);
  panel = WorkshopFiguresRect();
  EXPECT_GT(panel.left, 512) << "the panel went to the right edge";
  for (const char* name : {"enableButton", "removePartButton", "fireButtonButton"}) {
    const Button* b = FindButton(name);
    EXPECT_FALSE(Overlap(panel, b->x, b->y, b->width, b->height)) << name;
  }
  Camera.cameraTarget = Camera.workshopHome;
  game.Passes(2);
  EXPECT_LT(WorkshopFiguresRect().left, 512) << "and back at the left";

  Tap(key::kTab);
  EXPECT_EQ(WorkshopFiguresRect().right, 0) << "Tab hides it";
  const Button* toggle = FindButton("figuresButton");
  game.platform.SetCursor(static_cast<int>(toggle->x) + 5, static_cast<int>(toggle->y) - 5);
  Tap(key::kLeftMouse);
  EXPECT_GT(WorkshopFiguresRect().right, 0) << "its button shows it";
  buildFiguresEnabled = false;
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_FALSE(Drawn("Build figures"));
  EXPECT_FALSE(Drawn("Figures"));
}

// Every part's mesh, projected as the view shows it now, lies in the rectangle.
void ExpectPartsInside(const Rect& area) {
  const MeshData& mesh = weaponPartsMesh->Data();
  const Matrix toClip = Camera.viewMatrix * Camera.projectionMatrix;
  for (uint32_t i = 0; i < playerWeapon.parts.size(); ++i) {
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    const Matrix m = PartWorldMatrix(i) * toClip;
    for (size_t t = 0; t < mesh.attributes.size(); ++t) {
      if (mesh.attributes[t] != playerWeapon.parts[i].subset) continue;
      for (int k = 0; k < 3; ++k) {
        const Vec3 p = Vec3TransformCoord(mesh.vertices[mesh.indices[3 * t + k]].position, m);
        const float x = (p.x + 1) * 512.0f, y = (1 - p.y) * 384.0f;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    SCOPED_TRACE(PartName(playerWeapon.parts[i].partId));
    EXPECT_GE(left, area.left - 0.5f);
    EXPECT_LE(right, area.right + 0.5f);
    EXPECT_GE(top, area.top - 0.5f);
    EXPECT_LE(bottom, area.bottom + 0.5f);
  }
}

// After F the whole weapon stands in the free area (below the tab bar, above the bottom lines,
// beside the panel) from any side, with the zoom within its limits; the middle button still
// sends the camera home.
TEST_F(Figures, FFramesTheWholeWeaponInTheFreeArea) {
  ToWorkshop();
  struct Case {
    const char* what;
    float yaw, pitch;
    bool panel;
  };
  for (const Case& c : {Case{"from behind, as the game starts", 4.712389f, 1.5707964f, true},
                        Case{"from the side and above", 0.3f, 1.0f, true},
                        Case{"from below, without the panel", 2.2f, 2.3f, false}}) {
    SCOPED_TRACE(c.what);
    Workshop.figuresShown = c.panel;
    Camera.cameraYaw = c.yaw;
    Camera.cameraPitch = c.pitch;
    Camera.cameraOffset = {30 * std::cos(c.yaw) * std::sin(c.pitch), 30 * std::cos(c.pitch),
                           30 * std::sin(c.yaw) * std::sin(c.pitch)};
    game.Passes(5);
    Tap('F');
    game.Passes(40);
    const Rect area = WorkshopFreeArea();
    EXPECT_GE(area.top, 120 + 10);
    EXPECT_LE(area.bottom, 768 - 46);
    const Rect panel = WorkshopFiguresRect();
    if (c.panel) {
      EXPECT_GE(area.left, panel.right);
    }
    EXPECT_GE(Camera.cameraZoom, kMinCameraZoom);
    EXPECT_LE(Camera.cameraZoom, kMaxCameraZoom);
    ExpectPartsInside(area);
  }
  game.platform.SetKeyHeld(key::kMiddleMouse, true);
  ASSERT_TRUE(game.Pass());
  game.platform.SetKeyHeld(key::kMiddleMouse, false);
  game.Passes(200);
  EXPECT_EQ(Camera.cameraTarget, Camera.workshopHome);
}

// Without the settings, F, Tab and the corner's buttons do nothing.
TEST_F(Figures, OffWithoutTheirSettings) {
  buildFiguresEnabled = frameWeaponEnabled = false;
  ToWorkshop();
  const Vec3 target = Camera.cameraTarget;
  const float zoom = Camera.cameraZoom;
  Tap('F');
  Tap(key::kTab);
  EXPECT_EQ(Camera.cameraTarget, target);
  EXPECT_EQ(Camera.cameraZoom, zoom);
  EXPECT_EQ(WorkshopFiguresRect().right, 0);
  EXPECT_LE(FindButton("frameButton")->y, 0.0f) << "never placed on the screen";
}

}  // namespace
