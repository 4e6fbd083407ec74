/*
 * Returns the game to its starting state by handing the work to each module's own reset, in one
 * fixed order. It keeps no state itself, so new module state has to be cleared in that module's
 * reset.
 */
#include "app/reset_game.h"

#include "app/camera.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "console/console.h"
#include "firing/firing.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "items/inventory_screen.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "ui/pause_menu.h"
#include "weapon/content.h"
#include "weapon/workshop.h"

void ResetGame() {
  ResetSettings();
  ResetGameState();
  ResetFrameInput();
  ResetFrameStats();
  ResetCameras();
  ResetConsole();
  ResetShots();
  ResetFiring();
  ResetRange();
  ResetWorkshop();
  ResetContent();
  ResetInventoryScreen();
  ResetPauseMenu();
}
