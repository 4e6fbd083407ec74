/*
 * Tells whether an action is held, by its bound key or by the game controller. boundKeys starts as
 * a copy of the game's own keys in kActionBindings and is what the queries read, so a plain write
 * to it rebinds an action. The controller's part is fixed in PadHolds and does not follow the key
 * bindings. BindableKey and KeyName judge and name key codes without touching that state.
 */
#include "state/keymap.h"

#include <cstdio>

#include "platform/input.h"
#include "platform/keys.h"

// The rows stand in the order of Action, whose values index boundKeys; a row out of place would
// give an action another's key. E serves two actions here, so a key does not identify a single
// action.
const ActionBinding kActionBindings[kActionCount] = {
    {"keymap_walk_forward", "Walk forward", 'W'},
    {"keymap_walk_back", "Walk back", 'S'},
    {"keymap_walk_left", "Walk left", 'A'},
    {"keymap_walk_right", "Walk right", 'D'},
    {"keymap_run", "Run", key::kLeftShift},
    {"keymap_inventory", "Inventory", 'E'},
    {"keymap_workshop_up", "Workshop up", 'E'},
    {"keymap_workshop_down", "Workshop down", 'Q'},
    {"keymap_turn_left", "Turn part left", key::kLeft},
    {"keymap_turn_right", "Turn part right", key::kRight},
    {"keymap_part_up", "Part cursor up", key::kUp},
    {"keymap_part_down", "Part cursor down", key::kDown},
    {"keymap_slot_back", "Slot cursor back", key::kLeftControl},
    {"keymap_slot_forward", "Slot cursor on", key::kRightControl},
};

int boundKeys[kActionCount] = {};

void ResetKeymap() {
  for (size_t i = 0; i < kActionCount; ++i) boundKeys[i] = kActionBindings[i].gameKey;
}

namespace {
// Initialised with the game's keys before anything runs.
[[maybe_unused]] const bool keymapReady = (ResetKeymap(), true);
}  // namespace

bool BindableKey(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return true;
  if (vk >= key::kLeft && vk <= key::kDown) return true;
  // Stops at F10, although KeyName has names for F11 and F12 as well.
  if (vk >= key::kF1 && vk <= key::FunctionKey(10)) return true;
  if (vk >= key::kLeftShift && vk <= key::kRightControl) return true;
  if (vk >= 0xBA && vk <= 0xC0) return true;                           // ; = , - . / `
  // The backslash's code lies inside this range, hence the exclusion.
  if (vk >= 0xDB && vk <= 0xDE && vk != key::kBackslash) return true;  // [ ] '
  return vk == key::kSpace || vk == key::kTab || vk == key::kEnter || vk == key::kBackspace ||
         vk == key::kDelete || vk == key::kShift || vk == key::kControl;
}

std::string KeyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(vk));
  if (vk >= key::kF1 && vk <= key::FunctionKey(12)) return "F" + std::to_string(vk - key::kF1 + 1);
  switch (vk) {
    case key::kLeft:
      return "Left";
    case key::kRight:
      return "Right";
    case key::kUp:
      return "Up";
    case key::kDown:
      return "Down";
    case key::kShift:
      return "Shift";
    case key::kControl:
      return "Ctrl";
    case key::kLeftShift:
      return "Left Shift";
    case key::kRightShift:
      return "Right Shift";
    case key::kLeftControl:
      return "Left Ctrl";
    case key::kRightControl:
      return "Right Ctrl";
    case key::kSpace:
      return "Space";
    case key::kTab:
      return "Tab";
    case key::kEnter:
      return "Enter";
    case key::kBackspace:
      return "Backspace";
    case key::kDelete:
      return "Delete";
    default:
      break;
  }
  // Codes without a name above, such as the bindable punctuation keys, show their number: 0xBA
  // gives "key 186". The longest result, "key -2147483648", has 15 characters and fills the buffer
  // exactly with its terminator.
  char name[16];
  std::snprintf(name, sizeof name, "key %d", vk);
  return name;
}

namespace {
bool PadHolds(Action a) {
  const GamepadState& pad = FrameInput.pad;
  // While it moves a menu's focus the D-pad is not the workshop's cursors.
  const uint32_t dpad = kPadUp | kPadDown | kPadLeft | kPadRight;
  const uint32_t buttons = FrameInput.dpadForMenus ? pad.buttons & ~dpad : pad.buttons;
  // The stick must tilt beyond this; exactly 0.5 does not count. Forward is negative leftY.
  constexpr float kTilt = 0.5f;
  switch (a) {
    case Action::WalkForward:
      return pad.leftY < -kTilt;
    case Action::WalkBack:
      return pad.leftY > kTilt;
    case Action::WalkLeft:
      return pad.leftX < -kTilt;
    case Action::WalkRight:
      return pad.leftX > kTilt;
    case Action::Run:
      return (buttons & kPadLeftStick) != 0;
    case Action::Inventory:
      return (buttons & kPadBack) != 0;
    case Action::TurnLeft:
      return (buttons & kPadLeft) != 0;
    case Action::TurnRight:
      return (buttons & kPadRight) != 0;
    case Action::PartUp:
      return (buttons & kPadUp) != 0;
    case Action::PartDown:
      return (buttons & kPadDown) != 0;
    case Action::SlotBack:
      return (buttons & kPadLeftShoulder) != 0;
    case Action::SlotForward:
      return (buttons & kPadRightShoulder) != 0;
    // LiftUp and LiftDown end here: no controller input stands for them, so ActionHeld answers for
    // their keys alone.
    default:
      return false;
  }
}
}  // namespace

bool ActionHeld(Action a) {
  return KeyHeld(BoundKey(a)) || PadHolds(a);
}

// Goes through all the actions because several may share the key: with the game's own keys, Back
// on the controller makes 'E' count as held through Inventory.
bool ActionKeyHeld(int vk) {
  if (KeyHeld(vk)) return true;
  for (size_t i = 0; i < kActionCount; ++i)
    if (boundKeys[i] == vk && PadHolds(static_cast<Action>(i))) return true;
  return false;
}
