// The game binary: the desktop platform and the game. It takes --help and --version and no other
// argument. Installed (its content in the data folder the build configured, CINDER_DATADIR), it
// keeps the player's settings, log and saves in the XDG folders; in a game folder (the content
// beside the binary, as in a build's game folder or an unpacked game) everything stays there.
#include <cstdio>
#include <cstring>

#include "app/game_main.h"
#include "platform/desktop/desktop.h"
#include "platform/files.h"

#if !defined(CINDER_VERSION) || !defined(CINDER_DATADIR)
#error "the build defines CINDER_VERSION and CINDER_DATADIR (cmake/Install.cmake)"
#endif

namespace {

void PrintHelp() {
  std::printf(
      "Usage: cinder-hollow [--help | --version]\n"
      "\n"
      "Cinder Hollow: build a weapon from parts in the workshop, then fire its three channels\n"
      "with the three mouse buttons on the test range. The game takes no other arguments.\n"
      "\n"
      "Installed, the game keeps its player's files in the XDG folders:\n"
      "  $XDG_CONFIG_HOME/cinder-hollow/settings.ini  (~/.config; copied from the shipped one)\n"
      "  $XDG_DATA_HOME/cinder-hollow/Saves/          (~/.local/share; the saved game)\n"
      "  $XDG_STATE_HOME/cinder-hollow/log.txt        (~/.local/state; the start-up log)\n"
      "Run from a game folder (the content beside the binary), it keeps them in that folder.\n"
      "\n"
      "  --help     print this help and exit\n"
      "  --version  print the version and exit\n"
      "\n"
      "Exit status: 0 when the game ends normally, 1 when it cannot start or ends on an error,\n"
      "2 for a bad command line. See cinder-hollow(6) for the controls and the settings.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      PrintHelp();
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("cinder-hollow %s\n", CINDER_VERSION);
      return 0;
    }
    const char* unknown = nullptr;
    for (int i = 1; i < argc && !unknown; ++i)
      if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0)
        unknown = argv[i];
    if (unknown)
      std::fprintf(stderr, "cinder-hollow: unknown argument '%s'\n", unknown);
    else
      std::fprintf(stderr, "cinder-hollow: --help and --version go alone\n");
    std::fprintf(stderr, "Try 'cinder-hollow --help' for more information.\n");
    return 2;
  }
  std::unique_ptr<Platform> platform = CreateDesktopPlatform();
  if (!platform) return 1;
  SetGameFolders(PrepareGameFolders(ExecutableFolder(), CINDER_DATADIR));
  SetCurrentPlatform(platform.get());
  int code = GameMain();
  SetCurrentPlatform(nullptr);
  return code;
}
