#include "ui/pause_menu.h"

#include "app/game_state.h"
#include "app/graphics.h"
#include "app/settings.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "ui/button.h"
#include "ui/widgets.h"

namespace {
constexpr uint32_t kDarkening = 0x66000000u;
constexpr uint32_t kVersionColour = 0xFFFFC896u;
}  // namespace

void DrawPauseMenu() {
  DrawScreenGradient(kDarkening, kDarkening, kDarkening, kDarkening);
  DrawFlatButton(saveGameButton);
  DrawFlatButton(loadGameButton);
  DrawFlatButton(settingsButton);
  DrawFlatButton(resumeButton);
  DrawFlatButton(quitGameButton);

  // The buttons are tested after drawing: the frame of the click still shows the menu.
  if (UpdateButton(resumeButton, 0)) {
    GameState.pauseOpen = false;
    if (GameState.gamePhase != PhaseWorkshop) SetCursorFree(false);
  }
  if (UpdateButton(quitGameButton, 0)) CurrentPlatform().PostQuitMessage(0);

  if (!fontSmall) return;
  Rect r{screenWidth - 150, screenHeight - 28, screenWidth - 150, screenHeight - 28};
  fontSmall->DrawText(versionText, -1, &r, kTextNoClip, kVersionColour);
}
