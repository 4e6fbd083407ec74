// The keys of the actions the game polls each frame, as the player bound them. Each has its
// settings.ini key ("keymap_walk_forward", a virtual-key code in decimal; a missing or unusable
// value gives the game's own key) and the game's own key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class Action : uint8_t {
  WalkForward,
  WalkBack,
  WalkLeft,
  WalkRight,
  Run,
  Inventory,  // the firing phase's inventory menu
  LiftUp,     // the workshop camera up
  LiftDown,   // and down
  TurnLeft,   // the workshop's candidate part turned
  TurnRight,
  PartUp,  // the workshop's part cursor
  PartDown,
  SlotBack,  // the workshop's slot cursor
  SlotForward,
};
constexpr size_t kActionCount = 14;

struct ActionBinding {
  const char* setting;  // its key in settings.ini
  const char* caption;  // on the Settings page
  int gameKey;          // the game's own key
};
extern const ActionBinding kActionBindings[kActionCount];

// The key bound to each action now.
extern int boundKeys[kActionCount];
inline int BoundKey(Action a) {
  return boundKeys[static_cast<size_t>(a)];
}
// The action's key is held, or the game controller holds the action: the left stick walks (run
// on its click), Back opens the inventory, the D-pad turns the workshop's part and moves its part
// cursor, the shoulders its slot cursor.
bool ActionHeld(Action a);
// KeyHeld for a key of an action: the key, or the controller holding an action bound to it.
bool ActionKeyHeld(int virtualKey);
// Every action on its game key.
void ResetKeymap();
// A virtual-key code a player may bind: a letter, digit, arrow, Shift, Ctrl, Space, Tab, Enter,
// Backspace, Delete, F1 to F12 or a punctuation key; not Escape, the console's backslash, F11 or
// F12 (the game's own keys), nor the mouse buttons.
bool BindableKey(int virtualKey);
// The key's name on the Settings page ("W", "Left Shift", "Up", "F5").
std::string KeyName(int virtualKey);
