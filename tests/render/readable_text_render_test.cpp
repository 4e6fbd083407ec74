// Texts whose colours are close to what lies behind them, drawn by the OpenGL device headless and
// measured by their pixels: the console's reply over the sky, and an inventory row's name in
// every class colour over the list's bands on the sky. Each must read at a contrast of at least
// 3 : 1 against what is behind its strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "model/inventory.h"
#include "platform/desktop/desktop.h"
#include "platform/keys.h"
#include "screens/inventory_screen.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "support/image_compare.h"
#include "support/scripted_game.h"

namespace {

double Linear(int channel) {
  const double v = channel / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Luminance(int r, int g, int b) {
  return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}
double Contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The contrast of a text of colour `argb` drawn in the box against what lies behind its strokes:
// for each stroke pixel (within a few steps of the colour), the pixel of its surroundings (up to
// two pixels away) that stands out most from it; the median of those over all strokes. Sets
// *strokes to the number of stroke pixels found.
double TextContrast(const Screenshot& s, int left, int top, int right, int bottom, uint32_t argb,
                    int* strokes) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  const double text = Luminance(r, g, b);
  auto isStroke = [&](int x, int y) {
    return std::abs(s.Channel(x, y, 0) - r) <= 24 && std::abs(s.Channel(x, y, 1) - g) <= 24 &&
           std::abs(s.Channel(x, y, 2) - b) <= 24;
  };
  std::vector<double> behind;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!isStroke(x, y)) continue;
      double best = 1.0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int px = x + dx, py = y + dy;
          if (px < 0 || py < 0 || px >= s.width || py >= s.height || isStroke(px, py)) continue;
          best = std::max(best, Contrast(text, Luminance(s.Channel(px, py, 0), s.Channel(px, py, 1),
                                                         s.Channel(px, py, 2))));
        }
      behind.push_back(best);
    }
  }
  *strokes = static_cast<int>(behind.size());
  if (behind.empty()) return 0;
  std::nth_element(behind.begin(), behind.begin() + behind.size() / 2, behind.end());
  return behind[behind.size() / 2];
}

ScriptedPlatform::DeviceFactory Headless() {
  return [](const DeviceParams& params) {
    return CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight);
  };
}

const char* const kSettings =
    "[settings]\nresolution_detect=0\nresolution_width=1024\nresolution_height=768\n"
    "fullscreen=0\ndebug=0\nlog=0\n[global]\nversion=v0.9 P.ALPHA\n";

TEST(ReadableText, TheConsoleReplyReadsOverTheSky) {
  ScriptedGame game(kSettings, true, Headless());
  ASSERT_TRUE(game.Start()) << "no headless OpenGL 3.3 device";
  game.Passes(2);
  GameState.gamePhase = 2;  // no scene: the reply lies on the sky colour
  game.platform.PressKey(key::kBackslash, '\\');
  game.platform.ReleaseKey(key::kBackslash);
  game.platform.TypeText("fly\r");
  game.Passes(3);
  ASSERT_FALSE(GameState.consoleOpen);
  Screenshot frame;
  ASSERT_TRUE(CaptureFrame(*graphicsDevice, &frame));
  int strokes = 0;
  const double contrast = TextContrast(frame, 20, 30, 400, 48, kConsoleReplyColour, &strokes);
  std::printf("console reply: %.2f : 1 over %d stroke pixels\n", contrast, strokes);
  EXPECT_GT(strokes, 40);
  EXPECT_GE(contrast, 3.0);
}

TEST(ReadableText, EveryClassColourReadsInTheInventoryList) {
  ScriptedGame game(kSettings, true, Headless());
  ASSERT_TRUE(game.Start()) << "no headless OpenGL 3.3 device";
  game.platform.SetCursor(1000, 600);  // away from every row
  ASSERT_TRUE(game.Pass());
  GameState.gamePhase = 2;  // the menu alone over the sky
  ClearInventory();
  Inventory& list = PlayerItems.PlayerInventory;
  for (uint8_t rarity = 0; rarity < 8; ++rarity) {
    Item item;
    item.kind = KindWeapon;
    item.name = "Class " + std::to_string(rarity) + " Test Weapon";
    item.rarity = rarity;
    ASSERT_TRUE(AddItem(list, item, 1));
  }
  GameState.menuOpen = true;
  GameState.menuPage = PageInventory;
  game.Passes(3);
  Screenshot frame;
  ASSERT_TRUE(CaptureFrame(*graphicsDevice, &frame));
  // The rows from the top of the list (y 200), 20 pixels each; the name from x W/2 - 357.
  constexpr uint32_t kColours[8] = {0xFF868686u, 0xFFDDDDDDu, 0xFF00DD11u, 0xFFFFFF00u,
                                    0xFFFF9900u, 0xFFFF0044u, 0xFFFF00C4u, 0xFF000FE6u};
  const int left = 1024 / 2 - 360;
  for (int rarity = 0; rarity < 8; ++rarity) {
    SCOPED_TRACE(testing::Message() << "class " << rarity);
    const int top = 200 + 20 * rarity;
    int strokes = 0;
    const double contrast =
        TextContrast(frame, left, top, left + 190, top + 20, kColours[rarity], &strokes);
    std::printf("class %d row: %.2f : 1 over %d stroke pixels\n", rarity, contrast, strokes);
    EXPECT_GT(strokes, 40);
    EXPECT_GE(contrast, 3.0);
  }
  EXPECT_TRUE(MatchesReference("inventory_every_class", frame));
}

}  // namespace
