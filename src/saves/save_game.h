// Saved games: the build, the inventories and the player kept across runs in one JSON document,
// Saves/save.json in the game's data folder. A save holds the weapon whole (every part with its
// slots, the parent links, the channel bindings, intervals and cooldowns), the player inventory
// and the test chest (every slot with every item field, the selection, partSlotIndices), the
// money, the player's position and heading, the camera's angles and zoom, the workshop's
// selection, rotation and cursors, and the game phase. Shots in flight, open overlays, the console
// and the statistics are not saved. Content is named by its index in the content tables (shot
// types, mesh subsets), never by a pointer; floats read back to the same bits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "firing/range.h"
#include "model/chest.h"
#include "model/inventory.h"
#include "model/weapon.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/game_state.h"

extern const char* const kSavePath;  // ".\Saves\save.json"

// The document's format name and version, the first two members of every save.
extern const char* const kSaveFormatName;  // "cinder-hollow-save"
constexpr int kSaveFormatVersion = 1;
// A larger file is not a save (the largest weapon with full inventories is far smaller).
constexpr size_t kMaxSaveBytes = 16u << 20;
// What the frames after a load may add to a save's size: they rewrite every part's origin and the
// angles, each float at most 16 characters.
constexpr size_t kSaveRewriteRoom = (kMaxWeaponParts * 3 + 2) * 16;
// How far out (each entry of a part's chain of slot transforms) a part may be placed: the drawing
// multiplies it by the weapon's placement, and the origins it gets must stay finite.
constexpr float kMaxPartReach = 1e15f;

// Everything a save holds, read and checked, before it goes into the game: a copy of each saved
// record, of which only the fields its list saves are filled (state/fields.h).
struct SavedGame {
  GameStateData GameState;
  CameraData Camera;
  Weapon playerWeapon;
  WorkshopData Workshop;
  SlotChoiceData SlotChoice;
  PlayerItemsData PlayerItems;
  Chest testChest;
  RoundRecordsData RoundRecords;
};

// The saved records as one list, in the order they are read, over a SavedGame or over the
// running game's records (LiveRecords); f is called with each record, which VisitFields walks.
template <class Records, class F>
void EachSavedRecord(Records& g, F&& f) {
  auto& [gameState, camera, weapon, workshop, slotChoice, playerItems, chest, roundRecords] = g;
  f(gameState);
  f(camera);
  f(weapon);
  f(workshop);
  f(slotChoice);
  f(playerItems);
  f(chest);
  f(roundRecords);
}

// The running game's saved records, as SavedGame holds them.
struct LiveRecords {
  GameStateData& gameState = GameState;
  CameraData& camera = Camera;
  Weapon& weapon = playerWeapon;
  WorkshopData& workshop = Workshop;
  SlotChoiceData& slotChoice = SlotChoice;
  PlayerItemsData& playerItems = PlayerItems;
  Chest& chest = testChest;
  RoundRecordsData& roundRecords = RoundRecords;
};

// The running game as a save document.
std::string WriteSaveText();
// Reads a document and checks every value (ranges, table indices, the part tree, the channel
// lists, the inventories' order and counts, how far out the slots place the parts) and that the
// game it holds can be saved again within kMaxSaveBytes; a document nested deeper than a save is
// refused before its tree is built. False with *problem naming the field and the fault
// ("weapon.parts[3].parentIndex: 7 is not an earlier part"); the game is not touched either way.
bool ReadSaveText(const std::string& text, SavedGame* out, std::string* problem);
// Puts a checked save into the running game. The phase is set up again when it changes; shots in
// flight are dropped.
void ApplySavedGame(const SavedGame& saved);

enum class SaveStatus { Ok, NoSave, Failed };
struct SaveOutcome {
  SaveStatus status = SaveStatus::Ok;
  std::string reason;  // for Failed: what went wrong, for the player
};

// Writes the running game to Saves/save.json. The previous save becomes save.json.bak when it
// loads; one that does not is moved aside to save.json.unusable and the backup is kept. A game
// that would not load back (or be larger than kMaxSaveBytes) is not saved. A failure leaves both
// files as they were and is also reported on standard error.
SaveOutcome SaveGame();
// Reads Saves/save.json and, only when every check passes, puts it into the game. NoSave when
// there is no save; a failure is also reported on standard error, naming the file and the field.
SaveOutcome LoadGame();
