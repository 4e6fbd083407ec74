// A platform driven by a script instead of a desktop: chosen messages, key states, cursor, mouse
// motion, clock and system figures. Tests and the replay tool run the real game on it, with the
// recording graphics device or with a headless real one.
#pragma once
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

class RecordingDevice;

class ScriptedPlatform : public Platform {
 public:
  using DeviceFactory = std::function<std::unique_ptr<GraphicsDevice>(const DeviceParams&)>;
  using AudioFactory = std::function<std::unique_ptr<AudioEngine>()>;
  using PngDecoder = std::function<bool(const uint8_t*, size_t, Image*, std::string*)>;

  // Without a factory the device is a RecordingDevice (see recording()).
  explicit ScriptedPlatform(DeviceFactory deviceFactory = nullptr);
  ~ScriptedPlatform() override;

  // --- script controls ---
  void QueueMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
  // A key press: the key-down (marking the key held) followed by its character, when given.
  void PressKey(int virtualKey, int character = 0);
  void ReleaseKey(int virtualKey);
  // One character message per byte.
  void TypeText(std::string_view text);
  void SetKeyHeld(int virtualKey, bool held);
  // The cursor as the game reads it, in back-buffer pixels.
  void SetCursor(int x, int y);
  // The cursor in window pixels, as the desktop reports it: mapped to the back buffer the way the
  // desktop platform maps it when the two sizes differ.
  void SetCursorInWindow(int x, int y);
  // Adds relative motion that the next mouse read returns (and clears).
  void MoveMouse(int dx, int dy, int wheel = 0);
  void SetFocused(bool focused) { focused_ = focused; }
  void SetRefreshHz(int hz) { refreshHz_ = hz; }
  // A controller with this state from now on; null: none.
  void SetGamepad(const GamepadState* pad) {
    hasPad_ = pad != nullptr;
    if (pad) pad_ = *pad;
  }
  // Hides (minimises) or shows the window; each wait while hidden moves the clock by its timeout.
  void SetWindowShown(bool shown) { shown_ = shown; }
  void AdvanceClock(int32_t ms) {
    clockMs_ += ms;
    tickMs_ += static_cast<uint64_t>(ms);
  }
  void SetDesktopSize(int w, int h) { desktopW_ = w, desktopH_ = h; }
  void SetFigures(uint64_t totalPhysical, uint32_t workingSet) {
    totalPhysical_ = totalPhysical, workingSet_ = workingSet;
  }
  void SetCpuTimes(const CpuTimes& t, bool available = true) {
    cpu_ = t, cpuAvailable_ = available;
  }
  void SetAudioFactory(AudioFactory f) { audioFactory_ = std::move(f); }
  // Without a decoder an image knows only the size its PNG header gives, which is all the
  // recording device keeps; a real device needs the desktop's decoder (DecodePng of png_io.h).
  // The default decoder is the one every scripted platform made afterwards starts with.
  static void SetDefaultPngDecoder(PngDecoder d) { DefaultPngDecoder() = std::move(d); }
  // Window creation fails when set.
  void SetWindowFails(bool fails) { windowFails_ = fails; }

  // --- observations ---
  bool mouseCaptured() const { return captured_; }
  int captureSwitches() const { return captureSwitches_; }
  const WindowParams& window() const { return window_; }
  bool windowCreated() const { return windowCreated_; }
  size_t pendingMessages() const { return queue_.size(); }
  // The key-downs the game reported taken as text (KeyPressTaken), in order.
  const std::vector<int>& takenKeys() const { return takenKeys_; }
  int waits() const { return waits_; }
  bool fullscreenNow() const { return fullscreen_; }
  int fullscreenSwitches() const { return fullscreenSwitches_; }
  // Sleeps asked for and their total.
  int sleeps() const { return sleeps_; }
  int64_t sleptMicroseconds() const { return sleptUs_; }
  // The recording device made by the default factory (null otherwise or before creation).
  RecordingDevice* recording() const { return recording_; }

  // --- Platform ---
  bool CreateMainWindow(const WindowParams& params) override;
  void DesktopSize(int* width, int* height) override;
  bool PeekMessage(Message* out) override;
  void PostQuitMessage(int exitCode) override;
  bool WindowShown() override { return shown_; }
  void WaitForMessage(int timeoutMs) override {
    ++waits_;
    if (queue_.empty()) AdvanceClock(timeoutMs);
  }
  bool WindowFocused() override { return focused_; }
  bool ReadGamepad(GamepadState* out) override {
    if (hasPad_) *out = pad_;
    return hasPad_;
  }
  bool SetFullscreen(bool on) override {
    if (on != fullscreen_) ++fullscreenSwitches_;
    fullscreen_ = on;
    return true;
  }
  int DisplayRefreshHz() override { return refreshHz_; }
  // A sleep moves the clock, as it moves the wall clock.
  int64_t ClockMicroseconds() override {
    return static_cast<int64_t>(clockMs_) * 1000 + sleepRemainderUs_;
  }
  void SleepMicroseconds(int64_t us) override {
    ++sleeps_;
    if (us <= 0) return;
    sleptUs_ += us;
    sleepRemainderUs_ += us;
    AdvanceClock(static_cast<int32_t>(sleepRemainderUs_ / 1000));
    sleepRemainderUs_ %= 1000;
  }
  bool IsKeyHeld(int virtualKey) override;
  void KeyPressTaken(int virtualKey) override { takenKeys_.push_back(virtualKey); }
  void CursorPosition(int* x, int* y) override;
  void SetMouseCaptured(bool captured) override;
  bool ReadMouseMotion(MouseMotion* out) override;
  int32_t ClockMs() override { return clockMs_; }
  uint64_t TickCountMs() override { return tickMs_; }
  uint64_t TotalPhysicalBytes() override { return totalPhysical_; }
  uint32_t WorkingSetBytes() override { return workingSet_; }
  bool ReadCpuTimes(CpuTimes* out) override;
  std::unique_ptr<GraphicsDevice> CreateGraphicsDevice(const DeviceParams& params) override;
  std::unique_ptr<AudioEngine> CreateAudioEngine() override;
  bool DecodePng(const uint8_t* bytes, size_t size, Image* out, std::string* error) override;

 private:
  static PngDecoder& DefaultPngDecoder();

  DeviceFactory deviceFactory_;
  AudioFactory audioFactory_;
  PngDecoder pngDecoder_ = DefaultPngDecoder();
  RecordingDevice* recording_ = nullptr;
  std::deque<Message> queue_;
  std::set<int> held_;
  std::vector<int> takenKeys_;
  int cursorX_ = 0, cursorY_ = 0;
  int bufferW_ = 0, bufferH_ = 0;  // the device's back buffer once created
  MouseMotion pendingMotion_;
  bool focused_ = true;
  bool shown_ = true;
  int waits_ = 0;
  int refreshHz_ = 60;
  bool hasPad_ = false;
  GamepadState pad_;
  bool fullscreen_ = false;
  int fullscreenSwitches_ = 0;
  int sleeps_ = 0;
  int64_t sleptUs_ = 0;
  int64_t sleepRemainderUs_ = 0;  // slept, less than a millisecond not yet on the clock
  bool captured_ = false;
  int captureSwitches_ = 0;
  int32_t clockMs_ = 0;
  uint64_t tickMs_ = 0;
  int desktopW_ = 1024, desktopH_ = 768;
  uint64_t totalPhysical_ = 8ull << 30;
  uint32_t workingSet_ = 64u << 20;
  CpuTimes cpu_;
  bool cpuAvailable_ = true;
  bool windowFails_ = false;
  bool windowCreated_ = false;
  WindowParams window_;
};
