// Whole console lines on a running game: the game is started once on the scripted platform
// with the recording device and the generated content; every input is a run of lines (split at
// '\n') that go through RunConsoleLine, each followed by a frame, from the same starting state.
// The weapon and the inventory stay consistent whatever is typed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/camera.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "console/commands.h"
#include "firing/firing.h"
#include "firing/shots.h"
#include "items/chest.h"
#include "items/inventory.h"
#include "support/game_invariants.h"
#include "support/scripted_game.h"
#include "weapon/weapon.h"
#include "weapon/workshop.h"

namespace {

// What the lines may change, as it stood after start-up.
struct Snapshot {
  GameStateData state;
  Inventory inventory;
  int32_t money = 0;
  std::vector<int32_t> partSlots;
  Weapon weapon;
  std::vector<uint8_t> free;
  int8_t freeCursor = 0;
  Vec3 player;
  int32_t model = 1;
  bool debug = true;

  void Take() {
    state = GameState;
    inventory = PlayerInventory;
    money = ::money;
    partSlots = partSlotIndices;
    weapon = playerWeapon;
    free = freeSlots;
    freeCursor = freeSlotCursor;
    player = playerPosition;
    model = playerModel;
    debug = debugFlag;
  }
  void Restore() const {
    GameState = state;
    PlayerInventory = inventory;
    ::money = money;
    partSlotIndices = partSlots;
    playerWeapon = weapon;
    freeSlots = free;
    freeSlotCursor = freeCursor;
    playerPosition = player;
    playerModel = model;
    debugFlag = debug;
    shots.clear();
    ResetConsoleCommands();
    ResetWorkshop();
    SetUpTestChest();  // the chest's contents and the screen's own state (no chest open)
  }
};

ScriptedGame* game = nullptr;
Snapshot start;

void Check(const char* line) {
  std::string problem = WeaponProblem();
  if (problem.empty()) problem = InventoryProblem();
  if (!problem.empty()) {
    std::fprintf(stderr, "after the line '%s': %s\n", line, problem.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game = new ScriptedGame(kTestSettings, true);
  if (!game->Start()) std::abort();
  game->Passes(3);
  game->device()->ClearCalls();
  start.Take();
  std::atexit([] {
    delete game;
    game = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start.Restore();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  while (!text.empty() && lines < 32) {
    size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lines;
    RunConsoleLine(line);
    // A frame shows what the line did: phase changes, items in the menus, the moved player.
    if (!game->Pass(16)) std::abort();
    game->device()->ClearCalls();
    Check(line.c_str());
  }
  return 0;
}
