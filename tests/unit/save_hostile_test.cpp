// Saves from a hostile folder: angles many turns out, numbers at the ends of their range, files
// at and past the size limit, garbage beside a good backup, planted links, and documents built to
// cost memory. Each must leave a game that runs, saves and loads again; the heavy ones
// (HostileSaveFiles) measure the peak resident memory of a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "model/inventory.h"
#include "model/weapon.h"
#include "platform/keys.h"
#include "saves/save_game.h"
#include "state/camera.h"
#include "state/game_state.h"
#include "support/peak_memory.h"
#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class HostileSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.Pass());  // firing set-up
    ASSERT_TRUE(game.Pass());
    valid = WriteSaveText();
  }

  fs::path Saves() const { return game.folder() / "Saves"; }
  static void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The valid save with one change.
  std::string Changed(const std::function<void(Json&)>& change) const {
    Json doc = Json::parse(valid);
    change(doc);
    return doc.dump();
  }

  ScriptedGame game{kTestSettings, true};
  std::string valid;
};

// A heading or yaw any number of turns out: a load brings it within half a turn, and walking (in
// a child, which a hang would keep past its alarm) turns towards the goal within a pass.
TEST_F(HostileSaveTest, AnglesFarOutLoadIntoRangeAndTheWalkGoesOn) {
  for (const double angle : {7.0, -1e-3, 3e38, -1e20, 1e9}) {
    SCOPED_TRACE(angle);
    WriteFile(Saves() / "save.json", Changed([&](Json& d) {
                d["player"]["heading"] = angle;
                d["camera"]["yaw"] = -angle;
              }));
    ASSERT_EQ(LoadGame().status, SaveStatus::Ok);
    EXPECT_LE(std::fabs(Camera.playerHeading), maths::kPi);
    EXPECT_LE(std::fabs(Camera.cameraYaw), maths::kPi);
    // The same angle straight into the walk, as a command or a replay could leave it.
    const auto far = static_cast<float>(angle);
    const ChildPeak walk = RunInChild(
        [&] {
          game.platform.SetKeyHeld('W', true);
          Camera.playerHeading = far;
          MovePlayer({0, 2, 0}, 0.3f, 0.01f, 0.05f, 0.5f);
          return std::fabs(Camera.playerHeading) <= 2 * maths::kPi;
        },
        10);
    EXPECT_TRUE(walk.ok) << "the walk hung or the heading stayed far out";
  }
  // A walking pass on the loaded heading, through the real frame (in a child: it hung there).
  const ChildPeak pass = RunInChild(
      [&] {
        game.platform.SetKeyHeld('W', true);
        return game.Pass() && std::fabs(Camera.playerHeading) <= 2 * maths::kPi;
      },
      10);
  EXPECT_TRUE(pass.ok);
}

// Every integer a save sets keeps the range the game gives it, so firing cannot overflow it.
TEST_F(HostileSaveTest, AmmoOutsideItsRangeIsRefusedAndItsEndsFireSafely) {
  // Part 5 of the starting weapon is a source (the magazine of channel 0).
  const int source = Json::parse(valid)["weapon"]["channels"][0]["sources"][0];
  WriteFile(Saves() / "save.json",
            Changed([&](Json& d) { d["weapon"]["parts"][source]["ammo"] = INT32_MIN; }));
  const SaveOutcome refused = LoadGame();
  EXPECT_EQ(refused.status, SaveStatus::Failed);
  EXPECT_EQ(refused.reason, "weapon.parts[" + std::to_string(source) +
                                "].ammo: -2147483648 is not within -1 to 2147483647");
  WriteFile(Saves() / "save.json",
            Changed([&](Json& d) { d["weapon"]["parts"][source]["ammoLimit"] = -2; }));
  EXPECT_EQ(LoadGame().status, SaveStatus::Failed);
  for (const int32_t ammo : {-1, 0, INT32_MAX}) {
    SCOPED_TRACE(ammo);
    WriteFile(Saves() / "save.json",
              Changed([&](Json& d) { d["weapon"]["parts"][source]["ammo"] = ammo; }));
    ASSERT_EQ(LoadGame().status, SaveStatus::Ok);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    game.Passes(3);
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    const int32_t left = playerWeapon.parts[static_cast<size_t>(source)].ammo;
    EXPECT_TRUE(ammo == -1 ? left == -1 : left <= ammo && left >= 0) << left;
  }
}

