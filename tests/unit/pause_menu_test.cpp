#include "ui/pause_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/keys.h"
#include "screen_calls.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "ui/button.h"
#include "ui/widgets.h"

namespace {

// The game in the firing phase with the pause menu opened by Escape (its entries as the content
// set-up makes them on a 1024 x 768 screen: W/2 = 512, H/2 = 384), the calls recorded from the
// next pass on.
class PauseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    AdoptScreenLine(game.device()->CreateLine());
    ASSERT_TRUE(game.Pass());  // firing set-up
    game.platform.PressKey(key::kEscape, 27);
    ASSERT_TRUE(game.Pass());
    ASSERT_TRUE(GameState.pauseOpen);
    ASSERT_FALSE(game.platform.mouseCaptured());
    game.platform.ReleaseKey(key::kEscape);
    rec().ClearCalls();
  }
  // One pass with the left button going down at (x, y); the button is let go afterwards.
  bool ClickAt(int x, int y) {
    game.platform.SetCursor(x, y);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    bool running = game.Pass();
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    return running;
  }
  RecordingDevice& rec() { return *game.device(); }
  bool MenuDrawn() {
    auto texts = rec().Texts();
    return std::find(texts.begin(), texts.end(), "Resume") != texts.end();
  }

  ScriptedGame game;
};

TEST_F(PauseMenuTest, DarkensTheScreenThenDrawsTheEntriesAndTheVersion) {
  ASSERT_TRUE(game.Pass());
  const auto& calls = rec().calls;
  // The darkening: one quad over the whole screen, every corner black at alpha 102.
  auto gradient = std::find_if(calls.begin(), calls.end(), [](const RecordedCall& c) {
    return c.kind == RecordedCall::DrawPrimitives && c.value == (kFvfXyzRhw | kFvfDiffuse);
  });
  ASSERT_NE(gradient, calls.end());
  auto corners = QuadVertices(*gradient);
  ASSERT_EQ(corners.size(), 4u);
  float xs[] = {0, 1024, 1024, 0}, ys[] = {0, 0, 768, 768};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i].colour, 0x66000000u) << i;
    EXPECT_EQ(corners[i].x, xs[i]) << i;
    EXPECT_EQ(corners[i].y, ys[i]) << i;
  }

  // After it, the five flat buttons in their drawing order, then the version text.
  RecordingDevice after;
  after.calls.assign(gradient, calls.end());
  struct Entry {
    const char* label;
    uint32_t textColour;
    Segment fill;
    Rect rect;
  } entries[] = {
      {"Save Game", 0xFFFFFFFFu, {362, 334, 662, 334, 40, 0xFF003DF5u}, {362, 314, 662, 354}},
      {"Load Game", 0xFFFFFFFFu, {362, 384, 662, 384, 40, 0xFF003DF5u}, {362, 364, 662, 404}},
      {"Settings", 0xFF9B9B9Bu, {362, 234, 662, 234, 40, 0xFF003DF5u}, {362, 214, 662, 254}},
      {"Resume", 0xFFFFFFFFu, {362, 484, 507, 484, 40, 0xFF003DF5u}, {362, 464, 507, 504}},
      {"Quit Game", 0xFFFFFFFFu, {517, 484, 662, 484, 40, 0xFF003DF5u}, {517, 464, 662, 504}},
  };
  auto texts = after.Find(RecordedCall::DrawText);
  std::vector<Segment> lines = Segments(after);
  ASSERT_GE(texts.size(), 6u);
  ASSERT_GE(lines.size(), 25u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(entries[i].label);
    EXPECT_EQ(texts[i]->text, entries[i].label);
    EXPECT_EQ(texts[i]->count, entries[i].textColour);
    EXPECT_EQ(texts[i]->rect.left, entries[i].rect.left);
    EXPECT_EQ(texts[i]->rect.top, entries[i].rect.top);
    EXPECT_EQ(texts[i]->rect.right, entries[i].rect.right);
    EXPECT_EQ(texts[i]->rect.bottom, entries[i].rect.bottom);
    EXPECT_EQ(lines[5 * i], entries[i].fill);  // then the four edges of the outline
    EXPECT_EQ(lines[5 * i + 1].colour, 0xFF00B8F5u);
    EXPECT_EQ(lines[5 * i + 1].width, 2.0f);
  }
  EXPECT_EQ(texts[5]->text, "v0.9 P.ALPHA");
  EXPECT_EQ(texts[5]->count, 0xFFFFC896u);
  EXPECT_EQ(texts[5]->object, fontSmall);
  EXPECT_EQ(texts[5]->value, kTextNoClip);
  EXPECT_EQ(texts[5]->rect.left, 874);  // W - 150
  EXPECT_EQ(texts[5]->rect.top, 740);   // H - 28
}

TEST_F(PauseMenuTest, VersionTextKeepsItsDistanceFromTheCornerAtAnyResolution) {
  game.Stop();
  ScriptedGame wide(
      "[settings]\nresolution_detect=0\nresolution_width=1600\nresolution_height=900\n"
      "fullscreen=0\nlog=0\n[global]\nversion=v1.2 TEST\n");
  wide.platform.SetDesktopSize(1920, 1080);  // a window larger than the desktop would not open
  ASSERT_TRUE(wide.Start());
  AdoptScreenLine(wide.device()->CreateLine());
  GameState.pauseOpen = true;
  wide.Pass();
  auto texts = wide.device()->Find(RecordedCall::DrawText);
  auto version = std::find_if(texts.begin(), texts.end(),
                              [](const RecordedCall* c) { return c->text == "v1.2 TEST"; });
  ASSERT_NE(version, texts.end());
  EXPECT_EQ((*version)->rect.left, 1450);
  EXPECT_EQ((*version)->rect.top, 872);
}

