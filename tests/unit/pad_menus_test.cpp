// The game controller in the menus: the D-pad moves a focus among the buttons of the screen on
// top, A presses the focused one, B goes back a level as Escape does; the focus frame is drawn
// only once the D-pad was used and goes away when the mouse moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/setup.h"
#include "model/chest.h"
#include "model/inventory.h"
#include "platform/platform.h"
#include "screen_calls.h"
#include "screens/inventory_screen.h"
#include "screens/workshop.h"
#include "state/game_state.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "ui/button.h"
#include "ui/pad_focus.h"
#include "ui/pause_menu.h"
#include "ui/settings_page.h"

namespace {

// The game at 1024 x 768 with the Settings page allowed, in the firing phase after its set-up.
class PadMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    AdoptScreenLine(game.device()->CreateLine());
    ASSERT_TRUE(game.Pass());  // firing set-up
    game.platform.SetCursor(20, 20);
    ASSERT_TRUE(game.Pass());
  }
  // One pass with the controller's button going down, then one with it let go; the calls are
  // those of the first.
  void Tap(uint32_t button) {
    GamepadState pad;
    pad.buttons = button;
    game.platform.SetGamepad(&pad);
    rec().ClearCalls();
    ASSERT_TRUE(game.Pass());
    pressCalls = rec().calls;
    GamepadState rest;
    game.platform.SetGamepad(&rest);
    ASSERT_TRUE(game.Pass());
  }
  RecordingDevice& rec() { return *game.device(); }
  // The focus frame's edges among the lines drawn since the calls were last cleared.
  std::vector<Segment> FrameEdges() {
    std::vector<Segment> out;
    for (const Segment& s : Segments(rec()))
      if (s.colour == kPadFocusColour) out.push_back(s);
    return out;
  }
  std::string Focused() {
    const ScreenButton* b = PadFocusedButton();
    return b ? b->name : "";
  }

  static std::string Settings() {
    std::string s = kTestSettings;
    s.insert(s.find("log=0\n"), "settings_page=1\n");
    return s;
  }
  ScriptedGame game{Settings()};
  std::vector<RecordedCall> pressCalls;
};

TEST_F(PadMenus, TheDpadShowsAndMovesTheFrameAndAPressesResume) {
  Tap(kPadStart);
  ASSERT_TRUE(GameState.pauseOpen);
  // A with no focus shown presses nothing; no frame is drawn.
  Tap(kPadA);
  EXPECT_TRUE(GameState.pauseOpen);
  rec().ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_TRUE(FrameEdges().empty());

  // The first press shows the focus on the menu's first entry, the next ones move it.
  const struct {
    uint32_t button;
    const char* focused;
  } steps[] = {{kPadDown, "saveGameButton"}, {kPadUp, "settingsButton"},
               {kPadDown, "saveGameButton"}, {kPadDown, "loadGameButton"},
               {kPadDown, "resumeButton"},   {kPadRight, "quitGameButton"},
               {kPadLeft, "resumeButton"}};
  for (const auto& step : steps) {
    Tap(step.button);
    EXPECT_EQ(Focused(), step.focused);
  }
  // A crisp two-pixel frame 3 pixels outside Resume (362..507 x 464..504), in the 2D pass.
  rec().ClearCalls();
  ASSERT_TRUE(game.Pass());
  std::vector<Segment> edges = FrameEdges();
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_EQ(edges[0], (Segment{357, 508, 512, 508, 2, kPadFocusColour}));  // bottom
  EXPECT_EQ(edges[1], (Segment{511, 508, 511, 460, 2, kPadFocusColour}));  // right
  EXPECT_EQ(edges[2], (Segment{357, 460, 512, 460, 2, kPadFocusColour}));  // top
  EXPECT_EQ(edges[3], (Segment{358, 460, 358, 508, 2, kPadFocusColour}));  // left

  Tap(kPadA);
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_TRUE(game.platform.mouseCaptured());
}

TEST_F(PadMenus, AMouseMoveHidesTheFrameAndAThenPressesNothing) {
  Tap(kPadStart);
  Tap(kPadDown);
  Tap(kPadDown);
  ASSERT_EQ(Focused(), "loadGameButton");
  game.platform.SetCursor(30, 25);
  rec().ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_TRUE(FrameEdges().empty());
  EXPECT_EQ(Focused(), "");
  Tap(kPadA);
  EXPECT_TRUE(GameState.pauseOpen);
  // The D-pad brings it back where it was.
  Tap(kPadRight);
  EXPECT_EQ(Focused(), "loadGameButton");
}

// B goes back one level at a time, as Escape does.
TEST_F(PadMenus, BGoesBackALevel) {
  Tap(kPadStart);
  Tap(kPadUp);  // shows the focus on Save Game
  Tap(kPadUp);
  ASSERT_EQ(Focused(), "settingsButton");
  Tap(kPadA);
  ASSERT_TRUE(SettingsPageOpen());
  // The page's buttons take the focus; none of the menu's under it.
  Tap(kPadDown);
  const std::string onPage = Focused();
  EXPECT_NE(onPage, "");
  for (const ScreenButton& b : PauseMenuButtons()) EXPECT_NE(onPage, b.name);
  Tap(kPadB);
  EXPECT_FALSE(SettingsPageOpen());
  EXPECT_TRUE(GameState.pauseOpen);
  Tap(kPadB);
  EXPECT_FALSE(GameState.pauseOpen);
  // The inventory menu: B closes it; in the firing phase with no menu B does nothing.
  Tap(kPadBack);
  ASSERT_TRUE(GameState.menuOpen);
  Tap(kPadB);
  EXPECT_FALSE(GameState.menuOpen);
  Tap(kPadB);
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_FALSE(GameState.menuOpen);
}

