/*
 * Runs the game's main loop one pass at a time against a scripted platform and a recording device,
 * and checks what a pass leaves in the shared globals and in the recorded device calls. The usual
 * pattern is to start a game, make a couple of passes to get beyond the first set-up pass, change
 * GameState or queue input, pass again, and compare with figures noted beforehand. Key handling is
 * also tested beneath the loop, by calling the routing, window and Escape functions directly.
 * GameState, FrameInput, Camera and FrameStep are globals, so expectations depend on the order of
 * the passes.
 */
#include <gtest/gtest.h>

#include "app/frame.h"
#include "app/game_main.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "state/camera.h"
#include "state/game_state.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "ui/button.h"

namespace {

using Kind = RecordedCall::Kind;

// The cast to int lets the counts be compared with plain literals without a signed/unsigned
// mismatch.
int Count(const RecordingDevice& d, Kind k) {
  return static_cast<int>(d.Find(k).size());
}

TEST(FrameDriver, FirstPassSetsUpTheFiringPhaseAndPresentsNothing) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  RecordingDevice& d = *game.device();
  // Drops what was recorded during Start, so the counts below belong to this one pass.
  d.ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_FALSE(GameState.phaseChanged);
  EXPECT_FALSE(GameState.setupPass);
  EXPECT_EQ(Count(d, Kind::Present), 0);
  EXPECT_EQ(Count(d, Kind::EndScene), 0);
  EXPECT_TRUE(d.sceneOpen());  // left open for the next pass
  // The clears, in order: colour then depth.
  auto clears = d.Find(Kind::ClearColour);
  // This has to be an ASSERT: clears[0] is read next and would be out of bounds if the list were
  // empty.
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0]->value, 0xFF4D79FFu);
  ASSERT_EQ(d.Find(Kind::ClearDepth).size(), 1u);
  EXPECT_EQ(d.Find(Kind::ClearDepth)[0]->number, 1.0f);
  // The firing set-up: anisotropic mip filter, light 0 pointed at (-100, -50, 5) and on, light 1
  // off.
  EXPECT_EQ(d.samplerState(SamplerState::MipFilter), kFilterAnisotropic);
  EXPECT_TRUE(d.lightEnabled(0));
  EXPECT_FALSE(d.lightEnabled(1));
  EXPECT_EQ(d.light(0).direction.x, -100.0f);
  EXPECT_EQ(d.light(0).direction.y, -50.0f);
  EXPECT_EQ(d.light(0).direction.z, 5.0f);

  d.ClearCalls();
  ASSERT_TRUE(game.Pass());
  auto begins = d.Find(Kind::BeginScene);
  // The device records a refused BeginScene too, with accepted false. So one begin is expected
  // here although the scene was already open, and the single EndScene closes the scene that the
  // set-up pass opened.
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_FALSE(begins[0]->accepted);  // the set-up pass left the scene open
  EXPECT_EQ(Count(d, Kind::EndScene), 1);
  EXPECT_EQ(Count(d, Kind::Present), 1);
  EXPECT_EQ(d.presents(), 1);
}

TEST(FrameDriver, SettingTheSamePhaseAgainRerunsItsSetUp) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(3);
  int presents = game.device()->presents();
  GameState.gamePhase = PhaseFiring;
  // The phase is already the firing one, so it is the flag and not a change of value that triggers
  // the set-up. That costs one frame: the next pass presents nothing and the one after it presents
  // again.
  GameState.phaseChanged = true;
  game.Pass();
  EXPECT_EQ(game.device()->presents(), presents);  // the set-up pass again
  game.Pass();
  EXPECT_EQ(game.device()->presents(), presents + 1);
}

TEST(FrameDriver, WorkshopSetUpFreesTheCursorAndTurnsMipmapsOff) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  EXPECT_TRUE(game.platform.mouseCaptured());
  GameState.gamePhase = PhaseWorkshop;
  GameState.phaseChanged = true;
  // Noted before the set-up pass, so the equality below shows that the workshop's set-up skips its
  // present just as the firing one does.
  int presents = game.device()->presents();
  game.Pass();
  EXPECT_FALSE(game.platform.mouseCaptured());
  EXPECT_EQ(game.device()->samplerState(SamplerState::MipFilter), kFilterNone);
  EXPECT_EQ(game.device()->presents(), presents);
  EXPECT_FALSE(GameState.phaseChanged);
}

