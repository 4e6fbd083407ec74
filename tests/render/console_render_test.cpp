// The open console drawn by the real OpenGL device, headless: the translucent bar with the
// prompt, a typed line and the caret, and the reply of an unknown command under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/desktop/desktop.h"
#include "platform/keys.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "support/image_compare.h"
#include "support/scripted_game.h"

namespace {

constexpr int kW = 1024, kH = 768;
// The strip the console draws in: the bar (y 9 to 29) and the reply line under it.
constexpr int kStripHeight = 48;

const std::string& kSettings = kTestSettings;

void ExpectRgb(const Screenshot& s, int x, int y, int r, int g, int b, int tol = 2) {
  SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
  EXPECT_NEAR(s.Channel(x, y, 0), r, tol);
  EXPECT_NEAR(s.Channel(x, y, 1), g, tol);
  EXPECT_NEAR(s.Channel(x, y, 2), b, tol);
}

TEST(ConsoleRender, OpenConsoleWithALineTheCaretAndAReply) {
  ScriptedGame game(kSettings, true, [](const DeviceParams& params) {
    return CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight);
  });
  ASSERT_TRUE(game.Start()) << "no headless OpenGL 3.3 device";
  game.Passes(2);
  auto type = [&game](const std::string& rest) {
    game.platform.PressKey(key::kBackslash, '\\');
    game.platform.ReleaseKey(key::kBackslash);
    game.platform.TypeText(rest);
  };
  // A phase that does not exist draws no scene: the console lies on the plain sky colour.
  type("phase 5\r");
  type("fly\r");
  type("give Pickaxe 3");
  game.platform.PressKey(key::kLeft);
  game.platform.PressKey(key::kLeft);
  // The caret shows from the 50th drawing of the open console on.
  game.Passes(60);
  ASSERT_TRUE(GameState.consoleOpen);
  ASSERT_TRUE(Console.caretVisible);
  ASSERT_EQ(Console.caretPos, 13);

  Screenshot frame;
  ASSERT_TRUE(CaptureFrame(*graphicsDevice, &frame));
  ASSERT_EQ(frame.width, kW);
  ASSERT_EQ(frame.height, kH);

  // By hand: the bar's fill is black at 155/255 over the sky (77, 121, 255), which leaves
  // 100/255 of it; the outline is opaque black; outside the strip the sky is untouched.
  ExpectRgb(frame, 400, 19, 30, 47, 100);
  ExpectRgb(frame, 10, 19, 0, 0, 0);
  ExpectRgb(frame, 1013, 15, 0, 0, 0);
  ExpectRgb(frame, 400, 9, 0, 0, 0);
  ExpectRgb(frame, 400, 40, 77, 121, 255);
  ExpectRgb(frame, 5, 19, 77, 121, 255);

  // The small font draws one-pixel strokes at full colour: the prompt ">" (0xFFC800) and the
  // caret "|" (0xFFA500, at 16 + 8 x 13) reach at least 90 % of their colours, and the caret is
  // one column wide.
  int promptRed = 0, promptGreen = 0;
  for (int y = 12; y < 25; ++y)
    for (int x = 12; x < 20; ++x)
      if (frame.Channel(x, y, 0) > promptRed)
        promptRed = frame.Channel(x, y, 0), promptGreen = frame.Channel(x, y, 1);
  EXPECT_GE(promptRed, 0.9 * 255);
  EXPECT_GE(promptGreen, 0.9 * 200);
  std::vector<int> caretColumns;
  for (int x = 112; x < 136; ++x)
    for (int y = 12; y < 25; ++y)
      if (frame.Channel(x, y, 0) >= 0.9 * 255 && frame.Channel(x, y, 1) >= 0.9 * 165 &&
          frame.Channel(x, y, 1) <= 1.1 * 165 && frame.Channel(x, y, 2) <= 0.1 * 255) {
        caretColumns.push_back(x);
        break;
      }
  ASSERT_EQ(caretColumns.size(), 1u);
  EXPECT_GE(caretColumns[0], 120);
  EXPECT_LT(caretColumns[0], 128);

  Screenshot strip;
  strip.width = kW;
  strip.height = kStripHeight;
  strip.rgba.assign(frame.rgba.begin(), frame.rgba.begin() + kW * kStripHeight * 4);
  EXPECT_TRUE(MatchesReference("console_open", strip));
}

}  // namespace
