/*
 * Keeps the run's settings in globals and fills them from the parsed ini text, mostly with the
 * current values as fallbacks. LoadSettings reads and parses the file, then LoadSettingsFrom
 * settles the screen size in a chain of checks, each working on the result of the one before: no
 * size, larger than the desktop, above the side cap. Because of those fallbacks, a second load
 * inherits the first one's values unless ResetSettings runs in between.
 */
#include "app/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ini.h"
#include "platform/content_budget.h"
#include "platform/files.h"
#include "platform/platform.h"

int32_t screenWidth = 0;
int32_t screenHeight = 0;
bool fullscreen = true;
bool debugFlag = true;
char versionText[32] = "v0.9 P.ALPHA";
bool logEnabled = false;
bool rangeEnabled = false;

const char* const kTexturesFolder = ".\\Materials\\Textures";
const char* const kModelsFolder = ".\\Models";
const char* const kSoundsFolder = ".\\Sounds";
const char* const kSettingsPath = ".\\settings.ini";
const char* const kLogPath = ".\\log.txt";

namespace {
char pathBuffer[260];
}

void LoadSettingsFrom(const IniFile& ini) {
  if (ini.GetInt("settings", "resolution_detect", 1) != 0) {
    CurrentPlatform().DesktopSize(&screenWidth, &screenHeight);
  } else {
    // The fallback is the current value, 0 after a reset, so a missing width or height fails the
    // check below and brings in the desktop size.
    screenWidth = ini.GetInt("settings", "resolution_width", screenWidth);
    screenHeight = ini.GetInt("settings", "resolution_height", screenHeight);
  }
  if (screenWidth <= 0 || screenHeight <= 0) {
    // A window of no size cannot be drawn into and would divide by zero in the projection.
    int w = 0, h = 0;
    CurrentPlatform().DesktopSize(&w, &h);
    std::fprintf(stderr,
                 "settings.ini: screen size %d x %d is not usable; using the desktop size %d x "
                 "%d\n",
                 screenWidth, screenHeight, w, h);
    screenWidth = w;
    screenHeight = h;
  }
  int desktopWidth = 0, desktopHeight = 0;
  CurrentPlatform().DesktopSize(&desktopWidth, &desktopHeight);
  // One side too large replaces both: 2560 x 900 on a 1920 x 1080 desktop becomes 1920 x 1080. A
  // desktop size of zero skips the check.
  if (desktopWidth > 0 && desktopHeight > 0 &&
      (screenWidth > desktopWidth || screenHeight > desktopHeight)) {
    // A window the desktop cannot show cannot be opened.
    std::fprintf(stderr,
                 "settings.ini: screen size %d x %d is larger than the desktop; using the desktop "
                 "size %d x %d\n",
                 screenWidth, screenHeight, desktopWidth, desktopHeight);
    screenWidth = desktopWidth;
    screenHeight = desktopHeight;
  }
  if (screenWidth > kMaxScreenSide || screenHeight > kMaxScreenSide) {
    // The back buffer and its depth buffer grow with the area: a side is capped.
    const int32_t w = std::min(screenWidth, kMaxScreenSide);
    const int32_t h = std::min(screenHeight, kMaxScreenSide);
    std::fprintf(stderr, "settings.ini: screen size %d x %d is above %d on a side; using %d x %d\n",
                 screenWidth, screenHeight, kMaxScreenSide, w, h);
    screenWidth = w;
    screenHeight = h;
  }
  fullscreen = ini.GetInt("settings", "fullscreen", fullscreen ? 1 : 0) != 0;
  debugFlag = ini.GetInt("settings", "debug", debugFlag ? 1 : 0) != 0;
  char current[32];
  // versionText is both fallback and output buffer, so the fallback is passed as a copy.
  std::memcpy(current, versionText, sizeof current);
  current[31] = '\0';
  ini.GetString("global", "version", current, versionText, sizeof versionText);
  logEnabled = ini.GetInt("settings", "log", logEnabled ? 1 : 0) != 0;
  // Unlike the flags above, a missing key means off here, whatever the current value.
  rangeEnabled = ini.GetInt("settings", "range", 0) != 0;
}

void ResetSettings() {
  screenWidth = 0;
  screenHeight = 0;
  fullscreen = true;
  debugFlag = true;
  std::strcpy(versionText, "v0.9 P.ALPHA");
  logEnabled = false;
  rangeEnabled = false;
}

void LoadSettings() {
  IniFile ini;
  std::string text, error;
  // A file that cannot be read, or is larger than any settings file, gives the defaults.
  if (ReadGameFile(kSettingsPath, kMaxSettingsBytes, &text, &error) == ReadStatus::Failed)
    std::fprintf(stderr, "%s; the defaults stand\n", error.c_str());
  // Parsing goes on after a failed read too, so the size checks still run.
  ini.Parse(text);
  LoadSettingsFrom(ini);
}

const char* JoinPath(const char* folder, const char* file) {
  // Each call overwrites the same buffer, so a result holds only until the next call; paths over
  // 259 characters are cut.
  std::snprintf(pathBuffer, sizeof pathBuffer, "%s\\%s", folder, file);
  return pathBuffer;
}
