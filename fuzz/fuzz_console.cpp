// Console input on a running game, through the window messages, the line editor and the drawing:
// the game is started once on the scripted platform with the recording device and the generated
// content, and every input is typed into a new game. The backslash key opens the console; each byte
// is a character message, except 0x01 to 0x06, which are the editor's keys (Left, Right, Up,
// Delete, Shift+Delete, Escape). Enter (13) runs the line and Escape (27) closes the console; the
// next byte opens it again with its key. The bytes go in as chunks, each followed by a frame that
// draws the console. The weapon and the inventory stay consistent whatever is typed, and the caret
// stays on the line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fuzz_game.h"
#include "platform/keys.h"
#include "state/game_state.h"
#include "support/game_invariants.h"
#include "support/scripted_game.h"

namespace {

ScriptedGame* game = nullptr;

void Check(size_t at) {
  std::string problem = GameProblem();
  if (problem.empty() &&
      (Console.caretPos < 0 || static_cast<size_t>(Console.caretPos) > Console.consoleLine.size()))
    problem = "the caret is off the line";
  if (!problem.empty()) {
    std::fprintf(stderr, "after %zu bytes: %s\n", at, problem.c_str());
    std::abort();
  }
}

void Frame(size_t at) {
  if (!game->Pass(16)) std::abort();
  game->device()->ClearCalls();
  Check(at);
}

// The editor's keys that the low bytes stand for.
bool TypeKey(uint8_t byte) {
  ScriptedPlatform& p = game->platform;
  const int keys[] = {key::kLeft, key::kRight, key::kUp, key::kDelete};
  if (byte >= 1 && byte <= 4) {
    p.PressKey(keys[byte - 1]);
    p.ReleaseKey(keys[byte - 1]);
  } else if (byte == 5) {
    p.PressKey(key::kLeftShift);
    p.PressKey(key::kDelete);
    p.ReleaseKey(key::kDelete);
    p.ReleaseKey(key::kLeftShift);
  } else if (byte == 6) {
    p.PressKey(key::kEscape, 27);
    p.ReleaseKey(key::kEscape);
  } else {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game = StartFuzzGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NewFuzzGame();
  ScriptedPlatform& p = game->platform;
  // About 32 frames an input, whatever its length.
  const size_t chunk = std::max<size_t>(256, size / 32);
  bool open = false;
  for (size_t at = 0; at < size; ++at) {
    if (!open) {
      p.PressKey(key::kBackslash, '\\');
      p.ReleaseKey(key::kBackslash);
      open = true;
    }
    const uint8_t byte = data[at];
    if (!TypeKey(byte)) p.QueueMessage(kMsgChar, byte);
    if (byte == 13 || byte == 27 || byte == 6) open = false;
    if ((at + 1) % chunk == 0) Frame(at + 1);
  }
  Frame(size);
  // Closed again, without running what is left on the line.
  if (GameState.consoleOpen) {
    p.QueueMessage(kMsgChar, 27);
    Frame(size);
  }
  if (GameState.consoleOpen) std::abort();
  return 0;
}
