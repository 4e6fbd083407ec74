// Saved games: a round trip of a changed game keeps every saved field to the bit and the frames
// after it; broken, cut and garbage files leave the game as it was and name the fault; a write
// that fails part-way keeps the old save and its backup; the pause menu's two entries and the
// line under them.
#include "saves/save_game.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <type_traits>

#include "content/setup.h"
#include "firing/shots.h"
#include "model/chest.h"
#include "model/inventory.h"
#include "model/weapon.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "support/game_buttons.h"
#include "support/game_invariants.h"
#include "support/scripted_game.h"
#include "ui/button.h"
#include "ui/pause_menu.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  char text[16];
  std::snprintf(text, sizeof text, "%08x", u);
  return text;
}

// Every saved field of the running game as text, floats as their bits: two games are the same
// to the bit exactly when their descriptions are equal. Written from the game's records here, so
// a field the save forgets shows as a difference.
std::string Describe() {
  std::ostringstream o;
  auto v3 = [&](const Vec3& v) { o << Bits(v.x) << ',' << Bits(v.y) << ',' << Bits(v.z) << ' '; };
  auto part = [&](const WeaponPart& p) {
    o << "\n  part " << int(p.kind) << p.isRoot << p.markA << p.markB << p.enabled << p.markC << ' '
      << p.subset << ' ' << p.partId << ' ' << p.parentSlot << ' ' << p.parentIndex << ' '
      << p.supplyType << ' ' << p.emitterType << ' ' << int(p.fireInterval) << ' ' << int(p.markD)
      << ' ' << p.spareA << ' ' << p.spareB << ' ' << p.ammo << ' ' << p.ammoLimit << ' '
      << p.selected << p.hoverMark << ' ' << int(p.fireButton) << ' ';
    v3(p.worldPos);
    for (const AttachSlot& s : p.slots) {
      o << "[";
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) o << Bits(s.transform.m[r][c]) << ' ';
      o << s.chosen << ' ' << s.child << "]";
    }
  };
  auto slots = [&](const Inventory& inv) {
    o << "\nused " << inv.usedSlots;
    for (const Item& i : inv.slots) {
      o << "\n item " << i.kind << ' ' << i.value << " '" << i.name << "' '" << i.description
        << "' " << int(i.rarity) << ' ' << i.count << ' ' << i.selected << i.isFree << ' '
        << (i.weapon == &playerWeapon) << (i.weapon == nullptr) << ' ' << i.modelSubset;
      part(i.part);
    }
  };
  const Weapon& w = playerWeapon;
  o << "phase " << GameState.gamePhase << " money " << PlayerItems.money << "\nplayer ";
  v3(Camera.playerPosition);
  o << Bits(Camera.playerHeading) << " camera " << Bits(Camera.cameraYaw) << ' '
    << Bits(Camera.cameraPitch) << ' ' << Bits(Camera.cameraZoom) << "\nworkshop "
    << Workshop.workshopSelection << ' ' << Bits(Workshop.previewRotation) << ' '
    << int(Workshop.candidateCursor) << ' ' << int(SlotChoice.freeSlotCursor) << "\nweapon "
    << Bits(w.farDistance) << ' ' << w.selectedPart;
  for (int c = 0; c < kChannelCount; ++c) {
    o << "\n channel " << w.channelType[c] << ' ' << Bits(w.interval[c]) << ' '
      << Bits(w.cooldown[c]) << " e";
    for (uint8_t e : w.channelEmitters[c]) o << ' ' << int(e);
    o << " s";
    for (uint8_t s : w.channelSources[c]) o << ' ' << int(s);
  }
  for (const WeaponPart& p : w.parts) part(p);
  o << "\nfree";
  for (uint8_t s : SlotChoice.freeSlots) o << ' ' << int(s);
  slots(PlayerItems.PlayerInventory);
  o << "\nparts";
  for (int32_t i : PlayerItems.partSlotIndices) o << ' ' << i;
  slots(testChest.contents);
  return o.str();
}

// The first line where two descriptions part, or "" when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    // Both texts are read before either result is tested, so they stay in step and a text that
    // ends early is told from one that ends at the same line.
    const bool ha = static_cast<bool>(std::getline(x, la)),
               hb = static_cast<bool>(std::getline(y, lb));
    if (!ha && !hb) return "";
    if (!ha || !hb || la != lb)
      return "line " + std::to_string(line) + ":\n  " + la.substr(0, 300) + "\n  " +
             lb.substr(0, 300);
  }
}

const Item& PartItem(const char* name) {
  for (const Item& i : PlayerItems.PlayerInventory.slots)
    if (!i.isFree && i.name == name) return i;
  ADD_FAILURE() << "no part item " << name;
  return EmptyItem;
}

Item PlainItem(const std::string& name, int32_t kind = KindNone) {
  return MakeItem(
      {.kind = kind, .value = 3, .name = name, .description = "...Uh?", .rarity = 5, .count = 1});
}

