// The options a player sets in settings.ini and at the keyboard: the frame limit and the idle
// limit, full screen at a key, pause on focus loss, the master volume, mouse sensitivity and
// inverted look, and settings written back into the player's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_main.h"
#include "content/setup.h"
#include "platform/decode/ini.h"
#include "platform/frame_pacer.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/platform.h"
#include "saves/screenshot.h"
#include "state/camera.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "support/scripted_game.h"
#include "testkit/recording_audio.h"
#include "ui/button.h"

namespace {

// Each row is checked twice: the output must match the expected text byte for byte, and the
// project's own reader must then find the new value in it. The second check ties the writer to the
// reader's choice of line. In the row with two log keys, changing the second one would leave the
// reader at 0.
TEST(SetIniValue, ChangesOneValueAndKeepsEverythingElse) {
  struct {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* value;
    const char* expected;
  } cases[] = {
      {"value replaced, comments and unknown keys kept",
       "; top\n[settings]\n; the size\nwidth=800\nmystery=7\nfullscreen=0\n[global]\nversion=v\n",
       "settings", "fullscreen", "1",
       "; top\n[settings]\n; the size\nwidth=800\nmystery=7\nfullscreen=1\n[global]\nversion=v\n"},
      {"names without regard to case, blanks before '=' kept", "[SETTINGS]\n  FullScreen =0\n",
       "settings", "fullscreen", "1", "[SETTINGS]\n  FullScreen =1\n"},
      {"a commented-out key is not the key", "[settings]\n;log=1\nlog=0\n", "settings", "log", "1",
       "[settings]\n;log=1\nlog=1\n"},
      {"the same key in another section is left", "[global]\nlog=0\n[settings]\nlog=0\n",
       "settings", "log", "1", "[global]\nlog=0\n[settings]\nlog=1\n"},
      {"a key in a second section of the same name is the one the reader finds",
       "[settings]\na=1\n[global]\nv=1\n[settings]\nlog=0\n", "settings", "log", "1",
       "[settings]\na=1\n[global]\nv=1\n[settings]\nlog=1\n"},
      {"only the first of two keys changes (the one the reader reads)",
       "[settings]\nlog=0\nlog=0\n", "settings", "log", "1", "[settings]\nlog=1\nlog=0\n"},
      {"a missing key goes after the section's last key",
       "[settings]\na=1\n\n; next\n[global]\nv=1\n", "settings", "b", "2",
       "[settings]\na=1\nb=2\n\n; next\n[global]\nv=1\n"},
      {"a missing key at the end of a file without a last line feed", "[settings]\na=1", "settings",
       "b", "2", "[settings]\na=1\nb=2\n"},
      {"a missing section is added at the end", "[global]\nv=1\n", "settings", "b", "2",
       "[global]\nv=1\n\n[settings]\nb=2\n"},
      {"an empty file", "", "settings", "b", "2", "[settings]\nb=2\n"},
      {"Windows line endings kept", "[settings]\r\nlog=0\r\nx=1\r\n", "settings", "log", "1",
       "[settings]\r\nlog=1\r\nx=1\r\n"},
      {"a new key with Windows line endings", "[settings]\r\nx=1\r\n", "settings", "log", "1",
       "[settings]\r\nx=1\r\nlog=1\r\n"},
      {"a byte order mark kept", "\xEF\xBB\xBF[settings]\nlog=0\n", "settings", "log", "1",
       "\xEF\xBB\xBF[settings]\nlog=1\n"},
      {"a byte order mark alone", "\xEF\xBB\xBF", "settings", "log", "1",
       "\xEF\xBB\xBF[settings]\nlog=1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = SetIniValue(c.text, c.section, c.key, c.value);
    EXPECT_EQ(out, c.expected);
    IniFile ini;
    // A view into out, so the mark can be skipped without copying the text. substr stops at the
    // end of a shorter text, which then simply compares unequal.
    std::string_view body = out;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    ini.Parse(body);
    // -99 is no row's value, so a key the reader cannot find fails here instead of matching by
    // chance. The comparison goes through std::stoi, so every row's value has to be a whole
    // number.
    EXPECT_EQ(ini.GetInt(c.section, c.key, -99), std::stoi(c.value));
  }
}

// Numbers outside a range go to its nearest end: volume 250 becomes 100 and -3 becomes 0,
// sensitivity 9 becomes 4 and 0.1 becomes 0.25, frame limit -7 becomes -1. Text that gives no
// usable number, "nan" included, falls back to the default of 1 instead of an end of the range.
TEST(PlayerSettings, KeysReadWithTheirDefaultsAndLimits) {
  struct {
    const char* ini;
    int frameLimit;
    bool pause;
    int volume;
    float sensitivity;
    bool invert;
  } cases[] = {
      {"", 0, false, 100, 1.0f, false},
      {"frame_limit=60\npause_on_focus_loss=1\nmaster_volume=40\nmouse_sensitivity=2.5\n"
       "invert_mouse=1\n",
       60, true, 40, 2.5f, true},
      {"frame_limit=-1\n", -1, false, 100, 1.0f, false},
      {"frame_limit=-7\nmaster_volume=250\nmouse_sensitivity=9\n", -1, false, 100, 4.0f, false},
      {"master_volume=-3\nmouse_sensitivity=0.1\n", 0, false, 0, 0.25f, false},
      {"mouse_sensitivity=nan\n", 0, false, 100, 1.0f, false},
      {"mouse_sensitivity=junk\n", 0, false, 100, 1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    // The game is never started; LoadSettings needs only the settings text given here. The
    // settings are globals, so a row that leaves keys out also shows that nothing of the row
    // before stays behind: the third expects volume 100 right after one that set 40.
    ScriptedGame game(std::string("[settings]\n") + c.ini);
    LoadSettings();
    EXPECT_EQ(frameLimit, c.frameLimit);
    EXPECT_EQ(pauseOnFocusLoss, c.pause);
    EXPECT_EQ(masterVolume, c.volume);
    EXPECT_FLOAT_EQ(mouseSensitivity, c.sensitivity);
    EXPECT_EQ(invertMouse, c.invert);
  }
}

TEST(PlayerSettings, SavedIntoThePlayersFileKeepingCommentsOrderAndUnknownKeys) {
  const std::string original =
      "\xEF\xBB\xBF; my notes\n[settings]\nresolution_detect=0\nfullscreen=1\n; keep me\n"
      "mystery_key=abc\n[global]\nversion=v0.9 P.ALPHA\n";
  ScriptedGame game(original);
  LoadSettings();
  // Of the six values changed here only fullscreen already has a line in the file. The other five
  // have no key yet, so the save has to add them as well as replace one.
  fullscreen = false;
  frameLimit = 60;
  masterVolume = 35;
  mouseSensitivity = 1.5f;
  invertMouse = true;
  pauseOnFocusLoss = true;
  std::string error;
  ASSERT_TRUE(SaveSettings(&error)) << error;
  const std::string written = ReadFileText(game.folder() / "settings.ini");
  // rfind with position 0 can match only at the very start, so this is a "begins with" test. The
  // prefix stops after mystery_key because the added keys follow the section's last key, and their
  // order among themselves is left open.
  EXPECT_EQ(written.rfind("\xEF\xBB\xBF; my notes\n[settings]\nresolution_detect=0\nfullscreen=0\n"
                          "; keep me\nmystery_key=abc\n",
                          0),
            0u)
      << written;
  EXPECT_NE(written.find("[global]\nversion=v0.9 P.ALPHA\n"), std::string::npos) << written;
  // The backup holds the file as it was before the save, byte order mark included.
  EXPECT_EQ(ReadFileText(game.folder() / "settings.ini.bak"), original);
  // The next start finds every value as it was written.
  ResetSettings();
  // With the globals reset first, the values checked below have to come from the file and not from
  // the assignments above.
  LoadSettings();
  EXPECT_FALSE(fullscreen);
  EXPECT_EQ(frameLimit, 60);
  EXPECT_EQ(masterVolume, 35);
  EXPECT_FLOAT_EQ(mouseSensitivity, 1.5f);
  EXPECT_TRUE(invertMouse);
  EXPECT_TRUE(pauseOnFocusLoss);
}

TEST(PlayerSettings, AFileThatCannotBeWrittenIsLeftAsItWasWithAMessage) {
  ScriptedGame game("[settings]\nfullscreen=1\n");
  LoadSettings();
  fullscreen = false;
  // A copy of the real operations with only rename replaced, so the other file operations still
  // work and the failure comes at the rename.
  FileOps failing = SystemFileOps();
  failing.rename = [](const char*, const char*) {
    // Fails the way the system call does, with -1 returned and the reason in errno.
    errno = EACCES;
    return -1;
  };
  SetFileOps(&failing);
  std::string error;
  testing::internal::CaptureStderr();
  const bool saved = SaveSettings(&error);
  const std::string said = testing::internal::GetCapturedStderr();
  // The replacement holds for the whole process while failing is a local, so it is taken out
  // before the checks and before the function ends.
  SetFileOps(nullptr);
  EXPECT_FALSE(saved);
  // Needed for the next check to mean something: find succeeds at once for an empty string.
  EXPECT_FALSE(error.empty());
  EXPECT_NE(said.find(error), std::string::npos) << said;
  EXPECT_EQ(ReadFileText(game.folder() / "settings.ini"), "[settings]\nfullscreen=1\n");
}

// Times are in microseconds: the first argument is when the frame ended, the second the rate, and
// the result is how long to wait. Waits are measured to due times on a fixed count, not from the
// end of each frame, so uneven frames do not add up to a drift. A rate of 0 asks for no wait.
TEST(FramePacer, FramesComeOnePeriodApartWithoutBursts) {
  FramePacer pacer;
  EXPECT_EQ(pacer.WaitAfterFrame(0, 0), 0);
  // 50 a second: 20 ms apart, whatever each frame took.
  EXPECT_EQ(pacer.WaitAfterFrame(1000, 50), 20000);
  // The first wait ended at 21000, so the next due time is 41000. A frame of 4000 ends at 25000
  // and leaves 16000.
  EXPECT_EQ(pacer.WaitAfterFrame(21000 + 4000, 50), 16000);
  EXPECT_EQ(pacer.WaitAfterFrame(41000 + 19000, 50), 1000);
  // Late by less than a frame: no wait, and the next frame is back on the count.
  EXPECT_EQ(pacer.WaitAfterFrame(61000 + 25000, 50), 0);
  // The due time missed at 81000 still counts, so the next one is 101000 and not 86000 + 20000 =
  // 106000. A frame ending at 96000 therefore waits 5000.
  EXPECT_EQ(pacer.WaitAfterFrame(101000 - 5000, 50), 5000);
  // Far behind: the count starts again from now, no burst.
  EXPECT_EQ(pacer.WaitAfterFrame(500000, 50), 0);
  // The count restarted at 500000, which puts the next due time at 520000, 15000 from here.
  EXPECT_EQ(pacer.WaitAfterFrame(505000, 50), 15000);
  // A new rate starts its own count.
  EXPECT_EQ(pacer.WaitAfterFrame(530000, 30), 33333);
}

// The frames are fed at an even step against a nominal 60 a second. The rows at 74 and 76 hold the
// boundary between them: somewhat faster than the refresh still counts as paced, clearly faster
// does not.
TEST(RetraceCheck, TellsASwapIntervalThatPacesFromOneThatDoesNot) {
  struct {
    int framesPerSecond;
    bool paces;
  } cases[] = {{60, true}, {74, true}, {76, false}, {400, false}};
  for (const auto& c : cases) {
    RetraceCheck check;
    const int64_t step = 1000000 / c.framesPerSecond;
    // The simulated time runs a little past one second, which is enough frames for a verdict: at
    // 60 a second the step is 16666 and the loop makes 67 calls.
    for (int64_t t = 0; t <= 1100000; t += step) check.Frame(t, 60);
    EXPECT_EQ(check.Paces(), c.paces) << c.framesPerSecond;
  }
}

// The waits the loop asks for after each frame, frames taking 5 ms: the limit's period less the
// frame, 30 a second while idle whenever a limit is set.
TEST(FrameLimit, TheLoopWaitsForTheLimitAndIdlesAtThirty) {
  // The wait is the period less the 5000 a frame takes. A limit of 50 gives 20000 - 5000 = 15000.
  // Paused at 120, the rate drops to 30 and gives 33333 - 5000 = 28333, while 20 is already slower
  // than 30 and stays at 50000 - 5000 = 45000. With limit 0 even a paused game in the background
  // does not sleep.
  struct {
    const char* name;
    const char* ini;
    bool paused, unfocused;
    int64_t wait;  // microseconds after each frame once running; -1: no sleep at all
  } cases[] = {
      {"no key: as fast as it goes", "", false, false, -1},
      {"limit 0", "frame_limit=0\n", true, true, -1},
      {"50 a second", "frame_limit=50\n", false, false, 15000},
      {"the refresh by a timer where the device has no swap interval", "frame_limit=-1\n", false,
       false, 1000000 / 60 - 5000},
      {"paused at 120", "frame_limit=120\n", true, false, 1000000 / 30 - 5000},
      {"paused at 20 stays at 20", "frame_limit=20\n", true, false, 45000},
      {"in the background", "frame_limit=60\n", false, true, 1000000 / 30 - 5000},
      {"paused at the refresh", "frame_limit=-1\n", true, false, 1000000 / 30 - 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's keys come in a [settings] section of their own after the shared text; the reader
    // also finds keys in a later section of the same name.
    ScriptedGame game(kTestSettings + "[settings]\n" + c.ini);
    ASSERT_TRUE(game.Start());
    game.Passes(3, 5);
    GameState.pauseOpen = c.paused;
    game.platform.SetFocused(!c.unfocused);
    game.Passes(2, 5);  // the first frame of a new rate waits a whole period
    // Both counters are read after the warm-up passes, so only the ten passes below are measured.
    const int sleepsBefore = game.platform.sleeps();
    const int64_t sleptBefore = game.platform.sleptMicroseconds();
    game.Passes(10, 5);
    if (c.wait < 0) {
      // This is the total since the start, not a difference, so the passes before the pause must
      // not have slept either.
      EXPECT_EQ(game.platform.sleeps(), 0);
      continue;
    }
    // Exactly one sleep a frame; the average below would not notice a wait split into several.
    EXPECT_EQ(game.platform.sleeps() - sleepsBefore, 10);
    EXPECT_NEAR(static_cast<double>(game.platform.sleptMicroseconds() - sleptBefore) / 10,
                static_cast<double>(c.wait), 1000.0);
  }
}

TEST(FullscreenKey, F11AndAltEnterSwitchAtOnce) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  ASSERT_FALSE(fullscreen);
  // The messages go straight to WindowProc with no pass between them, so the switch has to happen
  // while the message is handled and not in the next frame.
  WindowProc(kMsgKeyDown, key::kF11, 0);
  EXPECT_TRUE(fullscreen);
  EXPECT_TRUE(game.platform.fullscreenNow());
  // Windows reports a key pressed together with Alt as a system key message, which is how
  // Alt+Enter is told from plain Enter.
  WindowProc(kMsgSysKeyDown, key::kEnter, 0);
  EXPECT_FALSE(fullscreen);
  EXPECT_FALSE(game.platform.fullscreenNow());
  // Enter without Alt, and Alt with another key, switch nothing.
  WindowProc(kMsgKeyDown, key::kEnter, 0);
  WindowProc(kMsgSysKeyDown, 'X', 0);
  // The count catches what the flag cannot: two further switches would cancel out and leave
  // fullscreen false again.
  EXPECT_EQ(game.platform.fullscreenSwitches(), 2);
  EXPECT_FALSE(GameState.consoleOpen);
}

TEST(FocusLoss, PausesTheFiringPhaseWhenTheSettingIsOn) {
  struct {
    const char* name;
    const char* ini;
    bool workshop, menu;
    bool pauses;
  } cases[] = {
      {"on, firing", "pause_on_focus_loss=1\n", false, false, true},
      {"no key", "", false, false, false},
      {"off", "pause_on_focus_loss=0\n", false, false, false},
      {"on, workshop", "pause_on_focus_loss=1\n", true, false, false},
      {"on, inventory menu open", "pause_on_focus_loss=1\n", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedGame game(kTestSettings + "[settings]\n" + c.ini);
    ASSERT_TRUE(game.Start());
    game.Passes(2);
    if (c.workshop) {
      // The passes after it let the workshop's set-up run, so focus is lost in a settled phase.
      EnterPhase(PhaseWorkshop);
      game.Passes(2);
    }
    GameState.menuOpen = c.menu;
    // Whether the mouse is captured depends on the phase, so the state before is kept: only a row
    // that pauses may change it.
    const bool capturedBefore = game.platform.mouseCaptured();
    game.platform.SetFocused(false);
    game.platform.QueueMessage(kMsgKillFocus);
    game.Pass();
    EXPECT_EQ(GameState.pauseOpen, c.pauses);
    EXPECT_EQ(game.platform.mouseCaptured(), c.pauses ? false : capturedBefore);
  }
}

// Two voices play the same samples at different volumes of their own, so the result shows the
// master volume applied on top of each voice's volume.
TEST(MasterVolume, ScalesEveryVoiceInTheMixer) {
  RecordingAudioEngine engine(44100, 1);
  ASSERT_TRUE(engine.CreateMasteringVoice());
  const uint8_t format[16] = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0};
  // 16384 is half of the 16-bit full scale of 32768, so a voice at volume 1 gives 0.5. There is
  // one sample for each of the two Render calls.
  const int16_t samples[2] = {16384, 16384};
  auto one = engine.CreateSourceVoice(format, sizeof format);
  auto two = engine.CreateSourceVoice(format, sizeof format);
  ASSERT_TRUE(one && two);
  for (auto* v : {one.get(), two.get()}) {
    // The length is in bytes: two samples of two bytes make 4. The buffer points at the local
    // array, which outlives both renders.
    v->SubmitBuffer({kBufferEndOfStream, 4, reinterpret_cast<const uint8_t*>(samples)});
    v->Start();
  }
  two->SetVolume(0.5f);
  engine.SetMasterVolume(0.4f);
  // The voices add up to 0.2 + 0.1 = 0.3. The floats are compared exactly, so the expected value
  // is written as the same products and sum.
  EXPECT_EQ(engine.Render(1), std::vector<float>{0.5f * 0.4f + 0.25f * 0.4f});
  engine.SetMasterVolume(0.0f);
  // The second sample is as loud as the first, so the silence comes from the volume and not from
  // the end of the buffer.
  EXPECT_EQ(engine.Render(1), std::vector<float>{0.0f});
}

// At sensitivity 1 a pixel turns the view by 0.004, so 100 across give -0.4 and 50 down give -0.2.
// Sensitivity scales both turns, while inverting changes the sign of the pitch alone: 0.5 inverted
// gives -0.2 and +0.1.
TEST(MouseLook, SensitivityScalesAndInvertTurnsOverTheVerticalLook) {
  struct {
    float sensitivity;
    bool invert;
    float yawTurn, pitchTurn;  // per pixel of dx = 100, dy = 50
  } cases[] = {{1.0f, false, -0.4f, -0.2f},
               {2.0f, false, -0.8f, -0.4f},
               {0.5f, true, -0.2f, 0.1f},
               {1.0f, true, -0.4f, 0.2f}};
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  for (const auto& c : cases) {
    // Each row starts from the same view, so the turns of earlier rows do not add up.
    ResetCameras();
    mouseSensitivity = c.sensitivity;
    invertMouse = c.invert;
    const float yaw = Camera.cameraYaw, pitch = Camera.cameraPitch;
    // The input is filled in by hand and the camera updated directly, without a pass, so exactly
    // these deltas are used.
    FrameInput.mouseDeltaX = 100, FrameInput.mouseDeltaY = 50, FrameInput.mouseWheel = 0;
    UpdateFiringCamera();
    EXPECT_NEAR(Camera.cameraYaw - yaw, c.yawTurn, 1e-5f) << c.sensitivity << c.invert;
    EXPECT_NEAR(Camera.cameraPitch - pitch, c.pitchTurn, 1e-5f) << c.sensitivity << c.invert;
  }
  // The settings are globals; without this the last row's inverted look would carry over into
  // later tests.
  ResetSettings();
}

}  // namespace

namespace {

// The position is moved back to the desktop size less the window size, but never below 0. For 1260
// x 790 on 1280 x 800 that leaves 20 and 10.
TEST(WindowPlace, AWindowThatWouldNotFitIsMovedUntilItDoes) {
  struct {
    int desktopW, desktopH, w, h, x, y, fitX, fitY;
  } cases[] = {
      {1920, 1080, 1024, 768, 50, 20, 50, 20},  // fits where it is asked for
      {1024, 768, 1024, 768, 50, 20, 0, 0},     // the desktop's size: to the corner
      {1280, 800, 1260, 790, 50, 20, 20, 10},   // moved only as far as it must
      {800, 600, 1024, 768, 50, 20, 0, 0},      // larger than the desktop: the corner
      {0, 0, 1024, 768, 50, 20, 50, 20},        // unknown desktop: as asked
  };
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    // x and y go in as the place asked for and come back as the place that fits.
    FitWindowOnDesktop(c.desktopW, c.desktopH, c.w, c.h, &x, &y);
    EXPECT_EQ(x, c.fitX) << c.desktopW << "x" << c.desktopH << " " << c.w << "x" << c.h;
    EXPECT_EQ(y, c.fitY) << c.desktopW << "x" << c.desktopH << " " << c.w << "x" << c.h;
  }
}

// Framed or not, a window of the desktop's size is placed in its corner.
TEST(WindowPlace, FramedOrNotAWindowOfTheDesktopsSizeFits) {
  for (bool framed : {false, true}) {
    ScriptedGame game(kTestSettings + (framed ? "[settings]\nwindow_frame=1\n" : ""));
    // Set before Start, which opens the window and so needs the desktop's size by then.
    game.platform.SetDesktopSize(1024, 768);
    ASSERT_TRUE(game.Start());
    // Shows that the setting reached the window; otherwise both rounds could test the same
    // unframed one.
    EXPECT_EQ(game.platform.window().framed, framed);
    EXPECT_EQ(game.platform.window().x, 0);
    EXPECT_EQ(game.platform.window().y, 0);
  }
}

// The scale is the smaller of the two ratios and the rest is split evenly. For 1000 x 600 that is
// 600 / 768 = 0.78125, giving 800 x 600 with bars of (1000 - 800) / 2 = 100.
TEST(Letterbox, ThePictureKeepsItsShapeAndClicksMapThroughIt) {
  struct {
    int windowW, windowH;
    ShownRect shown;
  } cases[] = {
      {1024, 768, {0, 0, 1024, 768}},    // the same shape: the whole window
      {1000, 600, {100, 0, 800, 600}},   // wider: bars left and right
      {800, 800, {0, 100, 800, 600}},    // taller: bars above and below
      {2048, 1536, {0, 0, 2048, 1536}},  // larger, the same shape
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH);
    const ShownRect r = LetterboxRect(c.windowW, c.windowH, 1024, 768);
    EXPECT_EQ(r.x, c.shown.x);
    EXPECT_EQ(r.y, c.shown.y);
    EXPECT_EQ(r.width, c.shown.width);
    EXPECT_EQ(r.height, c.shown.height);
    // The picture's corners and centre land on the back buffer's.
    int x = r.x, y = r.y;
    WindowToLetterboxedBackBuffer(c.windowW, c.windowH, 1024, 768, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // In the 1000 x 600 window the centre is (500, 300). Less the bar of 100 and scaled by 1024 /
    // 800 this gives 512, and 300 x 768 / 600 gives 384.
    x = r.x + r.width / 2, y = r.y + r.height / 2;
    WindowToLetterboxedBackBuffer(c.windowW, c.windowH, 1024, 768, &x, &y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
  }
}

}  // namespace

namespace {

TEST(Screenshot, NamedByDateAndTime) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 127 and 0 mean January 2027. The name
  // pads each part to two digits.
  t.tm_year = 127, t.tm_mon = 0, t.tm_mday = 3, t.tm_hour = 4, t.tm_min = 5, t.tm_sec = 9;
  EXPECT_EQ(ScreenshotName(t, 1), "cinder-hollow-2027-01-03_04-05-09.png");
  // The second argument tells apart pictures of the same second: 1 adds nothing, 2 adds "-2".
  EXPECT_EQ(ScreenshotName(t, 2), "cinder-hollow-2027-01-03_04-05-09-2.png");
}

// The recording device cannot read its frames: F12 says so on the screen and on standard error,
// and writes nothing.
TEST(Screenshot, AFrameThatCannotBeReadIsSaidOnTheScreen) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  game.platform.QueueMessage(kMsgKeyDown, key::kF12);
  testing::internal::CaptureStderr();
  game.Pass();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Screenshot failed: the frame cannot be read"), std::string::npos) << said;
  // Cleared so that the text found below belongs to the next frame: the message has to stay on the
  // screen after the pass that handled the key.
  game.device()->ClearCalls();
  game.Pass();
  const auto texts = game.device()->Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Screenshot failed: the frame cannot be read"),
            texts.end());
  // Not even the folder is made when there is no picture to put in it.
  EXPECT_FALSE(std::filesystem::exists(game.folder() / "Screenshots"));
}

}  // namespace

