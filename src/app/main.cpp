// The game binary: the desktop platform and the game. It takes no arguments; it finds its content
// beside itself (or, installed, in ../share/cinder-hollow) from any current directory, and keeps
// settings.ini, log.txt and Saves there, or in the XDG folders when that folder cannot be written.
#include "app/game_main.h"
#include "platform/desktop/desktop.h"
#include "platform/files.h"

int main() {
  std::unique_ptr<Platform> platform = CreateDesktopPlatform();
  if (!platform) return 1;
  SetGameFolders(PrepareGameFolders(ExecutableFolder()));
  SetCurrentPlatform(platform.get());
  int code = GameMain();
  SetCurrentPlatform(nullptr);
  return code;
}