// A game far from its start: a rebuilt weapon (a body removed with everything on it, parts
// attached turned, another removed, a barrel disabled, a source used, a cooldown running), a
// reordered inventory with a strange name, a chest half full, money, a walked and turned player.
void ChangeTheGame() {
  SelectPart(2, -1);  // body 02 with its six parts
  SelectPart(static_cast<uint32_t>(RemoveSelectedPart()), -1);
  ASSERT_EQ(playerWeapon.parts.size(), 5u);
  SelectPart(1, 1);
  AddPart(PartItem("Weapon body 02").part, 3);
  SelectPart(5, 1);
  AddPart(PartItem("Assault rifle barrel").part, 5);
  SelectPart(5, 3);
  AddPart(PartItem("Flamethrower barrel").part, -2);
  SelectPart(5, 4);
  AddPart(PartItem("Fuel tank").part, 0);
  BindChannel(1, 7);
  SetFireButton(7, 0);  // the new flamethrower barrel on the left button, beside the rifle's
  SelectPart(3, -1);    // the scope goes
  SelectPart(static_cast<uint32_t>(RemoveSelectedPart()), -1);
  ASSERT_EQ(playerWeapon.parts.size(), 8u);
  playerWeapon.parts[5].enabled = false;  // the assault rifle barrel, now part 5
  playerWeapon.parts[3].ammo = 17;        // the magazine
  playerWeapon.cooldown[0] = 2.75f;
  playerWeapon.cooldown[2] = -0.0f;
  SlotChoice.freeSlotCursor = 2;
  SelectPart(4, -1);
  Workshop.workshopSelection = 4;
  Workshop.previewRotation = 1e-40f;  // a denormal
  Workshop.candidateCursor = 4;

  TakeItem(PlayerItems.PlayerInventory, false, "Pickaxe", -1);
  AddItem(PlayerItems.PlayerInventory,
          PlainItem(std::string("Scr\x80p \x81\x9d\xff", 9) + '\0' + "end"), 4);
  AddItem(PlayerItems.PlayerInventory, PlainItem("money", KindMoney), 1234);
  TransferStack(testChest.contents, PlayerItems.PlayerInventory, 0);  // the scrap metal
  TransferOne(PlayerItems.PlayerInventory, testChest.contents, 0);    // one wrench
  for (int k = 0; k < 12; ++k)
    AddItem(testChest.contents, PlainItem("Crate " + std::to_string(k)), k - 3);
  testChest.contents.slots[4].selected = true;
  Camera.playerPosition = {12.5f, 2.0f, -7.3f};
  Camera.playerHeading = 1.0f / 3.0f;
  Camera.cameraYaw = -2.2f;
  Camera.cameraPitch = 2.1f;
  Camera.cameraZoom = 0.77f;
}

// A start-up game as far from the changed one as the first: the content set-up afresh, the
// player and the camera elsewhere, the other phase.
void ResetTheGame() {
  SetUpContent();
  Camera.playerPosition = {-3, 2, 40};
  Camera.playerHeading = 2;
  Camera.cameraYaw = 0.5f;
  Camera.cameraPitch = 1;
  Camera.cameraZoom = 1.1f;
  Workshop.workshopSelection = 0;
  Workshop.previewRotation = 0;
  Workshop.candidateCursor = 0;
  GameState.gamePhase = 1 - GameState.gamePhase;
  GameState.phaseChanged = true;
}

class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.Pass());  // firing set-up
    ASSERT_TRUE(game.Pass());
  }
  // Puts the system's file calls back even when an ASSERT left a test while the failing ones were
  // in place; otherwise the next test would inherit them.
  void TearDown() override { SetFileOps(nullptr); }

  fs::path Saves() const { return game.folder() / "Saves"; }
  void WriteFile(const fs::path& path, const std::string& bytes) {
    // A test may write a save before the game has made the folder.
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the next line runs. Binary mode keeps garbage and line ends as they are.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // gtest makes a new fixture for each test, so each one starts with its own game.
  ScriptedGame game{kTestSettings, true};
};

