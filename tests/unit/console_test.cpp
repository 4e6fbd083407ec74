// The console's line editor: characters, keys, the history walk, Enter and Escape with the
// cursor rule, the way in through the window procedure, and the drawn bar with its caret.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/reset_game.h"
#include "console/commands.h"
#include "firing/firing.h"
#include "firing/shots.h"
#include "model/inventory.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "screen_calls.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "support/scripted_game.h"

namespace {

using Kind = RecordedCall::Kind;

// The editor on its own: a scripted platform for the cursor, fresh console and game state.
class ConsoleEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentPlatform(&platform);
    ResetGame();
    InitPlayerInventory();
  }
  void TearDown() override { SetCurrentPlatform(nullptr); }

  static void Type(const std::string& bytes) {
    for (unsigned char c : bytes) ConsoleChar(c);
  }
  // Opens the console as its key does: the key-down, then the backslash it types.
  static void OpenAndType(const std::string& rest) {
    WindowProc(kMsgKeyDown, key::kBackslash, 0);
    WindowProc(kMsgChar, '\\', 0);
    Type(rest);
  }
  static void Enter() { ConsoleChar(13); }

  ScriptedPlatform platform;
};

// One editing step: typed bytes, a key-down, or a key-down with Shift held.
struct Step {
  enum What { Chars, Key, ShiftKey } what;
  std::string chars;
  int vk = 0;
};
Step T(std::string s) {
  return {Step::Chars, std::move(s), 0};
}
Step K(int vk) {
  return {Step::Key, "", vk};
}
Step S(int vk) {
  return {Step::ShiftKey, "", vk};
}

struct EditCase {
  const char* what;
  std::vector<Step> steps;
  std::string line;
  int caret;
};

TEST_F(ConsoleEditor, EditingTable) {
  const EditCase cases[] = {
      {"typing appends at the caret", {T("\\abc")}, "\\abc", 4},
      {"left then typing inserts", {T("ac"), K(key::kLeft), T("b")}, "abc", 2},
      {"left stops at 0", {T("ab"), K(key::kLeft), K(key::kLeft), K(key::kLeft), T("x")}, "xab", 1},
      {"right stops at the end", {T("ab"), K(key::kLeft), K(key::kRight), K(key::kRight)}, "ab", 2},
      {"backspace removes before the caret", {T("abc"), K(key::kLeft), T("\b")}, "ac", 1},
      {"backspace at 0 changes nothing", {T("ab"), K(key::kLeft), K(key::kLeft), T("\b")}, "ab", 0},
      {"delete removes at the caret",
       {T("abc"), K(key::kLeft), K(key::kLeft), K(key::kDelete)},
       "ac",
       1},
      {"delete at the end changes nothing", {T("ab"), K(key::kDelete)}, "ab", 2},
      {"shift+delete clears the line", {T("abc"), K(key::kLeft), S(key::kDelete)}, "", 0},
      {"up before any history only moves the caret", {T("abc"), K(key::kUp)}, "abc", 0},
      {"tab, control bytes and bytes above 127 are typed",
       {T("a\tb\x01\x7F\xE9\xFF")},
       "a\tb\x01\x7F\xE9\xFF",
       7},
      {"a NUL byte is a character like any other",
       {T(std::string("a\0b", 3))},
       std::string("a\0b", 3),
       3},
      {"other keys do nothing",
       {T("abc"), K(key::kDown), K(0x24), K(0x23), K(key::kBackspace), K(key::kEnter), K('A'),
        K(key::kTab)},
       "abc",
       3},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetConsole();
    GameState.consoleOpen = true;
    for (const Step& s : c.steps) {
      if (s.what == Step::Chars) {
        Type(s.chars);
      } else {
        FrameInput.shiftDown = s.what == Step::ShiftKey;
        ConsoleKeyDown(s.vk);
        FrameInput.shiftDown = false;
      }
    }
    EXPECT_EQ(Console.consoleLine, c.line);
    EXPECT_EQ(Console.caretPos, c.caret);
    EXPECT_TRUE(GameState.consoleOpen);
    EXPECT_TRUE(Console.consoleHistory.empty());
  }
}

