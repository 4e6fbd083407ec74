// The save reader on a running game: the game is started once on the scripted platform with the
// recording device and the generated content; every input is read as a save document. A document
// the reader refuses must leave the game untouched; one it accepts goes into a new game, which
// must then hold together (the part tree, the channel lists, the selection, the inventories),
// save again to a document the reader accepts, run frames of walking, firing and the workshop,
// and save again after them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "fuzz_game.h"
#include "platform/keys.h"
#include "saves/save_game.h"
#include "state/game_state.h"
#include "support/game_invariants.h"
#include "support/scripted_game.h"

namespace {

ScriptedGame* game = nullptr;

void Fail(const char* when, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", when, problem.c_str());
  std::abort();
}

void Check(const char* when) {
  std::string problem = GameProblem();
  if (!problem.empty()) Fail(when, problem);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game = StartFuzzGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NewFuzzGame();
  const std::string before = WriteSaveText();
  const std::string text(reinterpret_cast<const char*>(data), size);
  SavedGame saved;
  std::string problem;
  if (!ReadSaveText(text, &saved, &problem)) {
    if (problem.empty()) Fail("refused", "no reason given");
    if (WriteSaveText() != before) Fail("refused", "the game changed: " + problem);
    return 0;
  }
  ApplySavedGame(saved);
  Check("loaded");
  problem = SelectionProblem();
  if (!problem.empty()) Fail("loaded", problem);
  SavedGame again;
  if (!ReadSaveText(WriteSaveText(), &again, &problem)) Fail("saved again", problem);
  // The set-up pass of the loaded phase, then frames played on it: walking and running with the
  // mouse turning, firing every channel, then the other phase (the workshop, or firing after it)
  // with the cursor over the weapon and clicks, the keys chosen from the input's own bytes so the
  // fuzzer steers them too. Then the game must still save to a document the reader takes.
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; i += 1 + size / 4096) h = (h ^ data[i]) * 16777619u;
  auto next = [&h] { return (h = h * 1103515245u + 12345u) >> 16; };
  static constexpr int kKeys[] = {'W', 'A', 'S', 'D', 'E', 'Q', key::kLeftShift};
  static constexpr int kButtons[] = {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse};
  for (int pass = 0; pass < 24; ++pass) {
    if (pass == 12) {
      for (int k : kKeys) game->platform.SetKeyHeld(k, false);
      for (int b : kButtons) game->platform.SetKeyHeld(b, false);
      EnterPhase(GameState.gamePhase == PhaseFiring ? PhaseWorkshop : PhaseFiring);
    }
    const uint32_t r = next();
    for (size_t k = 0; k < std::size(kKeys); ++k) game->platform.SetKeyHeld(kKeys[k], r >> k & 1);
    for (size_t b = 0; b < std::size(kButtons); ++b)
      game->platform.SetKeyHeld(kButtons[b], r >> (8 + b) & 1);
    game->platform.MoveMouse(static_cast<int>(next() % 81) - 40, static_cast<int>(next() % 81) - 40,
                             static_cast<int>(next() % 3) - 1);
    game->platform.SetCursor(static_cast<int>(next() % 1024), static_cast<int>(next() % 768));
    if (!game->Pass(static_cast<int>(1 + next() % 40))) std::abort();
    game->device()->ClearCalls();
    Check("a frame after loading");
  }
  for (int k : kKeys) game->platform.SetKeyHeld(k, false);
  for (int b : kButtons) game->platform.SetKeyHeld(b, false);
  if (!ReadSaveText(WriteSaveText(), &again, &problem)) Fail("saved after playing", problem);
  return 0;
}