// What the next frames draw and do, as text: the weapon's and the shots' drawing (the debug
// overlay's figures, lines and texts left out), the shots in flight and the workshop's pick.
std::string Frames(ScriptedGame& game, bool workshop) {
  std::ostringstream o;
  for (int pass = 0; pass < 5; ++pass) {
    if (workshop) {
      game.platform.SetCursor(512 + 9 * pass, 384 - 5 * pass);
      game.platform.SetKeyHeld(key::kLeftMouse, pass == 4);
    } else {
      game.platform.SetKeyHeld(key::kLeftMouse, true);
      game.platform.SetKeyHeld(key::kRightMouse, pass > 1);
    }
    game.device()->ClearCalls();
    EXPECT_TRUE(game.Pass());
    for (const RecordedCall& c : game.device()->calls) {
      if (c.kind != RecordedCall::SetTransform && c.kind != RecordedCall::SetMaterial &&
          c.kind != RecordedCall::DrawSubset && c.kind != RecordedCall::DrawPrimitives &&
          c.kind != RecordedCall::SetTexture)
        continue;
      o << c.kind << ' ' << c.index << ' ' << c.value << ' ' << c.count << ' ' << !c.object;
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) o << ' ' << Bits(c.matrix.m[r][k]);
      for (float f : c.data) o << ' ' << Bits(f);
      o << Bits(c.material.diffuse.b) << '\n';
    }
    o << "shots " << Shots.shots.size();
    for (const Shot& s : Shots.shots) o << ' ' << s.type << Bits(s.travelled) << Bits(s.position.x);
    o << " pick " << int(playerWeapon.hoverA) << ' ' << int(playerWeapon.hoverB) << " selection "
      << Workshop.workshopSelection << '\n';
  }
  game.platform.SetKeyHeld(key::kLeftMouse, false);
  game.platform.SetKeyHeld(key::kRightMouse, false);
  return o.str();
}

TEST_F(SaveGameTest, ARoundTripKeepsEverySavedFieldToTheBitAndTheFramesAfterIt) {
  for (int phase : {PhaseFiring, PhaseWorkshop}) {
    SCOPED_TRACE(phase == PhaseFiring ? "firing" : "workshop");
    ChangeTheGame();
    GameState.gamePhase = phase;
    GameState.phaseChanged = true;
    ASSERT_TRUE(game.Pass());  // the phase's set-up
    ASSERT_TRUE(game.Pass());
    ASSERT_EQ(WeaponProblem(), "");
    ASSERT_EQ(InventoryProblem(), "");
    // What the drawing keeps for itself and a save does not hold: the view's own state.
    Shots.shots.clear();
    playerWeapon.hoverA = playerWeapon.hoverB = -1;
    const Vec3 focus = Camera.workshopFocus, target = Camera.cameraTarget;
    const bool hoverPhase = playerWeapon.hoverPhase;
    Button* const workshopButtons[] = {
        &GameButton("removePartButton"),  &GameButton("addPartButton"),
        &GameButton("rotateLeftButton"),  &GameButton("rotateRightButton"),
        &GameButton("nextPartButton"),    &GameButton("previousPartButton"),
        &GameButton("enableButton"),      &GameButton("workshopTabButton"),
        &GameButton("inventoryTabButton")};
    std::vector<Button> buttons;
    for (Button* b : workshopButtons) buttons.push_back(*b);

    ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
    const std::string saved = Describe();
    ResetGameRandom();
    const std::string framesBefore = Frames(game, phase == PhaseWorkshop);
    ASSERT_NE(framesBefore.find("shots"), std::string::npos);

    ResetTheGame();
    ASSERT_TRUE(game.Pass());
    ASSERT_NE(Describe(), saved);
    ASSERT_EQ(LoadGame().status, SaveStatus::Ok);
    EXPECT_EQ(FirstDifference(Describe(), saved), "");
    EXPECT_TRUE(Shots.shots.empty());
    ASSERT_TRUE(GameState.phaseChanged);  // the loaded phase is set up again
    ASSERT_TRUE(game.Pass());
    EXPECT_EQ(FirstDifference(Describe(), saved), "");
    Camera.workshopFocus = focus;
    Camera.cameraTarget = target;
    playerWeapon.hoverPhase = hoverPhase;
    for (size_t b = 0; b < buttons.size(); ++b) *workshopButtons[b] = buttons[b];
    ResetGameRandom();
    EXPECT_EQ(FirstDifference(Frames(game, phase == PhaseWorkshop), framesBefore), "");
    SetUpContent();
  }
}

// Each saved field of the running game's records, as the records' field lists give them, as text
// (floats as their bits, records field by field through their own lists).
class FieldDescriber : public fields::FlatVisitor<FieldDescriber> {
 public:
  template <class T, class... Rules>
  void operator()(const char* key, T& field, const Rules&...) {
    std::string text = std::string(key) + " ";
    Describe(field, &text);
    described.push_back(std::move(text));
  }

  std::vector<std::string> described;

 private:
  template <class T>
  static void Describe(T& field, std::string* out) {
    if constexpr (std::is_same_v<T, float>) {
      *out += Bits(field) + ' ';
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      *out += std::to_string(static_cast<int64_t>(field)) + ' ';
    } else if constexpr (std::is_pointer_v<T>) {
      *out += field ? "set " : "null ";
    } else if constexpr (std::is_same_v<T, std::string>) {
      *out += "'" + field + "' ";
    } else if constexpr (std::is_same_v<T, Vec3>) {
      *out += Bits(field.x) + ',' + Bits(field.y) + ',' + Bits(field.z) + ' ';
    } else if constexpr (std::is_same_v<T, Matrix>) {
      for (auto& row : field.m)
        for (float f : row) *out += Bits(f) + ',';
    } else if constexpr (requires { field.size(); }) {
      *out += "[";
      for (auto& entry : field) Describe(entry, out);
      *out += "] ";
    } else {
      FieldDescriber inner;
      VisitFields(field, inner);
      for (const std::string& d : inner.described) *out += "{" + d + "}";
    }
  }
};

