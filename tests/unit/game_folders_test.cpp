// Where the game's files are: game paths put into the content, settings, data and state folders,
// and the folders a binary finds: a game folder beside itself, or an installed game's content in
// the configured data folder with the player's files in the XDG folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GameFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    SetGameFolders(GameFolders{});
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  fs::path root_ = fs::temp_directory_path() / ("cinder-folders-" + std::to_string(getpid()));
  fs::path previous_ = fs::current_path();
};

TEST_F(GameFoldersTest, GamePathsGoToTheirFolders) {
  const struct {
    const char* gamePath;
    const char* inFolders;
    const char* asBefore;
  } cases[] = {
      {".\\Models\\floor.x", "/c/Models/floor.x", "./Models/floor.x"},
      {".\\Materials\\Textures\\pips\\pip00.png", "/c/Materials/Textures/pips/pip00.png",
       "./Materials/Textures/pips/pip00.png"},
      {".\\settings.ini", "/s/settings.ini", "./settings.ini"},
      {".\\log.txt", "/t/log.txt", "./log.txt"},
      {".\\Saves\\save.json", "/d/Saves/save.json", "./Saves/save.json"},
      {"Saves/save.json.tmp", "/d/Saves/save.json.tmp", "Saves/save.json.tmp"},
      {"/tmp/elsewhere.x", "/tmp/elsewhere.x", "/tmp/elsewhere.x"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.gamePath);
    SetGameFolders(GameFolders{});
    EXPECT_EQ(PlatformPath(k.gamePath), k.asBefore);
    SetGameFolders(GameFolders{"/c", "/s", "/d", "/t"});
    EXPECT_EQ(PlatformPath(k.gamePath), k.inFolders);
  }
}