TEST_F(ConsoleEditor, KeysAndCharactersDoNothingWhileClosed) {
  Console.consoleLine = "abc";
  Console.caretPos = 2;
  for (bool shift : {false, true}) {
    FrameInput.shiftDown = shift;
    for (int vk : {key::kLeft, key::kRight, key::kUp, key::kDelete}) {
      WindowProc(kMsgKeyDown, static_cast<uint64_t>(vk), 0);
      ConsoleKeyDown(vk);
    }
  }
  // Character messages reach the console only while it is open.
  WindowProc(kMsgChar, 'x', 0);
  WindowProc(kMsgChar, 13, 0);
  EXPECT_EQ(Console.consoleLine, "abc");
  EXPECT_EQ(Console.caretPos, 2);
  EXPECT_TRUE(Console.consoleHistory.empty());
}

TEST_F(ConsoleEditor, TheConsoleKeyOpensWithABackslashInEveryState) {
  GameState.pauseOpen = true;
  GameState.menuOpen = true;
  platform.SetMouseCaptured(true);
  OpenAndType("");
  EXPECT_TRUE(GameState.consoleOpen);
  EXPECT_FALSE(platform.mouseCaptured());
  EXPECT_EQ(Console.consoleLine, "\\");
  EXPECT_EQ(Console.caretPos, 1);
  // Pressing the key again while open keeps the console open and frees the cursor again.
  platform.SetMouseCaptured(true);
  WindowProc(kMsgKeyDown, key::kBackslash, 0);
  EXPECT_TRUE(GameState.consoleOpen);
  EXPECT_FALSE(platform.mouseCaptured());
}

TEST_F(ConsoleEditor, UpWalksBackThroughTheHistoryAndWraps) {
  OpenAndType("give money 5");
  Enter();
  EXPECT_EQ(PlayerItems.money, 5);  // the line ran
  OpenAndType("clearinv");
  Enter();
  ASSERT_EQ(Console.consoleHistory, (std::vector<std::string>{"\\give money 5", "\\clearinv"}));
  EXPECT_EQ(Console.historyCount, 2);
  EXPECT_EQ(Console.historyCursor, 2);

  OpenAndType("");
  const char* walk[] = {"\\clearinv", "\\give money 5", "\\clearinv", "\\give money 5"};
  for (const char* expected : walk) {
    ConsoleKeyDown(key::kUp);
    EXPECT_EQ(Console.consoleLine, expected);
    EXPECT_EQ(Console.caretPos, static_cast<int>(std::string(expected).size()));
  }
  // Editing the recalled line leaves the history entry as it was.
  Type("0");
  EXPECT_EQ(Console.consoleLine, "\\give money 50");
  EXPECT_EQ(Console.consoleHistory[0], "\\give money 5");
  // Enter starts the walk from the newest line again.
  Enter();
  EXPECT_EQ(PlayerItems.money, 55);
  OpenAndType("");
  ConsoleKeyDown(key::kUp);
  EXPECT_EQ(Console.consoleLine, "\\give money 50");
}

