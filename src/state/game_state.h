// The shared game state: the phase, a phase change waiting for its set-up, the open overlays.
#pragma once
#include <cstdint>

#include "state/fields.h"

enum GamePhase : int32_t { PhaseWorkshop = 0, PhaseFiring = 1 };
enum MenuPage : int32_t { PageHeldItems = 0, PageInventory = 2, PageChest = 3 };

struct GameStateData {
  int32_t gamePhase = PhaseFiring;
  bool phaseChanged = true;
  bool setupPass = false;
  bool consoleOpen = false;
  bool pauseOpen = false;
  bool menuOpen = false;
  int32_t menuPage = PageHeldItems;
};

extern GameStateData GameState;

// The save's field list (state/fields.h): the phase; the overlays start closed.
template <class Visitor>
void VisitFields(GameStateData& r, Visitor&& v) {
  auto& [gamePhase, phaseChanged, setupPass, consoleOpen, pauseOpen, menuOpen, menuPage] = r;
  v("gamePhase", gamePhase, fields::Within{PhaseWorkshop, PhaseFiring});
  v.NotSaved(phaseChanged, setupPass, consoleOpen, pauseOpen, menuOpen, menuPage);
}

// The clear colour of every pass (opaque; red 77, green 121, blue 255).
constexpr uint32_t kSkyColour = 0xFF4D79FFu;

// Switches to a phase (any number a command gives); its set-up runs on the next pass.
void EnterPhase(int32_t phase);
// The state a run starts in: the firing phase, about to be set up, every overlay closed.
void ResetGameState();