// A read takes a file of up to its limit whole and tells why it took nothing otherwise, with the
// system's error number of what failed.
TEST_F(GameFoldersTest, WholeReadsTakeUpToTheLimitAndTellWhy) {
  fs::create_directories(root_ / "folder");
  std::ofstream(root_ / "ten", std::ios::binary) << "0123456789";
  SetGameFolders(GameFolders{root_.string(), root_.string(), root_.string(), root_.string()});
  const struct {
    const char* gamePath;
    uint64_t maxBytes;
    FileRead result;
    int errorNumber;
    size_t bytes;
  } cases[] = {
      {".\\ten", 10, FileRead::Ok, 0, 10},
      {".\\ten", 9, FileRead::TooLarge, 0, 0},
      {".\\missing", 10, FileRead::CannotOpen, ENOENT, 0},
      {".\\folder", 10, FileRead::CannotRead, EISDIR, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gamePath << " up to " << c.maxBytes);
    std::vector<uint8_t> bytes(3, 7);
    int errorNumber = -1;
    EXPECT_EQ(ReadWholeGameFile(c.gamePath, c.maxBytes, &bytes, &errorNumber), c.result);
    EXPECT_EQ(errorNumber, c.errorNumber);
    EXPECT_EQ(bytes.size(), c.bytes);
  }
  std::vector<uint8_t> bytes;
  ReadWholeGameFile(".\\ten", 10, &bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
}

TEST_F(GameFoldersTest, AGameFolderKeepsEverythingInIt) {
  fs::create_directories(root_ / "game" / "Models");
  fs::create_directories(root_ / "bare");
  const fs::path game = fs::canonical(root_ / "game");
  fs::current_path(root_ / "bare");

  for (const std::string configured : {"../share/cinder-hollow", "/nonexistent/cinder-hollow"}) {
    SCOPED_TRACE(configured);
    const GameFolders beside = PrepareGameFolders(game.string(), configured);
    EXPECT_EQ(beside.content, game.string());
    EXPECT_EQ(beside.settings, game.string());
    EXPECT_EQ(beside.data, game.string());
    EXPECT_EQ(beside.state, game.string());
    // No content anywhere near the binary: the current directory, as before.
    const GameFolders bare = PrepareGameFolders((root_ / "bare").string(), configured);
    EXPECT_EQ(bare.content + bare.settings + bare.data + bare.state, "");
    EXPECT_EQ(PrepareGameFolders("", configured).content, "");
  }
  // A game folder that cannot be written is still one: nothing moves to the XDG folders.
  fs::permissions(game, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(PrepareGameFolders(game.string(), "../share/cinder-hollow").data, game.string());
  fs::permissions(game, fs::perms::owner_write, fs::perm_options::add);
  // Started in its own folder, the paths stay relative.
  fs::current_path(game);
  const GameFolders here = PrepareGameFolders(game.string(), "../share/cinder-hollow");
  EXPECT_EQ(here.content + here.settings + here.data + here.state, "");
}

// The installed layout, with the data folder as the build configures it: relative to the
// binary's folder (cmake --install into any prefix) or absolute (a package's /usr/share/games).
// The installed folder here can be written, as it can for root: the player's files still go to
// the XDG folders, and the shipped settings.ini is copied once and never written over.
TEST_F(GameFoldersTest, AnInstalledGameKeepsThePlayersFilesInTheXdgFolders) {
  const fs::path prefix = root_ / "prefix";
  fs::create_directories(prefix / "games");
  fs::create_directories(prefix / "share" / "games" / "cinder-hollow" / "Models");
  // Content beside the binary too: the configured folder is looked at first.
  fs::create_directories(prefix / "games" / "Models");
  const fs::path installed = fs::canonical(prefix / "share" / "games" / "cinder-hollow");
  std::ofstream(installed / "settings.ini") << "[settings]\nfullscreen=1\n";
  const fs::path home = root_ / "home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);

  const struct {
    const char* configured;
    bool xdgVariables;  // the XDG variables set, or relative (to be ignored, as unset)
  } cases[] = {
      {"../share/games/cinder-hollow", true},
      {"../share/games/cinder-hollow", false},
      {nullptr, true},  // the absolute folder
  };
  for (const auto& k : cases) {
    const std::string configured = k.configured ? k.configured : installed.string();
    SCOPED_TRACE(configured + (k.xdgVariables ? " with" : " without") + " the XDG variables");
    fs::remove_all(root_ / "xdg");
    fs::remove_all(home / ".config");
    fs::remove_all(home / ".local");
    const fs::path base = k.xdgVariables ? root_ / "xdg" : home;
    const fs::path config = base / (k.xdgVariables ? "config" : ".config") / "cinder-hollow";
    const fs::path data = base / (k.xdgVariables ? "data" : ".local/share") / "cinder-hollow";
    const fs::path state = base / (k.xdgVariables ? "state" : ".local/state") / "cinder-hollow";
    for (const auto& [name, folder] :
         {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
          std::pair{"XDG_STATE_HOME", "state"}})
      setenv(name, k.xdgVariables ? (root_ / "xdg" / folder).c_str() : "relative/path", 1);

    const GameFolders first = PrepareGameFolders((prefix / "games").string(), configured);
    EXPECT_EQ(first.content, installed.string());
    EXPECT_EQ(first.settings, config.string());
    EXPECT_EQ(first.data, data.string());
    EXPECT_EQ(first.state, state.string());
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_directory(state));
    EXPECT_EQ(ReadAll(config / "settings.ini"), ReadAll(installed / "settings.ini"));

    // The player's own settings survive the next start.
    std::ofstream(config / "settings.ini") << "[settings]\nfullscreen=0\n";
    const GameFolders again = PrepareGameFolders((prefix / "games").string(), configured);
    EXPECT_EQ(again.settings, config.string());
    EXPECT_EQ(ReadAll(config / "settings.ini"), "[settings]\nfullscreen=0\n");
  }
  EXPECT_FALSE(fs::exists(installed / "Saves"));
  EXPECT_FALSE(fs::exists(installed / "log.txt"));
}

// A settings folder that cannot be made: the shipped settings are read where they are, and
// nothing is written into the installed folder.
TEST_F(GameFoldersTest, AnInstalledGameWithoutASettingsFolderReadsTheShippedOne) {
  fs::create_directories(root_ / "bin");
  fs::create_directories(root_ / "share" / "cinder-hollow" / "Models");
  const fs::path installed = fs::canonical(root_ / "share" / "cinder-hollow");
  std::ofstream(root_ / "file") << "not a folder";
  setenv("XDG_CONFIG_HOME", (root_ / "file").c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  testing::internal::CaptureStderr();
  const GameFolders folders =
      PrepareGameFolders((root_ / "bin").string(), "../share/cinder-hollow");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(folders.settings, installed.string());
  EXPECT_EQ(folders.data, (root_ / "data" / "cinder-hollow").string());
  EXPECT_NE(said.find((root_ / "file" / "cinder-hollow").string()), std::string::npos) << said;
}

}  // namespace
