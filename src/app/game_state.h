// The shared game state (phase, phase change, overlays) and the per-pass frame driver.
#pragma once
#include <cstdint>

struct Button;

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

// The clear colour of every pass (opaque; red 77, green 121, blue 255).
constexpr uint32_t kSkyColour = 0xFF4D79FFu;

void RunFrame();
void BeginFrame();
void OnEscapeKey();
void ResetMenuBar();
// Switches to a phase (any number a command gives); its set-up runs on the next pass.
void EnterPhase(int32_t phase);
// Shows a page of the inventory menu with both tabs enabled and resting.
void OpenMenuPage(int32_t page);
// Marks one of the menu bar's two tabs as the current one (disabled, drawn in its other look)
// and enables the other.
void MarkCurrentTab(Button& current);
// The state a run starts in: the firing phase, about to be set up, every overlay closed.
void ResetGameState();
