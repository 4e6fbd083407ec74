/*
 * Checks replay scripts in two stages: the text is parsed into commands, then a runner plays those
 * commands against a scripted game. The parser tests feed single lines or short scripts and
 * compare the resulting fields or the error text. The runner tests go through Play, which parses a
 * script, runs it on the game's platform and returns the exit status with both output streams.
 * Input commands only take effect when a later "wait" runs a pass of the game, so the scripts put
 * a wait between an input and the dump or expect that looks at it.
 */
#include "testkit/replay_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "model/inventory.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "testkit/recording_device.h"
#include "ui/button.h"

namespace {

// --- parser ---

struct GoodLine {
  // The line is parsed alone, so the rows need no file name or line number. Numbers a command does
  // not use are expected to be 0, and unused text and fields to be empty.
  const char* line;
  ReplayOp op;
  int a, b;
  const char* text;
  // Holds the names for "dump", but a name followed by its wanted value for "expect":
  // {"pauseOpen", "true"} is one check, not two fields.
  std::vector<std::string> fields;
};

// Several rows sit on the upper limit that the next test steps over by one: wait 10000000 passes
// and 10000001 fails, click-part 126 passes and 127 fails. Bare digits are key codes, so "69" is
// 0x45, the E key, while the 7 key is written "digit7". In quoted text, \\, \" and \x with two hex
// digits are decoded; an unknown escape such as \g or \xzz keeps its backslash, and a # inside the
// quotes starts no comment.
TEST(ReplayScript, ParsesEveryCommand) {
  const GoodLine cases[] = {
      {"frame-ms 16", ReplayOp::FrameMs, 16, 0, "", {}},
      {"  FRAME-MS\t0  # no time passes", ReplayOp::FrameMs, 0, 0, "", {}},
      {"wait 10000000", ReplayOp::Wait, 10000000, 0, "", {}},
      {"key-down ESCAPE", ReplayOp::KeyDown, 0x1B, 0, "", {}},
      {"key-down 0xdc", ReplayOp::KeyDown, 0xDC, 0, "", {}},
      {"key-up 69", ReplayOp::KeyUp, 0x45, 0, "", {}},
      {"press e", ReplayOp::Press, 0x45, 0, "", {}},
      {"press lshift", ReplayOp::Press, 0xA0, 0, "", {}},
      {"press F9", ReplayOp::Press, 0x78, 0, "", {}},
      {"press digit7", ReplayOp::Press, 0x37, 0, "", {}},
      {"type \"\\give money 5\"", ReplayOp::Type, 0, 0, "\\give money 5", {}},
      {"type \"a\\\\b\\\"c#d\" # comment", ReplayOp::Type, 0, 0, "a\\b\"c#d", {}},
      {"type \"\\x0d\\x1B\\xzz\"", ReplayOp::Type, 0, 0, "\r\x1b\\xzz", {}},
      {"type \"\"", ReplayOp::Type, 0, 0, "", {}},
      {"mouse-move 512 -3", ReplayOp::MouseMove, 512, -3, "", {}},
      {"mouse-delta -1000000 0x10", ReplayOp::MouseDelta, -1000000, 16, "", {}},
      {"button-down left", ReplayOp::ButtonDown, 1, 0, "", {}},
      {"button-up Right", ReplayOp::ButtonUp, 2, 0, "", {}},
      {"click middle", ReplayOp::Click, 4, 0, "", {}},
      {"click-button resumeButton", ReplayOp::ClickButton, 0, 0, "resumeButton", {}},
      {"click-part 126", ReplayOp::ClickPart, 126, 0, "", {}},
      {"wheel -240", ReplayOp::Wheel, -240, 0, "", {}},
      {"screenshot firing_01.png", ReplayOp::Screenshot, 0, 0, "firing_01.png", {}},
      {"dump gamePhase menuPage", ReplayOp::Dump, 0, 0, "", {"gamePhase", "menuPage"}},
      {"expect pauseOpen true", ReplayOp::Expect, 0, 0, "", {"pauseOpen", "true"}},
      {"expect consoleLine \"\\\\x 2\"", ReplayOp::Expect, 0, 0, "", {"consoleLine", "\\x 2"}},
      {"quit", ReplayOp::Quit, 0, 0, "", {}},
      {"stop # done", ReplayOp::Stop, 0, 0, "", {}},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    ReplayLine r = ParseReplayLine(c.line);
    // Stops at the first row with an error, since the command's fields mean nothing once parsing
    // has failed.
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_TRUE(r.hasCommand);
    EXPECT_EQ(r.command.op, c.op);
    EXPECT_EQ(r.command.a, c.a);
    EXPECT_EQ(r.command.b, c.b);
    EXPECT_EQ(r.command.text, c.text);
    EXPECT_EQ(r.command.fields, c.fields);
  }
  // Tested apart from the table because GoodLine has no place for a colour or a tolerance. The hex
  // digits may mix upper and lower case.
  ReplayLine pixel = ParseReplayLine("expect-pixel 10 20 0x4d79FF 3");
  ASSERT_TRUE(pixel.hasCommand) << pixel.error;
  EXPECT_EQ(pixel.command.op, ReplayOp::ExpectPixel);
  EXPECT_EQ(pixel.command.a, 10);
  EXPECT_EQ(pixel.command.b, 20);
  EXPECT_EQ(pixel.command.colour, 0x4D79FFu);
  EXPECT_EQ(pixel.command.tolerance, 3);
  // The tolerance may be left out and is then 0, an exact match.
  EXPECT_EQ(ParseReplayLine("expect-pixel 0 0 0x000000").command.tolerance, 0);
  // Blank and comment lines give neither a command nor an error, so a caller has to look at both
  // to tell them from a bad line. The lone "\r" is what an empty line of a CRLF file leaves once
  // it is split at the newline.
  for (const char* empty : {"", "   \t", "# only a comment", "\r"}) {
    ReplayLine r = ParseReplayLine(empty);
    EXPECT_FALSE(r.hasCommand) << empty;
    EXPECT_TRUE(r.error.empty()) << empty;
  }
}

TEST(ReplayScript, RejectsMalformedLines) {
  // Names of keys, buttons and fields are checked while parsing, so a misspelt one is reported
  // before the game runs. The twenty nines are more than 64 bits can hold and must be refused, not
  // wrapped round. Screenshot names must be plain .png names with something before the extension,
  // which keeps the output inside its folder.
  const struct {
    const char* line;
    const char* message;  // part of the error
  } cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"\"wait\" 3", "must start with a command"},
      {"wait", "'wait' needs one number"},
      {"wait -1", "'wait' needs one number"},
      {"wait 10000001", "'wait' needs one number"},
      {"wait 3 4", "'wait' needs one number"},
      {"wait 3x", "'wait' needs one number"},
      {"wait 99999999999999999999", "'wait' needs one number"},
      {"frame-ms 10001", "'frame-ms' needs one number"},
      {"key-down", "'key-down' needs one key"},
      {"key-down WARP", "does not know the key 'WARP'"},
      {"key-down 0", "does not know the key '0'"},
      {"key-down 255", "does not know the key '255'"},
      {"press F13", "does not know the key 'F13'"},
      {"press 1", "mouse buttons use button-down"},
      {"key-up \"E\"", "takes no quoted text"},
      {"type abc", "needs one quoted text"},
      {"type \"abc", "no closing quote"},
      {"type \"abc\"d", "closing quote must end its word"},
      {"type ab\"c\"", "quote in the middle of a word"},
      {"mouse-move 3", "needs two whole numbers"},
      {"mouse-move 3 1000001", "needs two whole numbers"},
      {"button-down both", "needs one button"},
      {"click", "needs one button"},
      {"click-button", "needs one button name"},
      {"click-button okButton", "does not know the button 'okButton'"},
      {"click-part 127", "needs one part index"},
      {"click-part", "needs one part index"},
      {"wheel", "needs one whole number"},
      {"screenshot", "needs one file name"},
      {"screenshot shot.jpg", "needs one file name"},
      {"screenshot ../up.png", "needs one file name"},
      {"screenshot sub/dir.png", "needs one file name"},
      {"screenshot .png", "needs one file name"},
      {"dump", "needs at least one field"},
      {"dump gamePhase ammo", "does not know the field 'ammo'"},
      {"expect pauseOpen", "needs a field and the value"},
      {"expect weather sunny", "does not know the field 'weather'"},
      {"quit now", "takes nothing after it"},
      {"expect-pixel 0 0", "needs X Y 0xRRGGBB"},
      {"expect-pixel 0 0 4D79FF", "needs X Y 0xRRGGBB"},
      {"expect-pixel 0 0 0xFF4D79FF", "needs X Y 0xRRGGBB"},
      {"expect-pixel 0 0 0x4D79FG", "needs X Y 0xRRGGBB"},
      {"expect-pixel -1 0 0x4D79FF", "needs X Y 0xRRGGBB"},
      {"expect-pixel 0 0 0x4D79FF 256", "needs X Y 0xRRGGBB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ReplayLine r = ParseReplayLine(c.line);
    // A refused line must offer no command as well as an error, so that it cannot be run by
    // mistake.
    EXPECT_FALSE(r.hasCommand);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

TEST(ReplayScript, ScriptErrorsNameFileAndLineAndKeepNoCommands) {
  ReplayScript script;
  std::string errors;
  EXPECT_TRUE(ParseReplayScript("# demo\r\nwait 2\r\n\r\npress E\n", "a.replay", &script, &errors));
  EXPECT_EQ(errors, "");
  ASSERT_EQ(script.commands.size(), 2u);
  EXPECT_EQ(script.commands[0].line, 2);
  EXPECT_EQ(script.commands[1].line, 4);

  EXPECT_FALSE(ParseReplayScript("wait 1\nwiat 2\nwait 3\npress\n", "b.replay", &script, &errors));
  EXPECT_EQ(errors,
            "b.replay:2: unknown command 'wiat'\n"
            "b.replay:4: 'press' needs one key: a name (ESCAPE, E, F6...) or a code (0x1B, 27)\n");
  // One bad line empties the whole script, the valid "wait 1" and "wait 3" and the earlier
  // commands included, so half a script is never played.
  EXPECT_TRUE(script.commands.empty());

  errors.clear();
  // A file that cannot be read is reported by its path alone, with no line number.
  EXPECT_FALSE(LoadReplayScript("/nonexistent/x.replay", &script, &errors));
  EXPECT_NE(errors.find("/nonexistent/x.replay: cannot read"), std::string::npos) << errors;
}

// The OpenGL device copies every frame for reading back only when the script reads one.
TEST(ReplayScript, FramesAreKeptOnlyForScriptsThatReadThem) {
  const struct {
    const char* text;
    bool reads;
  } cases[] = {
      {"wait 5\npress E\nexpect pauseOpen false\ndump menuOpen\n", false},
      {"wait 5\nscreenshot a.png\n", true},
      {"wait 1\nexpect-pixel 10 20 0x102030\nwait 1\n", true},
      {"# screenshot b.png\nwait 1\n", false},  // a comment is no command
  };
  for (const auto& c : cases) {
    ReplayScript script;
    std::string errors;
    ASSERT_TRUE(ParseReplayScript(c.text, "k.replay", &script, &errors)) << errors;
    // One reading command anywhere is enough: "screenshot" or "expect-pixel". The "expect" and
    // "dump" commands look at the game's state, not at its picture.
    EXPECT_EQ(ReplayReadsFrames(script), c.reads) << c.text;
  }
}

TEST(ReplayScript, KeyCharactersFollowAUsLayout) {
  // The codes are Windows virtual keys. Enter, Escape and Backspace give their control characters
  // 13, 27 and 8; keys that type nothing (left arrow 0x25, F6 0x75, left shift 0xA0) give 0.
  const struct {
    int vk;
    bool shift;
    int character;
  } cases[] = {
      {'E', false, 'e'}, {'E', true, 'E'},    {'1', false, '1'}, {'1', true, '!'},
      {'0', true, ')'},  {0xDC, false, '\\'}, {0xDC, true, '|'}, {0xBD, true, '_'},
      {0x0D, false, 13}, {0x1B, false, 27},   {0x08, false, 8},  {0x20, true, ' '},
      {0x25, false, 0},  {0x75, false, 0},    {0xA0, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplayKeyCharacter(c.vk, c.shift), c.character) << c.vk << " " << c.shift;
}

// --- runner over the real game ---

struct Played {
  // 0 when the script ends normally, also through "quit" or "stop"; 1 when a command fails, such
  // as an expectation, a part that cannot be clicked or a screenshot that cannot be written.
  int status;
  std::string out, err;
};

// The game is the caller's, so a test can look at its platform after the script has ended.
Played Play(ScriptedGame& game, const std::string& text, ReplayOptions options = {}) {
  ReplayScript script;
  std::string errors;
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(ParseReplayScript(text, "t.replay", &script, &errors)) << errors;
  std::ostringstream out, err;
  ReplayRunner runner(game.platform, out, err, std::move(options));
  int status = runner.Run(script);
  return {status, out.str(), err.str()};
}

// Each press is followed by a wait, since the press alone does not run the pass that handles it.
// The second ESCAPE must also capture the mouse again.
TEST(ReplayRun, EscapeOpensAndClosesThePauseMenu) {
  ScriptedGame game;
  Played p = Play(game,
                  "wait 2\n"
                  "dump gamePhase pauseOpen mouseCaptured\n"
                  "press ESCAPE\n"
                  "wait 1\n"
                  "expect pauseOpen true\n"
                  "dump pauseOpen mouseCaptured\n"
                  "press escape\n"
                  "wait 1\n"
                  "expect pauseOpen false\n"
                  "expect mouseCaptured true\n");
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out,
            "pass 2: gamePhase=1 pauseOpen=false mouseCaptured=true\n"
            "pass 3: pauseOpen=true mouseCaptured=false\n");
}

TEST(ReplayRun, FailedExpectationStopsWithFileAndLine) {
  ScriptedGame game;
  Played p = Play(game,
                  "wait 1\n"
                  "expect pauseOpen true\n"
                  "dump pauseOpen\n");
  EXPECT_EQ(p.status, 1);
  EXPECT_NE(p.err.find("t.replay:2: expected pauseOpen=true, found false (after pass 1)"),
            std::string::npos)
      << p.err;
  EXPECT_EQ(p.out, "");  // the dump after it did not run
}

// The inputs given before one wait all belong to the same pass. The two mouse-delta lines add up,
// 3 + 2 = 5 and -4 + 0 = -4, and the next pass starts again from 0. A button reads 1 in the pass
// it goes down, 2 while it stays held and 0 once released, so the clicked left button is back at 0
// in pass 3 while the right one shows 2. With 25 ms a pass, FrameStep is 25 / 10000 = 0.0025.
TEST(ReplayRun, InputsReachTheFrameInPassOrder) {
  ScriptedGame game;
  Played p = Play(game,
                  "frame-ms 25\n"
                  "wait 1\n"
                  "dump FrameStep clockMs\n"
                  "mouse-delta 3 -4\n"
                  "mouse-delta 2 0\n"
                  "wheel 120\n"
                  "click left\n"
                  "button-down right\n"
                  "key-down LSHIFT\n"
                  "wait 1\n"
                  "dump mouseDeltaX mouseDeltaY mouseWheel leftButton rightButton shiftDown\n"
                  "wait 1\n"
                  "dump mouseDeltaX leftButton rightButton\n"
                  "key-up LSHIFT\n"
                  "button-up right\n"
                  "wait 1\n"
                  "dump shiftDown rightButton pass\n");
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out,
            "pass 1: FrameStep=0.0025 clockMs=25\n"
            "pass 2: mouseDeltaX=5 mouseDeltaY=-4 mouseWheel=120 leftButton=1 rightButton=1 "
            "shiftDown=true\n"
            "pass 3: mouseDeltaX=0 leftButton=0 rightButton=2\n"
            "pass 4: shiftDown=false rightButton=0 pass=4\n");
}

TEST(ReplayRun, ConsoleCommandTypedThroughTheScript) {
  ScriptedGame game;
  PlayerItems.money = 0;  // nothing in the game resets it between runs in one process
  // The key press and the 14 typed characters all arrive within pass 3, in script order, so the
  // backslash comes first in the console line. ENTER then runs the command in pass 4.
  Played p = Play(game,
                  "wait 2\n"
                  "press BACKSLASH\n"  // opens the console and types its backslash
                  "type \"give money 500\"\n"
                  "wait 1\n"
                  "dump consoleOpen consoleLine\n"
                  "press ENTER\n"
                  "wait 1\n"
                  "dump consoleOpen money\n");
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out,
            "pass 3: consoleOpen=true consoleLine=\"\\give money 500\"\n"
            "pass 4: consoleOpen=false money=500\n");
}

