#include "app/reset_game.h"

#include "console/commands.h"
#include "console/console.h"
#include "content/setup.h"
#include "firing/firing.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "saves/screenshot.h"
#include "screens/inventory_screen.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "ui/pad_focus.h"
#include "ui/pause_menu.h"
#include "ui/settings_page.h"

void ResetGame() {
  ResetSettings();
  GameState = {};
  ResetFrameInput();
  ResetFrameStats();
  Camera = {};
  Console = {};
  ConsoleCommandState = {};
  Shots = {};
  FiringState = {};
  ResetRange();  // Range = {}, and the plates measured from the target mesh forgotten
  Workshop = {};
  ResetContent();  // the weapon, SlotChoice, PlayerItems, testChest and the content tables
  InventoryScreenState = {};
  ResetPauseMenu();
  ResetPadFocus();
  ResetSettingsPage();
  ResetScreenshots();
}
