/*
 * Feeds settings.ini texts to LoadSettings and checks the globals it fills, then checks the
 * helpers around it: number parsing, path joining and the start-up log. A typical test builds a
 * ScriptedGame from the ini text, sets the desktop size where it matters, calls LoadSettings and
 * reads the globals back. The desktop size has to be set before the load, because a missing or
 * unusable window size is taken from it. Messages are checked by capturing standard error around
 * the call alone. The settings and the log are process-wide state, and settings.ini and log.txt
 * are opened by bare name in the working directory, so the game object has to exist before a test
 * touches them.
 */
#include "state/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/decode/ini.h"
#include "state/log.h"
#include "support/scripted_game.h"

namespace {

// One row of the load table: the file's text and the globals expected after it. Rows are filled by
// position, so a field added in the middle shifts the values of every row.
struct SettingsCase {
  const char* name;
  const char* ini;  // null: no settings.ini at all
  int width, height;
  // With these keys missing, full screen and debug are on and the log is off, which is why most
  // rows read true, true, false.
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
    {"a byte-order mark before the first section",
     "\xEF\xBB\xBF[settings]\nresolution_detect=0\nresolution_width=800\nresolution_height=600\n"
     "log=1\n",
     800, 600, true, true, true, "v0.9 P.ALPHA"},
    {"negative width uses the desktop",
     "[settings]\nresolution_detect=0\nresolution_width=-5\nresolution_height=600\n", 1600, 900,
     true, true, false, "v0.9 P.ALPHA"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingsCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

// Loads one row's file without starting the game, so the globals compared here come from
// LoadSettings alone.
TEST_P(SettingsTable, LoadSettingsFollowsTheProfileRules) {
  const SettingsCase& c = GetParam();
  // A row with a null text still needs a string for the constructor. It starts with an empty file,
  // which the next line deletes, so "no file" and "empty file" stay two different cases.
  ScriptedGame game(c.ini ? c.ini : "");
  if (!c.ini) std::filesystem::remove("settings.ini");
  // Has to come before LoadSettings: rows without a usable size expect 1600 x 900, which can only
  // come from here.
  game.platform.SetDesktopSize(1600, 900);
  LoadSettings();
  EXPECT_EQ(screenWidth, c.width);
  EXPECT_EQ(screenHeight, c.height);
  EXPECT_EQ(fullscreen, c.fullscreen);
  EXPECT_EQ(debugFlag, c.debug);
  EXPECT_EQ(logEnabled, c.log);
  EXPECT_STREQ(versionText, c.version);
}

// The generator turns each row's name into a test name, which may hold only letters, digits and
// underscores and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsTable, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // "no file" becomes "no_file". Two row names that differ only in blanks
                           // or punctuation would end up the same and be rejected. The cast in the
                           // test matters because isalnum is undefined for negative char values.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The game's own additions are off unless their key turns them on.
TEST(AddedSettings, OffWhenMissingOnForNonZero) {
  // The expected flags stand in the order range, aim, build_figures, frame_weapon, not in the
  // order in which the ini texts give the keys.
  struct Case {
    const char* ini;
    bool range, aim, figures, frame;
  };
  // The values 2 and 3 show that any number but 0 turns a key on. The last case puts the same keys
  // under [global], where they must have no effect.
  for (const Case& c :
       {Case{"[settings]\n", false, false, false, false},
        Case{"[settings]\naim=1\nbuild_figures=1\n", false, true, true, false},
        Case{"[settings]\naim=0\nrange=2\nframe_weapon=3\n", true, false, false, true},
        Case{"[global]\naim=1\nbuild_figures=1\n", false, false, false, false}}) {
    SCOPED_TRACE(c.ini);
    ScriptedGame game(c.ini);
    LoadSettings();
    EXPECT_EQ(rangeEnabled, c.range);
    EXPECT_EQ(aimEnabled, c.aim);
    EXPECT_EQ(buildFiguresEnabled, c.figures);
    EXPECT_EQ(frameWeaponEnabled, c.frame);
  }
  // The flags are globals that outlast this test, so they are put back for whichever test runs
  // next in the process.
  ResetSettings();
}

// The README's settings table, the shipped settings.ini and the game agree: each key's shipped
// value is the generated file's, its comment there names the README's value for a missing key,
// and with no file at all the game takes those values.
TEST(SettingsDocs, TheReadmeTheShippedFileAndTheGameAgree) {
  std::ifstream readme(std::string(CINDER_TEST_DATA) + "/../../README.md");
  ASSERT_TRUE(readme) << "README.md";
  // The three cells compared later; the section and the description are not kept.
  struct Row {
    std::string key, missing, shipped;
  };
  std::vector<Row> rows;
  bool inTable = false;
  // Nothing counts until the header row is met. The dashes under it are skipped, and the first
  // line that is not a table row ends the search, so the header's wording must match the README
  // exactly.
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| section | key | missing | shipped |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') break;
    std::vector<std::string> cells;
    // Dropping the leading bar makes the section cell 0. "| settings | log | 0 | 1 | text |" gives
    // settings, log, 0, 1, text: five cells, with the key in cell 1. The closing bar adds no empty
    // cell.
    std::stringstream cellsOf(line.substr(1));
    for (std::string cell; std::getline(cellsOf, cell, '|');) {
      while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      cells.push_back(cell);
    }
    ASSERT_GE(cells.size(), 5u) << line;
    rows.push_back({cells[1], cells[2], cells[3]});
  }
  // Stops here when the header was not found, instead of going on to compare against an empty
  // table.
  ASSERT_FALSE(rows.empty()) << "the README's table with missing and shipped values";

  std::ifstream shipped(GeneratedGameFolder() / "settings.ini");
  ASSERT_TRUE(shipped) << "the generated settings.ini";
  std::map<std::string, std::string> values, comments;
  std::string comment;
  // Comment lines pile up until a key line claims them. A blank line or a section header clears
  // the pile, so a key owns only the unbroken block of comments directly above it.
  for (std::string line; std::getline(shipped, line);) {
    EXPECT_EQ(line.find("always shown"), std::string::npos) << line;
    if (line.rfind(";", 0) == 0) {
      comment += line + "\n";
    } else if (const size_t eq = line.find('='); eq != std::string::npos) {
      // Split at the first '=' with nothing trimmed, so the shipped file must write key=value
      // without blanks, and a value may itself contain '='.
      values[line.substr(0, eq)] = line.substr(eq + 1);
      comments[line.substr(0, eq)] = comment;
      comment.clear();
    } else {
      comment.clear();
    }
  }
  // The loop below finds README keys that the file lacks; equal counts also bring out a key that
  // stands only in the file.
  EXPECT_EQ(values.size(), rows.size());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    ASSERT_TRUE(values.count(row.key));
    EXPECT_EQ(values[row.key], row.shipped);
    // The full stop is part of the search: a missing value of 1 must not be satisfied by a comment
    // saying "Missing: 125.".
    EXPECT_NE(comments[row.key].find("Missing: " + row.missing + "."), std::string::npos)
        << comments[row.key];
  }

