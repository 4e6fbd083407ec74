// Where the game's files are: game paths put into the content, settings and data folders, and the
// folders a binary finds beside itself or in the installed layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

class GameFoldersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetGameFolders(GameFolders{});
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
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
      {".\\log.txt", "/d/log.txt", "./log.txt"},
      {".\\Saves\\save.json", "/d/Saves/save.json", "./Saves/save.json"},
      {"Saves/save.json.tmp", "/d/Saves/save.json.tmp", "Saves/save.json.tmp"},
      {"/tmp/elsewhere.x", "/tmp/elsewhere.x", "/tmp/elsewhere.x"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.gamePath);
    SetGameFolders(GameFolders{});
    EXPECT_EQ(PlatformPath(k.gamePath), k.asBefore);
    SetGameFolders(GameFolders{"/c", "/s", "/d"});
    EXPECT_EQ(PlatformPath(k.gamePath), k.inFolders);
  }
}

TEST_F(GameFoldersTest, TheContentIsFoundBesideTheBinaryOrInTheInstalledLayout) {
  fs::create_directories(root_ / "game" / "Models");
  fs::create_directories(root_ / "prefix" / "bin");
  fs::create_directories(root_ / "prefix" / "share" / "cinder-hollow" / "Models");
  fs::create_directories(root_ / "bare");
  const fs::path game = fs::canonical(root_ / "game");
  const fs::path installed = fs::canonical(root_ / "prefix" / "share" / "cinder-hollow");
  fs::current_path(root_ / "bare");

  // Folders that can be written keep the settings and the data with the content.
  GameFolders beside = PrepareGameFolders(game.string());
  EXPECT_EQ(beside.content, game.string());
  EXPECT_EQ(beside.settings, game.string());
  EXPECT_EQ(beside.data, game.string());
  EXPECT_EQ(PrepareGameFolders((root_ / "prefix" / "bin").string()).content, installed.string());
  // No content anywhere near the binary: the current directory, as before.
  EXPECT_EQ(PrepareGameFolders((root_ / "bare").string()).content, "");
  EXPECT_EQ(PrepareGameFolders("").content, "");
  // Started in its own folder, the paths stay relative.
  fs::current_path(game);
  const GameFolders here = PrepareGameFolders(game.string());
  EXPECT_EQ(here.content, "");
  EXPECT_EQ(here.settings, "");
  EXPECT_EQ(here.data, "");
}

}  // namespace
