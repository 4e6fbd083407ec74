#include "console/commands.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "firing/firing.h"
#include "firing/range.h"
#include "model/chest.h"
#include "model/inventory.h"
#include "model/item.h"
#include "screens/inventory_screen.h"
#include "state/camera.h"
#include "state/game_state.h"
#include "state/settings.h"

ConsoleCommandData ConsoleCommandState;

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the real rule relies on IEEE floats");

int32_t ConsoleInteger(const std::string& text) {
  // strtoll saturates at the ends of its range on overflow; the 32-bit result saturates the same
  // way.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float ConsoleReal(const std::string& text) {
  // strtod gives +-HUGE_VAL on overflow, so the one conversion that could leave the float range
  // is guarded here.
  double value = std::strtod(text.c_str(), nullptr);
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

bool ParseConsoleBool() {
  if (ConsoleCommandState.consoleArg1.empty()) return false;
  static constexpr char kTrue[] = "true";
  if (ConsoleCommandState.consoleArg1.size() == 4) {
    bool same = true;
    for (size_t i = 0; i < 4; ++i) {
      char c = ConsoleCommandState.consoleArg1[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kTrue[i]) same = false;
    }
    if (same) return true;
  }
  return ConsoleInteger(ConsoleCommandState.consoleArg1) != 0;
}

void SplitConsoleLine(const std::string& line) {
  size_t space = line.find(' ');
  if (space == std::string::npos) {
    ConsoleCommandState.consoleCommand = line;
    ConsoleCommandState.consoleArg1.clear();
    ConsoleCommandState.consoleArg2.clear();
    return;
  }
  ConsoleCommandState.consoleCommand = line.substr(0, space);
  size_t restStart = space + 1;
  size_t second = line.find(' ', restStart);
  if (second == std::string::npos) {
    ConsoleCommandState.consoleArg1 = line.substr(restStart);
    ConsoleCommandState.consoleArg2.clear();
  } else {
    ConsoleCommandState.consoleArg1 = line.substr(restStart, second - restStart);
    ConsoleCommandState.consoleArg2 = line.substr(second + 1);
  }
}

namespace {

// The count of "\give" and "\remove": 1, or the integer of the second argument when there is one.
int32_t CountArgument() {
  return ConsoleCommandState.consoleArg2.empty() ? 1
                                                 : ConsoleInteger(ConsoleCommandState.consoleArg2);
}

void MoveCommand() {
  ConsoleCommandState.consoleMoveValue = ConsoleReal(ConsoleCommandState.consoleArg1);
}

void ThirdPersonCommand() {
  ConsoleCommandState.thirdPersonFlag = ParseConsoleBool();
}

void PhaseCommand() {
  EnterPhase(ConsoleInteger(ConsoleCommandState.consoleArg1));
}

// The firing camera walks from its target and writes the player's position back every frame,
// so in the firing phase the target moves too; in the workshop the next firing set-up takes the
// position.
void PositionCommand(float Vec3::*axis) {
  Camera.playerPosition.*axis = ConsoleReal(ConsoleCommandState.consoleArg1);
  if (GameState.gamePhase == PhaseFiring) Camera.cameraTarget.*axis = Camera.playerPosition.*axis;
}
void XCommand() {
  PositionCommand(&Vec3::x);
}
void YCommand() {
  PositionCommand(&Vec3::y);
}
void ZCommand() {
  PositionCommand(&Vec3::z);
}

void DebugCommand() {
  debugFlag = ParseConsoleBool();
}

void ModelCommand() {
  if (ConsoleCommandState.consoleArg1 == "null") {
    FiringState.playerModel = 0;
  } else if (ConsoleCommandState.consoleArg1 == "chara") {
    FiringState.playerModel = 1;
  }
}

void GiveCommand() {
  int32_t count = CountArgument();
  int32_t kind = ConsoleCommandState.consoleArg1 == "money" ? KindMoney : KindNone;
  Item item = MakeItem(
      {.kind = kind, .name = ItemNameOf(ConsoleCommandState.consoleArg1), .description = "...Uh?"});
  AddItem(PlayerItems.PlayerInventory, std::move(item), count);
}

void RemoveCommand() {
  int32_t count = CountArgument();
  bool bySelection =
      ConsoleCommandState.consoleArg1.empty() || ConsoleCommandState.consoleArg1 == "selection";
  TakeItem(PlayerItems.PlayerInventory, bySelection, ItemNameOf(ConsoleCommandState.consoleArg1),
           count);
}

void ClearInvCommand() {
  ClearInventory();
}

void ChestCommand() {
  OpenChest(testChest);
}

// "\range" with a switch shows or hides the test range; "\range reset" clears its readout;
// "\range round" shows the range and arms a timed round.
void RangeCommand() {
  if (ConsoleCommandState.consoleArg1 == "reset") {
    ResetRangeReadout();
    return;
  }
  if (ConsoleCommandState.consoleArg1 == "round") {
    rangeEnabled = true;
    StartRangeRound();
    return;
  }
  rangeEnabled = ParseConsoleBool();
}

struct ConsoleCommandEntry {
  std::string_view word;
  void (*run)();
};

// The command words in the order they are tried; the first whole, case-sensitive match runs.
// Commands of other screens go at the end of the table.
constexpr ConsoleCommandEntry kConsoleCommands[] = {
    {"\\move", MoveCommand},
    {"\\thirdperson", ThirdPersonCommand},
    {"\\gamephase", PhaseCommand},
    {"\\phase", PhaseCommand},
    {"\\x", XCommand},
    {"\\y", YCommand},
    {"\\z", ZCommand},
    {"\\debug", DebugCommand},
    {"\\model", ModelCommand},
    {"\\give", GiveCommand},
    {"\\remove", RemoveCommand},
    {"\\clearinv", ClearInvCommand},
    {"\\chest", ChestCommand},
    {"\\range", RangeCommand},
};

}  // namespace

void RunConsoleCommand(std::string line) {
  SplitConsoleLine(line);
  ConsoleCommandState.consoleReplyPending = false;
  for (const ConsoleCommandEntry& entry : kConsoleCommands) {
    if (ConsoleCommandState.consoleCommand == entry.word) {
      entry.run();
      return;
    }
  }
  ConsoleCommandState.consoleCommand = "'" + ConsoleCommandState.consoleCommand + "'";
  ConsoleCommandState.consoleArg1 = " is not a valid command";
  ConsoleCommandState.consoleReplyPending = true;
}

void RunConsoleLine(std::string_view line) {
  RunConsoleCommand(std::string(line));
}

void ResetConsoleCommands() {
  ConsoleCommandState = {};
}
