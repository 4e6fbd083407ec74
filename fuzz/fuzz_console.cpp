// Whole console lines on a running game: the game is started once on the scripted platform
// with the recording device and the generated content; every input is a run of lines (split at
// '\n') that go through RunConsoleLine, each followed by a frame, from a new game.
// The weapon and the inventory stay consistent whatever is typed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/reset_game.h"
#include "app/settings.h"
#include "console/commands.h"
#include "support/game_invariants.h"
#include "support/scripted_game.h"
#include "weapon/content.h"

namespace {

ScriptedGame* game = nullptr;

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
  std::atexit([] {
    delete game;
    game = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new game over the content already loaded: what start-up sets up, without reloading it.
  ResetGame();
  LoadSettings();
  SetUpStartingGame();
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