// The workshop keeps the D-pad for turning the part and the part cursor; A gives it to the
// focus among the workshop's buttons, B gives it back, and B once more is Escape.
TEST_F(PadMenus, TheWorkshopGivesItsDpadToTheFocusOnlyAtA) {
  GameState.gamePhase = PhaseWorkshop;
  GameState.phaseChanged = true;
  ASSERT_TRUE(game.Pass());
  ASSERT_TRUE(game.Pass());
  const auto turn = Workshop.previewRotation;
  Tap(kPadRight);
  EXPECT_EQ(Workshop.previewRotation, turn + 1);
  EXPECT_EQ(Focused(), "");
  for (const RecordedCall& c : pressCalls) {
    if (c.kind == RecordedCall::LineDraw) {
      EXPECT_NE(c.value, kPadFocusColour);
    }
  }
  Tap(kPadA);
  const std::string first = Focused();
  ASSERT_NE(first, "");
  EXPECT_EQ(Workshop.previewRotation, turn + 1);  // the press asked for the focus only
  Tap(kPadRight);
  Tap(kPadDown);
  EXPECT_EQ(Workshop.previewRotation, turn + 1);
  EXPECT_NE(Focused(), "");
  Tap(kPadB);
  EXPECT_EQ(Focused(), "");
  EXPECT_EQ(GameState.gamePhase, PhaseWorkshop);
  Tap(kPadRight);
  EXPECT_EQ(Workshop.previewRotation, turn + 2);
  Tap(kPadB);  // Escape: the workshop leaves for the inventory menu
  EXPECT_TRUE(GameState.menuOpen);
}

// On the inventory page the focus moves onto the rows: A selects the row as a click does, and
// the row's own buttons stand by it while the focus is on one of them.
TEST_F(PadMenus, ARowOfTheInventoryIsSelectedAndAbandonedWithTheController) {
  GameState.menuOpen = true;
  GameState.menuPage = PageInventory;
  ASSERT_TRUE(game.Pass());
  Tap(kPadDown);  // shows the focus
  for (int i = 0; i < 6 && Focused() != "playerRow"; ++i) Tap(kPadDown);
  ASSERT_EQ(Focused(), "playerRow");
  Tap(kPadA);
  Inventory& items = PlayerItems.PlayerInventory;
  auto selected = std::find_if(items.slots.begin(), items.slots.end(),
                               [](const Item& slot) { return slot.selected; });
  ASSERT_NE(selected, items.slots.end());
  const Item before = *selected;
  for (int i = 0; i < 4 && Focused() != "abandonButton"; ++i) Tap(kPadRight);
  for (int i = 0; i < 4 && Focused() != "abandonButton"; ++i) Tap(kPadLeft);
  ASSERT_EQ(Focused(), "abandonButton");
  Tap(kPadA);
  EXPECT_TRUE(selected->isFree || selected->count != before.count || selected->name != before.name);
}

// Every enabled button of each menu screen can be reached from the first with the D-pad.
TEST_F(PadMenus, EveryButtonOfEachScreenCanBeReached) {
  const struct {
    const char* screen;
    void (*open)();
  } screens[] = {
      {"pause menu", [] { GameState.pauseOpen = true; }},
      {"settings display",
       [] {
         GameState.pauseOpen = true;
         OpenSettingsPage();
         ShowSettingsSection(SettingsSection::Display);
       }},
      {"settings controls",
       [] {
         GameState.pauseOpen = true;
         OpenSettingsPage();
         ShowSettingsSection(SettingsSection::Controls);
       }},
      {"held items", [] { GameState.menuOpen = true; }},
      {"inventory page",
       [] {
         GameState.menuOpen = true;
         GameState.menuPage = PageInventory;
       }},
      {"chest", [] { OpenChest(testChest); }},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.screen);
    GameState.pauseOpen = GameState.menuOpen = false;
    CloseSettingsPage();
    s.open();
    ASSERT_TRUE(game.Pass());
    ASSERT_TRUE(game.Pass());
    const std::vector<const ScreenButton*> all(PadFocusButtons().begin(), PadFocusButtons().end());
    ASSERT_GE(all.size(), 2u);
    std::set<const ScreenButton*> seen{all.front()};
    std::vector<const ScreenButton*> todo{all.front()};
    while (!todo.empty()) {
      const ScreenButton* from = todo.back();
      todo.pop_back();
      for (auto [x, y] : {std::pair{0.f, -1.f}, {0.f, 1.f}, {-1.f, 0.f}, {1.f, 0.f}}) {
        const ScreenButton* to = PadFocusStep(all, from, x, y);
        ASSERT_NE(to, nullptr);
        ASSERT_NE(std::find(all.begin(), all.end(), to), all.end());
        if (seen.insert(to).second) todo.push_back(to);
      }
    }
    EXPECT_EQ(seen.size(), all.size());
    for (const ScreenButton* b : all) EXPECT_TRUE(b->button.enabled) << b->name;
  }
}

}  // namespace
