/*
 * Keeps the state a script sets and hands it out through the Platform calls. Keyboard input has
 * two sides: a message queue read by PeekMessage and a held-key set read by IsKeyHeld. PressKey
 * and ReleaseKey change both, while QueueMessage, TypeText and SetKeyHeld touch one alone.
 * CreateMainWindow and CreateGraphicsDevice record the two sizes that SetCursorInWindow maps
 * between, so both come before it.
 */
#include "testkit/scripted_platform.h"

#include "platform/assets.h"
#include "platform/gfx.h"
#include "platform/sound_engine.h"
#include "testkit/recording_device.h"

// A function-local static is built on first use, so it exists whenever a platform's pngDecoder_ is
// initialised from it.
ScriptedPlatform::PngDecoder& ScriptedPlatform::DefaultPngDecoder() {
  static PngDecoder decoder;
  return decoder;
}

ScriptedPlatform::ScriptedPlatform(DeviceFactory deviceFactory)
    : deviceFactory_(std::move(deviceFactory)) {}

ScriptedPlatform::~ScriptedPlatform() = default;

void ScriptedPlatform::QueueMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  queue_.push_back(Message{message, wParam, lParam});
}

void ScriptedPlatform::PressKey(int virtualKey, int character) {
  // The held set gets the sided key and its generic one, but the message carries only the generic
  // code: kLeftShift holds kLeftShift and kShift and queues kShift.
  held_.insert(virtualKey);
  if (virtualKey == key::kLeftShift || virtualKey == key::kRightShift) held_.insert(key::kShift);
  if (virtualKey == key::kLeftControl || virtualKey == key::kRightControl)
    held_.insert(key::kControl);
  int code = virtualKey;
  if (code == key::kLeftShift || code == key::kRightShift) code = key::kShift;
  if (code == key::kLeftControl || code == key::kRightControl) code = key::kControl;
  QueueMessage(kMsgKeyDown, static_cast<uint64_t>(code));
  if (character) QueueMessage(kMsgChar, static_cast<uint64_t>(character & 0xFF));
}

void ScriptedPlatform::ReleaseKey(int virtualKey) {
  // The sided key must go before the checks below. With both Shifts held, releasing the left one
  // leaves kShift held until the right one goes too, yet each release queues its own key-up.
  held_.erase(virtualKey);
  int code = virtualKey;
  if (code == key::kLeftShift || code == key::kRightShift) {
    code = key::kShift;
    if (!held_.count(key::kLeftShift) && !held_.count(key::kRightShift)) held_.erase(key::kShift);
  }
  if (code == key::kLeftControl || code == key::kRightControl) {
    code = key::kControl;
    if (!held_.count(key::kLeftControl) && !held_.count(key::kRightControl))
      held_.erase(key::kControl);
  }
  QueueMessage(kMsgKeyUp, static_cast<uint64_t>(code));
}

void ScriptedPlatform::TypeText(std::string_view text) {
  // Going through uint8_t keeps bytes above 127 positive where char is signed: 0xE9 arrives as
  // 233, not as a huge sign-extended value.
  for (char c : text) QueueMessage(kMsgChar, static_cast<uint8_t>(c));
}

// Queues no message and handles just the key given: holding kLeftShift here does not hold kShift.
void ScriptedPlatform::SetKeyHeld(int virtualKey, bool held) {
  if (held)
    held_.insert(virtualKey);
  else
    held_.erase(virtualKey);
}

void ScriptedPlatform::SetCursor(int x, int y) {
  if (captured_) return;  // a captured cursor stays still
  cursorX_ = x;
  cursorY_ = y;
}

void ScriptedPlatform::SetCursorInWindow(int x, int y) {
  WindowToBackBuffer(window_.width, window_.height, bufferW_, bufferH_, &x, &y);
  SetCursor(x, y);
}

void ScriptedPlatform::MoveMouse(int dx, int dy, int wheel) {
  pendingMotion_.dx += dx;
  pendingMotion_.dy += dy;
  pendingMotion_.wheel += wheel;
}

bool ScriptedPlatform::CreateMainWindow(const WindowParams& params) {
  // The request is stored even when creation is set to fail.
  window_ = params;
  fullscreen_ = params.fullscreen;
  windowCreated_ = !windowFails_;
  return windowCreated_;
}

void ScriptedPlatform::DesktopSize(int* width, int* height) {
  *width = desktopW_;
  *height = desktopH_;
}

bool ScriptedPlatform::PeekMessage(Message* out) {
  if (queue_.empty()) return false;
  *out = queue_.front();
  queue_.pop_front();
  return true;
}

void ScriptedPlatform::PostQuitMessage(int exitCode) {
  // The step through uint32_t makes an exit code of -1 arrive as 0xFFFFFFFF. Messages queued
  // earlier are read before the quit.
  QueueMessage(kMsgQuit, static_cast<uint64_t>(static_cast<uint32_t>(exitCode)));
}

bool ScriptedPlatform::IsKeyHeld(int virtualKey) {
  return held_.count(virtualKey) != 0;
}

void ScriptedPlatform::CursorPosition(int* x, int* y) {
  *x = cursorX_;
  *y = cursorY_;
}

void ScriptedPlatform::SetMouseCaptured(bool captured) {
  captured_ = captured;
  // Counts calls, including those that leave the state as it was.
  ++captureSwitches_;
}

bool ScriptedPlatform::ReadMouseMotion(MouseMotion* out) {
  // Motion made while unfocused is kept and adds up until the first read with focus.
  if (!focused_) return false;
  *out = pendingMotion_;
  pendingMotion_ = MouseMotion{};
  return true;
}

bool ScriptedPlatform::ReadCpuTimes(CpuTimes* out) {
  if (!cpuAvailable_) return false;
  *out = cpu_;
  return true;
}

std::unique_ptr<GraphicsDevice> ScriptedPlatform::CreateGraphicsDevice(const DeviceParams& params) {
  bufferW_ = params.backBufferWidth;
  bufferH_ = params.backBufferHeight;
  if (deviceFactory_) return deviceFactory_(params);
  auto device = std::make_unique<RecordingDevice>(params);
  // A borrowed pointer: the caller owns the device, so this is valid only while the caller keeps
  // it.
  recording_ = device.get();
  return device;
}

std::unique_ptr<AudioEngine> ScriptedPlatform::CreateAudioEngine() {
  if (audioFactory_) return audioFactory_();
  return nullptr;
}

bool ScriptedPlatform::DecodePng(const uint8_t* bytes, size_t size, Image* out,
                                 std::string* error) {
  if (pngDecoder_) return pngDecoder_(bytes, size, out, error);
  // The size from the header.
  *out = Image{};
  uint32_t w = 0, h = 0;
  if (!PngHeaderSize(bytes, size, &w, &h)) {
    if (error) *error = "not a PNG file";
    return false;
  }
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  // The check runs on the filled image, so a refusal has to reset it again before returning.
  if (out->Empty()) {
    *out = Image{};
    if (error) *error = "image size not supported";
    return false;
  }
  return true;
}