// A version text of the longest kind (31 characters) would run past the screen's right edge: it
// is cut with "…" to the 146 pixels left of it (the recording small font: 5 pixels a character).
TEST_F(PauseMenuTest, ALongVersionTextIsCutWithAnEllipsisBeforeTheEdge) {
  game.Stop();
  ScriptedGame longVersion(
      "[settings]\nresolution_detect=0\nresolution_width=1024\nresolution_height=768\n"
      "fullscreen=0\nlog=0\n[global]\nversion=v0.9 P.ALPHA build 2026-12-22 xx\n");
  ASSERT_TRUE(longVersion.Start());
  AdoptScreenLine(longVersion.device()->CreateLine());
  GameState.pauseOpen = true;
  longVersion.Pass();
  auto texts = longVersion.device()->Find(RecordedCall::DrawText);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back()->rect.left, 874);
  // The setting keeps 31 characters; 28 of them and "…" are 145 pixels.
  EXPECT_EQ(texts.back()->text, "v0.9 P.ALPHA build 2026-12-2\x85");
}

// The line under the buttons keeps within the screen: a failure naming a deep folder is cut with
// "…" 16 pixels inside the edges; a short one is drawn whole.
TEST_F(PauseMenuTest, TheLineUnderTheButtonsIsCutToTheScreen) {
  const std::string deep = "Save failed: cannot create /home/" + std::string(150, 'f') +
                           "/.local/share/cinder-hollow/Saves/save.json.tmp (Permission denied)";
  for (const std::string& text : {deep, std::string("Save failed: disk full")}) {
    ShowPauseFeedback(text, true);
    rec().ClearCalls();
    game.Pass();
    const RecordedCall* line = nullptr;
    for (const RecordedCall* c : rec().Find(RecordedCall::DrawText))
      if (c->text.rfind("Save failed", 0) == 0) line = c;
    ASSERT_NE(line, nullptr);
    const int32_t width = MeasureText(fontSmall, line->text.c_str(), line->text.size());
    EXPECT_LE(width, 1024 - 32);
    if (text == deep) {
      EXPECT_EQ(line->text.back(), '\x85');
      EXPECT_GT(width, 1024 - 32 - 16);
      EXPECT_EQ(line->text.compare(0, line->text.size() - 1, text, 0, line->text.size() - 1), 0);
    } else {
      EXPECT_EQ(line->text, text);
    }
  }
}

TEST_F(PauseMenuTest, TheGreyedEntryAndClicksBesideTheButtonsDoNothing) {
  struct Case {
    const char* name;
    int x, y;
  } cases[] = {
      {"Settings", 512, 234},
      {"between Resume and Quit Game", 512, 484},
      {"between Load Game and Resume", 512, 430},
      {"below Resume", 400, 505},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int switches = game.platform.captureSwitches();
    ASSERT_TRUE(ClickAt(k.x, k.y));
    EXPECT_TRUE(GameState.pauseOpen);
    EXPECT_EQ(game.platform.captureSwitches(), switches);
    EXPECT_EQ(game.platform.pendingMessages(), 0u);
    ASSERT_TRUE(game.Pass());  // the loop goes on
  }
}

TEST_F(PauseMenuTest, ResumeClosesTheMenuAfterDrawingItAndCapturesTheMouseInTheFiringPhase) {
  GameButton("resumeButton").pulse = 0.09f;
  ASSERT_TRUE(ClickAt(507, 504));  // the bottom-right corner counts
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_TRUE(game.platform.mouseCaptured());
  EXPECT_FLOAT_EQ(GameButton("resumeButton").pulse, 0.02f);
  EXPECT_TRUE(MenuDrawn());  // the frame of the click still shows the menu
  EXPECT_EQ(rec().Find(RecordedCall::Present).size(), 1u);
  rec().ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_FALSE(MenuDrawn());
}

TEST_F(PauseMenuTest, ResumeInTheWorkshopLeavesTheCursorFree) {
  // The phase changed under the open menu (as the console's phase command does).
  GameState.gamePhase = PhaseWorkshop;
  GameState.phaseChanged = true;
  ASSERT_TRUE(game.Pass());  // workshop set-up, menu still open
  ASSERT_TRUE(GameState.pauseOpen);
  ASSERT_FALSE(game.platform.mouseCaptured());
  int switches = game.platform.captureSwitches();
  ASSERT_TRUE(ClickAt(430, 484));
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_FALSE(game.platform.mouseCaptured());
  EXPECT_EQ(game.platform.captureSwitches(), switches);
}

TEST_F(PauseMenuTest, QuitGamePresentsTheFrameAndEndsTheLoopOnTheNextPass) {
  ASSERT_TRUE(ClickAt(517, 464));  // the top-left corner counts
  EXPECT_TRUE(MenuDrawn());
  EXPECT_EQ(rec().Find(RecordedCall::Present).size(), 1u);
  EXPECT_FLOAT_EQ(GameButton("quitGameButton").pulse, 0.02f);
  EXPECT_FALSE(game.Pass());
  EXPECT_EQ(game.Stop(), 0);
}

TEST_F(PauseMenuTest, HoldingTheButtonOverQuitGameIsNoClick) {
  game.platform.SetCursor(300, 300);
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  ASSERT_TRUE(game.Pass());
  game.platform.SetCursor(600, 484);  // dragged onto Quit Game with the button still down
  ASSERT_TRUE(game.Pass());
  ASSERT_TRUE(game.Pass());
  EXPECT_TRUE(GameButton("quitGameButton").hovered);
  EXPECT_EQ(game.platform.pendingMessages(), 0u);
  EXPECT_TRUE(GameState.pauseOpen);
}

}  // namespace
