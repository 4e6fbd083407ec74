/*
 * Each pass follows flags in GameState. The phase picks a routine, phaseChanged turns its next run
 * into a set-up pass, and the console, pause and menu flags choose what is drawn over it. The main
 * loop handles messages and the controller's buttons before RunFrame, so an Escape press changes
 * these flags in time for the same pass. The pause menu and the Settings page return the player's
 * choice from their draw calls, and it is carried out mid-pass, after the phase has run.
 */
#include "app/frame.h"

#include "app/game_main.h"
#include "console/console.h"
#include "firing/firing.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "render/weapon_draw.h"
#include "saves/save_game.h"
#include "saves/screenshot.h"
#include "screens/inventory_screen.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "state/sound.h"
#include "ui/button.h"
#include "ui/debug_overlay.h"
#include "ui/menu_bar.h"
#include "ui/pad_focus.h"
#include "ui/pause_menu.h"
#include "ui/settings_page.h"

void BeginFrame() {
  UpdateFrameStats();
  TickRangeClock();
  UpdateFrameInput();
  BeginPadFocusFrame();
  graphicsDevice->BeginScene();
  graphicsDevice->ClearColour(kSkyColour);
  graphicsDevice->ClearDepth(1.0f);
}

namespace {

// Clearing phaseChanged makes this run once per entry into the phase; setupPass tells RunFrame to
// stop early.
void WorkshopSetup() {
  SetCursorFree(true);
  graphicsDevice->SetSamplerState(SamplerState::MipFilter, kFilterNone);
  Camera.cameraTarget = Camera.workshopHome;
  DrawWeapon(playerWeapon, true, false, Vec3{0, 0, 0}, identityWorld);
  GameState.phaseChanged = false;
  GameState.setupPass = true;
}

// Leaves the cursor as it is, unlike WorkshopSetup, since this phase is also set up beneath the
// open inventory menu.
void FiringSetup() {
  graphicsDevice->SetSamplerState(SamplerState::MipFilter, kFilterAnisotropic);
  sunLight.direction = {-100.0f, -50.0f, 5.0f};
  graphicsDevice->SetLight(0, sunLight);
  graphicsDevice->LightEnable(1, false);
  graphicsDevice->LightEnable(0, true);
  Camera.cameraTarget = Camera.playerPosition;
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

// The phase is tested once, ahead of the overlays, so a phase entered later in the pass gets its
// set-up on the next one.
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
  if (GameState.pauseOpen) {
    if (SettingsPageOpen()) {
      if (DrawSettingsPage()) ApplySettingsPage();
    } else {
      RunPauseEntry(DrawPauseMenu());
      RunRangeRoundButton();
    }
  }
  if (GameState.menuOpen) DrawInventoryOverlay();
  DrawPadFocus();
  // Returning here skips EndScene as well, so the next BeginFrame calls BeginScene again with no
  // EndScene between.
  if (GameState.setupPass) {
    GameState.setupPass = false;
    return;
  }
  DrawScreenshotLine();
  DrawDebugOverlay();
  graphicsDevice->EndScene();
  graphicsDevice->Present();
}

// The order of the tests sets which level a press closes, one level per press. From the workshop,
// the first press opens the inventory over the firing phase, and a second, on the held-item page,
// closes it and captures the cursor.
void OnEscapeKey() {
  if (GameState.consoleOpen) return;
  // Escape goes back a level: from the Settings page to the pause menu.
  if (GameState.pauseOpen && SettingsPageOpen()) {
    CloseSettingsPage();
    return;
  }
  if (GameState.pauseOpen) {
    GameState.pauseOpen = false;
    // The workshop works with a free cursor, so it is captured again only in other phases.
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

// Runs on each pass that draws the pause menu; an entry other than these two does nothing here.
void RunPauseEntry(PauseEntry entry) {
  if (entry == PauseEntry::SaveGame) {
    const SaveOutcome outcome = SaveGame();
    if (outcome.status == SaveStatus::Ok)
      ShowPauseFeedback("Game saved", false);
    else
      ShowPauseFeedback("Save failed: " + outcome.reason, true);
  } else if (entry == PauseEntry::LoadGame) {
    const SaveOutcome outcome = LoadGame();
    if (outcome.status == SaveStatus::Ok)
      ShowPauseFeedback("Game loaded", false);
    else if (outcome.status == SaveStatus::NoSave)
      ShowPauseFeedback("No saved game", false);
    else
      ShowPauseFeedback("Load failed: " + outcome.reason, true);
  }
}

void ApplySettingsPage() {
  const PendingSettings& p = PendingSettingsValues();
  // ToggleFullscreen flips the mode, so it is called only on a difference; if the platform
  // refuses, fullscreen keeps its old value.
  if (p.fullscreen != fullscreen) ToggleFullscreen();
  frameLimit = p.frameLimit;
  // Reads frameLimit, so it must follow the assignment.
  ApplyFrameLimit();
  // The frame's size is the device's, made at start: a new scale is written for the next one.
  uiScale = p.uiScale;
  // So is a new window size.
  resolutionDetect = p.windowWidth == 0;
  // A width of 0 means detection and leaves the configured size untouched.
  if (!resolutionDetect) configuredWidth = p.windowWidth, configuredHeight = p.windowHeight;
  debugFlag = p.debugOverlay;
  masterVolume = p.masterVolume;
  ApplyMasterVolume();
  shotSounds = p.shotSounds;
  mouseSensitivity = p.mouseSensitivity;
  invertMouse = p.invertMouse;
  rangeEnabled = p.rangeEnabled;
  pauseOnFocusLoss = p.pauseOnFocusLoss;
  for (size_t i = 0; i < kActionCount; ++i) boundKeys[i] = p.keys[i];
  std::string error;
  // SaveSettings is handed no values, so it comes after all the assignments.
  if (SaveSettings(&error))
    ShowSettingsFeedback("Settings saved", false);
  else
    ShowSettingsFeedback("Settings not saved: " + error, true);
}
