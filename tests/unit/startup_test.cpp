// Start-up: without a graphics device the game says why and stops cleanly; every start begins a
// new game (ResetGame), and so does ResetGame with the starting game over loaded content.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/reset_game.h"
#include "console/commands.h"
#include "console/console.h"
#include "content/setup.h"
#include "firing/firing.h"
#include "firing/shots.h"
#include "model/chest.h"
#include "model/inventory.h"
#include "model/weapon.h"
#include "screens/inventory_screen.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "support/scripted_game.h"

namespace {

TEST(Startup, StopsWithAMessageWhenNoGraphicsDeviceCanBeMade) {
  int asked = 0;
  DeviceParams askedFor;
  {
    ScriptedGame game(
        "[settings]\nresolution_detect=0\nresolution_width=800\nresolution_height=600\n"
        "fullscreen=0\nlog=1\n",
        false, [&](const DeviceParams& params) -> std::unique_ptr<GraphicsDevice> {
          ++asked;
          askedFor = params;
          return nullptr;
        });
    testing::internal::CaptureStderr();
    const bool started = game.Start();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
    EXPECT_NE(err.find("no graphics device"), std::string::npos) << err;
    EXPECT_EQ(asked, 1);
    // An 800 x 600 window shows a 1024 x 768 back buffer scaled down.
    EXPECT_EQ(askedFor.backBufferWidth, 1024);
    EXPECT_EQ(askedFor.backBufferHeight, 768);
    EXPECT_TRUE(askedFor.windowed);
    EXPECT_TRUE(game.platform.windowCreated());
    EXPECT_EQ(graphicsDevice, nullptr);
    EXPECT_EQ(fontSmall, nullptr);
    EXPECT_EQ(sprite, nullptr);
    // The log stops where start-up did, and is closed so that it can be read.
    std::ifstream log("log.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}),
              "windows\n->create the Direct3D interface\n");
    EXPECT_EQ(game.Stop(), -1);  // nothing started, nothing to shut down
  }
  // Nothing is left behind that stops the next start.
  ScriptedGame next;
  ASSERT_TRUE(next.Start());
  EXPECT_NE(graphicsDevice, nullptr);
  EXPECT_TRUE(next.Pass());
  EXPECT_EQ(next.Stop(), 0);
}

// What a new game starts with, read back: the inventory, money, the weapon and the chest.
std::string StartingGame() {
  std::string s = "money " + std::to_string(PlayerItems.money) + "; weapon " +
                  std::to_string(playerWeapon.parts.size()) + " parts; part slots";
  for (int32_t i : PlayerItems.partSlotIndices) s += " " + std::to_string(i);
  for (const Item& item : PlayerItems.PlayerInventory.slots)
    s += "; " + item.name + " x" + std::to_string(item.count);
  for (const Item& item : testChest.contents.slots) s += "; chest " + item.name;
  return s;
}

// Play that leaves something changed in every module that keeps state.
void PlayAFewThings(ScriptedGame& game) {
  for (const char* line : {"\\model 0", "\\x 40", "\\give Battery 5", "\\clearinv", "\\chest"})
    RunConsoleLine(line);
  Shots.shots.emplace_back();
  Camera.cameraZoom = 2.0f;
  Workshop.workshopSelection = 3;
  GameState.pauseOpen = true;
  Console.consoleHistory.push_back("\\model 0");
  game.Passes(2);
}

void ExpectAFreshGame(const std::string& starting) {
  EXPECT_EQ(FiringState.playerModel, 1);
  EXPECT_TRUE(Shots.shots.empty());
  EXPECT_EQ(Camera.cameraZoom, 0.5f);
  EXPECT_EQ(Camera.playerPosition.x, 0.0f);
  EXPECT_EQ(Workshop.workshopSelection, 0);
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_FALSE(GameState.menuOpen);
  EXPECT_EQ(GameState.gamePhase, PhaseFiring);
  EXPECT_TRUE(GameState.phaseChanged);
  EXPECT_TRUE(Console.consoleHistory.empty());
  EXPECT_EQ(InventoryScreenState.openChest, nullptr);
  EXPECT_EQ(StartingGame(), starting);
}

TEST(ResetGame, ASecondStartInOneProcessBeginsANewGame) {
  ScriptedGame game(kTestSettings, true);
  ASSERT_TRUE(game.Start());
  const std::string starting = StartingGame();
  game.Passes(3);
  PlayAFewThings(game);
  ASSERT_NE(StartingGame(), starting);
  game.Stop();
  // Start-up itself starts the new game: nothing is reset in between.
  ASSERT_TRUE(game.Start());
  ExpectAFreshGame(starting);
}

TEST(ResetGame, WithTheStartingGameOverLoadedContentItIsANewGame) {
  ScriptedGame game(kTestSettings, true);
  ASSERT_TRUE(game.Start());
  const std::string starting = StartingGame();
  game.Passes(3);
  PlayAFewThings(game);
  ResetGame();
  LoadSettings();
  SetUpStartingGame();
  ExpectAFreshGame(starting);
  EXPECT_EQ(screenWidth, 1024);
  // The content stays loaded: the buttons and shots still have their textures.
  EXPECT_NE(ContentTexture("coin.png"), nullptr);
  EXPECT_TRUE(game.Pass());
}

}  // namespace

// The screens are laid out for 1024 x 768 at least: a window that does not hold it gets the
// smallest back buffer of its own aspect that does.
TEST(BackBufferSize, NeverSmallerThanTheLayoutAndOfTheWindowsAspect) {
  struct Case {
    int32_t windowW, windowH, wantW, wantH;
  } cases[] = {
      {1024, 768, 1024, 768},
      {1920, 1080, 1920, 1080},
      {1280, 1024, 1280, 1024},
      {800, 600, 1024, 768},
      {640, 480, 1024, 768},
      {1280, 720, 1366, 768},  // 1365.33 up
      {1024, 600, 1311, 768},
      {600, 800, 1024, 1366},
      {1000, 2000, 1024, 2048},
      {1023, 2000, 1024, 2002},  // tall: the width decides (2001.96 up)
      {4000, 10, 8192, 768},     // a sliver of a window: the width stops at 8192
      {0, 0, 0, 0},
      {-5, 600, -5, 600},  // no size: left alone
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    BackBufferSizeFor(c.windowW, c.windowH, &w, &h);
    EXPECT_EQ(w, c.wantW) << c.windowW << " x " << c.windowH;
    EXPECT_EQ(h, c.wantH) << c.windowW << " x " << c.windowH;
  }
}