// The line takes 4096 bytes and ignores the rest wherever the caret is; the history keeps the
// newest 256 lines and Up walks exactly those.
TEST_F(ConsoleEditor, TheLineAndTheHistoryHaveTheirLimits) {
  OpenAndType(std::string(5000, 'a'));
  EXPECT_EQ(Console.consoleLine.size(), kMaxConsoleLine);
  EXPECT_EQ(Console.caretPos, static_cast<int>(kMaxConsoleLine));
  ConsoleKeyDown(key::kLeft);
  Type("bc");
  EXPECT_TRUE(Console.consoleLine == "\\" + std::string(kMaxConsoleLine - 1, 'a'));
  ConsoleChar(8);  // Backspace makes room for one
  Type("bc");
  EXPECT_TRUE(Console.consoleLine == "\\" + std::string(kMaxConsoleLine - 3, 'a') + "ba");
  Enter();

  for (int i = 1; i < 300; ++i) {
    OpenAndType("line " + std::to_string(i));
    Enter();
  }
  ASSERT_EQ(Console.consoleHistory.size(), kMaxConsoleHistory);
  EXPECT_EQ(Console.consoleHistory.front(), "\\line 44");
  EXPECT_EQ(Console.consoleHistory.back(), "\\line 299");
  EXPECT_EQ(Console.historyCount, 256);
  EXPECT_EQ(Console.historyCursor, 256);
  OpenAndType("");
  for (int i = 299; i >= 44; --i) ConsoleKeyDown(key::kUp);
  EXPECT_EQ(Console.consoleLine, "\\line 44");
  ConsoleKeyDown(key::kUp);  // wraps to the newest
  EXPECT_EQ(Console.consoleLine, "\\line 299");
}

TEST_F(ConsoleEditor, EnterOnAnEmptyLineAppendsAnEmptyEntryAndRunsAnEmptyWord) {
  GameState.consoleOpen = true;
  Enter();
  EXPECT_EQ(Console.consoleHistory, (std::vector<std::string>{""}));
  EXPECT_EQ(Console.historyCount, 1);
  EXPECT_EQ(Console.historyCursor, 1);
  EXPECT_FALSE(GameState.consoleOpen);
  // The empty word matches no command: its reply is composed.
  EXPECT_EQ(ConsoleCommandState.consoleCommand, "''");
  EXPECT_EQ(ConsoleCommandState.consoleArg1, " is not a valid command");
}

struct CloseCase {
  int32_t phase;
  bool pause, menu;
  bool captured;
};

TEST_F(ConsoleEditor, EnterAndEscapeCloseWithTheCursorRule) {
  const CloseCase cases[] = {
      {PhaseFiring, false, false, true}, {PhaseWorkshop, false, false, false},
      {PhaseFiring, true, false, false}, {PhaseFiring, false, true, false},
      {7, false, false, true},
  };
  for (int closer : {13, 27}) {
    for (const CloseCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "char " << closer << " phase " << c.phase << " pause "
                                      << c.pause << " menu " << c.menu);
      GameState = GameStateData{};
      GameState.gamePhase = c.phase;
      GameState.pauseOpen = c.pause;
      GameState.menuOpen = c.menu;
      OpenAndType("move 3");
      ConsoleChar(closer);
      EXPECT_FALSE(GameState.consoleOpen);
      EXPECT_EQ(Console.consoleLine, "");
      EXPECT_EQ(Console.caretPos, 0);
      EXPECT_EQ(platform.mouseCaptured(), c.captured);
      EXPECT_EQ(GameState.pauseOpen, c.pause);
      EXPECT_EQ(GameState.menuOpen, c.menu);
    }
  }
}

TEST_F(ConsoleEditor, EnterRunsTheCommandBeforeTheCursorRule) {
  // In the firing phase, a line that switches to the workshop leaves the cursor free.
  OpenAndType("phase 0");
  Enter();
  EXPECT_EQ(GameState.gamePhase, PhaseWorkshop);
  EXPECT_FALSE(platform.mouseCaptured());
}

TEST_F(ConsoleEditor, EscapeTypedClosesWithoutRunningAndTheEscapeKeyDoesNothing) {
  debugFlag = true;
  GameState.menuOpen = true;
  GameState.menuPage = PageInventory;
  OpenAndType("debug 0");
  // The Escape key-down while open: no menu moves, the line stays.
  WindowProc(kMsgKeyDown, key::kEscape, 0);
  EXPECT_TRUE(GameState.consoleOpen);
  EXPECT_TRUE(GameState.menuOpen);
  EXPECT_EQ(GameState.menuPage, PageInventory);
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_EQ(Console.consoleLine, "\\debug 0");
  // Its character closes the console; nothing runs and the history is untouched.
  WindowProc(kMsgChar, 27, 0);
  EXPECT_FALSE(GameState.consoleOpen);
  EXPECT_EQ(Console.consoleLine, "");
  EXPECT_TRUE(debugFlag);
  EXPECT_TRUE(Console.consoleHistory.empty());
  EXPECT_EQ(Console.historyCount, 0);
  EXPECT_TRUE(GameState.menuOpen);
}