std::vector<std::string> DescribeSavedFields() {
  FieldDescriber describer;
  LiveRecords live;
  EachSavedRecord(live, [&](auto& record) { VisitFields(record, describer); });
  return describer.described;
}

// Changes every saved field of the running game's records: flags flipped, numbers moved, lists
// one entry longer. A kind of field it does not know fails to compile.
class FieldChanger : public fields::FlatVisitor<FieldChanger> {
 public:
  template <class T, class... Rules>
  void operator()(const char*, T& field, const Rules&...) {
    if constexpr (std::is_same_v<T, bool>) {
      field = !field;
    } else if constexpr (std::is_integral_v<T>) {
      field = static_cast<T>(field ^ 1);
    } else if constexpr (std::is_same_v<T, float>) {
      field += 1.0f;
    } else if constexpr (std::is_same_v<T, Vec3>) {
      field = field + Vec3{1, 1, 1};
    } else {
      field.emplace_back();
    }
  }
};

// The field lists drive the save, its reading and its loading alike: whatever field a list names
// as saved, changed after the save, comes back to its saved value with the load.
TEST_F(SaveGameTest, EveryFieldTheListsSaveComesBackToItsSavedValue) {
  ChangeTheGame();
  ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
  const std::vector<std::string> saved = DescribeSavedFields();
  ASSERT_GT(saved.size(), 20u);

  FieldChanger changer;
  LiveRecords live;
  EachSavedRecord(live, [&](auto& record) { VisitFields(record, changer); });
  const std::vector<std::string> changed = DescribeSavedFields();
  ASSERT_EQ(changed.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i)
    ASSERT_NE(changed[i], saved[i]) << "field " << i << " did not change: " << saved[i];

  ASSERT_EQ(LoadGame().status, SaveStatus::Ok);
  const std::vector<std::string> loaded = DescribeSavedFields();
  ASSERT_EQ(loaded.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i)
    EXPECT_EQ(loaded[i].substr(0, 300), saved[i].substr(0, 300)) << "field " << i;
  EXPECT_EQ(loaded, saved);
  SetUpContent();
}

TEST_F(SaveGameTest, TheDocumentNamesItsFormatFirstAndContentByIndex) {
  ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
  const std::string text = ReadFile(Saves() / "save.json");
  // rfind with position 0 can match only at the very start, so this checks the prefix and with it
  // the order of the first two keys.
  EXPECT_EQ(text.rfind("{\"format\":\"cinder-hollow-save\",\"version\":1,", 0), 0u) << text;
  const Json doc = Json::parse(text);
  EXPECT_EQ(doc["weapon"]["parts"][8]["subset"], 4);  // the LASER barrel
  EXPECT_EQ(doc["weapon"]["channels"][1]["type"], 3);
  // The weapon pointer of an item is stored as true or false: slot 2 refers to the player's weapon
  // and slot 0 does not.
  EXPECT_EQ(doc["playerInventory"]["slots"][2]["weapon"], true);
  EXPECT_EQ(doc["playerInventory"]["slots"][0]["weapon"], false);
}

TEST_F(SaveGameTest, TheSubsetCountsMatchThePartDefinitions) {
  uint32_t highest = 0;
  for (const WeaponPart& p : playerWeapon.parts) highest = std::max(highest, p.subset);
  EXPECT_EQ(highest + 1, kWeaponPartSubsets);
  EXPECT_EQ(PlayerItems.PlayerInventory.slots[1].modelSubset + 1, kToolSubsets);  // the pickaxe
}