// One rule for Save and Load: what Load takes, Save writes and Load reads back; what Save would
// refuse, Load refuses first.
TEST_F(HostileSaveTest, WhatLoadTakesSaveWritesAndLoadReadsBack) {
  // Floats written as whole numbers ("0" where the game writes "0.0"), padded to sizes about the
  // limit with a long description: the game they hold is written longer than the file.
  auto padded = [&](size_t size) {
    Json doc = Json::parse(valid);
    for (Json& part : doc["weapon"]["parts"])
      for (Json& slot : part["slots"])
        for (Json& x : slot["transform"]) x = static_cast<int64_t>(x.get<double>());
    doc["playerInventory"]["slots"][0]["description"] = "";
    const size_t bare = doc.dump().size();
    doc["playerInventory"]["slots"][0]["description"] = std::string(size - bare, 'd');
    std::string text = doc.dump();
    EXPECT_EQ(text.size(), size);
    return text;
  };
  for (const size_t size : {kMaxSaveBytes - 1000, kMaxSaveBytes - 20000}) {
    SCOPED_TRACE(size);
    WriteFile(Saves() / "save.json", padded(size));
    const SaveOutcome load = LoadGame();
    if (load.status == SaveStatus::Failed) {
      EXPECT_EQ(load.reason.find("the game it holds would be saved as"), 0u) << load.reason;
      continue;
    }
    ASSERT_EQ(load.status, SaveStatus::Ok) << load.reason;
    game.Passes(2);
    const SaveOutcome save = SaveGame();
    ASSERT_EQ(save.status, SaveStatus::Ok) << save.reason;
    EXPECT_LE(fs::file_size(Saves() / "save.json"), kMaxSaveBytes);
    EXPECT_EQ(LoadGame().status, SaveStatus::Ok);
  }
  // The one just under the limit is refused, the one well under it taken (both checked above).
  WriteFile(Saves() / "save.json", padded(kMaxSaveBytes - 1000));
  EXPECT_EQ(LoadGame().status, SaveStatus::Failed);

  // A game grown past the limit is not saved: the old save stays.
  WriteFile(Saves() / "save.json", valid);
  fs::remove(Saves() / "save.json.bak");
  PlayerItems.PlayerInventory.slots[0].description = std::string(kMaxSaveBytes, 'x');
  const SaveOutcome tooLarge = SaveGame();
  EXPECT_EQ(tooLarge.status, SaveStatus::Failed);
  EXPECT_EQ(tooLarge.reason.find("the game would be saved as"), 0u) << tooLarge.reason;
  EXPECT_TRUE(ReadFile(Saves() / "save.json") == valid);
  PlayerItems.PlayerInventory.slots[0].description = "back";

  // Slots that place the parts out of the floats' reach: refused at Load, not after it.
  WriteFile(Saves() / "save.json", Changed([](Json& d) {
              for (Json& part : d["weapon"]["parts"])
                for (Json& slot : part["slots"])
                  for (Json& x : slot["transform"]) x = 1e38;
            }));
  const SaveOutcome far = LoadGame();
  EXPECT_EQ(far.status, SaveStatus::Failed);
  EXPECT_NE(far.reason.find("further out than the game can draw and save"), std::string::npos)
      << far.reason;
  EXPECT_EQ(SaveGame().status, SaveStatus::Ok);
}

// A name that enters the game from a save keeps what the name buffer holds.
TEST_F(HostileSaveTest, ALoadedNameKeepsWhatTheNameBufferHolds) {
  const std::string name = "line1\nline2" + std::string(1 << 20, 'n');
  WriteFile(Saves() / "save.json",
            Changed([&](Json& d) { d["playerInventory"]["slots"][1]["name"] = name; }));
  ASSERT_EQ(LoadGame().status, SaveStatus::Ok);
  EXPECT_EQ(PlayerItems.PlayerInventory.slots[1].name, name.substr(0, kItemNameBytes - 1));
}

// The backup is always the last save that loads; a save.json that does not load is kept aside.
TEST_F(HostileSaveTest, TheBackupIsAlwaysTheLastSaveThatLoads) {
  const std::string garbage = "{\"format\": \"cinder-hollow-save\", \"vers";
  WriteFile(Saves() / "save.json.bak", valid);
  WriteFile(Saves() / "save.json", garbage);
  PlayerItems.money = 321;
  ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
  EXPECT_TRUE(ReadFile(Saves() / "save.json.bak") == valid);
  EXPECT_EQ(ReadFile(Saves() / "save.json.unusable"), garbage);
  EXPECT_TRUE(ReadFile(Saves() / "save.json") == WriteSaveText());
  // The next save makes the good one just written the backup.
  const std::string first = WriteSaveText();
  PlayerItems.money = 322;
  ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
  EXPECT_TRUE(ReadFile(Saves() / "save.json.bak") == first);
}

