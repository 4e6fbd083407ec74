// settings.ini for a windowed 1024 x 768 start with the start-up log the test range and aiming on.
#include "generator.h"

namespace assets {

// Hands one fixed text, the whole of a settings file, to the file writer and passes its result
// back. The adjacent literals join into a single string with nothing between them, so each line
// must carry its own \n: without the one after "fullscreen=0", the comment that follows would
// become part of that value. Going by the defaults the text itself lists, only debug and version
// repeat what a missing key would give. Dropping resolution_detect=0, for example, would bring
// back 1, and the 1024 and 768 below it would no longer be read.
bool WriteSettings(const std::string& path) {
  // Comments stand on their own lines: the profile reader takes everything after '=' as the value.
  const char* text =
      "; Cinder Hollow settings, read once at start-up and never written back.\n"
      "; Flags count as on for any value other than 0. A key that is missing takes the value\n"
      "; named after \"missing:\".\n"
      "\n"
      "[settings]\n"
      "; 1: the window takes the desktop's size and resolution_width/height are not read; 0: they\n"
      "; are. Missing: 1.\n"
      "resolution_detect=0\n"
      "; Width of the window in pixels (read when resolution_detect=0). A size that is not\n"
      "; positive or is larger than the desktop gives the desktop's size; at most 8192. The game\n"
      "; draws at least 1024 x 768 and scales that down to a smaller window. Missing: 0.\n"
      "resolution_width=1024\n"
      "; Height of the window in pixels, as resolution_width. Missing: 0.\n"
      "resolution_height=768\n"
      "; 1: full screen at the desktop's size; 0: a window at (50, 20) on the desktop, moved so\n"
      "; that it fits where it would reach past the desktop's edge. Missing: 1.\n"
      "fullscreen=0\n"
      "; 1: the debug overlay (frame rate, processor and memory use) at the top right; 0: hidden.\n"
      "; The console's \\debug switches it while the game runs. Missing: 1.\n"
      "debug=1\n"
      "; 1: write the start-up log log.txt (beside this file in a game folder; for an installed\n"
      "; game in ~/.local/state/cinder-hollow). Missing: 0.\n"
      "log=1\n"
      "; 1: the test range: five targets ahead of the start and a readout of hits (the console's\n"
      "; \\range command switches it). Missing: 0.\n"
      "range=1\n"
      "; 1: aim where the camera looks: while a fire button is held the character turns to the\n"
      "; camera's way and shots fly to the point under the crosshair at the screen's centre\n"
      "; (with the range on, a struck plate also marks the crosshair for 150 ms);\n"
      "; 0: shots leave the way the character faces, no crosshair. Missing: 0.\n"
      "aim=1\n"
      "; 1: the workshop's barrel label names the mouse button the barrel fires with, and the\n"
      "; small B button beside it puts the barrel on left, right, middle or no button; 0: each\n"
      "; barrel fires with its shot type's button. Missing: 0.\n"
      "bindings=1\n"
      "; 1: shots stay visible: each covers at least 2 x 2 pixels however far it is, and rifle\n"
      "; sparks leave a short bright trail; 0: shots are drawn at their own size only.\n"
      "; Missing: 0.\n"
      "visible_shots=1\n"
      "\n"
      "[global]\n"
      "; Version text shown in the pause menu (at most 31 characters). Missing: v0.9 P.ALPHA.\n"
      "version=v0.9 P.ALPHA\n";
  // The pointer carries no length, so the text ends at the literal's closing zero byte, and a zero
  // byte placed inside it would cut the file short there. Nothing is reported or retried here, so
  // a failed write shows only in the returned value, which the caller has to check.
  return WriteFileBytes(path, text);
}

}  // namespace assets
