// Where the game's files are: game paths put into the content, settings and data folders, the
// folders a binary finds beside itself or in the installed layout, and whole-file reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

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

// A read takes a file of up to its limit whole and tells why it took nothing otherwise, with the
// system's error number of what failed.
TEST_F(GameFoldersTest, WholeReadsTakeUpToTheLimitAndTellWhy) {
  fs::create_directories(root_ / "folder");
  std::ofstream(root_ / "ten", std::ios::binary) << "0123456789";
  SetGameFolders(GameFolders{root_.string(), root_.string(), root_.string()});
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
