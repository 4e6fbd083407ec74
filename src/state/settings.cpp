/*
 * Keeps the program's settings in globals and moves them between settings.ini and memory.
 * LoadSettings reads and parses the file, then LoadSettingsFrom turns the keys into globals,
 * forcing numbers into their ranges and fitting the screen size to the desktop. SaveSettings goes
 * the other way: it rereads the file, has SettingsTextWith replace the values it knows, and writes
 * the text back. Key bindings live in boundKeys but travel with the rest. The globals have no
 * locking, so loading and resetting must not overlap with their use on another thread.
 */
#include "state/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/content_budget.h"
#include "platform/decode/ini.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "state/keymap.h"

int32_t screenWidth = 0;
int32_t screenHeight = 0;
bool fullscreen = true;
bool debugFlag = true;
char versionText[32] = "v0.9 P.ALPHA";
bool logEnabled = false;
bool rangeEnabled = false;
bool aimEnabled = false;
bool bindingsEnabled = false;
bool visibleShotsEnabled = false;
int32_t frameLimit = 0;
bool pauseOnFocusLoss = false;
int32_t masterVolume = 100;
bool shotSounds = true;
float mouseSensitivity = 1.0f;
bool invertMouse = false;
bool settingsPageEnabled = false;
bool windowFrame = false;
int32_t uiScale = 100;
bool resolutionDetect = true;
// Kept apart from screenWidth and screenHeight because those may be replaced by the desktop's
// size, while SettingsTextWith must write back what the file asked for.
int32_t configuredWidth = 0, configuredHeight = 0;
int32_t uiScaleInEffect = 100;
bool buildFiguresEnabled = false;
bool frameWeaponEnabled = false;

const char* const kTexturesFolder = ".\\Materials\\Textures";
const char* const kModelsFolder = ".\\Models";
const char* const kSoundsFolder = ".\\Sounds";
const char* const kSettingsPath = ".\\settings.ini";
const char* const kLogPath = ".\\log.txt";

namespace {

char pathBuffer[260];

// The configured size gives way to another, with a message saying why.
void ReplaceScreenSize(const char* why, int32_t width, int32_t height) {
  std::fprintf(stderr, "settings.ini: screen size %d x %d %s %d x %d\n", screenWidth, screenHeight,
               why, width, height);
  screenWidth = width;
  screenHeight = height;
}

}  // namespace