TEST_F(ConsoleEditor, ResetEmptiesTheLineAndTheHistory) {
  OpenAndType("x 1");
  Enter();
  OpenAndType("abc");
  ResetConsole();
  EXPECT_EQ(Console.consoleLine, "");
  EXPECT_EQ(Console.caretPos, 0);
  EXPECT_TRUE(Console.consoleHistory.empty());
  EXPECT_EQ(Console.historyCount, 0);
  EXPECT_EQ(Console.historyCursor, 0);
  // Up now finds nothing to recall.
  GameState.consoleOpen = true;
  Console.consoleLine = "typed";
  ConsoleKeyDown(key::kUp);
  EXPECT_EQ(Console.consoleLine, "typed");
}

// The drawn console in the running game, on the recording device.
class ConsoleDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    game.Passes(2);
  }
  // The texts the last pass drew in a colour, with their rectangles.
  std::vector<const RecordedCall*> TextsIn(uint32_t colour) const {
    std::vector<const RecordedCall*> out;
    for (const RecordedCall* c : game.device()->Find(Kind::DrawText))
      if (c->count == colour) out.push_back(c);
    return out;
  }
  void TypeLine(const std::string& rest) {
    game.platform.PressKey(key::kBackslash, '\\');
    game.platform.ReleaseKey(key::kBackslash);
    game.platform.TypeText(rest);
  }
  bool Pass() {
    game.device()->ClearCalls();
    return game.Pass();
  }

  ScriptedGame game;
};

TEST_F(ConsoleDrawing, PromptLineAndCaretOfATenCharacterLine) {
  TypeLine("123456789");
  // The caret is hidden for the first 49 drawings, shown from the 50th to the 99th, hidden
  // again at the 100th.
  for (int drawing = 1; drawing <= 100; ++drawing) {
    ASSERT_TRUE(Pass());
    SCOPED_TRACE(drawing);
    auto texts = TextsIn(kConsoleTextColour);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, ">");
    EXPECT_EQ(texts[0]->rect.left, 12);
    EXPECT_EQ(texts[0]->rect.top, 12);
    EXPECT_EQ(texts[1]->text, "\\123456789");
    EXPECT_EQ(texts[1]->rect.left, 20);
    EXPECT_EQ(texts[1]->rect.top, 12);
    // Unclipped, reaching to the back buffer's bottom-right corner.
    EXPECT_EQ(texts[1]->rect.right, 1024);
    EXPECT_EQ(texts[1]->rect.bottom, 768);
    EXPECT_TRUE(texts[1]->value & kTextNoClip);

    auto caret = TextsIn(kConsoleCaretColour);
    bool shown = drawing >= 50 && drawing < 100;
    ASSERT_EQ(caret.size(), shown ? 1u : 0u);
    if (shown) {
      EXPECT_EQ(caret[0]->text, "|");
      EXPECT_EQ(caret[0]->rect.left, 96);  // 16 + 8 x 10
      EXPECT_EQ(caret[0]->rect.top, 12);
    }
  }
  // The caret follows the arrows: two steps left put it at 16 + 8 x 8.
  game.platform.PressKey(key::kLeft);
  game.platform.PressKey(key::kLeft);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(Pass());
  auto caret = TextsIn(kConsoleCaretColour);
  ASSERT_EQ(caret.size(), 1u);
  EXPECT_EQ(caret[0]->rect.left, 80);
}