// Saves written before barrels had a mouse button of their own: every part loads bound by its
// shot type, and the channels are the ones saved.
TEST_F(SaveGameTest, ASaveWithoutFireButtonsLoadsTheBarrelsOnTheirTypesButtons) {
  ChangeTheGame();
  // Back with its type, as an old save could only have it.
  for (uint32_t i = 0; i < playerWeapon.parts.size(); ++i)
    if (playerWeapon.parts[i].fireButton != kFireButtonByType) SetFireButton(i, kFireButtonByType);
  const Weapon before = playerWeapon;
  Json doc = Json::parse(WriteSaveText());
  int erased = 0;
  std::function<void(Json&)> strip = [&](Json& j) {
    if (j.is_object()) {
      erased += static_cast<int>(j.erase("fireButton"));
      for (auto& [key, value] : j.items()) strip(value);
    } else if (j.is_array()) {
      for (Json& e : j) strip(e);
    }
  };
  strip(doc);
  ASSERT_GT(erased, 10);
  SetUpContent();
  WriteFile(Saves() / "save.json", doc.dump());
  const SaveOutcome outcome = LoadGame();
  ASSERT_EQ(outcome.status, SaveStatus::Ok) << outcome.reason;
  ASSERT_EQ(playerWeapon.parts.size(), before.parts.size());
  for (size_t i = 0; i < before.parts.size(); ++i) {
    EXPECT_EQ(playerWeapon.parts[i].fireButton, kFireButtonByType) << i;
    EXPECT_EQ(playerWeapon.parts[i].enabled, before.parts[i].enabled) << i;
  }
  EXPECT_EQ(playerWeapon.channelEmitters, before.channelEmitters);
  EXPECT_EQ(playerWeapon.channelSources, before.channelSources);
  EXPECT_EQ(playerWeapon.channelType, before.channelType);
  SetUpContent();
}