// Missing keys fall back in two ways: fullscreen, debug, log, version and, without detection, the
// screen size keep the value held now, while the others take a fixed default. A second load can
// therefore carry values over from the first unless ResetSettings runs between them.
void LoadSettingsFrom(const IniFile& ini) {
  resolutionDetect = ini.GetInt("settings", "resolution_detect", 1) != 0;
  configuredWidth = ini.GetInt("settings", "resolution_width", 0);
  configuredHeight = ini.GetInt("settings", "resolution_height", 0);
  if (resolutionDetect) {
    CurrentPlatform().DesktopSize(&screenWidth, &screenHeight);
  } else {
    screenWidth = ini.GetInt("settings", "resolution_width", screenWidth);
    screenHeight = ini.GetInt("settings", "resolution_height", screenHeight);
  }
  // Asked for whichever branch ran, since a configured size is checked against it too. The checks
  // run in this order so that a replaced size is still capped: a detected desktop of 10240 x 4320
  // ends as 8192 x 4320.
  int desktopWidth = 0, desktopHeight = 0;
  CurrentPlatform().DesktopSize(&desktopWidth, &desktopHeight);
  if (screenWidth <= 0 || screenHeight <= 0) {
    // A window of no size cannot be drawn into and would divide by zero in the projection.
    ReplaceScreenSize("is not usable; using the desktop size", desktopWidth, desktopHeight);
  }
  // A desktop size of zero counts as unknown and sets no upper bound here; the cap on a side still
  // applies.
  if (desktopWidth > 0 && desktopHeight > 0 &&
      (screenWidth > desktopWidth || screenHeight > desktopHeight)) {
    // A window the desktop cannot show cannot be opened.
    ReplaceScreenSize("is larger than the desktop; using the desktop size", desktopWidth,
                      desktopHeight);
  }
  if (screenWidth > kMaxScreenSide || screenHeight > kMaxScreenSide) {
    // The back buffer and its depth buffer grow with the area: a side is capped.
    ReplaceScreenSize("is above 8192 on a side; using", std::min(screenWidth, kMaxScreenSide),
                      std::min(screenHeight, kMaxScreenSide));
  }
  fullscreen = ini.GetInt("settings", "fullscreen", fullscreen ? 1 : 0) != 0;
  debugFlag = ini.GetInt("settings", "debug", debugFlag ? 1 : 0) != 0;
  char current[32];
  std::memcpy(current, versionText, sizeof current);
  current[31] = '\0';
  ini.GetString("global", "version", current, versionText, sizeof versionText);
  logEnabled = ini.GetInt("settings", "log", logEnabled ? 1 : 0) != 0;
  rangeEnabled = ini.GetInt("settings", "range", 0) != 0;
  aimEnabled = ini.GetInt("settings", "aim", 0) != 0;
  bindingsEnabled = ini.GetInt("settings", "bindings", 0) != 0;
  visibleShotsEnabled = ini.GetInt("settings", "visible_shots", 0) != 0;
  // Anything below -1 is read as -1, so -5 also follows the display.
  frameLimit = std::max(ini.GetInt("settings", "frame_limit", 0), -1);
  pauseOnFocusLoss = ini.GetInt("settings", "pause_on_focus_loss", 0) != 0;
  masterVolume = std::clamp(ini.GetInt("settings", "master_volume", 100), 0, 100);
  shotSounds = ini.GetInt("settings", "shot_sounds", 1) != 0;
  char sensitivity[32];
  ini.GetString("settings", "mouse_sensitivity", "1", sensitivity, sizeof sensitivity);
  const float parsed = std::strtof(sensitivity, nullptr);
  // Text that is no number parses as 0 and gives 1, as do negative, infinite and NaN values. The
  // rest is clamped: 0.1 becomes 0.25 and 9 becomes 4.
  mouseSensitivity = std::isfinite(parsed) && parsed > 0 ? std::clamp(parsed, 0.25f, 4.0f) : 1.0f;
  invertMouse = ini.GetInt("settings", "invert_mouse", 0) != 0;
  settingsPageEnabled = ini.GetInt("settings", "settings_page", 0) != 0;
  windowFrame = ini.GetInt("settings", "window_frame", 0) != 0;
  uiScale = std::clamp(ini.GetInt("settings", "ui_scale", 100), 100, 400);
  for (size_t i = 0; i < kActionCount; ++i) {
    const int vk = ini.GetInt("settings", kActionBindings[i].setting, kActionBindings[i].gameKey);
    // A code that cannot be bound gives way to the action's own key, so a bad entry does not leave
    // the action without one.
    boundKeys[i] = BindableKey(vk) ? vk : kActionBindings[i].gameKey;
  }
  buildFiguresEnabled = ini.GetInt("settings", "build_figures", 0) != 0;
  frameWeaponEnabled = ini.GetInt("settings", "frame_weapon", 0) != 0;
}

// Repeats the initial values at the top of the file, so a changed default must be changed in both
// places. uiScaleInEffect is left out, as it describes the running device and not the file.
void ResetSettings() {
  screenWidth = 0;
  screenHeight = 0;
  fullscreen = true;
  debugFlag = true;
  std::strcpy(versionText, "v0.9 P.ALPHA");
  logEnabled = false;
  rangeEnabled = false;
  aimEnabled = false;
  bindingsEnabled = false;
  visibleShotsEnabled = false;
  frameLimit = 0;
  pauseOnFocusLoss = false;
  masterVolume = 100;
  shotSounds = true;
  mouseSensitivity = 1.0f;
  invertMouse = false;
  settingsPageEnabled = false;
  windowFrame = false;
  uiScale = 100;
  resolutionDetect = true;
  configuredWidth = configuredHeight = 0;
  buildFiguresEnabled = false;
  frameWeaponEnabled = false;
  ResetKeymap();
}