// A full line draws the characters that start on the 1024-pixel screen, (1024 - 20) / 8 rounded
// up, on one line with every control byte as the placeholder; so does the reply under the bar.
TEST_F(ConsoleDrawing, OnlyTheVisiblePartIsDrawnAndControlBytesStayOnTheLine) {
  std::string line = "x\n\ty\x01\x1F\x7F";
  while (line.size() < kMaxConsoleLine - 1) line += "0123456789";
  TypeLine(line);
  ASSERT_TRUE(Pass());
  auto texts = TextsIn(kConsoleTextColour);
  ASSERT_EQ(texts.size(), 2u);
  std::string expected = "\\" + line.substr(0, 125);
  for (size_t i : {2, 3, 5, 6, 7}) expected[i] = kControlPlaceholder;
  EXPECT_TRUE(texts[1]->text == expected) << texts[1]->text;
  EXPECT_TRUE(texts[1]->value & kTextSingleLine);
  EXPECT_TRUE(texts[1]->value & kTextNoClip);
  EXPECT_EQ(Console.consoleLine.size(), kMaxConsoleLine);  // the line itself keeps every byte

  game.platform.TypeText("\r");  // an unknown command: its reply shows under the bar
  ASSERT_TRUE(Pass());
  TypeLine("");
  ASSERT_TRUE(Pass());
  auto reply = TextsIn(kConsoleReplyColour);
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0]->text.size(), 126u);
  EXPECT_EQ(reply[0]->text.find_first_of("\n\t\x01\x1F\x7F"), std::string::npos);
  EXPECT_TRUE(reply[0]->value & kTextSingleLine);
}

TEST(ConsoleBar, IsATranslucentPanelAcrossTheTopWithBlendingOn) {
  RecordingScreen screen;
  ResetConsole();
  screen.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
  screen.device->ClearCalls();
  DrawConsole(1024 - 20);
  EXPECT_EQ(screen.device->GetRenderState(RenderState::AlphaBlendEnable), 1u);
  // The fill: one line 20 wide through the middle of y 9..29 across the width; then the
  // outline, 2 wide, in opaque black (155/255 black is 0x9B000000).
  const std::vector<Segment> expected = {{10, 19, 1014, 19, 20, 0x9B000000u},
                                         {9, 29, 1015, 29, 2, 0xFF000000u},
                                         {1014, 29, 1014, 9, 2, 0xFF000000u},
                                         {9, 9, 1015, 9, 2, 0xFF000000u},
                                         {10, 9, 10, 29, 2, 0xFF000000u}};
  EXPECT_EQ(Segments(*screen.device), expected);
  // The blending is switched on before anything of the bar is drawn.
  const auto& calls = screen.device->calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].kind, Kind::SetRenderState);
  EXPECT_EQ(calls[0].index, static_cast<int>(RenderState::AlphaBlendEnable));
  // The texts come after the bar, so they lie on it.
  auto texts = screen.device->Find(Kind::DrawText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_GT(texts[0] - calls.data(), screen.device->Find(Kind::LineDraw).back() - calls.data());
}

TEST_F(ConsoleDrawing, NothingIsDrawnWhileClosed) {
  ASSERT_TRUE(Pass());
  EXPECT_TRUE(TextsIn(kConsoleTextColour).empty());
  TypeLine("debug 0");
  game.platform.TypeText("\r");
  ASSERT_TRUE(Pass());
  EXPECT_FALSE(GameState.consoleOpen);
  EXPECT_FALSE(debugFlag);  // the line ran
  EXPECT_TRUE(TextsIn(kConsoleTextColour).empty());
  EXPECT_TRUE(TextsIn(kConsoleCaretColour).empty());
}

