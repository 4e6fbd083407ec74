// SDL's physical keys to the game's virtual-key codes, and the cursor from window to back-buffer
// pixels.
#include "platform/desktop/sdl_keys.h"

#include "platform/keys.h"

// Works out virtual-key codes from SDL scancodes and uses the same mapping to answer whether a key
// is held. VirtualKeyOf computes letters, digits and function keys by offset and looks up the rest
// in its switch; MessageCodeOf folds left and right modifiers together, and KeyHeldInState accepts
// either form. Nothing is stored here, so an answer depends on the arguments alone.
int VirtualKeyOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL numbers its digit keys 1 to 9 and then 0, so this range stops at 9 and the switch handles
  // 0. The 3 key is two past SDL_SCANCODE_1 and gives '1' + 2 = '3'.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return key::FunctionKey(1 + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_RETURN:
      return key::kEnter;
    // The keypad's Enter shares the main key's code, so callers cannot tell the two apart.
    case SDL_SCANCODE_KP_ENTER:
      return key::kEnter;
    case SDL_SCANCODE_ESCAPE:
      return key::kEscape;
    case SDL_SCANCODE_BACKSPACE:
      return key::kBackspace;
    case SDL_SCANCODE_TAB:
      return key::kTab;
    case SDL_SCANCODE_SPACE:
      return key::kSpace;
    case SDL_SCANCODE_LEFT:
      return key::kLeft;
    case SDL_SCANCODE_UP:
      return key::kUp;
    case SDL_SCANCODE_RIGHT:
      return key::kRight;
    case SDL_SCANCODE_DOWN:
      return key::kDown;
    case SDL_SCANCODE_DELETE:
      return key::kDelete;
    case SDL_SCANCODE_INSERT:
      return 0x2D;
    case SDL_SCANCODE_HOME:
      return 0x24;
    case SDL_SCANCODE_END:
      return 0x23;
    case SDL_SCANCODE_PAGEUP:
      return 0x21;
    case SDL_SCANCODE_PAGEDOWN:
      return 0x22;
    case SDL_SCANCODE_LSHIFT:
      return key::kLeftShift;
    case SDL_SCANCODE_RSHIFT:
      return key::kRightShift;
    case SDL_SCANCODE_LCTRL:
      return key::kLeftControl;
    case SDL_SCANCODE_RCTRL:
      return key::kRightControl;
    case SDL_SCANCODE_LALT:
      return 0xA4;
    case SDL_SCANCODE_RALT:
      return 0xA5;
    case SDL_SCANCODE_SEMICOLON:
      return 0xBA;
    case SDL_SCANCODE_EQUALS:
      return 0xBB;
    case SDL_SCANCODE_COMMA:
      return 0xBC;
    case SDL_SCANCODE_MINUS:
      return 0xBD;
    case SDL_SCANCODE_PERIOD:
      return 0xBE;
    case SDL_SCANCODE_SLASH:
      return 0xBF;
    case SDL_SCANCODE_GRAVE:
      return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET:
      return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
      return key::kBackslash;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 0xE2;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 0xDD;
    case SDL_SCANCODE_APOSTROPHE:
      return 0xDE;
    default:
      return 0;
  }
}

int MessageCodeOf(int vk) {
  if (vk == key::kLeftShift || vk == key::kRightShift) return key::kShift;
  if (vk == key::kLeftControl || vk == key::kRightControl) return key::kControl;
  // These are the values VirtualKeyOf returns for left and right Alt; change them in both places
  // together.
  if (vk == 0xA4 || vk == 0xA5) return key::kAlt;
  return vk;
}

bool KeyHeldInState(const uint8_t* state, int count, int vk) {
  for (int sc = 0; sc < count; ++sc) {
    if (!state[sc]) continue;
    int code = VirtualKeyOf(static_cast<SDL_Scancode>(sc));
    // Without the test for 0, asking for vk 0 would match any held key that has no code.
    if (code != 0 && (code == vk || MessageCodeOf(code) == vk)) return true;
  }
  return false;
}