// Press sends the key down at once and leaves its release for the pass after the one that sees it.
// Without that gap, a game that polls key states would miss the key.
TEST(ReplayRun, PressedKeyIsHeldForOnePass) {
  {
    ScriptedGame game;
    Played p = Play(game, "wait 1\npress E\n");
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(game.platform.IsKeyHeld('E'));  // the pass that polls it has not run yet
  }
  ScriptedGame game;
  Played p = Play(game, "press E\nwait 1\n");
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_FALSE(game.platform.IsKeyHeld('E'));
  EXPECT_EQ(game.platform.pendingMessages(), 1u);  // its key-up, for the next pass
}

TEST(ReplayRun, QuitEndsTheGameAndSkipsTheRest) {
  {
    ScriptedGame game;
    Played p = Play(game, "wait 1\nquit\ndump pass\nstop\n");
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, "");
    EXPECT_NE(p.err.find("t.replay:3: the game has ended"), std::string::npos) << p.err;
  }
  ScriptedGame second;
  Played q = Play(second, "wait 1\nstop\ndump pass\n");
  EXPECT_EQ(q.status, 0) << q.err;
  EXPECT_EQ(q.out, "");
  // "stop" is the silent way to end early: the commands after it are skipped without a message.
  EXPECT_EQ(q.err, "");
}

