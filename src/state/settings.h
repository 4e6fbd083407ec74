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

// "folder\file" in one shared 260-byte buffer that the next join overwrites. A result that
// would not fit is cut to 259 characters.
const char* JoinPath(const char* folder, const char* file);
