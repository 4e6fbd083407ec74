// The game binary: the desktop platform and the game. It takes no arguments and runs in its game
// folder (settings.ini, Models, Materials, Sounds).
#include "app/game_main.h"
#include "platform/desktop/desktop.h"

int main() {
  std::unique_ptr<Platform> platform = CreateDesktopPlatform();
  if (!platform) return 1;
  SetCurrentPlatform(platform.get());
  int code = GameMain();
  SetCurrentPlatform(nullptr);
  return code;
}
