#include "platform/input.h"

#include "platform/keys.h"
#include "platform/platform.h"

FrameInputData FrameInput;

namespace {
// A button held over three updates gives Pressed, Held, Held; one update without it returns to Up,
// ready for a new press.
void Step(ButtonState& state, bool held) {
  if (!held) {
    state = ButtonUp;
  } else if (state == ButtonUp) {
    state = ButtonPressed;
  } else {
    state = ButtonHeld;
  }
}
}  // namespace

void InitInput() {
  CurrentPlatform().SetMouseCaptured(true);
}

void UpdateFrameInput() {
  Platform& p = CurrentPlatform();
  p.CursorPosition(&FrameInput.cursorX, &FrameInput.cursorY);
  // The controller fires the three channels: right trigger, left trigger, right shoulder.
  const GamepadState& pad = FrameInput.pad;
  Step(FrameInput.leftButton, p.IsKeyHeld(key::kLeftMouse) || pad.rightTrigger > 0.5f);
  Step(FrameInput.rightButton, p.IsKeyHeld(key::kRightMouse) || pad.leftTrigger > 0.5f);
  Step(FrameInput.middleButton,
       p.IsKeyHeld(key::kMiddleMouse) || (pad.buttons & kPadRightShoulder) != 0);
}

void SetCursorFree(bool free) {
  CurrentPlatform().SetMouseCaptured(!free);
}

namespace {
int32_t padReadAt = -1;  // ClockMs of the last controller read
}

void ReadMouseDevice() {
  Platform& p = CurrentPlatform();
  // The controller: read each pass; the right stick looks as the mouse does, by the time since
  // the last read.
  FrameInput.padButtonsBefore = FrameInput.pad.buttons;
  GamepadState pad;
  const bool hasPad = p.ReadGamepad(&pad);
  FrameInput.pad = hasPad ? pad : GamepadState{};
  const int32_t now = p.ClockMs();
  const int32_t elapsed = padReadAt < 0 ? 0 : now - padReadAt;
  padReadAt = now;
  // A read that gives nothing (the window in the background) is no motion: kept, the last
  // motion would turn the camera again on every frame until the focus came back.
  MouseMotion motion;
  if (!p.ReadMouseMotion(&motion)) motion = MouseMotion{};
  FrameInput.mouseDeltaX = motion.dx;
  FrameInput.mouseDeltaY = motion.dy;
  FrameInput.mouseWheel = motion.wheel;
  if (hasPad && elapsed > 0) {
    FrameInput.mouseDeltaX += static_cast<int32_t>(pad.rightX * kPadLookPixelsPerMs * elapsed);
    FrameInput.mouseDeltaY += static_cast<int32_t>(pad.rightY * kPadLookPixelsPerMs * elapsed);
  }
}

bool PadPressed(GamepadButton button) {
  return (FrameInput.pad.buttons & button) && !(FrameInput.padButtonsBefore & button);
}

void ReleaseInput() {
  CurrentPlatform().SetMouseCaptured(false);
}

bool KeyHeld(int virtualKey) {
  return CurrentPlatform().IsKeyHeld(virtualKey);
}

void ResetFrameInput() {
  FrameInput = FrameInputData{};
  padReadAt = -1;
}