TEST(FrameDriver, UnknownPhaseRunsNothingButStillPresents) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  // No set-up belongs to this value, so nothing clears phaseChanged and no pass is spent on a
  // set-up. Three passes therefore give three presents, where a known phase would give two.
  GameState.gamePhase = 7;
  GameState.phaseChanged = true;
  int presents = game.device()->presents();
  game.Passes(3);
  EXPECT_EQ(game.device()->presents(), presents + 3);
  EXPECT_TRUE(GameState.phaseChanged);
}

TEST(Loop, ClosingTheWindowEndsTheLoopInTheSamePass) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  int presents = game.device()->presents();
  // The message is handled while the coming pass drains its queue, and that pass returns false
  // before it reaches a present.
  game.platform.QueueMessage(kMsgDestroy);
  EXPECT_FALSE(game.Pass());
  EXPECT_EQ(game.device()->presents(), presents);
  EXPECT_EQ(game.Stop(), 0);
}

TEST(Loop, AQuitPostedDuringAFrameEndsTheLoopOnTheNextPass) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  int presents = game.device()->presents();
  CurrentPlatform().PostQuitMessage(0);  // as the pause menu's Quit Game does mid-frame
  // The quit message waits in the queue; the frame that posted it was already presented.
  EXPECT_FALSE(game.Pass());
  EXPECT_EQ(game.device()->presents(), presents);
  EXPECT_EQ(game.Stop(), 0);
}

// While the window cannot be seen, each pass waits for a message instead of drawing a frame;
// messages are still handled, and frames come back with the window.
TEST(Loop, AHiddenWindowWaitsForMessagesInsteadOfDrawing) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  const int presents = game.device()->presents();
  game.platform.SetWindowShown(false);
  const int32_t clock = CurrentPlatform().ClockMs();
  // RunLoopPass is called directly instead of game.Pass, so that the only time added to the clock
  // is what the waits themselves take. The clock check below relies on this.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(RunLoopPass());
  EXPECT_EQ(game.device()->presents(), presents);
  EXPECT_EQ(game.platform.waits(), 20);
  EXPECT_EQ(CurrentPlatform().ClockMs() - clock, 20 * kHiddenWaitMs);  // each wait timed out
  game.platform.QueueMessage(kMsgKeyDown, key::kBackslash);
  ASSERT_TRUE(RunLoopPass());
  EXPECT_TRUE(GameState.consoleOpen);
  game.platform.SetWindowShown(true);
  ASSERT_TRUE(RunLoopPass());
  EXPECT_EQ(game.device()->presents(), presents + 1);
  // The frame clock stopped while nothing was drawn: the first frame after the hidden 2 s does
  // not step by them, and the next one steps as long as it took.
  EXPECT_LT(FrameStep, 0.0016f);
  // A step is the elapsed milliseconds times 0.0001, so 16 ms give 0.0016. Had the hidden 2000 ms
  // been counted, the frame before this one would have stepped by 0.2.
  ASSERT_TRUE(game.Pass(16));
  EXPECT_FLOAT_EQ(FrameStep, 0.0016f);
  // Hidden again before the destroy message, to show that the waiting path also ends the loop and
  // not just the drawing one.
  game.platform.SetWindowShown(false);
  game.platform.QueueMessage(kMsgDestroy);
  EXPECT_FALSE(RunLoopPass());
  EXPECT_EQ(game.Stop(), 0);
}

// One pass takes both messages, and the loop tests only the one it took last. With the quit first
// and the key-up second, the loop goes on; swapping the two lines would end it.
TEST(Loop, OnlyTheLastMessageOfTheDrainIsLookedAt) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.platform.QueueMessage(kMsgQuit, 0);
  game.platform.QueueMessage(kMsgKeyUp, 0x41);
  EXPECT_TRUE(game.Pass());  // the quit was not the last message
  EXPECT_TRUE(game.Pass());  // an empty drain keeps the last message, which is not a quit
}

TEST(Loop, StartUpStopsWhenNoWindowCanBeOpened) {
  ScriptedGame game;
  // Must come before Start, which is where the window is opened.
  game.platform.SetWindowFails(true);
  EXPECT_FALSE(game.Start());
}

TEST(Loop, WindowIsTheConfiguredSizeAtItsPlace) {
  ScriptedGame game;
  // Large enough that the window stays at (50, 20): its far corner is at 50 + 1024 = 1074 and 20 +
  // 768 = 788.
  game.platform.SetDesktopSize(1920, 1080);
  ASSERT_TRUE(game.Start());
  const WindowParams& w = game.platform.window();
  EXPECT_STREQ(w.title, "Cinder Hollow");
  EXPECT_EQ(w.x, 50);
  EXPECT_EQ(w.y, 20);
  EXPECT_EQ(w.width, 1024);
  EXPECT_EQ(w.height, 768);
  EXPECT_FALSE(w.fullscreen);
  EXPECT_EQ(game.device()->params().backBufferWidth, 1024);
  EXPECT_TRUE(game.device()->params().windowed);
  EXPECT_TRUE(game.platform.mouseCaptured());  // the game starts with the cursor captured
}

