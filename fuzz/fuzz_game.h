// The game a fuzz target keeps for its whole run: started once on the scripted platform with the
// recording device and the generated content, deleted at exit; each input then begins a new game
// over the content already loaded.
#pragma once
#include <cstdlib>

#include "app/reset_game.h"
#include "content/setup.h"
#include "state/content.h"
#include "state/settings.h"
#include "support/scripted_game.h"

// Starts the game and its first frames; a game that cannot start ends the run.
inline ScriptedGame* StartFuzzGame() {
  static ScriptedGame* game = nullptr;
  game = new ScriptedGame(kTestSettings, true);
  if (!game->Start()) std::abort();
  game->Passes(3);
  game->device()->ClearCalls();
  std::atexit([] {
    delete game;
    game = nullptr;
  });
  return game;
}

// What start-up sets up, without reloading the content.
inline void NewFuzzGame() {
  ResetGame();
  LoadSettings();
  SetUpStartingGame();
}