// Links planted where the game writes: nothing they point to is written, and the game's files are
// its own regular files afterwards. A save.json that is a link to /dev/zero is set aside unread.
TEST_F(HostileSaveTest, PlantedLinksAreNeverWrittenThrough) {
  const fs::path outside = game.folder() / "outside";
  fs::create_directories(outside);
  WriteFile(outside / "victim", "victim");
  WriteFile(outside / "victim2", "victim2");
  WriteFile(outside / "old.json", valid);
  WriteFile(outside / "older.json", valid);
  fs::create_directories(Saves());
  fs::create_symlink(outside / "victim", Saves() / "save.json.tmp");
  fs::create_symlink(outside / "victim2", Saves() / "save.json.bak.tmp");
  fs::create_symlink(outside / "old.json", Saves() / "save.json");
  fs::create_symlink(outside / "older.json", Saves() / "save.json.bak");
  PlayerItems.money = 5;
  ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
  EXPECT_EQ(ReadFile(outside / "victim"), "victim");
  EXPECT_EQ(ReadFile(outside / "victim2"), "victim2");
  EXPECT_TRUE(ReadFile(outside / "old.json") == valid);
  EXPECT_TRUE(ReadFile(outside / "older.json") == valid);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Saves() / "save.json")));
  EXPECT_TRUE(ReadFile(Saves() / "save.json") == WriteSaveText());
  EXPECT_FALSE(fs::exists(fs::symlink_status(Saves() / "save.json.tmp")));

  // Saved again: the old save is the game's own now and becomes the backup, made fresh past the
  // planted temporary link, and the backup is a regular file too.
  ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Saves() / "save.json.bak")));
  EXPECT_EQ(ReadFile(outside / "victim2"), "victim2");
  EXPECT_TRUE(ReadFile(outside / "older.json") == valid);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Saves() / "save.json.bak.tmp")));

  fs::remove(Saves() / "save.json");
  fs::create_symlink("/dev/zero", Saves() / "save.json");
  const ChildPeak save = RunInChild([] { return SaveGame().status == SaveStatus::Ok; });
  EXPECT_TRUE(save.ok) << "the save failed or ended the game";
  EXPECT_LT(save.peakGrowth, int64_t{256} << 20);
}

// --- The heavy cases: sizes at the limit, memory measured in a child. ---

class HostileSaveFiles : public HostileSaveTest {};

// A 16 MiB document of "[", of nested arrays, of many small arrays: Load refuses each with a
// peak that stays within a few times the file's size (a tree of the nesting took over 1.3 GB).
TEST_F(HostileSaveFiles, DocumentsBuiltToCostMemoryStayWithinAFewTimesTheirSize) {
  const size_t size = kMaxSaveBytes - 64;
  std::string wide = "{\"format\":[";
  while (wide.size() + 4 < size) wide += "[],";
  wide += "[]]}";
  const std::pair<const char*, std::string> documents[] = {
      {"open brackets", std::string(size, '[')},
      {"nested arrays", std::string(size / 2, '[') + std::string(size / 2, ']')},
      {"nested objects",
       [&] {
         std::string s;
         while (s.size() + 8 < size / 2) s += "{\"a\":";
         const size_t depth = s.size() / 5;
         s += "0";
         s += std::string(depth, '}');
         return s;
       }()},
      {"many small arrays", wide},
  };
  for (const auto& [what, text] : documents) {
    SCOPED_TRACE(what);
    WriteFile(Saves() / "save.json", text);
    const ChildPeak load = RunInChild([] { return LoadGame().status == SaveStatus::Failed; });
    ASSERT_TRUE(load.ok);
    std::printf("%s: %zu bytes, peak %lld MiB, %.2f s\n", what, text.size(),
                static_cast<long long>(load.peakGrowth >> 20), load.seconds);
    EXPECT_LT(load.peakGrowth, static_cast<int64_t>(4 * text.size()));
  }
  // The largest save that loads (a long description) costs a few times its size as well.
  Json doc = Json::parse(valid);
  doc["playerInventory"]["slots"][0]["description"] =
      std::string(kMaxSaveBytes - 2 * 1024 * 1024, 'd');
  WriteFile(Saves() / "save.json", doc.dump());
  const ChildPeak load = RunInChild([] { return LoadGame().status == SaveStatus::Ok; });
  ASSERT_TRUE(load.ok);
  std::printf("a save of 14 MiB that loads: peak %lld MiB, %.2f s\n",
              static_cast<long long>(load.peakGrowth >> 20), load.seconds);
  EXPECT_LT(load.peakGrowth, static_cast<int64_t>(8 * kMaxSaveBytes));
}

// An old save of 600 MB (sparse: it takes no disk) is set aside unread, not read whole.
TEST_F(HostileSaveFiles, AHugeOldSaveIsSetAsideUnread) {
  fs::create_directories(Saves());
  {
    const int fd = ::open((Saves() / "save.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{600} << 20), 0);
    ::close(fd);
  }
  WriteFile(Saves() / "save.json.bak", valid);
  const ChildPeak save = RunInChild([] { return SaveGame().status == SaveStatus::Ok; });
  ASSERT_TRUE(save.ok);
  std::printf("600 MB old save: peak %lld MiB, %.2f s\n",
              static_cast<long long>(save.peakGrowth >> 20), save.seconds);
  EXPECT_LT(save.peakGrowth, int64_t{64} << 20);
  EXPECT_EQ(fs::file_size(Saves() / "save.json.unusable"), uint64_t{600} << 20);
  EXPECT_TRUE(ReadFile(Saves() / "save.json.bak") == valid);
}

}  // namespace
