// Settings read once at start-up from settings.ini, the asset folders with the path join, and the
// game folder's file layer.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"

class IniFile;

extern int32_t screenWidth;
extern int32_t screenHeight;
extern bool fullscreen;
extern bool debugFlag;
extern char versionText[32];
extern bool logEnabled;
// The test range of the firing phase is shown ("range" in section "settings"; 0 when missing, so
// the firing phase is the plain one). The console's "\range" switches it.
extern bool rangeEnabled;
// Firing aims where the camera looks ("aim" in section "settings"; 0 when missing): while a fire
// button is held the character turns to the camera's horizontal look and shots fly towards the
// point under the screen's centre, which a crosshair marks.
extern bool aimEnabled;
// The workshop names the mouse button each barrel fires with and lets it be changed ("bindings"
// in section "settings"; 0 when missing: the barrels keep to their shot type's button).
extern bool bindingsEnabled;
// Shots stay visible ("visible_shots" in section "settings"; 0 when missing): every beam and
// billboard covers at least 2 x 2 pixels at any distance, and a rifle spark draws a short trail.
extern bool visibleShotsEnabled;
// Frames a second the loop draws at most ("frame_limit"; 0 when missing: as fast as the machine
// allows). -1: the display's refresh, through the swap interval (a timer where the driver has
// none). While paused, in a menu or without the focus the game draws at most kIdleFrameLimit
// whenever a limit is set.
extern int32_t frameLimit;
constexpr int32_t kIdleFrameLimit = 30;
// In the firing phase, losing the focus opens the pause menu ("pause_on_focus_loss"; 0 when
// missing).
extern bool pauseOnFocusLoss;
// Gain over every sound, 0..100 ("master_volume"; 100 when missing: as recorded).
extern int32_t masterVolume;
// The shots' sounds (rifle, laser hum, coil, flame) play ("shot_sounds"; 1 when missing).
extern bool shotSounds;
// Camera turn per pixel of mouse motion, 0.25..4 times the game's own ("mouse_sensitivity"; 1
// when missing), and the vertical look turned over ("invert_mouse"; 0 when missing).
extern float mouseSensitivity;
extern bool invertMouse;
// A normal window with a title bar, movable and resizable, the picture letterboxed in it and
// moved to fit the desktop ("window_frame"; 0 when missing: the popup at (50, 20), stretched).
extern bool windowFrame;
// Interface scale in per cent, 100..400 ("ui_scale"; 100 when missing): the frame is laid out and
// drawn at 100 / ui_scale of the window's size (never below 1024 x 768) and shown stretched over
// the window, so 200 at 3840 x 2160 lays out as 1920 x 1080 does. Read at start.
extern int32_t uiScale;
// The size keys as the file has them (screenWidth / screenHeight become the back buffer's): a
// window of the desktop's size (resolution_detect), else resolution_width x resolution_height.
extern bool resolutionDetect;
extern int32_t configuredWidth, configuredHeight;
// The scale the running frame was laid out at (set when the device is made).
extern int32_t uiScaleInEffect;
// The pause menu's "Settings" opens the Settings page ("settings_page"; 0 when missing: greyed).
extern bool settingsPageEnabled;
// The workshop shows the build's figures ("build_figures" in section "settings"; 0 when missing):
// a panel with each mouse button's barrels, shots a second, shot type and ammunition, and the
// selected part's kind and slots, switched by Tab and a small button.
extern bool buildFiguresEnabled;
// The workshop frames the whole weapon on F or its "Frame" button, beside a "Home" button that
// sends the camera home as the middle button does ("frame_weapon" in section "settings"; 0 when
// missing).
extern bool frameWeaponEnabled;

// The largest width or height of the window and back buffer, whatever the settings or the
// desktop say.
constexpr int32_t kMaxScreenSide = 8192;

// Asset folders, relative to the game folder (the current directory).
extern const char* const kTexturesFolder;  // ".\Materials\Textures"
extern const char* const kModelsFolder;    // ".\Models"
extern const char* const kSoundsFolder;    // ".\Sounds"
extern const char* const kSettingsPath;    // ".\settings.ini"
extern const char* const kLogPath;         // ".\log.txt"

// Reads settings.ini from the current directory.
void LoadSettings();
// The values before any settings file was read.
void ResetSettings();
// The same rules over an already parsed file (tests use this).
void LoadSettingsFrom(const IniFile& ini);

// Writes the settings a player can change in the game into settings.ini (the player's copy),
// replacing only those keys' values: the comments, the order and every other key stay. The file
// is replaced safely (see WriteGameFileSafely). False, with *error saying why, when it cannot be
// written; the old file is then as it was.
bool SaveSettings(std::string* error);
// The settings.ini text with the values of the settings a player can change.
std::string SettingsTextWith(const std::string& text);

// "folder\file" in one shared 260-byte buffer that the next join overwrites. A result that
// would not fit is cut to 259 characters.
const char* JoinPath(const char* folder, const char* file);
