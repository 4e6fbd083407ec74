// Key and cursor mapping of the desktop platform: SDL's physical keys to the game's virtual-key
// codes and the key-state query over SDL's keyboard state.
#pragma once
#include <SDL2/SDL_scancode.h>

#include <cstdint>

// Virtual-key code of a physical key (by its US-layout position), 0 when the game has none. Left
// and right Shift, Ctrl and Alt keep their own codes (0xA0 to 0xA5).
int VirtualKeyOf(SDL_Scancode sc);

// The code a key message carries: both Shift keys as Shift (0x10), both Ctrl keys as Ctrl (0x11),
// both Alt keys as Alt (0x12); every other code as it is.
int MessageCodeOf(int vk);

// Whether virtual key vk is held in a keyboard state indexed by scancode (as SDL keeps it, count
// entries): the key's own code (0xA0 left Shift) or the code its messages carry (0x10 either
// Shift) answers.
bool KeyHeldInState(const uint8_t* state, int count, int vk);
