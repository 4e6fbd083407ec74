#include "platform/input.h"

#include "platform/keys.h"
#include "platform/platform.h"

FrameInputData FrameInput;

namespace {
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
  Step(FrameInput.leftButton, p.IsKeyHeld(key::kLeftMouse));
  Step(FrameInput.rightButton, p.IsKeyHeld(key::kRightMouse));
  Step(FrameInput.middleButton, p.IsKeyHeld(key::kMiddleMouse));
}

void SetCursorFree(bool free) {
  CurrentPlatform().SetMouseCaptured(!free);
}

void ReadMouseDevice() {
  // A read that gives nothing (the window in the background) is no motion: kept, the last
  // motion would turn the camera again on every frame until the focus came back.
  MouseMotion motion;
  if (!CurrentPlatform().ReadMouseMotion(&motion)) motion = MouseMotion{};
  FrameInput.mouseDeltaX = motion.dx;
  FrameInput.mouseDeltaY = motion.dy;
  FrameInput.mouseWheel = motion.wheel;
}

void ReleaseInput() {
  CurrentPlatform().SetMouseCaptured(false);
}

bool KeyHeld(int virtualKey) {
  return CurrentPlatform().IsKeyHeld(virtualKey);
}

void ResetFrameInput() {
  FrameInput = FrameInputData{};
}