// A window that would reach past the desktop at (50, 20) is moved so that it fits.
TEST(Loop, AWindowThatWouldNotFitAtItsPlaceIsMovedOntoTheDesktop) {
  // The expected place is the desktop size less the window size, kept between 0 and the usual (50,
  // 20). For 1060 x 780 that is 1060 - 1024 = 36 and 780 - 768 = 12; 1074 x 788 is the smallest
  // desktop that needs no move. On 800 x 600 the place stops at (0, 0), and the two upper-bound
  // checks below also require the window itself to be made smaller.
  struct Case {
    int desktopW, desktopH, x, y;
  } cases[] = {{1024, 768, 0, 0}, {1060, 780, 36, 12}, {1074, 788, 50, 20}, {800, 600, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktopW << "x" << c.desktopH);
    ScriptedGame game;
    game.platform.SetDesktopSize(c.desktopW, c.desktopH);
    ASSERT_TRUE(game.Start());
    const WindowParams& w = game.platform.window();
    EXPECT_EQ(w.x, c.x);
    EXPECT_EQ(w.y, c.y);
    EXPECT_LE(w.x + w.width, c.desktopW);
    EXPECT_LE(w.y + w.height, c.desktopH);
    game.Stop();
  }
}

TEST(Input, ButtonStatesFollowThePassesNotTheEvents) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Pass();
  // The state comes from comparing this pass's reading with the previous one: down after up is
  // Pressed, down after down is Held, and not down is Up at once, with no separate state for the
  // release.
  struct Step {
    bool held;
    ButtonState expected;
  } steps[] = {{true, ButtonPressed}, {true, ButtonHeld},    {true, ButtonHeld},
               {false, ButtonUp},     {true, ButtonPressed}, {false, ButtonUp}};
  for (const Step& s : steps) {
    game.platform.SetKeyHeld(key::kLeftMouse, s.held);
    game.Pass();
    EXPECT_EQ(FrameInput.leftButton, s.expected);
  }
  // A press and release between two passes is never seen.
  game.platform.SetKeyHeld(key::kRightMouse, true);
  game.platform.SetKeyHeld(key::kRightMouse, false);
  game.Pass();
  EXPECT_EQ(FrameInput.rightButton, ButtonUp);
  game.platform.SetKeyHeld(key::kMiddleMouse, true);
  game.Pass();
  EXPECT_EQ(FrameInput.middleButton, ButtonPressed);
}

TEST(Input, CursorAndMouseMotion) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Pass();
  SetCursorFree(true);
  game.platform.SetCursor(300, 200);
  game.platform.MoveMouse(5, -3, 120);
  game.Pass();
  EXPECT_EQ(FrameInput.cursorX, 300);
  EXPECT_EQ(FrameInput.cursorY, 200);
  EXPECT_EQ(FrameInput.mouseDeltaX, 5);
  EXPECT_EQ(FrameInput.mouseDeltaY, -3);
  EXPECT_EQ(FrameInput.mouseWheel, 120);
  // Captured: the cursor stays still while motion keeps arriving.
  SetCursorFree(false);
  game.platform.SetCursor(10, 10);
  game.platform.MoveMouse(2, 2);
  game.Pass();
  EXPECT_EQ(FrameInput.cursorX, 300);
  // 2 and not 7: the motion is what arrived since the last read, not a running total.
  EXPECT_EQ(FrameInput.mouseDeltaX, 2);
  // Without the focus a read gives nothing: no motion, so the camera stays where it is.
  game.platform.MoveMouse(20, 0, 120);
  game.Pass();
  EXPECT_EQ(FrameInput.mouseDeltaX, 20);
  // Taken after a pass that did receive motion. The comparison after the 60 passes is exact, so
  // even a slow drift left over from that motion would fail it.
  const float yaw = Camera.cameraYaw, zoom = Camera.cameraZoom;
  game.platform.SetFocused(false);
  game.platform.MoveMouse(9, 9);
  game.Passes(60);
  EXPECT_EQ(FrameInput.mouseDeltaX, 0);
  EXPECT_EQ(FrameInput.mouseDeltaY, 0);
  EXPECT_EQ(FrameInput.mouseWheel, 0);
  EXPECT_EQ(Camera.cameraYaw, yaw);
  EXPECT_EQ(Camera.cameraZoom, zoom);
}

