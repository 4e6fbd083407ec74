#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ini.h"
#include "app/log.h"
#include "support/scripted_game.h"

namespace {

struct SettingsCase {
  const char* name;
  const char* ini;  // null: no settings.ini at all
  int width, height;
  bool fullscreen, debug, log;
  const char* version;
};

// A settings file of more than a mebibyte (its keys at the start) is not read at all.
const std::string kHugeSettings =
    "[settings]\nresolution_detect=0\nresolution_width=800\nresolution_height=600\nlog=1\n" +
    std::string(1u << 20, ';');

// The scripted desktop is 1600 x 900 in every case.
const SettingsCase kSettingsCases[] = {
    {"no file", nullptr, 1600, 900, true, true, false, "v0.9 P.ALPHA"},
    {"empty file", "", 1600, 900, true, true, false, "v0.9 P.ALPHA"},
    {"detect on ignores sizes",
     "[settings]\nresolution_detect=1\nresolution_width=640\nresolution_height=480\n", 1600, 900,
     true, true, false, "v0.9 P.ALPHA"},
    {"detect off reads sizes",
     "[settings]\nresolution_detect=0\nresolution_width=1024\nresolution_height=768\n"
     "fullscreen=0\nlog=1\ndebug=0\n",
     1024, 768, false, false, true, "v0.9 P.ALPHA"},
    {"flags other than 0 and 1 are on", "[settings]\nfullscreen=7\ndebug=-3\nlog=2\n", 1600, 900,
     true, true, true, "v0.9 P.ALPHA"},
    {"names without regard to case and blanks trimmed",
     "[SETTINGS]\n  Resolution_Detect = 0 \nRESOLUTION_WIDTH= 800\nresolution_height =600\n", 800,
     600, true, true, false, "v0.9 P.ALPHA"},
    {"version read from global", "[global]\nversion=v1.0 test\n", 1600, 900, true, true, false,
     "v1.0 test"},
    {"version in the wrong section is ignored", "[settings]\nversion=v2.0\n", 1600, 900, true, true,
     false, "v0.9 P.ALPHA"},
    {"version cut to 31 characters", "[global]\nversion=0123456789012345678901234567890123456789\n",
     1600, 900, true, true, false, "0123456789012345678901234567890"},
    {"comments and text after the number", "; a comment\n[settings]\n;log=1\nfullscreen=0 ; off\n",
     1600, 900, false, true, false, "v0.9 P.ALPHA"},
    {"a key without a value keeps the default", "[settings]\nfullscreen=\nlog=\n", 1600, 900, true,
     true, false, "v0.9 P.ALPHA"},
    // A size that is not positive would open a window of no size; the desktop size stands in.
    {"detect off without sizes uses the desktop", "[settings]\nresolution_detect=0\n", 1600, 900,
     true, true, false, "v0.9 P.ALPHA"},
    {"a file over a mebibyte keeps every default", kHugeSettings.c_str(), 1600, 900, true, true,
     false, "v0.9 P.ALPHA"},
    {"negative width uses the desktop",
     "[settings]\nresolution_detect=0\nresolution_width=-5\nresolution_height=600\n", 1600, 900,
     true, true, false, "v0.9 P.ALPHA"},
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, LoadSettingsFollowsTheProfileRules) {
  const SettingsCase& c = GetParam();
  ScriptedGame game(c.ini ? c.ini : "");
  if (!c.ini) std::filesystem::remove("settings.ini");
  game.platform.SetDesktopSize(1600, 900);
  LoadSettings();
  EXPECT_EQ(screenWidth, c.width);
  EXPECT_EQ(screenHeight, c.height);
  EXPECT_EQ(fullscreen, c.fullscreen);
  EXPECT_EQ(debugFlag, c.debug);
  EXPECT_EQ(logEnabled, c.log);
  EXPECT_STREQ(versionText, c.version);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsTable, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(ProfileInt, ReadsSignAndDigitsOnly) {
  struct {
    const char* text;
    int value;
  } cases[] = {{"12", 12},   {"  -7", -7}, {"+3", 3}, {"abc", 0},
               {"42px", 42}, {"", 0},      {"-", 0},  {"4294967297", 1}};
  for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST(JoinPath, JoinsWithABackslashIntoOneSharedBuffer) {
  const char* a = JoinPath(".\\Models", "floor.x");
  EXPECT_STREQ(a, ".\\Models\\floor.x");
  const char* b = JoinPath(".\\Sounds", "chest_open.wav");
  EXPECT_EQ(a, b);  // the next join overwrites the same buffer
  EXPECT_STREQ(b, ".\\Sounds\\chest_open.wav");
  EXPECT_EQ(PlatformPath(b), "./Sounds/chest_open.wav");
  std::string longName(400, 'x');
  EXPECT_EQ(std::strlen(JoinPath("dir", longName.c_str())), 259u);
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(StartupLog, ElevenLinesInOrderAndAnOldLogTruncated) {
  ScriptedGame game(
      "[settings]\nresolution_detect=0\nresolution_width=640\nresolution_height=480\n"
      "fullscreen=0\nlog=1\n");
  std::ofstream("log.txt") << "an older log that must go\nwith several lines\n";
  ASSERT_TRUE(game.Start());
  game.Stop();
  EXPECT_EQ(ReadFile("log.txt"),
            "windows\n->create the Direct3D interface\n->create a device class\n"
            "->turn on the 3D lighting\n->create an audio voice\n->create graphics\n"
            "->create lights\nD3D\nDInput\nsounds\nfonts\n");
}

TEST(StartupLog, NothingWrittenWhenLoggingIsOff) {
  ScriptedGame game;  // log=0
  ASSERT_TRUE(game.Start());
  game.Stop();
  EXPECT_FALSE(std::filesystem::exists("log.txt"));
  LogWrite("dropped\n");  // a log never opened drops writes
  EXPECT_FALSE(std::filesystem::exists("log.txt"));
}

}  // namespace