namespace {

// The controller on the scripted platform: the left stick walks as the walk keys do, the right
// trigger fires as the left button does, Start is Escape, Back opens the inventory.
TEST(Gamepad, SticksTriggersStartAndBackActAsTheirKeysAndButtons) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(3);
  GamepadState pad;
  pad.leftY = -1.0f;  // forward
  const Vec3 before = Camera.playerPosition;
  game.platform.SetGamepad(&pad);
  game.Passes(5);
  const Vec3 walked = Camera.playerPosition;
  // Without this lower bound the comparison with W below would also hold if neither of them moved
  // the player.
  EXPECT_GT(Vec3Length(walked - before), 0.01f);
  // The same walk as W held for as long.
  game.platform.SetGamepad(nullptr);
  // Two passes with no controller separate the walks, so the stick's movement is over before the
  // second is measured.
  game.Passes(2);
  const Vec3 keyStart = Camera.playerPosition;
  game.platform.SetKeyHeld('W', true);
  game.Passes(5);
  game.platform.SetKeyHeld('W', false);
  EXPECT_NEAR(Vec3Length(Camera.playerPosition - keyStart), Vec3Length(walked - before), 1e-3f);

  // A fresh state also lets go of the stick, so only the trigger acts from here on.
  pad = GamepadState{};
  pad.rightTrigger = 1.0f;
  game.platform.SetGamepad(&pad);
  game.Pass();
  // The trigger goes through the same steps as a mouse button: pressed in the first pass that sees
  // it, held in those after.
  EXPECT_EQ(FrameInput.leftButton, ButtonPressed);
  game.Pass();
  EXPECT_EQ(FrameInput.leftButton, ButtonHeld);