TEST(ReplayRun, ClickButtonClicksInsideTheButton) {
  // A rectangle of its own until the content set-up places the buttons (which it then does at
  // start-up, away from the pause menu's two active buttons).
  const Button saved = GameButton("settingsButton");
  // GameButton gives access to the shared button itself, so these values outlive the test unless
  // they are put back. Y is the bottom edge: the rectangle covers x 100 to 150 and y 180 to 200.
  GameButton("settingsButton").x = 100;
  GameButton("settingsButton").y = 200;
  GameButton("settingsButton").width = 50;
  GameButton("settingsButton").height = 20;
  ScriptedGame game;
  Played p = Play(game,
                  "wait 2\n"
                  "press ESCAPE\n"  // the pause menu frees the cursor
                  "wait 1\n"
                  "click-button settingsButton\n"
                  "wait 1\n"
                  "dump leftButton\n"
                  "wait 1\n"
                  "dump leftButton\n");
  // The checks here are EXPECTs, so a failure does not leave the test before the saved button is
  // restored at its end.
  EXPECT_EQ(p.err, "");
  EXPECT_NE(p.out.find("pass 4: leftButton=1\n"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("pass 5: leftButton=0\n"), std::string::npos) << p.out;
  // The click lands inside the button by the game's rectangle rule (edges included).
  const Button& b = GameButton("settingsButton");  // greyed: a click does nothing
  int x = 0, y = 0;
  game.platform.CursorPosition(&x, &y);
  EXPECT_TRUE(b.x <= x && x <= b.x + b.width && b.y - b.height <= y && y <= b.y)
      << x << "," << y << " outside " << b.x << "," << b.y;
  // Puts back the position from before the test for the tests that follow in this process.
  GameButton("settingsButton") = saved;
}

TEST(ReplayRun, ClickPartSelectsThatPartInTheWorkshop) {
  ScriptedGame game(kTestSettings, true);  // with the generated meshes
  // "phase 0" is typed without a backslash because the BACKSLASH press has already put one in the
  // console line. Part 40 is within the range the parser accepts, so it is refused only while
  // running, when the weapon turns out to have no such part to click.
  Played p = Play(game,
                  "wait 2\n"
                  "press BACKSLASH\n"
                  "type \"phase 0\"\n"
                  "press ENTER\n"
                  "wait 4\n"
                  "expect selectedPart 0\n"
                  "click-part 2\n"
                  "wait 3\n"
                  "expect selectedPart 2\n"
                  "click-part 11\n"
                  "wait 3\n"
                  "expect selectedPart 11\n"
                  "click-part 40\n"  // no such part
                  "dump pass\n");
  EXPECT_EQ(p.status, 1);
  EXPECT_NE(p.err.find("t.replay:13: part 40 of the weapon cannot be clicked"), std::string::npos)
      << p.err;
  // A failed expectation would write "expected" to the error stream, so its absence shows that the
  // three selectedPart checks passed and only the last click failed.
  EXPECT_EQ(p.err.find("expected"), std::string::npos) << p.err;
  EXPECT_EQ(p.out, "");
}

// A device whose frames are a fixed 2 x 1 image, to follow a screenshot to the writer.
class FramedDevice : public RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  // Four bytes a pixel, red first: pixel (0, 0) is 0x010203 and pixel (1, 0) is 0x050607. The
  // fourth bytes, 4 and 8, take no part in the colour comparison.
  bool ReadFrame(std::vector<uint8_t>* rgba, int* width, int* height) override {
    *rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    *width = 2;
    *height = 1;
    return true;
  }
};

