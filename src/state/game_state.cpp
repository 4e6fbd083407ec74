/*
 * Stores the phase and raises phaseChanged, even when the phase stays the same.
 */
#include "state/game_state.h"

GameStateData GameState;

void EnterPhase(int32_t phase) {
  GameState.gamePhase = phase;
  GameState.phaseChanged = true;
}

void ResetGameState() {
  GameState = GameStateData{};
}
