// The inventory menu drawn by the OpenGL device, headless, against stored reference frames: the
// held-item carousel, the inventory list and the chest view.
#include <gtest/gtest.h>

#include <string>

#include "model/chest.h"
#include "platform/desktop/desktop.h"
#include "platform/keys.h"
#include "screens/inventory_screen.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "support/image_compare.h"
#include "support/scripted_game.h"

namespace {

// The menu's lists reach y 700, so the window is 1024 x 768; no debug overlay, whose figures
// would differ between runs.
const char* const kSettings =
    "[settings]\nresolution_detect=0\nresolution_width=1024\nresolution_height=768\n"
    "fullscreen=0\ndebug=0\nlog=0\n[global]\nversion=v0.9 P.ALPHA\n";

class InventoryRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    ASSERT_NE(toolMesh, nullptr);
    ASSERT_FALSE(toolMesh->Empty()) << "the generated wrench_pick.x is needed";
    game.platform.SetCursor(1000, 600);  // away from every button and row
    ASSERT_TRUE(game.Pass());            // firing set-up: the camera the carousel turns with
    // No phase runs beneath the menu from here on, so the frames hold the menu alone over the sky.
    GameState.gamePhase = 2;
    ASSERT_TRUE(game.Pass());
  }
  void Open(int32_t page) {
    GameState.menuOpen = true;
    GameState.menuPage = page;
    game.Passes(3);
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

TEST_F(InventoryRender, HeldItemPage) {
  Open(PageHeldItems);
  EXPECT_TRUE(Matches("inventory_held_items"));
}

// One notch of the wheel brings the pickaxe to the front, its name under the half circle.
TEST_F(InventoryRender, HeldItemPageTurnedToThePickaxe) {
  Open(PageHeldItems);
  game.platform.MoveMouse(0, 0, 120);
  game.Passes(100);
  EXPECT_TRUE(Matches("inventory_held_items_turned"));
}

// At 16:9 (a 1280 x 720 window, drawn at 1366 x 768) the front slot stands right of the half
// circle.
TEST(InventoryRenderWide, HeldItemPageAtSixteenByNine) {
  ScriptedGame game{
      "[settings]\nresolution_detect=0\nresolution_width=1280\nresolution_height=720\n"
      "fullscreen=0\ndebug=0\nlog=0\n",
      true, [](const DeviceParams& params) {
        return CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight);
      }};
  game.platform.SetDesktopSize(1920, 1080);  // the window fits the desktop
  ASSERT_TRUE(game.Start());
  game.platform.SetCursor(1300, 600);
  ASSERT_TRUE(game.Pass());
  GameState.gamePhase = 2;
  GameState.menuOpen = true;
  GameState.menuPage = PageHeldItems;
  game.Passes(3);
  Screenshot shot;
  ASSERT_TRUE(graphicsDevice && CaptureFrame(*graphicsDevice, &shot));
  EXPECT_EQ(shot.width, 1366);
  EXPECT_TRUE(MatchesReference("inventory_held_items_16x9", shot));
}

TEST_F(InventoryRender, InventoryPage) {
  PlayerItems.money = 500;
  Open(PageInventory);
  EXPECT_TRUE(Matches("inventory_list"));
}

TEST_F(InventoryRender, ChestView) {
  OpenChest(testChest);
  game.platform.SetCursor(300, 255);  // over the test weapon's row, which shows its buttons
  game.Passes(3);
  EXPECT_TRUE(Matches("inventory_chest"));
}

}  // namespace
