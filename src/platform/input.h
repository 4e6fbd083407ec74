// Mouse and key input: the per-frame snapshot every screen reads, and the free/captured cursor.
#pragma once
#include <cstdint>

#include "platform/platform.h"

enum ButtonState : uint8_t { ButtonUp = 0, ButtonPressed = 1, ButtonHeld = 2 };

struct FrameInputData {
  int32_t cursorX = 0, cursorY = 0;
  ButtonState leftButton = ButtonUp, rightButton = ButtonUp, middleButton = ButtonUp;
  int32_t mouseDeltaX = 0, mouseDeltaY = 0, mouseWheel = 0;
  bool shiftDown = false;
  // The game controller as last read (all at rest without one) and its buttons the read before.
  GamepadState pad;
  uint32_t padButtonsBefore = 0;
  // The D-pad moved a menu's focus last frame, so it is none of the polled actions' now.
  bool dpadForMenus = false;
};

extern FrameInputData FrameInput;

// Starts the mouse device with the cursor captured.
void InitInput();
// Cursor position and the three mouse buttons, once per pass.
void UpdateFrameInput();
// Free (visible, moving) or captured (hidden, still) cursor; relative motion arrives in both.
void SetCursorFree(bool free);
// The per-pass read of the mouse device into the motion fields; a failed read gives no motion.
void ReadMouseDevice();
// Shutdown: gives the cursor back.
void ReleaseInput();
// No button held, no motion, the cursor at the origin, Shift up.
void ResetFrameInput();
// True when the key is held now (the sign bit of the key state).
bool KeyHeld(int virtualKey);
// The controller's button went down since the read before.
bool PadPressed(GamepadButton button);
// Look speed of the right stick at full tilt, pixels of mouse motion per millisecond.
constexpr float kPadLookPixelsPerMs = 0.8f;
