// The settings reader on any text: IniFile::Parse and the settings rules over it. Whatever the
// file holds, the screen size is usable and the version text is a terminated string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/reset_game.h"
#include "state/settings.h"
#include "platform/decode/ini.h"
#include "testkit/scripted_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScriptedPlatform* platform = [] {
    auto* p = new ScriptedPlatform();
    p->SetDesktopSize(1280, 1024);
    SetCurrentPlatform(p);
    return p;
  }();
  (void)platform;

  std::string_view text(reinterpret_cast<const char*>(data), size);
  IniFile ini;
  ini.Parse(text);

  ResetGame();
  LoadSettingsFrom(ini);
  if (screenWidth <= 0 || screenHeight <= 0) std::abort();
  if (std::memchr(versionText, '\0', sizeof versionText) == nullptr) std::abort();

  // Every lookup on the parsed file, with names cut from the text itself.
  std::string value;
  char out[8];
  size_t cut = size / 3;
  std::string_view section = text.substr(0, cut), key = text.substr(cut, cut);
  ini.Find(section, key, &value);
  ini.GetInt(section, key, 7);
  ini.GetString(section, key, "default", out, sizeof out);
  if (std::memchr(out, '\0', sizeof out) == nullptr) std::abort();
  ParseProfileInt(text);
  return 0;
}