TEST(ReplayRun, PixelExpectationsReadTheLastFrame) {
  auto framed = [](const DeviceParams& p) { return std::make_unique<FramedDevice>(p); };
  {
    ScriptedGame game(kTestSettings, false, framed);
    // The tolerance holds for each channel: 0x020304 is off by 1 in red, green and blue against
    // 0x010203, which a tolerance of 1 allows.
    Played p = Play(game, "wait 2\nexpect-pixel 1 0 0x050607\nexpect-pixel 0 0 0x020304 1\n");
    EXPECT_EQ(p.status, 0) << p.err;
  }
  {
    ScriptedGame game(kTestSettings, false, framed);
    // Only blue differs, 9 against 7, and that difference of 2 is more than the tolerance of 1.
    Played p = Play(game, "wait 2\nexpect-pixel 1 0 0x050609 1\n");
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find("t.replay:2: pixel (1, 0) is 0x050607, expected 0x050609 within 1"),
              std::string::npos)
        << p.err;
  }
  {
    ScriptedGame game(kTestSettings, false, framed);
    // Rows count from 0, so y = 1 is already below a frame one pixel high. This is a failure with
    // its own message, not a colour mismatch.
    Played p = Play(game, "wait 2\nexpect-pixel 0 1 0x010203\n");
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find("t.replay:2: pixel (0, 1) is outside the 2 x 1 frame"), std::string::npos)
        << p.err;
  }
}

