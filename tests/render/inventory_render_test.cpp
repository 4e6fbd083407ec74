// The inventory menu drawn by the OpenGL device, headless, against stored reference frames: the
// held-item carousel, the inventory list and the chest view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

// The front model's pixels: the largest connected patch of grey to white (the models are lit
// steel, the sky and the half circle blue). Its box and how many of its pixels lie in the half
// circle (centre (-10, H/2), radius 140).
struct FrontModel {
  int pixels = 0, inside = 0;
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
FrontModel MeasureFrontModel(const Screenshot& s) {
  auto grey = [&](int x, int y) {
    const int r = s.Channel(x, y, 0), g = s.Channel(x, y, 1), b = s.Channel(x, y, 2);
    // Only round the half circle: the menu bar above is grey too.
    return x < 400 && y > 120 && std::max({r, g, b}) - std::min({r, g, b}) < 28 && r > 80;
  };
  std::vector<int> seen(static_cast<size_t>(s.width * s.height), 0);
  FrontModel best;
  for (int y0 = 0; y0 < s.height; ++y0) {
    for (int x0 = 0; x0 < std::min(s.width, 400); ++x0) {
      if (seen[static_cast<size_t>(y0 * s.width + x0)] || !grey(x0, y0)) continue;
      FrontModel m;
      std::vector<std::pair<int, int>> stack{{x0, y0}};
      seen[static_cast<size_t>(y0 * s.width + x0)] = 1;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        ++m.pixels;
        const double dx = x + 10, dy = y - s.height / 2;
        if (dx * dx + dy * dy <= 140.0 * 140.0) ++m.inside;
        m.left = std::min(m.left, x), m.right = std::max(m.right, x);
        m.top = std::min(m.top, y), m.bottom = std::max(m.bottom, y);
        for (int ddy = -1; ddy <= 1; ++ddy)
          for (int ddx = -1; ddx <= 1; ++ddx) {
            const int px = x + ddx, py = y + ddy;
            if (px < 0 || py < 0 || px >= s.width || py >= s.height) continue;
            int& mark = seen[static_cast<size_t>(py * s.width + px)];
            if (mark || !grey(px, py)) continue;
            mark = 1;
            stack.push_back({px, py});
          }
      }
      if (m.pixels > best.pixels) best = m;
    }
  }
  return best;
}

// At 4:3, 5:4, 16:9 and 21:9 whatever stands in front (the test weapon at rest, the pickaxe and
// the wrench a notch and two on) is wholly on the screen, at least half in the half circle and
// large enough to be told; the carousel is placed as a whole for the screen's shape.
TEST(InventoryRenderShapes, TheFrontItemStandsInTheHalfCircleAtEveryShape) {
  struct Shape {
    const char* name;
    int w, h, bufferW;
  } shapes[] = {{"4x3", 1024, 768, 1024},
                {"5x4", 1280, 1024, 1280},
                {"16x9", 1280, 720, 1366},
                {"21x9", 2560, 1080, 2560}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    ScriptedGame game{
        "[settings]\nresolution_detect=0\nresolution_width=" + std::to_string(shape.w) +
            "\nresolution_height=" + std::to_string(shape.h) + "\nfullscreen=0\ndebug=0\nlog=0\n",
        true, [](const DeviceParams& params) {
          return CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight);
        }};
    game.platform.SetDesktopSize(3840, 2160);  // the window fits the desktop
    ASSERT_TRUE(game.Start());
    game.platform.SetCursor(shape.w - 20, 600);
    ASSERT_TRUE(game.Pass());
    GameState.gamePhase = 2;
    GameState.menuOpen = true;
    GameState.menuPage = PageHeldItems;
    game.Passes(3);
    for (const char* front : {"Test Weapon", "Pickaxe", "Wrench"}) {
      SCOPED_TRACE(front);
      Screenshot shot;
      ASSERT_TRUE(graphicsDevice && CaptureFrame(*graphicsDevice, &shot));
      EXPECT_EQ(shot.width, shape.bufferW);
      // At 4:3 the fixture's inventory_held_items holds the reference.
      if (std::string(front) == "Test Weapon" && std::string(shape.name) != "4x3") {
        EXPECT_TRUE(MatchesReference(std::string("inventory_held_items_") + shape.name, shot));
      }
      const FrontModel m = MeasureFrontModel(shot);
      std::printf("%-5s %-11s %5d pixels, %3.0f %% in the half circle, x %d..%d, y %d..%d\n",
                  shape.name, front, m.pixels, 100.0 * m.inside / std::max(m.pixels, 1), m.left,
                  m.right, m.top, m.bottom);
      EXPECT_GT(m.left, 0) << "cut at the left edge";
      EXPECT_GT(m.top, 100);
      EXPECT_LT(m.bottom, shot.height - 100);
      EXPECT_GE(2 * m.inside, m.pixels) << "less than half in the half circle";
      EXPECT_GE(m.pixels, 800) << "too small to be told";
      EXPECT_GE(std::max(m.right - m.left, m.bottom - m.top), 60);
      game.platform.MoveMouse(0, 0, 120);  // the next one to the front
      game.Passes(100);
    }
  }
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
