/*
 * Runs one frame of the current phase and holds the rules for moving between workshop, firing,
 * pause and menu. EnterPhase only records the request; the next RunFrame sees phaseChanged and
 * runs that phase's set-up in place of its normal frame. The shot sounds, console and open menus
 * follow in both cases, but a set-up pass ends without being presented. The graphics device must
 * exist before the first frame, because BeginFrame uses it unchecked.
 */
#include "app/game_state.h"

#include "app/camera.h"
#include "app/graphics.h"
#include "app/save_game.h"
#include "app/settings.h"
#include "console/console.h"
#include "firing/firing.h"
#include "firing/shots.h"
#include "items/inventory_screen.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "render/weapon_draw.h"
#include "ui/button.h"
#include "ui/debug_overlay.h"
#include "ui/pause_menu.h"
#include "weapon/weapon.h"
#include "weapon/workshop.h"

GameStateData GameState;

void BeginFrame() {
  UpdateFrameStats();
  UpdateFrameInput();
  graphicsDevice->BeginScene();
  graphicsDevice->ClearColour(kSkyColour);
  graphicsDevice->ClearDepth(1.0f);
}

namespace {

void WorkshopSetup() {
  SetCursorFree(true);
  graphicsDevice->SetSamplerState(SamplerState::MipFilter, kFilterNone);
  cameraTarget = workshopHome;
  DrawWeapon(playerWeapon, true, false, Vec3{0, 0, 0}, identityWorld);
  GameState.phaseChanged = false;
  GameState.setupPass = true;
}

void FiringSetup() {
  graphicsDevice->SetSamplerState(SamplerState::MipFilter, kFilterAnisotropic);
  sunLight.direction = {-100.0f, -50.0f, 5.0f};
  graphicsDevice->SetLight(0, sunLight);
  graphicsDevice->LightEnable(1, false);
  graphicsDevice->LightEnable(0, true);
  // Has to precede the camera update, which walks on from cameraTarget and writes the result back
  // to playerPosition; coming from the workshop, the player would otherwise jump to the workshop's
  // target.
  cameraTarget = playerPosition;
  UpdateFiringCamera();
  GameState.phaseChanged = false;
  GameState.setupPass = true;
}

// Enters the inventory menu from the workshop or from a menu page: the firing phase is set up
// again with the menu open on the held-item page.
void EnterMenu() {
  EnterPhase(PhaseFiring);
  GameState.menuOpen = true;
}

}  // namespace

void RunFrame() {
  BeginFrame();
  if (GameState.gamePhase == PhaseWorkshop) {
    if (GameState.phaseChanged)
      WorkshopSetup();
    else
      RunWorkshopFrame();
  } else if (GameState.gamePhase == PhaseFiring) {
    if (GameState.phaseChanged)
      FiringSetup();
    else
      RunFiringFrame();
  }
  UpdateShotSounds();
  if (GameState.consoleOpen)
    DrawConsole(screenWidth - 20);
  else
    DrawConsoleReply();
  if (GameState.pauseOpen) RunPauseEntry(DrawPauseMenu());
  if (GameState.menuOpen) DrawInventoryOverlay();
  // The flag is cleared here, so one phase change skips EndScene and Present for a single pass.
  if (GameState.setupPass) {
    GameState.setupPass = false;
    return;
  }
  DrawDebugOverlay();
  graphicsDevice->EndScene();
  graphicsDevice->Present();
}

void EnterPhase(int32_t phase) {
  GameState.gamePhase = phase;
  GameState.phaseChanged = true;
}

void OpenMenuPage(int32_t page) {
  GameState.menuPage = page;
  workshopTabButton.enabled = true;
  workshopTabButton.pulse = 0.02f;
  inventoryTabButton.enabled = true;
  inventoryTabButton.pulse = 0.02f;
}

// The other tab is found by address, so current must be one of the two global buttons, not a copy.
// Call this after OpenMenuPage, which enables both tabs again.
void MarkCurrentTab(Button& current) {
  Button& other = &current == &workshopTabButton ? inventoryTabButton : workshopTabButton;
  current.enabled = false;
  other.enabled = true;
}

void ResetMenuBar() {
  OpenMenuPage(PageHeldItems);
}

// Closes or steps back one layer per press, the console blocking it altogether. From the workshop,
// the first press enters the firing phase with the menu on held items, and a second closes the
// menu and leaves the player in the firing phase, not back in the workshop.
void OnEscapeKey() {
  if (GameState.consoleOpen) return;
  if (GameState.pauseOpen) {
    GameState.pauseOpen = false;
    if (GameState.gamePhase != PhaseWorkshop) SetCursorFree(false);
    return;
  }
  if (!GameState.menuOpen) {
    if (GameState.gamePhase != PhaseWorkshop) {
      SetCursorFree(true);
      GameState.pauseOpen = true;
    } else {
      EnterMenu();
      ResetMenuBar();
    }
    return;
  }
  if (GameState.menuPage != PageHeldItems) {
    EnterMenu();
    ResetMenuBar();
    return;
  }
  SetCursorFree(false);
  GameState.menuOpen = false;
  ResetMenuBar();
}

void ResetGameState() {
  GameState = GameStateData{};
}