TEST(ReplayRun, ScreenshotsGoToTheWriterOrAreSkipped) {
  std::vector<std::string> written;
  ReplayOptions options;
  options.outDir = "shots";
  // Stands in for the real PNG writer. It notes the path before it answers, so a failed write is
  // recorded too, and it reports failure for names with "bad" in them.
  options.writePng = [&](const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
    EXPECT_EQ(rgba.size(), 8u);
    EXPECT_EQ(w * h, 2);
    written.push_back(path);
    return path.find("bad") == std::string::npos;
  };
  {
    ScriptedGame game(kTestSettings, false,
                      [](const DeviceParams& p) { return std::make_unique<FramedDevice>(p); });
    // The options are passed as a copy, which leaves them whole for the second game below.
    Played p =
        Play(game, "wait 2\nscreenshot one.png\nwait 1\nscreenshot bad.png\ndump pass\n", options);
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find("t.replay:4: cannot write the screenshot shots/bad.png"),
              std::string::npos)
        << p.err;
    // Only the screenshot that was written is announced, and the missing "dump pass" output shows
    // that the failed write ended the script.
    EXPECT_EQ(p.out, "pass 2: screenshot shots/one.png\n");
  }
  EXPECT_EQ(written, (std::vector<std::string>{"shots/one.png", "shots/bad.png"}));

  ScriptedGame plain;  // the recording device cannot read its frames
  Played q = Play(plain, "wait 2\nscreenshot one.png\n", options);
  // A device that cannot give back its frames skips the screenshot with a note and still succeeds,
  // so the same script can run without a real picture.
  EXPECT_EQ(q.status, 0);
  EXPECT_NE(q.err.find("t.replay:2: screenshot one.png skipped"), std::string::npos) << q.err;
  // Still the two paths of the first game: the writer is not called for a skipped screenshot.
  EXPECT_EQ(written.size(), 2u);
}

}  // namespace