TEST_F(ConsoleDrawing, TheReplyOfAnUnknownCommandShowsUnderTheBarUntilTheNextLine) {
  TypeLine("fly away");
  game.platform.TypeText("\r");
  // Enter closed the console: the reply stays where it is drawn for 3 s of frames (188 frames
  // of 16 ms, the last one starting at 2992 ms), without the bar or the line.
  int shown = 0;
  for (int frame = 0; frame < 250; ++frame) {
    ASSERT_TRUE(Pass());
    ASSERT_FALSE(GameState.consoleOpen);
    auto reply = TextsIn(kConsoleReplyColour);
    if (reply.empty()) continue;
    EXPECT_EQ(frame, shown) << "shown in one run of frames from the first";
    ++shown;
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0]->text, "'\\fly' is not a valid command");
    EXPECT_EQ(reply[0]->rect.left, 20);
    EXPECT_EQ(reply[0]->rect.top, 32);
    EXPECT_TRUE(TextsIn(kConsoleTextColour).empty());
  }
  EXPECT_EQ(shown, 188);
  // Opened again, the console shows the reply until the next line runs.
  TypeLine("");
  ASSERT_TRUE(Pass());
  auto reply = TextsIn(kConsoleReplyColour);
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0]->text, "'\\fly' is not a valid command");
  EXPECT_EQ(reply[0]->rect.left, 20);
  EXPECT_EQ(reply[0]->rect.top, 32);               // under the bar, which ends at y 29
  EXPECT_TRUE(reply[0]->value & kTextSingleLine);  // one line, whatever bytes the word holds
  // Escape runs nothing, so the reply stays; a known command clears it.
  game.platform.TypeText("\x1b");
  TypeLine("");
  ASSERT_TRUE(Pass());
  EXPECT_EQ(TextsIn(kConsoleReplyColour).size(), 1u);
  game.platform.TypeText("debug 1\r");
  ASSERT_TRUE(Pass());
  EXPECT_TRUE(TextsIn(kConsoleReplyColour).empty());  // closed by a known command: nothing stays
  TypeLine("");
  ASSERT_TRUE(Pass());
  EXPECT_TRUE(TextsIn(kConsoleReplyColour).empty());
  EXPECT_EQ(TextsIn(kConsoleTextColour).size(), 2u);
}

// The time counts in frame time: at 50 ms frames the reply stays 60 frames.
TEST_F(ConsoleDrawing, TheReplyStaysThreeSecondsAtAnyFrameRate) {
  TypeLine("fly");
  game.platform.TypeText("\r");
  int shown = 0;
  for (int frame = 0; frame < 100; ++frame) {
    game.device()->ClearCalls();
    ASSERT_TRUE(game.Pass(50));
    if (!TextsIn(kConsoleReplyColour).empty()) ++shown;
  }
  EXPECT_EQ(shown, 60);
}

}  // namespace

namespace {

// The console key, then the line and Enter, as typed; they are handled in the next pass.
void TypeCommand(ScriptedGame& game, const std::string& rest) {
  game.platform.PressKey(key::kBackslash, '\\');
  game.platform.ReleaseKey(key::kBackslash);
  game.platform.TypeText(rest + "\r");
}

TEST(ConsoleInGame, PhaseLinesSwitchAtTheNextFrame) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  auto run = [&game](const std::string& rest) { TypeCommand(game, rest); };
  // The line is handled in the message drain; the same pass's frame is the workshop's set-up,
  // which presents nothing.
  int presents = game.device()->presents();
  run("phase 0");
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(GameState.gamePhase, PhaseWorkshop);
  EXPECT_FALSE(GameState.phaseChanged);
  EXPECT_EQ(game.device()->presents(), presents);
  EXPECT_FALSE(game.platform.mouseCaptured());
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(game.device()->presents(), presents + 1);

  // Back to the firing phase: its set-up pass, then frames again; the cursor is captured.
  run("phase 1");
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(GameState.gamePhase, PhaseFiring);
  EXPECT_FALSE(GameState.phaseChanged);
  EXPECT_EQ(game.device()->presents(), presents + 1);
  EXPECT_TRUE(game.platform.mouseCaptured());
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(game.device()->presents(), presents + 2);

