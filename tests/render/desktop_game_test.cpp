// The whole game on the real desktop platform over SDL's offscreen driver, its input pushed into
// SDL's event queue as a player's keyboard and mouse would send it: a "Quit Game" click while a
// key repeats ends the loop, a tap shorter than a frame acts, and typed UTF-8 text shows on the
// console line in the game's single-byte characters.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_main.h"
#include "console/console.h"
#include "platform/desktop/desktop.h"
#include "sdl_events.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "support/image_compare.h"
#include "support/scripted_game.h"

namespace {

// The window is the back buffer, so window pixels are the screens' own.
constexpr int kW = 1024, kH = 768;

const char* const kSettings =
    "[settings]\nresolution_detect=0\nresolution_width=1024\nresolution_height=768\n"
    "fullscreen=0\ndebug=1\nlog=0\n[global]\nversion=v0.9 P.ALPHA\n";

class DesktopGame : public testing::Test {
 protected:
  void SetUp() override {
    desktop_ = CreateDesktopPlatform();
    ASSERT_NE(desktop_, nullptr);
    SetCurrentPlatform(desktop_.get());
    ASSERT_TRUE(GameStartup()) << "no OpenGL 3.3 device on the offscreen driver";
    started_ = true;
    // The first pass is the firing set-up; the second the first frame shown.
    ASSERT_TRUE(RunLoopPass());
    ASSERT_TRUE(RunLoopPass());
  }

  void TearDown() override {
    if (started_) GameShutdown();
    SetCurrentPlatform(nullptr);
    desktop_.reset();
    SetCurrentPlatform(&game_.platform);
  }

  // A left click at a point of the window, pressed and let go between two frames.
  static void Click(int x, int y) {
    SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), x, y);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
  }

  ScriptedGame game_{kSettings, true};  // the game folder, the working directory, fresh globals
  std::unique_ptr<Platform> desktop_;
  bool started_ = false;
};

TEST_F(DesktopGame, QuitGameClickedWhileAKeyRepeatsEndsTheLoop) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(RunLoopPass());
  ASSERT_TRUE(GameState.pauseOpen);
  ASSERT_TRUE(RunLoopPass());
  // "Quit Game": 145 x 40 from x = W/2 + 5, its bottom edge at H/2 + 120. W repeats throughout,
  // so key messages wait in every drain.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
  Click(kW / 2 + 5 + 72, kH / 2 + 120 - 20);
  int passes = 0;
  bool running = true;
  while (running && passes < 10) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, KMOD_NONE, 1);
    PushText("w");
    running = RunLoopPass();
    ++passes;
  }
  EXPECT_FALSE(running) << "the quit was lost behind the repeating key";
  EXPECT_EQ(passes, 2) << "the click's frame posts the quit, the next pass ends the loop";
  EXPECT_EQ(GameShutdown(), 0);
  started_ = false;
}

TEST_F(DesktopGame, ATapShorterThanAFrameOpensTheMenu) {
  ASSERT_FALSE(GameState.menuOpen);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_E);
  PushKey(SDL_KEYUP, SDL_SCANCODE_E);
  ASSERT_TRUE(RunLoopPass());
  EXPECT_TRUE(GameState.menuOpen);
}

// "\héllo€" typed: seven characters on the line, each drawn in its own 8-pixel cell from x = 20,
// and nothing after them (UTF-8 drawn byte by byte would be ten: "\hÃ©lloâ‚¬").
TEST_F(DesktopGame, TypedWesternTextShowsOnTheConsoleLine) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSLASH);
  PushText("\\");
  PushText("h\xC3\xA9llo\xE2\x82\xAC");
  ASSERT_TRUE(RunLoopPass());
  ASSERT_TRUE(GameState.consoleOpen);
  EXPECT_EQ(Console.consoleLine, "\\h\xE9llo\x80");
  ASSERT_FALSE(Console.caretVisible);  // the caret shows from the 50th frame on; none over the text

  Screenshot frame;
  ASSERT_TRUE(CaptureFrame(*graphicsDevice, &frame));
  ASSERT_EQ(frame.width, kW);
  // The line's text is yellow on the dark bar: red well above blue.
  auto inkIn = [&](int x0, int x1) {
    int ink = 0;
    for (int y = 10; y < 29; ++y)
      for (int x = x0; x < x1; ++x)
        if (frame.Channel(x, y, 0) - frame.Channel(x, y, 2) > 60) ++ink;
    return ink;
  };
  for (int cell = 0; cell < 7; ++cell)
    EXPECT_GT(inkIn(20 + 8 * cell, 28 + 8 * cell), 4) << "cell " << cell;
  EXPECT_EQ(inkIn(20 + 8 * 7, 20 + 8 * 12), 0);
  // é is not e and € is not '?': their cells differ from those letters' drawn in the same font.
  auto cellPixels = [&](int cell) {
    std::string pixels;
    for (int y = 10; y < 29; ++y)
      for (int x = 20 + 8 * cell; x < 28 + 8 * cell; ++x)
        pixels.push_back(frame.Channel(x, y, 0) - frame.Channel(x, y, 2) > 60 ? '#' : '.');
    return pixels;
  };
  EXPECT_NE(cellPixels(2), cellPixels(1));  // é against h
  EXPECT_NE(cellPixels(6), cellPixels(5));  // € against o
}

}  // namespace
