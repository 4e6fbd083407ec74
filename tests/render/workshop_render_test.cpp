// The workshop drawn by the OpenGL device, headless, against stored reference frames: on entry,
// with body 01 and its preview, with the LASER barrel's label, and the weapon from four sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/weapon.h"
#include "platform/desktop/desktop.h"
#include "platform/keys.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "support/image_compare.h"
#include "support/scripted_game.h"

namespace {

// A 1024 x 768 window without the debug overlay, whose figures would differ between runs.
const char* const kSettings =
    "[settings]\nresolution_detect=0\nresolution_width=1024\nresolution_height=768\n"
    "fullscreen=0\ndebug=0\nlog=0\n[global]\nversion=v0.9 P.ALPHA\n";

class WorkshopRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorkshop();
    ASSERT_TRUE(game.Start());
    ASSERT_NE(weaponPartsMesh, nullptr);
    ASSERT_FALSE(weaponPartsMesh->Empty()) << "the generated weap_parts.x is needed";
    game.platform.SetCursor(4, 476);  // away from the weapon and every button
    GameState.gamePhase = PhaseWorkshop;
    GameState.phaseChanged = true;
    ASSERT_TRUE(game.Pass());  // set-up pass
    Settle();
  }
  void TearDown() override { ResetWorkshop(); }

  void Settle() { game.Passes(30); }
  // Turns the camera about the vertical by dx x 0.008 radians with the right button held.
  void Turn(int dx) {
    game.platform.SetKeyHeld(key::kRightMouse, true);
    game.platform.MoveMouse(dx, 0);
    ASSERT_TRUE(game.Pass());
    game.platform.SetKeyHeld(key::kRightMouse, false);
    Settle();
  }
  void Select(uint32_t part) {
    Workshop.workshopSelection = static_cast<int32_t>(part);
    Settle();
    ASSERT_EQ(playerWeapon.selectedPart, part);
  }
  testing::AssertionResult Matches(const std::string& name) {
    Screenshot shot;
    if (!graphicsDevice || !CaptureFrame(*graphicsDevice, &shot))
      return testing::AssertionFailure() << "no frame";
    return MatchesReference(name, shot);
  }

  ScriptedGame game{kSettings, true, [](const DeviceParams& params) {
                      return CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight);
                    }};
};

TEST_F(WorkshopRender, OnEntryTheRootIsSelected) {
  EXPECT_TRUE(Matches("workshop_entry"));
}

TEST_F(WorkshopRender, Body01WithThePreviewAtSlot1) {
  Turn(196);  // from the left side, where body 01 lies open
  Select(1);
  EXPECT_TRUE(Matches("workshop_body01_preview"));
}

TEST_F(WorkshopRender, LaserBarrelWithItsLabel) {
  Turn(196);
  Select(8);
  EXPECT_TRUE(Matches("workshop_laser_label"));
}

// With the bindings setting the Tesla coil, put on the middle button, says so on its label, and
// the B button stands beside the enable button.
TEST_F(WorkshopRender, TeslaCoilOnTheMiddleButtonWithItsLabel) {
  bindingsEnabled = true;
  Turn(196);
  Select(10);
  ASSERT_EQ(playerWeapon.parts[10].emitterType, 2);
  SetFireButton(10, 2);
  Settle();
  EXPECT_TRUE(Matches("workshop_coil_middle_button"));
  bindingsEnabled = false;
}

// Relative luminance of an sRGB pixel.
double Luminance(const Screenshot& shot, int x, int y) {
  double l[3];
  for (int c = 0; c < 3; ++c) {
    const double v = shot.Channel(x, y, c) / 255.0;
    l[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

// With the build's figures and the framing: body 01 selected, the weapon framed by F beside the
// figures panel; the panel's text stands out from its ground by at least 3 : 1.
TEST_F(WorkshopRender, TheBuildsFiguresBesideTheFramedWeapon) {
  buildFiguresEnabled = frameWeaponEnabled = true;
  Select(1);
  game.platform.SetKeyHeld('F', true);
  ASSERT_TRUE(game.Pass());
  game.platform.SetKeyHeld('F', false);
  Settle();
  Screenshot shot;
  ASSERT_TRUE(graphicsDevice && CaptureFrame(*graphicsDevice, &shot));
  const Rect panel = WorkshopFiguresRect();
  ASSERT_GT(panel.right, panel.left);
  std::vector<double> lum;
  for (int y = panel.top + 4; y < panel.bottom - 4; ++y)
    for (int x = panel.left + 4; x < panel.right - 4; ++x) lum.push_back(Luminance(shot, x, y));
  std::sort(lum.begin(), lum.end());
  const double ground = lum[lum.size() * 6 / 10], text = lum[lum.size() * 995 / 1000];
  EXPECT_GE((text + 0.05) / (ground + 0.05), 3.0) << text << " on " << ground;
  EXPECT_TRUE(Matches("workshop_figures"));
  buildFiguresEnabled = frameWeaponEnabled = false;
}

TEST_F(WorkshopRender, WeaponFromFourSides) {
  const char* sides[] = {"workshop_side_front", "workshop_side_left", "workshop_side_back",
                         "workshop_side_right"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(sides[i]);
    if (i > 0) Turn(196);  // a quarter turn: 196 x 0.008 = 1.568 radians
    EXPECT_TRUE(Matches(sides[i]));
  }
}

}  // namespace