  pad = GamepadState{};
  pad.buttons = kPadStart;
  game.platform.SetGamepad(&pad);
  game.Pass();
  EXPECT_TRUE(GameState.pauseOpen);
  game.Pass();  // held: no second press
  EXPECT_TRUE(GameState.pauseOpen);
  // A pass has to see Start released before it can count as pressed again. The second press then
  // closes the menu, as Escape would.
  pad.buttons = 0;
  game.platform.SetGamepad(&pad);
  game.Pass();
  pad.buttons = kPadStart;
  game.platform.SetGamepad(&pad);
  game.Pass();
  EXPECT_FALSE(GameState.pauseOpen);

  // The assignment replaces kPadStart, so Start is released in the same pass in which Back goes
  // down.
  pad.buttons = kPadBack;
  game.platform.SetGamepad(&pad);
  game.Pass();
  EXPECT_TRUE(GameState.menuOpen);
}

}  // namespace

namespace {

struct ButtonPlace {
  std::string name;
  float x, y;
  int32_t width, height;
  // Compares every member, the floats exactly, so two layouts are equal only if no button differs
  // at all.
  bool operator==(const ButtonPlace&) const = default;
};

// Copies names and places out of the table in its own order, so a layout can still be compared
// after the game it came from is gone.
std::vector<ButtonPlace> Layout() {
  std::vector<ButtonPlace> out;
  for (const ScreenButton* b : ButtonTable())
    out.push_back({b->name, b->button.x, b->button.y, b->button.width, b->button.height});
  return out;
}

// At 3840 x 2160 and 200 % every screen is laid out as at 1920 x 1080 and 100 %.
TEST(InterfaceScale, DoubleAtFourKLaysOutAsFullHd) {
  std::vector<ButtonPlace> layouts[2];
  const struct {
    int desktopW, desktopH;
    const char* scale;
  } runs[] = {{1920, 1080, ""}, {3840, 2160, "ui_scale=200\n"}};
  // Each run has its own game, which ends with the round; only the copied layouts are left to
  // compare.
  for (int i = 0; i < 2; ++i) {
    ScriptedGame game(std::string("[settings]\nresolution_detect=1\nfullscreen=1\n") +
                      runs[i].scale);
    game.platform.SetDesktopSize(runs[i].desktopW, runs[i].desktopH);
    ASSERT_TRUE(game.Start());
    game.Passes(2);
    // 3840 x 2160 at 200 % is halved to 1920 x 1080, the size the first run has without scaling.
    EXPECT_EQ(screenWidth, 1920);
    EXPECT_EQ(screenHeight, 1080);
    EXPECT_EQ(game.platform.window().width, runs[i].desktopW);  // the window stays the desktop's
    layouts[i] = Layout();
  }
  EXPECT_EQ(layouts[0], layouts[1]);
  // The 1024 x 768 floor still holds: 400 % of 1920 x 1080 is laid out at 1366 x 768.
  ScriptedGame game("[settings]\nresolution_detect=1\nui_scale=400\n");
  game.platform.SetDesktopSize(1920, 1080);
  ASSERT_TRUE(game.Start());
  // 400 % would leave a height of 1080 / 4 = 270, so the floor of 768 takes over, and the width
  // follows the desktop's shape: 1920 x 768 / 1080 is about 1365.3.
  EXPECT_EQ(screenHeight, 768);
  EXPECT_GE(screenWidth, 1024);
}

}  // namespace
