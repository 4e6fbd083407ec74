// The Settings page the pause menu opens: the sections Display, Sound, Controls and Game as tabs,
// each a few option buttons drawn like the pause menu's entries, Apply and Back. The page edits a
// copy of the settings; Apply hands the copy to the frame driver, which puts it into effect and
// writes it into settings.ini; Back (and Escape) leaves the page without a change.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "state/keymap.h"

struct ScreenButton;

enum class SettingsSection { Display, Sound, Controls, Game };

// The values the page edits: the settings of the same names (state/settings.h).
struct PendingSettings {
  bool fullscreen = false;
  int32_t frameLimit = 0;
  int32_t uiScale = 100;
  // The window's size: 0 x 0 for the desktop's (resolution_detect), else the configured one.
  int32_t windowWidth = 0, windowHeight = 0;
  bool debugOverlay = true;  // debugFlag
  int32_t masterVolume = 100;
  bool shotSounds = true;
  float mouseSensitivity = 1.0f;
  bool invertMouse = false;
  bool rangeEnabled = false;
  bool pauseOnFocusLoss = false;
  int keys[kActionCount] = {};  // boundKeys
};

// The frame limits the page offers in their order: off, the display's refresh, 30 ... 144.
inline constexpr int32_t kFrameLimitChoices[] = {0, -1, 30, 60, 120, 144};
// The window sizes it offers where they fit the desktop, after the desktop's own.
struct WindowSize {
  int32_t width, height;
};
inline constexpr WindowSize kWindowSizeChoices[] = {{1024, 768},  {1280, 720}, {1280, 800},
                                                    {1366, 768},  {1600, 900}, {1920, 1080},
                                                    {2560, 1440}, {3840, 2160}};
// The interface scales it offers, per cent.
inline constexpr int32_t kUiScaleChoices[] = {100, 125, 150, 200};

bool SettingsPageOpen();
// Opens the page on the Display section with the settings as they are.
void OpenSettingsPage();
// Leaves the page; nothing changes.
void CloseSettingsPage();
SettingsSection CurrentSettingsSection();
// The section its tab shows.
void ShowSettingsSection(SettingsSection section);
const PendingSettings& PendingSettingsValues();

// A key row was clicked: the next key pressed binds its action (a key bound to another action
// swaps with it), Escape cancels. SettingsPageKey takes that key; true when the page took it.
bool SettingsPageWaitsForKey();
bool SettingsPageKey(int virtualKey);

// The page's table: the four tabs ("displayTab", "soundTab", "controlsTab", "gameTab"), the
// options of each section, "settingsApplyButton" and "settingsBackButton".
std::span<ScreenButton> SettingsPageButtons();
void InitSettingsPageButtons();

// Draws the page over the darkened game and acts on its buttons; true when Apply was clicked.
bool DrawSettingsPage();

// The line under the buttons for kSettingsFeedbackMs ("Settings saved", or why they were not).
constexpr int kSettingsFeedbackMs = 4000;
void ShowSettingsFeedback(std::string text, bool failed);
// Closed, no line (a new game).
void ResetSettingsPage();