// Each broken save: the load refuses it, names the field, and the game stays exactly as it was.
TEST_F(SaveGameTest, BrokenSavesLeaveTheGameAsItWasAndNameTheFault) {
  ChangeTheGame();
  const std::string valid = WriteSaveText();
  SetUpContent();  // the game that must stay as it is
  ASSERT_TRUE(game.Pass());
  const std::string before = Describe();
  const Json base = Json::parse(valid);

  struct Case {
    const char* expected;
    std::function<void(Json&)> change;
  };
  const Case cases[] = {
      {"format: not a Cinder Hollow save", [](Json& d) { d["format"] = "other-game"; }},
      {"format: is missing", [](Json& d) { d.erase("format"); }},
      {"version: version 2 is not the version 1", [](Json& d) { d["version"] = 2; }},
      {"the document: is not an object",
       [](Json& d) {
         d = Json::array({1, 2});
       }},
      {"weapon: is missing", [](Json& d) { d.erase("weapon"); }},
      {"money: 8589934592 is not within", [](Json& d) { d["money"] = 8589934592LL; }},
      {"money: is not a whole number", [](Json& d) { d["money"] = "lots"; }},
      {"playerInventory.slots[0].count: 2147483648 is not within",
       [](Json& d) { d["playerInventory"]["slots"][0]["count"] = 2147483648LL; }},
      {"gamePhase: 2 is not within 0 to 1", [](Json& d) { d["gamePhase"] = 2; }},
      {"weapon.parts[1].fireButton: 3 is not within -2 to 2",
       [](Json& d) { d["weapon"]["parts"][1]["fireButton"] = 3; }},
      // The second flamethrower barrel (part 6 once the scope is gone) listed on the left
      // button while it says it is on the right.
      {"weapon.channels[0].emitters[1]: part 6 is not an emitter of the channel's shot type",
       [](Json& d) { d["weapon"]["parts"][6]["fireButton"] = 1; }},
      {"weapon.parts: has 0 entries", [](Json& d) { d["weapon"]["parts"] = Json::array(); }},
      {"weapon.parts: has 128 entries, not 1 to 127",
       [](Json& d) {
         Json& parts = d["weapon"]["parts"];
         const Json kick = parts[2];
         while (parts.size() < 128) parts.push_back(kick);
       }},
      {"weapon.parts[3].parentIndex: 5 is not an earlier part",
       [](Json& d) { d["weapon"]["parts"][3]["parentIndex"] = 5; }},
      {"weapon.parts[0].isRoot: the first part must be the root",
       [](Json& d) {
         d["weapon"]["parts"][0]["isRoot"] = false;
         d["weapon"]["parts"][1]["isRoot"] = true;
       }},
      {"weapon.parts[1].slots[2].child: part 4 hangs elsewhere",
       [](Json& d) { d["weapon"]["parts"][1]["slots"][2]["child"] = 4; }},
      {"weapon.parts[4].slots[0].child: 2 is not a later part",
       [](Json& d) { d["weapon"]["parts"][4]["slots"][0]["child"] = 2; }},
      {"weapon.parts[1].parentSlot: slot 0 of part 0 holds another part",
       [](Json& d) { d["weapon"]["parts"][0]["slots"][0]["child"] = -1; }},
      {"weapon.parts[2].subset: 12 is not within 0 to 11",
       [](Json& d) { d["weapon"]["parts"][2]["subset"] = 12; }},
      {"weapon.parts[2].emitterType: 4 is not within 0 to 3",
       [](Json& d) { d["weapon"]["parts"][2]["emitterType"] = 4; }},
      {"weapon.parts[4].slots[0].transform: has 15 entries, not 16",
       [](Json& d) { d["weapon"]["parts"][4]["slots"][0]["transform"].erase(0); }},
      {"weapon.selectedPart: 40 is not a part", [](Json& d) { d["weapon"]["selectedPart"] = 40; }},
      {"weapon.parts[0].selected: a part other than selectedPart",
       [](Json& d) { d["weapon"]["parts"][0]["selected"] = true; }},
      {"weapon.channels[0].emitters[0]: part 3 is not an emitter",
       [](Json& d) { d["weapon"]["channels"][0]["emitters"] = {3}; }},
      {"weapon.channels[1].sources[1]: the list is not ascending",
       [](Json& d) {
         Json& sources = d["weapon"]["channels"][1]["sources"];
         const Json first = sources[0];
         sources.push_back(first);
       }},
      {"weapon.channels[2].type: 9 is not within",
       [](Json& d) { d["weapon"]["channels"][2]["type"] = 9; }},
      {"weapon.channels: has 2 entries, not 3", [](Json& d) { d["weapon"]["channels"].erase(2); }},
      {"camera.yaw: is not a number", [](Json& d) { d["camera"]["yaw"] = nullptr; }},
      {"camera.zoom: 5 is not within 0.2", [](Json& d) { d["camera"]["zoom"] = 5; }},
      {"camera.pitch: 0 is not within", [](Json& d) { d["camera"]["pitch"] = 0; }},
      {"player.position[1]: is not a finite number the game can hold",
       [](Json& d) { d["player"]["position"][1] = 1e39; }},
      {"workshop.selection: 8 is not a part", [](Json& d) { d["workshop"]["selection"] = 8; }},
      {"playerInventory.slots: has 49 entries, not 50",
       [](Json& d) { d["playerInventory"]["slots"].erase(49); }},
      {"playerInventory.usedSlots: 13, but 14 slots hold an item",
       [](Json& d) { d["playerInventory"]["usedSlots"] = 13; }},
      {"playerInventory.slots[1].isFree: an item after a free slot",
       [](Json& d) { d["playerInventory"]["slots"][0]["isFree"] = true; }},
      {"playerInventory.slots[1].selected: a second selected slot",
       [](Json& d) {
         d["playerInventory"]["slots"][0]["selected"] = true;
         d["playerInventory"]["slots"][1]["selected"] = true;
       }},
      {"playerInventory.slots[3].rarity: 8 is not within 0 to 7",
       [](Json& d) { d["playerInventory"]["slots"][3]["rarity"] = 8; }},
      {"playerInventory.slots[3].kind: 3 is not an item kind",
       [](Json& d) { d["playerInventory"]["slots"][3]["kind"] = 3; }},
      {"playerInventory.slots[2].part.slots[0].child: an item's part holds no other part",
       [](Json& d) {
         ASSERT_EQ(d["playerInventory"]["slots"][2]["name"], "Weapon body 02");
         d["playerInventory"]["slots"][2]["part"]["slots"][0]["child"] = 3;
       }},
      {"playerInventory.partSlotIndices: does not name exactly the weapon-part slots",
       [](Json& d) { d["playerInventory"]["partSlotIndices"].erase(0); }},
      {"playerInventory.slots[0].name: holds the character U+540D",
       [](Json& d) { d["playerInventory"]["slots"][0]["name"] = "\xe5\x90\x8d"; }},
      {"testChest.slots[2].name: is not a text",
       [](Json& d) { d["testChest"]["slots"][2]["name"] = 7; }},
      {"testChest.slots: has 31 entries, not 30",
       [](Json& d) {
         const Json first = d["testChest"]["slots"][0];
         d["testChest"]["slots"].push_back(first);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    Json doc = base;
    k.change(doc);
    WriteFile(Saves() / "save.json", doc.dump());
    const SaveOutcome outcome = LoadGame();
    EXPECT_EQ(outcome.status, SaveStatus::Failed);
    EXPECT_EQ(outcome.reason.rfind(k.expected, 0), 0u) << outcome.reason;
    ASSERT_EQ(FirstDifference(Describe(), before), "");
  }

  // Text that is no JSON, or numbers no float holds, and a file too large to be a save.
  const std::pair<std::string, const char*> texts[] = {
      {"", "broken JSON at byte 1"},
      {"{\"format\": \"cinder-hollow-save\", ", "broken JSON at byte"},
      {std::string(20000, '[') + std::string(20000, ']'), "the document: is not an object"},
      {"{\"format\": \"cinder-hollow-save\", \"version\": 1e999}", ""},
      {valid.substr(0, valid.size() / 2), "broken JSON at byte"},
      {std::string(kMaxSaveBytes + 1, ' '), ""},
  };
  for (const auto& [text, expected] : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    WriteFile(Saves() / "save.json", text);
    const SaveOutcome outcome = LoadGame();
    EXPECT_EQ(outcome.status, SaveStatus::Failed);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_EQ(outcome.reason.rfind(expected, 0), 0u) << outcome.reason;
    ASSERT_EQ(FirstDifference(Describe(), before), "");
  }

  // Cut at every tenth byte, and garbage of the same length: refused by the reader.
  SavedGame ignored;
  std::string problem;
  for (size_t n = 0; n + 1 < valid.size(); n += 10) {
    problem.clear();
    ASSERT_FALSE(ReadSaveText(valid.substr(0, n), &ignored, &problem)) << n;
    ASSERT_FALSE(problem.empty()) << n;
  }
  std::mt19937 random(17);
  for (int k = 0; k < 20; ++k) {
    std::string garbage(valid.size() >> k % 8, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    WriteFile(Saves() / "save.json", garbage);
    EXPECT_EQ(LoadGame().status, SaveStatus::Failed);
    ASSERT_EQ(FirstDifference(Describe(), before), "");
  }
  fs::remove(Saves() / "save.json");
  EXPECT_EQ(LoadGame().status, SaveStatus::NoSave);
  ASSERT_EQ(FirstDifference(Describe(), before), "");
}

// --- Writes that fail: injected system calls. ---

struct Injected {
  // Which system call fails and with what errno. The defaults let everything through, and the
  // tests fill the members by position, so their order matters.
  const char* what;
  int error;
  size_t bytesBeforeFailure = static_cast<size_t>(-1);  // write fails once this many went out
  bool failOpen = false, failSync = false, failClose = false, failRename = false, failMkdir = false;
};
// The replacements below are lambdas without captures, so what they should do and how far they got
// must live outside them.
Injected injected;
// Counts over all files of one save and has to be set to 0 before each attempt.
size_t bytesWritten = 0;

const FileOps kFailingOps = {
    [](const char* path, int flags, mode_t mode) {
      // Only opens that may create a file fail; the old save can still be opened for reading. The
      // comma sets errno first and then returns -1, as the system call would.
      if (injected.failOpen && (flags & O_CREAT)) return errno = injected.error, -1;
      return SystemFileOps().open(path, flags, mode);
    },
    [](int fd, const void* data, size_t size) -> ssize_t {
      // With a limit of 5000, a write of 8000 bytes sends 5000 and reports that number, and the
      // next call fails. The caller therefore meets a short write before the error. This check
      // also keeps the subtraction below from going under zero.
      if (bytesWritten >= injected.bytesBeforeFailure) return errno = injected.error, -1;
      // Part of the bytes go out before the disk is full.
      size = std::min(size, injected.bytesBeforeFailure - bytesWritten);
      const ssize_t n = SystemFileOps().write(fd, data, size);
      if (n > 0) bytesWritten += static_cast<size_t>(n);
      return n;
    },
    [](int fd) {
      if (injected.failSync) return errno = injected.error, -1;
      return SystemFileOps().fsync(fd);
    },
    [](int fd) {
      // The descriptor is really closed before the error is reported, so the test does not leak
      // it.
      const int result = SystemFileOps().close(fd);
      if (injected.failClose) return errno = injected.error, -1;
      return result;
    },
    [](const char* from, const char* to) {
      if (injected.failRename) return errno = injected.error, -1;
      return SystemFileOps().rename(from, to);
    },
    SystemFileOps().unlink,
    [](const char* path, mode_t mode) {
      if (injected.failMkdir) return errno = injected.error, -1;
      return SystemFileOps().mkdir(path, mode);
    },
};

TEST_F(SaveGameTest, AWriteThatFailsKeepsTheOldSaveAndItsBackup) {
  // The old save and the one before it are saves that load, so the old one becomes the backup.
  PlayerItems.money = 1;
  const std::string oldSave = WriteSaveText();
  PlayerItems.money = 2;
  const std::string olderSave = WriteSaveText();
  PlayerItems.money = 0;
  const size_t saveSize = WriteSaveText().size();
  const Injected failures[] = {
      {"a read-only folder", EROFS, static_cast<size_t>(-1), true},
      {"a disk full part-way", ENOSPC, 5000},
      {"a disk full at the first byte", ENOSPC, 0},
      {"a disk full while the backup is written", ENOSPC, saveSize + 3},
      {"a flush that fails", EIO, static_cast<size_t>(-1), false, true},
      {"a close that fails", EIO, static_cast<size_t>(-1), false, false, true},
      {"a rename that fails", EXDEV, static_cast<size_t>(-1), false, false, false, true},
  };
  for (const Injected& failure : failures) {
    SCOPED_TRACE(failure.what);
    WriteFile(Saves() / "save.json", oldSave);
    WriteFile(Saves() / "save.json.bak", olderSave);
    injected = failure;
    bytesWritten = 0;
    SetFileOps(&kFailingOps);
    const SaveOutcome outcome = SaveGame();
    SetFileOps(nullptr);
    EXPECT_EQ(outcome.status, SaveStatus::Failed);
    EXPECT_NE(outcome.reason.find(std::strerror(failure.error)), std::string::npos)
        << outcome.reason;
    EXPECT_TRUE(ReadFile(Saves() / "save.json") == oldSave);
    EXPECT_TRUE(ReadFile(Saves() / "save.json.bak") == olderSave);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Saves())) names.push_back(e.path().filename());
    EXPECT_EQ(names.size(), 2u) << "a temporary file was left behind";
  }
  // No folder can be made: nothing is written, the game says why.
  fs::remove_all(Saves());
  injected = {"mkdir", EACCES, static_cast<size_t>(-1), false, false, false, false, true};
  SetFileOps(&kFailingOps);
  EXPECT_EQ(SaveGame().reason.find("cannot create the folder"), 0u);
  SetFileOps(nullptr);
  EXPECT_FALSE(fs::exists(Saves()));

  // The next save that works puts the new game in place and keeps the one before as the backup.
  ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
  EXPECT_FALSE(fs::exists(Saves() / "save.json.bak"));
  const std::string first = ReadFile(Saves() / "save.json");
  PlayerItems.money = 99;
  ASSERT_EQ(SaveGame().status, SaveStatus::Ok);
  EXPECT_EQ(ReadFile(Saves() / "save.json.bak"), first);
  EXPECT_EQ(ReadFile(Saves() / "save.json"), WriteSaveText());
}

// --- The pause menu. ---

class SaveMenuTest : public SaveGameTest {
 protected:
  // Opens the pause menu on top of the base set-up. The key is released after the pass, so the
  // menu stays open and the next Escape would count as a new press.
  void SetUp() override {
    SaveGameTest::SetUp();
    game.platform.PressKey(key::kEscape, 27);
    ASSERT_TRUE(game.Pass());
    game.platform.ReleaseKey(key::kEscape);
    ASSERT_TRUE(GameState.pauseOpen);
  }
  // A click on the button's centre: the frame of the click and the one after it are recorded.
  void Click(const Button& b) {
    // y is the button's lower edge, so the centre is half the height above it.
    game.platform.SetCursor(static_cast<int>(b.x) + b.width / 2,
                            static_cast<int>(b.y) - b.height / 2);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    game.device()->ClearCalls();
    EXPECT_TRUE(game.Pass());
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    EXPECT_TRUE(game.Pass());
  }
  // Finds a text drawn since the last ClearCalls that matches exactly. The pointer leads into the
  // device's record, so it must not be used after the next ClearCalls or pass.
  const RecordedCall* Line(const std::string& text) {
    for (const RecordedCall* c : game.device()->Find(RecordedCall::DrawText))
      if (c->text == text) return c;
    return nullptr;
  }
};

TEST_F(SaveMenuTest, SaveAndLoadShowHowTheyWentUnderTheButtonsForThreeSeconds) {
  EXPECT_TRUE(GameButton("saveGameButton").enabled);
  EXPECT_EQ(GameButton("saveGameButton").textColour, 0xFFFFFFFFu);
  Click(GameButton("loadGameButton"));
  EXPECT_NE(Line("No saved game"), nullptr);

  Click(GameButton("saveGameButton"));
  const RecordedCall* line = Line("Game saved");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->object, fontSmall);
  EXPECT_EQ(line->value, kTextCenter | kTextNoClip);
  EXPECT_EQ(line->rect.left, 362);  // centred on the buttons, under Resume and Quit Game
  EXPECT_EQ(line->rect.right, 662);
  EXPECT_EQ(line->rect.top, 514);
  EXPECT_EQ(line->count, 0xFFFFFFFFu);
  EXPECT_TRUE(fs::exists(Saves() / "save.json"));
  // 16 ms passes: shown through 2992 ms, gone at 3008.
  game.device()->ClearCalls();
  game.Passes(186);
  EXPECT_NE(Line("Game saved"), nullptr);
  game.device()->ClearCalls();
  game.Pass();
  EXPECT_EQ(Line("Game saved"), nullptr);

  PlayerItems.money = 5000;
  Click(GameButton("loadGameButton"));
  EXPECT_NE(Line("Game loaded"), nullptr);
  EXPECT_EQ(PlayerItems.money, 0);
  EXPECT_TRUE(GameState.pauseOpen);  // the menu stays open

  WriteFile(Saves() / "save.json", "{\"format\": \"cinder-hollow-save\", \"version\": 7}");
  Click(GameButton("loadGameButton"));
  line = Line("Load failed: version: version 7 is not the version 1 this game reads");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->count, 0xFFFF7864u);
  EXPECT_TRUE(GameState.pauseOpen);

  injected = {"full", ENOSPC, 10};
  bytesWritten = 0;
  SetFileOps(&kFailingOps);
  Click(GameButton("saveGameButton"));
  SetFileOps(nullptr);
  EXPECT_NE(Line("Save failed: cannot write ./Saves/save.json.tmp (No space left on device)"),
            nullptr)
      << ::testing::PrintToString(game.device()->Texts());
}

}  // namespace
