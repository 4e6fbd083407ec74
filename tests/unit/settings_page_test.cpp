// The Settings page through its buttons: each control changes its value on the page, Apply puts
// them into effect and writes them into settings.ini, Back and Escape leave without a change.
#include "ui/settings_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_main.h"
#include "platform/decode/ini.h"
#include "state/game_state.h"
#include "state/keymap.h"
#include "state/settings.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"

namespace {

// A function, not a constant: kTestSettings is made in another file's static set-up.
std::string PageSettings() {
  return kTestSettings + "; the player's own note\n[settings]\nsettings_page=1\nmystery=42\n";
}

class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    game.Passes(2);
    game.platform.PressKey(key::kEscape, 27);
    game.Pass();
    game.platform.ReleaseKey(key::kEscape);
    ASSERT_TRUE(GameState.pauseOpen);
    Click("settingsButton");
    ASSERT_TRUE(SettingsPageOpen());
  }
  // One pass with the left button going down on the middle of the named button.
  void Click(const char* name) {
    const Button& b = GameButton(name);
    game.platform.SetCursor(static_cast<int>(b.x) + b.width / 2,
                            static_cast<int>(b.y) - b.height / 2);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    game.Pass();
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    game.Pass();
  }
  bool Drawn(const std::string& text) {
    game.device()->ClearCalls();
    game.Pass();
    auto texts = game.device()->Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  ScriptedGame game{PageSettings()};
};

TEST(SettingsPageKey, WithoutTheKeySettingsIsGreyedAndOpensNothing) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  game.Passes(2);
  game.platform.PressKey(key::kEscape, 27);
  game.Pass();
  const Button& b = GameButton("settingsButton");
  EXPECT_FALSE(b.enabled);
  game.platform.SetCursor(static_cast<int>(b.x) + 10, static_cast<int>(b.y) - 10);
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  game.Pass();
  EXPECT_FALSE(SettingsPageOpen());
}

TEST_F(SettingsPageTest, EachControlChangesItsValueAndApplyWritesThemAll) {
  EXPECT_TRUE(Drawn("Full screen: Off"));
  Click("fullscreenOption");
  EXPECT_TRUE(Drawn("Full screen: On"));
  // Off, the display's refresh, 30, 60: three clicks.
  for (int i = 0; i < 3; ++i) Click("frameLimitOption");
  EXPECT_TRUE(Drawn("Frame limit: 60 a second"));
  Click("debugOverlayOption");
  EXPECT_TRUE(Drawn("Debug overlay: Off"));
  EXPECT_TRUE(Drawn("Interface scale: 100 %"));
  Click("uiScaleOption");
  EXPECT_TRUE(Drawn("Interface scale: 125 % (next start)"));
  // The test settings' 1024 x 768 on the scripted 1024 x 768 desktop: the desktop's size is next.
  EXPECT_TRUE(Drawn("Window size: 1024 x 768"));
  Click("windowSizeOption");
  EXPECT_TRUE(Drawn("Window size: the desktop's (next start)"));

  Click("soundTab");
  EXPECT_EQ(CurrentSettingsSection(), SettingsSection::Sound);
  EXPECT_FALSE(Drawn("Full screen: On"));
  for (int i = 0; i < 3; ++i) Click("volumeDownButton");
  Click("volumeUpButton");
  EXPECT_TRUE(Drawn("Master volume: 80 %"));
  Click("shotSoundsOption");
  EXPECT_TRUE(Drawn("Shot sounds: Off"));

  Click("controlsTab");
  Click("sensitivityUpButton");
  Click("sensitivityUpButton");
  EXPECT_TRUE(Drawn("Mouse sensitivity: 1.50 x"));
  Click("invertLookOption");
  EXPECT_TRUE(Drawn("Invert vertical look: On"));

  Click("gameTab");
  Click("rangeOption");
  Click("pauseOnFocusLossOption");
  EXPECT_TRUE(Drawn("Test range: On"));
  EXPECT_TRUE(Drawn("Pause on focus loss: On"));

  // Nothing is in effect or written before Apply.
  EXPECT_FALSE(fullscreen);
  EXPECT_EQ(frameLimit, 0);
  EXPECT_EQ(ReadFileText(game.folder() / "settings.ini"), PageSettings());

  Click("settingsApplyButton");
  EXPECT_TRUE(Drawn("Settings saved"));
  EXPECT_TRUE(fullscreen);
  EXPECT_TRUE(game.platform.fullscreenNow());
  EXPECT_EQ(frameLimit, 60);
  EXPECT_FALSE(debugFlag);
  EXPECT_EQ(masterVolume, 80);
  EXPECT_FALSE(shotSounds);
  EXPECT_FLOAT_EQ(mouseSensitivity, 1.5f);
  EXPECT_TRUE(invertMouse);
  EXPECT_TRUE(rangeEnabled);
  EXPECT_TRUE(pauseOnFocusLoss);
  const std::string written = ReadFileText(game.folder() / "settings.ini");
  EXPECT_NE(written.find("; the player's own note\n"), std::string::npos) << written;
  EXPECT_NE(written.find("mystery=42\n"), std::string::npos) << written;
  IniFile ini;
  ini.Parse(written);
  EXPECT_EQ(ini.GetInt("settings", "fullscreen", -1), 1);
  EXPECT_EQ(ini.GetInt("settings", "frame_limit", -9), 60);
  EXPECT_EQ(ini.GetInt("settings", "debug", -1), 0);
  EXPECT_EQ(ini.GetInt("settings", "ui_scale", -1), 125);
  EXPECT_EQ(ini.GetInt("settings", "resolution_detect", -1), 1);
  EXPECT_EQ(ini.GetInt("settings", "master_volume", -1), 80);
  EXPECT_EQ(ini.GetInt("settings", "shot_sounds", -1), 0);
  EXPECT_EQ(ini.GetInt("settings", "invert_mouse", -1), 1);
  EXPECT_EQ(ini.GetInt("settings", "range", -1), 1);
  EXPECT_EQ(ini.GetInt("settings", "pause_on_focus_loss", -1), 1);
  std::string sensitivity;
  EXPECT_TRUE(ini.Find("settings", "mouse_sensitivity", &sensitivity));
  EXPECT_EQ(sensitivity, "1.5");
  // The next start finds them.
  ResetSettings();
  LoadSettings();
  EXPECT_EQ(frameLimit, 60);
  EXPECT_EQ(masterVolume, 80);
}