// Passes the text through SetIniValue key by key, each call working on the result of the one
// before. A setting that becomes changeable in the game must be added here, or its new value is
// lost at the next start.
std::string SettingsTextWith(const std::string& text) {
  char sensitivity[32];
  // Six significant digits hide the rounding of a float: 1.1f is written as 1.1.
  std::snprintf(sensitivity, sizeof sensitivity, "%g", static_cast<double>(mouseSensitivity));
  const std::pair<const char*, std::string> values[] = {
      {"fullscreen", fullscreen ? "1" : "0"},
      {"debug", debugFlag ? "1" : "0"},
      {"ui_scale", std::to_string(uiScale)},
      {"resolution_detect", resolutionDetect ? "1" : "0"},
      {"frame_limit", std::to_string(frameLimit)},
      {"master_volume", std::to_string(masterVolume)},
      {"shot_sounds", shotSounds ? "1" : "0"},
      {"mouse_sensitivity", sensitivity},
      {"invert_mouse", invertMouse ? "1" : "0"},
      {"pause_on_focus_loss", pauseOnFocusLoss ? "1" : "0"},
      {"range", rangeEnabled ? "1" : "0"},
  };
  std::string out = text;
  for (const auto& [key, value] : values) out = SetIniValue(out, "settings", key, value);
  // While detection is on the size keys are left alone, so switching it off later brings back the
  // size the file still holds.
  if (!resolutionDetect) {
    out = SetIniValue(out, "settings", "resolution_width", std::to_string(configuredWidth));
    out = SetIniValue(out, "settings", "resolution_height", std::to_string(configuredHeight));
  }
  for (size_t i = 0; i < kActionCount; ++i)
    out = SetIniValue(out, "settings", kActionBindings[i].setting, std::to_string(boundKeys[i]));
  return out;
}

// Rereads the file instead of keeping its text from start-up, so edits made to it in the meantime
// survive. Only the status Failed stops the save here.
bool SaveSettings(std::string* error) {
  std::string text, readError, warning;
  if (ReadGameFile(kSettingsPath, kMaxSettingsBytes, &text, &readError) == ReadStatus::Failed) {
    // What cannot be read cannot be kept: the file stays as it is.
    *error = readError;
    std::fprintf(stderr, "%s; the settings were not written\n", error->c_str());
    return false;
  }
  if (!WriteGameFileSafely(kSettingsPath, SettingsTextWith(text), {kMaxSettingsBytes, nullptr},
                           error, &warning)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return false;
  }
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  return true;
}

void LoadSettings() {
  IniFile ini;
  std::string text, error;
  // A file that cannot be read, or is larger than any settings file, gives the defaults.
  const ReadStatus status = ReadGameFile(kSettingsPath, kMaxSettingsBytes, &text, &error);
  if (status == ReadStatus::Failed) std::fprintf(stderr, "%s; the defaults stand\n", error.c_str());
  // Parsed even after a failed read, because LoadSettingsFrom has to run on every path: it settles
  // the screen size and the key bindings.
  ini.Parse(text);
  LoadSettingsFrom(ini);
  // A file that is there but gives none of the keys LoadSettingsFrom asks for (binary garbage,
  // keys outside [settings]) is named, rather than giving the defaults without a word.
  if (status == ReadStatus::Ok && ini.FoundCount() == 0)
    std::fprintf(stderr, "%s: holds none of the game's settings; the defaults stand\n",
                 PlatformPath(kSettingsPath).c_str());
}

// Neither argument may point to an earlier result, as snprintf would then read the buffer it is
// writing. A caller that needs two paths at once must copy the first.
const char* JoinPath(const char* folder, const char* file) {
  std::snprintf(pathBuffer, sizeof pathBuffer, "%s\\%s", folder, file);
  return pathBuffer;
}
