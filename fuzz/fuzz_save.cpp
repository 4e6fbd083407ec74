// The save reader on a running game: the game is started once on the scripted platform with the
// recording device and the generated content; every input is read as a save document. A document
// the reader refuses must leave the game untouched; one it accepts goes into a new game, which
// must then hold together (the part tree, the channel lists, the selection, the inventories),
// save again to a document the reader accepts, and run its frames.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_game.h"
#include "saves/save_game.h"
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
  // The set-up pass of the loaded phase, then its frames.
  for (int pass = 0; pass < 3; ++pass) {
    if (!game->Pass(16)) std::abort();
    game->device()->ClearCalls();
    Check("a frame after loading");
  }
  return 0;
}