TEST_F(SettingsPageTest, BackAndEscapeLeaveWithoutAChange) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Back");
    Click("fullscreenOption");
    Click("frameLimitOption");
    if (escape) {
      game.platform.PressKey(key::kEscape, 27);
      game.Pass();
      game.platform.ReleaseKey(key::kEscape);
    } else {
      Click("settingsBackButton");
    }
    EXPECT_FALSE(SettingsPageOpen());
    EXPECT_TRUE(GameState.pauseOpen);  // back on the pause menu, a level up
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(frameLimit, 0);
    EXPECT_EQ(ReadFileText(game.folder() / "settings.ini"), PageSettings());
    Click("settingsButton");
    ASSERT_TRUE(SettingsPageOpen());
    EXPECT_TRUE(Drawn("Full screen: Off"));  // the page starts again from the settings
  }
}

TEST_F(SettingsPageTest, AFileThatCannotBeWrittenIsSaidOnThePage) {
  FileOps failing = SystemFileOps();
  failing.rename = [](const char*, const char*) {
    errno = EROFS;
    return -1;
  };
  SetFileOps(&failing);
  Click("fullscreenOption");
  testing::internal::CaptureStderr();
  Click("settingsApplyButton");
  const std::string said = testing::internal::GetCapturedStderr();
  SetFileOps(nullptr);
  game.device()->ClearCalls();
  game.Pass();
  const auto texts = game.device()->Texts();
  const auto line = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
    return t.rfind("Settings not saved: ", 0) == 0;
  });
  ASSERT_NE(line, texts.end());
  EXPECT_NE(said.find(line->substr(20)), std::string::npos) << said;
  EXPECT_EQ(ReadFileText(game.folder() / "settings.ini"), PageSettings());
}

TEST_F(SettingsPageTest, KeysAreBoundByPressingThemSwappedAndRestored) {
  Click("controlsTab");
  EXPECT_TRUE(Drawn("Walk forward: W"));
  Click("keyWalkForward");
  EXPECT_TRUE(Drawn("Walk forward: press a key"));
  WindowProc(kMsgKeyDown, 'Z', 0);
  EXPECT_TRUE(Drawn("Walk forward: Z"));
  // A key already bound swaps: S goes to walking forward, Z stays with walking back.
  Click("keyWalkBack");
  WindowProc(kMsgKeyDown, 'Z', 0);
  EXPECT_TRUE(Drawn("Walk back: Z"));
  EXPECT_TRUE(Drawn("Walk forward: S"));
  // Escape cancels the wait and leaves the page open; a key the game keeps is not taken.
  Click("keyRun");
  WindowProc(kMsgKeyDown, key::kF11, 0);
  WindowProc(kMsgKeyDown, key::kEscape, 0);
  EXPECT_TRUE(SettingsPageOpen());
  EXPECT_TRUE(Drawn("Run: Left Shift"));
  Click("keyPartUp");
  WindowProc(kMsgKeyDown, 'P', 0);
  EXPECT_EQ(BoundKey(Action::WalkForward), 'W');  // nothing in effect before Apply
  Click("settingsApplyButton");
  EXPECT_EQ(BoundKey(Action::WalkForward), 'S');
  EXPECT_EQ(BoundKey(Action::WalkBack), 'Z');
  EXPECT_EQ(BoundKey(Action::PartUp), 'P');
  IniFile ini;
  ini.Parse(ReadFileText(game.folder() / "settings.ini"));
  EXPECT_EQ(ini.GetInt("settings", "keymap_walk_back", 0), 'Z');
  EXPECT_EQ(ini.GetInt("settings", "keymap_part_up", 0), 'P');
  ResetSettings();
  LoadSettings();
  EXPECT_EQ(BoundKey(Action::WalkBack), 'Z');
  // Defaults puts every key back on the page; Apply makes it so.
  Click("keysDefaultButton");
  EXPECT_TRUE(Drawn("Walk back: S"));
  Click("settingsApplyButton");
  EXPECT_EQ(BoundKey(Action::WalkBack), 'S');
  EXPECT_EQ(BoundKey(Action::PartUp), key::kUp);
  ResetSettings();
}

}  // namespace