// Routing depends on the key code alone, so no game is started. The codes 0x74 and 0x79 go to the
// console like letters and editing keys, which marks where the reserved function keys end.
TEST(WindowProc, KeyRouting) {
  struct {
    int vk;
    KeyRoute route;
  } cases[] = {{key::kShift, KeyRoute::Shift},
               {key::kEscape, KeyRoute::Escape},
               {key::kF6, KeyRoute::Reserved},
               {0x76, KeyRoute::Reserved},
               {0x77, KeyRoute::Reserved},
               {key::kF9, KeyRoute::Reserved},
               {0x74, KeyRoute::Console},
               {0x79, KeyRoute::Console},
               {key::kBackslash, KeyRoute::OpenConsole},
               {key::kLeft, KeyRoute::Console},
               {'A', KeyRoute::Console},
               {key::kDelete, KeyRoute::Console}};
  for (const auto& c : cases) EXPECT_EQ(RouteKeyDown(c.vk), c.route) << c.vk;
}

TEST(WindowProc, ShiftAndTheConsoleKey) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  // Calling WindowProc directly skips the queue, so the effect is visible without a pass. Shift
  // follows its messages, unlike the mouse buttons, which are sampled once a pass.
  WindowProc(kMsgKeyDown, key::kShift, 0);
  EXPECT_TRUE(FrameInput.shiftDown);
  WindowProc(kMsgKeyUp, key::kShift, 0);
  EXPECT_FALSE(FrameInput.shiftDown);

  EXPECT_TRUE(game.platform.mouseCaptured());
  WindowProc(kMsgKeyDown, key::kBackslash, 0);
  EXPECT_TRUE(GameState.consoleOpen);
  EXPECT_FALSE(game.platform.mouseCaptured());
  // Pressing it again while open keeps it open and frees the cursor again.
  SetCursorFree(false);
  WindowProc(kMsgKeyDown, key::kBackslash, 0);
  EXPECT_TRUE(GameState.consoleOpen);
  EXPECT_FALSE(game.platform.mouseCaptured());
  // Escape does nothing while the console is open.
  WindowProc(kMsgKeyDown, key::kEscape, 0);
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_TRUE(GameState.consoleOpen);
}

// A key-down that goes to the open console line is reported taken, so the platform does not
// hand its short press to the game's polled keys; with the console closed no key is taken.
TEST(WindowProc, KeysTypedIntoTheConsoleAreTakenFromTheGame) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  // The control half of the test: with the console closed, E must reach the polled keys. The pass
  // comes before the release so that the key is still down when it is read.
  game.platform.PressKey('E', 'e');
  game.Pass();
  game.platform.ReleaseKey('E');
  EXPECT_TRUE(game.platform.takenKeys().empty());
  EXPECT_TRUE(GameState.menuOpen) << "E opens the menu in the firing phase";
  WindowProc(kMsgKeyDown, key::kEscape, 0);
  // The last check of this test expects a closed menu, which would prove nothing if the menu were
  // still open from here.
  ASSERT_FALSE(GameState.menuOpen);

  // The backslash arrives while the console is still closed, so it is missing from the taken keys
  // expected below.
  game.platform.PressKey(key::kBackslash, '\\');
  game.platform.TypeText("give pickax");
  game.Pass();
  ASSERT_TRUE(GameState.consoleOpen);
  // E also supplies the last letter of the typed command. Left Control is pressed by its one-sided
  // code but is expected back as kControl, the code the key message carries.
  const int typed[] = {'E', key::kLeft, key::kLeftControl};
  for (int vk : typed) {
    game.platform.PressKey(vk, vk == 'E' ? 'e' : 0);
    game.platform.ReleaseKey(vk);
  }
  game.platform.PressKey(key::kEnter, key::kEnter);
  game.platform.ReleaseKey(key::kEnter);
  game.Pass();
  EXPECT_FALSE(GameState.consoleOpen);
  EXPECT_EQ(game.platform.takenKeys(),
            (std::vector<int>{'E', key::kLeft, key::kControl, key::kEnter}));
  // The console is closed by now, so a short press of E wrongly passed on to the polled keys would
  // open the menu in this pass.
  game.Pass();
  EXPECT_FALSE(GameState.menuOpen);
}

// Every case of the Escape transition, the first matching one only.
struct EscapeCase {
  // Used both as the printed form of the case and, after cleaning, as part of the test's name.
  const char* name;
  GameStateData before;
  bool capturedBefore;
  GameStateData after;
  bool capturedAfter;
};