  // "\phase abc" asks for phase 0.
  run("phase abc");
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(GameState.gamePhase, PhaseWorkshop);
  // A phase that does not exist runs none: every pass presents, and the request stays open
  // until a valid phase is set.
  run("gamephase 5");
  ASSERT_TRUE(game.Pass());
  presents = game.device()->presents();
  game.Passes(3);
  EXPECT_EQ(game.device()->presents(), presents + 3);
  EXPECT_TRUE(GameState.phaseChanged);
  EXPECT_EQ(Console.consoleHistory.size(), 4u);
}

}  // namespace

namespace {

// What one firing frame did: the character's subsets drawn, and the shots in flight with the
// distance they have flown altogether.
struct FiringLook {
  int characterSubsets;
  size_t shots;
  double travelled;
};

// \x \y \z stand the player at the position from the next frame of the firing phase (the
// camera walks from there, and the character is drawn there); in the workshop the next firing
// set-up takes it and the workshop's camera stays where it is.
TEST(ConsoleInGame, PositionLinesStandThePlayerThere) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  auto run = [&game](const std::string& rest) {
    TypeCommand(game, rest);
    ASSERT_TRUE(game.Pass());
  };
  run("x 40");
  run("z -12.5");
  run("y 6");
  game.Passes(3);
  EXPECT_EQ(Camera.playerPosition, (Vec3{40, 6, -12.5f}));
  EXPECT_EQ(Camera.cameraTarget, Camera.playerPosition);
  EXPECT_EQ(Camera.cameraEye, Camera.cameraTarget + Camera.cameraZoom * Camera.cameraOffset);

  run("phase 0");
  ASSERT_TRUE(game.Pass());
  const Vec3 workshopTarget = Camera.cameraTarget;
  run("x -3");
  run("y 2");
  game.Passes(2);
  EXPECT_EQ(Camera.cameraTarget, workshopTarget);
  EXPECT_EQ(Camera.playerPosition, (Vec3{-3, 2, -12.5f}));
  run("phase 1");
  game.Passes(2);
  EXPECT_EQ(Camera.cameraTarget, (Vec3{-3, 2, -12.5f}));
  EXPECT_EQ(Camera.playerPosition, Camera.cameraTarget);
}

TEST(ConsoleInGame, ModelNullStopsTheCharacterTheWeaponAndTheFiringUntilChara) {
  ScriptedGame game(kTestSettings, true);
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  Shots.shots.clear();
  auto run = [&game](const std::string& rest) { TypeCommand(game, rest); };
  auto pass = [&game] {
    game.device()->ClearCalls();
    EXPECT_TRUE(game.Pass());
    FiringLook look{0, Shots.shots.size(), 0.0};
    for (const Shot& shot : Shots.shots) look.travelled += shot.travelled;
    for (const RecordedCall* c : game.device()->Find(Kind::DrawSubset))
      if (c->object == characterMesh) ++look.characterSubsets;
    return look;
  };
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  FiringLook shown{};
  for (int i = 0; i < 20; ++i) shown = pass();
  EXPECT_EQ(shown.characterSubsets, 2);
  ASSERT_GT(shown.shots, 0u);

  run("model null");
  FiringLook hidden = pass();
  EXPECT_EQ(FiringState.playerModel, 0);
  EXPECT_EQ(hidden.characterSubsets, 0);
  const FiringLook frozen = hidden;
  for (int i = 0; i < 20; ++i) hidden = pass();
  EXPECT_EQ(hidden.characterSubsets, 0);
  // Nothing fired, nothing moved on or expired.
  EXPECT_EQ(hidden.shots, frozen.shots);
  EXPECT_EQ(hidden.travelled, frozen.travelled);

  run("model chara");
  FiringLook again = pass();
  EXPECT_EQ(FiringState.playerModel, 1);
  EXPECT_EQ(again.characterSubsets, 2);
  for (int i = 0; i < 20; ++i) again = pass();
  EXPECT_GT(again.shots, 0u);
  EXPECT_NE(again.travelled, frozen.travelled);
  game.platform.SetKeyHeld(key::kLeftMouse, false);
  Shots.shots.clear();
}

}  // namespace