  // No file at all: the values a missing key takes.
  ScriptedGame game("");
  std::filesystem::remove("settings.ini");
  game.platform.SetDesktopSize(1600, 900);
  LoadSettings();
  std::map<std::string, std::string> missing;
  // A key the README does not list reads as an empty string from this map, so its comparison below
  // fails instead of crashing.
  for (const Row& row : rows) missing[row.key] = row.missing;
  EXPECT_EQ(missing["fullscreen"], fullscreen ? "1" : "0");
  EXPECT_EQ(missing["debug"], debugFlag ? "1" : "0");
  EXPECT_EQ(missing["log"], logEnabled ? "1" : "0");
  EXPECT_EQ(missing["range"], rangeEnabled ? "1" : "0");
  EXPECT_EQ(missing["aim"], aimEnabled ? "1" : "0");
  EXPECT_EQ(missing["version"], versionText);
  // Detection is not compared through a global of its own; the desktop width two lines down shows
  // that it was on.
  EXPECT_EQ(missing["resolution_detect"], "1");
  EXPECT_EQ(screenWidth, 1600) << "detection on: the desktop's size";
}

// A settings file that gives none of the game's keys says so once, naming the file; one that
// gives any key says nothing.
TEST(SettingsMessages, AFileWithNoKnownKeySaysSoOnce) {
  // The first text contains zero bytes, so its length of 20 is given; without it the string would
  // end at the first zero. The second shows that known key names under an unknown section do not
  // count.
  const std::pair<std::string, bool> cases[] = {
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe[\x01", 20), true},
      {"[other]\nlog=1\nfullscreen=0\n", true},
      {"\xEF\xBB\xBF[settings]\nlog=1\n", false},
      {"[settings]\nfullscreen=0\n", false},
  };
  for (const auto& [text, says] : cases) {
    SCOPED_TRACE(text);
    ScriptedGame game(text);
    // Capturing starts after the game object is built, so only what LoadSettings prints is
    // examined.
    testing::internal::CaptureStderr();
    LoadSettings();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string message =
        "settings.ini: holds none of the game's settings; the defaults stand\n";
    if (says) {
      EXPECT_NE(said.find(message), std::string::npos) << said;
      // When the first and the last occurrence are at the same place, the message was printed
      // once.
      EXPECT_EQ(said.find(message), said.rfind(message)) << said;
    } else {
      EXPECT_EQ(said.find("holds none"), std::string::npos) << said;
    }
  }
}

// A size the desktop cannot show gives the desktop's size, and no side is ever above 8192, each
// with a message.
TEST(WindowSize, StaysWithinTheDesktopAndTheCap) {
  // The two limits work differently. A size beyond the desktop on either side is replaced whole:
  // 1601 x 600 on 1600 x 900 gives 1600 x 900, not 1600 x 600. The cap acts on each side alone:
  // 16384 x 4000 gives 8192 x 4000. A desktop of 0 x 0 sets no limit, so only the cap applies.
  struct {
    const char* name;
    int desktopWidth, desktopHeight;
    const char* ini;
    int width, height;
    const char* message;  // on standard error; null: none
  } cases[] = {
      {"fits", 1600, 900, "resolution_detect=0\nresolution_width=1600\nresolution_height=900\n",
       1600, 900, nullptr},
      {"too wide", 1600, 900, "resolution_detect=0\nresolution_width=1601\nresolution_height=600\n",
       1600, 900,
       "screen size 1601 x 600 is larger than the desktop; using the desktop size 1600 x 900"},
      {"too high", 1600, 900,
       "resolution_detect=0\nresolution_width=800\nresolution_height=16384\n", 1600, 900,
       "larger than the desktop"},
      {"huge desktop, detected", 20000, 10000, "resolution_detect=1\n", 8192, 8192,
       "screen size 20000 x 10000 is above 8192 on a side; using 8192 x 8192"},
      {"huge desktop, configured", 20000, 10000,
       "resolution_detect=0\nresolution_width=16384\nresolution_height=4000\n", 8192, 4000,
       "above 8192 on a side"},
      {"unknown desktop", 0, 0,
       "resolution_detect=0\nresolution_width=9000\nresolution_height=700\n", 8192, 700,
       "above 8192 on a side"},
      {"unknown desktop, fits", 0, 0,
       "resolution_detect=0\nresolution_width=8192\nresolution_height=8192\n", 8192, 8192, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows hold bare keys; under no section header they would not be read as settings.
    ScriptedGame game(std::string("[settings]\n") + c.ini);
    game.platform.SetDesktopSize(c.desktopWidth, c.desktopHeight);
    testing::internal::CaptureStderr();
    LoadSettings();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(screenWidth, c.width);
    EXPECT_EQ(screenHeight, c.height);
    // A given message is searched for as a fragment, but a row without one demands that nothing at
    // all was printed.
    if (c.message)
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
    else
      EXPECT_EQ(said, "");
  }
}

// Leading blanks and one sign are accepted, and reading stops at the first other character, so
// "42px" gives 42 and "-" gives 0. Values wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
TEST(ProfileInt, ReadsSignAndDigitsOnly) {
  struct {
    const char* text;
    int value;
  } cases[] = {{"12", 12},   {"  -7", -7}, {"+3", 3}, {"abc", 0},
               {"42px", 42}, {"", 0},      {"-", 0},  {"4294967297", 1}};
  for (const auto& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST(JoinPath, JoinsWithABackslashIntoOneSharedBuffer) {
  // The returned pointer is good only until the next JoinPath call; a caller that needs two paths
  // at once has to copy the first.
  const char* a = JoinPath(".\\Models", "floor.x");
  EXPECT_STREQ(a, ".\\Models\\floor.x");
  const char* b = JoinPath(".\\Sounds", "chest_open.wav");
  EXPECT_EQ(a, b);  // the next join overwrites the same buffer
  EXPECT_STREQ(b, ".\\Sounds\\chest_open.wav");
  EXPECT_EQ(PlatformPath(b), "./Sounds/chest_open.wav");
  std::string longName(400, 'x');
  // "dir", the backslash and 400 letters would make 404 characters; the result is cut to 259.
  EXPECT_EQ(std::strlen(JoinPath("dir", longName.c_str())), 259u);
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so this cannot
// tell a missing file from an empty one.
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
  // The temporary stream closes at the end of the statement, so the old text is on disk before the
  // game opens its log.
  std::ofstream("log.txt") << "an older log that must go\nwith several lines\n";
  ASSERT_TRUE(game.Start());
  game.Stop();
  EXPECT_EQ(ReadFile("log.txt"),
            "windows\n->create the Direct3D interface\n->create a device class\n"
            "->turn on the 3D lighting\n->create an audio voice\n->create graphics\n"
            "->create lights\nD3D\nDInput\nsounds\nfonts\n");
}

// Every line is in the file as soon as it is logged, before the log is closed.
TEST(StartupLog, EachLineReachesTheFileAtOnce) {
  ScriptedGame game;
  LogOpen(".\\log.txt");
  // LogWrite adds no line end of its own; each text brings its own.
  LogWrite("windows\n");
  EXPECT_EQ(ReadFile("log.txt"), "windows\n");
  LogWrite("D3D\n");
  EXPECT_EQ(ReadFile("log.txt"), "windows\nD3D\n");
  LogClose();
}

// A log that opens but cannot be written (a full disk: /dev/full) says so once, naming the file
// and the reason; the later lines are dropped.
TEST(StartupLog, ALogThatFailsWhileWrittenSaysSoOnce) {
  ScriptedGame game;
  testing::internal::CaptureStderr();
  // /dev/full opens normally but fails every write, so the failure shows up in LogWrite and not in
  // LogOpen.
  LogOpen("/dev/full");
  for (const char* line : {"windows\n", "D3D\n", "fonts\n"}) LogWrite(line);
  LogClose();
  const std::string said = testing::internal::GetCapturedStderr();
  // Comparing the whole output, not a fragment, is what proves that three failing writes gave a
  // single message.
  EXPECT_EQ(said,
            "/dev/full: cannot be written (No space left on device); the rest of the start-up log "
            "is not kept\n");
}

// A log that cannot be opened (here its name is taken by a folder) says so once, naming the file;
// the lines after it are dropped without a word, and the game starts all the same.
TEST(StartupLog, ALogThatCannotBeOpenedSaysSoOnce) {
  ScriptedGame game(
      "[settings]\nresolution_detect=0\nresolution_width=640\nresolution_height=480\n"
      "fullscreen=0\nlog=1\n");
  std::filesystem::create_directory("log.txt");
  testing::internal::CaptureStderr();
  const bool started = game.Start();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(started);
  game.Stop();
  const std::string message = "./log.txt: cannot be opened for writing";
  const size_t at = said.find(message);
  // Has to stop the test on failure, because the two searches below start from this position.
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(message, at + 1), std::string::npos) << said;
  // Also rules out a second message about the same file in different words.
  EXPECT_EQ(said.find("log.txt", at + message.size()), std::string::npos) << said;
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