// Phase 1 is firing and 0 is the workshop; page 0 is the held item, 2 the inventory and 3 the
// chest. Fields not set here keep their defaults.
GameStateData State(int phase, bool changed, bool console, bool pause, bool menu, int page) {
  GameStateData s;
  s.gamePhase = phase;
  s.phaseChanged = changed;
  s.consoleOpen = console;
  s.pauseOpen = pause;
  s.menuOpen = menu;
  s.menuPage = page;
  return s;
}

// The first row has the console, pause menu and menu open together and must change nothing, which
// proves that the console is tested first. Leaving the inventory page takes two presses: page 2
// goes to page 0 with the menu still open, and a second Escape, the last row, closes it.
const EscapeCase kEscapeCases[] = {
    {"console open: nothing", State(1, false, true, true, true, 2), false,
     State(1, false, true, true, true, 2), false},
    {"pause open in firing: closes and captures", State(1, false, false, true, false, 0), false,
     State(1, false, false, false, false, 0), true},
    {"pause open in workshop: closes, cursor stays free", State(0, false, false, true, false, 0),
     false, State(0, false, false, false, false, 0), false},
    {"firing, nothing open: pause menu", State(1, false, false, false, false, 0), true,
     State(1, false, false, true, false, 0), false},
    {"workshop: enters the menu on the held-item page", State(0, false, false, false, false, 2),
     false, State(1, true, false, false, true, 0), false},
    {"inventory page: back to the held-item page with a firing set-up",
     State(1, false, false, false, true, 2), false, State(1, true, false, false, true, 0), false},
    {"chest page: back to the held-item page", State(1, false, false, false, true, 3), false,
     State(1, true, false, false, true, 0), false},
    {"held-item page: closes the menu and captures", State(1, false, false, false, true, 0), false,
     State(1, false, false, false, false, 0), true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EscapeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) {
  *os << c.name;
}

class EscapeTable : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTable, OnEscapeKey) {
  const EscapeCase& c = GetParam();
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  // Replaces the whole state after Start, so a row need not be reachable by playing.
  GameState = c.before;
  SetCursorFree(!c.capturedBefore);
  // Set to the opposite of what a reset leaves, so that a reset shows, and so does a reset that
  // should not have happened.
  GameButton("workshopTabButton").enabled = false;
  GameButton("workshopTabButton").pulse = 0.1f;
  GameButton("inventoryTabButton").enabled = false;
  // True for the four rows that enter, move within or leave the menu. The workshop row counts
  // although its menu is closed beforehand, while opening the pause menu from firing leaves the
  // buttons alone.
  bool menuBarReset = !c.before.consoleOpen && !c.before.pauseOpen &&
                      (c.before.menuOpen || c.before.gamePhase == PhaseWorkshop);
  OnEscapeKey();
  EXPECT_EQ(GameState.gamePhase, c.after.gamePhase);
  EXPECT_EQ(GameState.phaseChanged, c.after.phaseChanged);
  EXPECT_EQ(GameState.consoleOpen, c.after.consoleOpen);
  EXPECT_EQ(GameState.pauseOpen, c.after.pauseOpen);
  EXPECT_EQ(GameState.menuOpen, c.after.menuOpen);
  EXPECT_EQ(GameState.menuPage, c.after.menuPage);
  EXPECT_EQ(game.platform.mouseCaptured(), c.capturedAfter);
  EXPECT_EQ(GameButton("workshopTabButton").enabled, menuBarReset);
  EXPECT_EQ(GameButton("inventoryTabButton").enabled, menuBarReset);
  if (menuBarReset) {
    EXPECT_FLOAT_EQ(GameButton("workshopTabButton").pulse, 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeTable, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must stay distinct: "console open: nothing" becomes
                           // "console_open__nothing". The cast matters because isalnum is
                           // undefined for negative char values.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(Escape, HoldingEscapeInTheFiringPhaseTogglesThePauseMenu) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  // There is no key-up between them, and each repeat still counts as a press: open, closed, open,
  // closed. The even number leaves the menu closed after one pass, and the fifth message opens it.
  for (int i = 0; i < 4; ++i) game.platform.QueueMessage(kMsgKeyDown, key::kEscape);  // auto-repeat
  game.Pass();
  EXPECT_FALSE(GameState.pauseOpen);
  game.platform.QueueMessage(kMsgKeyDown, key::kEscape);
  game.Pass();
  EXPECT_TRUE(GameState.pauseOpen);
}

}  // namespace
