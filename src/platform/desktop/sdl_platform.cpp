// The desktop platform over SDL2: window, messages with the game's virtual-key codes, key state,
// cursor, relative mouse motion, clocks.
#include <SDL2/SDL.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include "platform/decode/png.h"
#include "platform/desktop/cp1252.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/sdl_keys.h"
#include "platform/desktop/x11_watch.h"
#include "platform/gfx.h"
#include "platform/sound_engine.h"

namespace {

class DesktopPlatform : public Platform {
 public:
  DesktopPlatform() : start_(std::chrono::steady_clock::now()) {
    // Without the controller subsystem the game simply has no controller.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
      for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i) OpenController(i);
  }
  ~DesktopPlatform() override {
    if (pad_) SDL_GameControllerClose(pad_);
    if (window_) SDL_DestroyWindow(window_);
    EndX11Watch();
    SDL_Quit();
  }

  bool CreateMainWindow(const WindowParams& params) override {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN |
                   (params.framed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS);
    if (params.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A full-screen window covers the desktop from its corner whatever place and size the game
    // asks for (without a window manager it would keep them, shifted and cut off); the back
    // buffer keeps the asked size and is stretched over it.
    int x = params.x, y = params.y, width = params.width, height = params.height;
    if (params.fullscreen) {
      x = y = 0;
      int desktopWidth = 0, desktopHeight = 0;
      DesktopSize(&desktopWidth, &desktopHeight);
      if (desktopWidth > 0 && desktopHeight > 0) width = desktopWidth, height = desktopHeight;
    }
    window_ = SDL_CreateWindow(params.title, x, y, width, height, flags);
    if (!window_) {
      std::fprintf(stderr, "Cinder Hollow: cannot create the window: %s\n", SDL_GetError());
      return false;
    }
    bufferWidth_ = params.width;
    bufferHeight_ = params.height;
    windowed_ = params;
    fullscreen_ = params.fullscreen;
    WatchX11Window(window_);
    SDL_StartTextInput();
    return true;
  }

  void DesktopSize(int* width, int* height) override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      *width = mode.w;
      *height = mode.h;
    } else {
      *width = 0;
      *height = 0;
    }
  }

  // The window's destroy and the posted quit come out only once every other waiting message has
  // (as the game's loop expects: it stops when the last message of a drain is the quit), and the
  // quit ends its drain, so input that arrives meanwhile cannot follow it.
  bool PeekMessage(Message* out) override {
    if (quitHandedOut_) {
      quitHandedOut_ = false;
      EndDrain();
      return false;
    }
    if (queue_.empty()) Pump();
    if (!queue_.empty()) {
      *out = queue_.front().message;
      // A key's press counts from the handing out of its key-down, so that the game can still
      // take it back (KeyPressTaken) before the drain ends.
      lastPressVk_ = queue_.front().pressVk;
      if (lastPressVk_ != 0) {
        Pressed(lastPressVk_);
        Pressed(MessageCodeOf(lastPressVk_));
      }
      queue_.pop_front();
      return true;
    }
    if (destroyPending_) {
      destroyPending_ = false;
      *out = Message{kMsgDestroy, 0, 0};
      return true;
    }
    if (quitPending_) {
      quitPending_ = false;
      quitHandedOut_ = true;
      *out = Message{kMsgQuit, static_cast<uint64_t>(static_cast<uint32_t>(quitCode_)), 0};
      return true;
    }
    EndDrain();
    return false;
  }

  void PostQuitMessage(int exitCode) override {
    quitPending_ = true;
    quitCode_ = exitCode;
  }

  // SDL keeps the flags up to date as it takes the window's events (unmapped, minimised).
  bool WindowShown() override {
    return !window_ || !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  }
  // In short sleeps, as SDL waits itself when it has no window to wake: SDL's own wait has every
  // event that arrives during it send a wake-up to the window, an X error once another client
  // has destroyed the window.
  void WaitForMessage(int timeoutMs) override {
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(timeoutMs, 0));
    while (queue_.empty() && !destroyPending_ && !quitPending_) {
      SDL_PumpEvents();
      if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || X11WindowGone() ||
          SDL_GetTicks64() >= until)
        return;
      SDL_Delay(kWaitStepMs);
    }
  }

  bool WindowFocused() override { return focused_; }

  bool SetFullscreen(bool on) override {
    if (!window_) return false;
    if (on == fullscreen_) return true;
    // Placed and sized as at creation: without a window manager the window keeps its place and
    // size through SDL's switch, so the full-screen one is moved and sized before it, the
    // window after it.
    if (on) {
      int desktopWidth = 0, desktopHeight = 0;
      DesktopSize(&desktopWidth, &desktopHeight);
      SDL_SetWindowPosition(window_, 0, 0);
      if (desktopWidth > 0 && desktopHeight > 0)
        SDL_SetWindowSize(window_, desktopWidth, desktopHeight);
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      std::fprintf(stderr, "Cinder Hollow: cannot switch full screen: %s\n", SDL_GetError());
      return false;
    }
    if (!on) {
      SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    fullscreen_ = on;
    return true;
  }

  int DisplayRefreshHz() override {
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
    return mode.refresh_rate;
  }

  // A key or button that went down in the last drain answers held once, even when it is up again
  // by now: a tap shorter than a frame is still seen by the frame.
  bool IsKeyHeld(int vk) override {
    bool latched = false;
    if (vk >= 0 && vk < kCodes) {
      latched = latched_[static_cast<size_t>(vk)];
      latched_[static_cast<size_t>(vk)] = false;
    }
    if (vk == key::kLeftMouse || vk == key::kRightMouse || vk == key::kMiddleMouse) {
      Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
      Uint32 mask = vk == key::kLeftMouse    ? SDL_BUTTON_LMASK
                    : vk == key::kRightMouse ? SDL_BUTTON_RMASK
                                             : SDL_BUTTON_MMASK;
      return latched || (buttons & mask) != 0;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return latched || KeyHeldInState(state, count, vk);
  }

  void KeyPressTaken(int code) override {
    if (lastPressVk_ == 0 || MessageCodeOf(lastPressVk_) != code) return;
    Unpressed(lastPressVk_);
    Unpressed(code);
  }

  // In back-buffer pixels: a full-screen window shows the back buffer stretched over the desktop
  // (a framed window's letterboxed, as the device shows it).
  // While the cursor is captured it stays where it was captured, whatever SDL does with its own
  // position in relative mode.
  void CursorPosition(int* x, int* y) override {
    int cx = capturedX_, cy = capturedY_;
    if (!captured_) SDL_GetMouseState(&cx, &cy);
    int windowWidth = 0, windowHeight = 0;
    if (window_) SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (windowed_.framed)
      WindowToLetterboxedBackBuffer(windowWidth, windowHeight, bufferWidth_, bufferHeight_, &cx,
                                    &cy);
    else
      WindowToBackBuffer(windowWidth, windowHeight, bufferWidth_, bufferHeight_, &cx, &cy);
    *x = cx;
    *y = cy;
  }

  void SetMouseCaptured(bool captured) override {
    if (captured && !captured_) SDL_GetMouseState(&capturedX_, &capturedY_);
    captured_ = captured;
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
  }

  bool ReadMouseMotion(MouseMotion* out) override {
    if (!focused_) return false;
    *out = motion_;
    motion_ = MouseMotion{};
    return true;
  }

  int32_t ClockMs() override {
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start_)
                                    .count());
  }
  uint64_t TickCountMs() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  bool ReadGamepad(GamepadState* out) override {
    // Controllers come and go with the drain's events.
    if (!pad_) return false;
    SDL_GameControllerUpdate();
    const auto axis = [this](SDL_GameControllerAxis a) {
      const float v = SDL_GameControllerGetAxis(pad_, a) / 32767.0f;
      constexpr float kDeadZone = 0.2f;  // a stick at rest is rarely at 0
      if (v > -kDeadZone && v < kDeadZone) return 0.0f;
      return v < -1.0f ? -1.0f : v;
    };
    GamepadState s;
    s.leftX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    s.leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
    s.rightX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    s.rightY = axis(SDL_CONTROLLER_AXIS_RIGHTY);
    s.leftTrigger = std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.rightTrigger = std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    const std::pair<SDL_GameControllerButton, GamepadButton> buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, kPadA},
        {SDL_CONTROLLER_BUTTON_B, kPadB},
        {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
        {SDL_CONTROLLER_BUTTON_START, kPadStart},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftStick},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
    };
    for (const auto& [b, bit] : buttons)
      if (SDL_GameControllerGetButton(pad_, b)) s.buttons |= bit;
    *out = s;
    return true;
  }

  int64_t ClockMicroseconds() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }
  // The kernel's sleep wakes a little late; the last stretch is waited out by yielding.
  void SleepMicroseconds(int64_t us) override {
    if (us <= 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    constexpr auto kSpin = std::chrono::microseconds(300);
    if (us > kSpin.count()) std::this_thread::sleep_until(until - kSpin);
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
  }
  uint64_t TotalPhysicalBytes() override { return ReadTotalPhysicalBytes(); }
  uint32_t WorkingSetBytes() override { return ReadWorkingSetBytes(); }
  bool ReadCpuTimes(CpuTimes* out) override { return ReadSystemCpuTimes(out); }

  std::unique_ptr<GraphicsDevice> CreateGraphicsDevice(const DeviceParams& params) override {
    if (params.backBufferWidth > 0 && params.backBufferHeight > 0) {
      bufferWidth_ = params.backBufferWidth;
      bufferHeight_ = params.backBufferHeight;
    }
    return CreateGlDevice(window_, params);
  }
  std::unique_ptr<AudioEngine> CreateAudioEngine() override { return CreateSdlAudioEngine(); }
  bool DecodePng(const uint8_t* bytes, size_t size, Image* out, std::string* error) override {
    return ::DecodePng(bytes, size, out, error);
  }

 private:
  // Moves every waiting SDL event into the message queue.
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      NoteX11Event(e);
      switch (e.type) {
        case SDL_QUIT:
          Destroy();
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) Destroy();
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // The mouse device belongs to the window in the foreground: motion in the
            // background is dropped, so the camera does not jump when the focus returns.
            focused_ = false;
            motion_ = MouseMotion{};
            Push(kMsgKillFocus, 0);
          }
          break;
        case SDL_CONTROLLERDEVICEADDED:
          if (!pad_) OpenController(e.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          // Unplugged: the next controller still there takes its place.
          if (pad_ && e.cdevice.which == padId_) {
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
            for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
              if (SDL_JoystickGetDeviceInstanceID(i) != padId_) OpenController(i);
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) Pressed(key::kLeftMouse);
          if (e.button.button == SDL_BUTTON_RIGHT) Pressed(key::kRightMouse);
          if (e.button.button == SDL_BUTTON_MIDDLE) Pressed(key::kMiddleMouse);
          break;
        case SDL_KEYDOWN: {
          int vk = VirtualKeyOf(e.key.keysym.scancode);
          const bool press = vk != 0 && !e.key.repeat;
          bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
          if (alt) {
            // Alt combinations are system keys: Alt+F4 closes the window, others do nothing.
            if (press) {
              Pressed(vk);
              Pressed(MessageCodeOf(vk));
            }
            if (vk == key::kF4) Destroy();
            if (vk == key::kEnter && !e.key.repeat) Push(kMsgSysKeyDown, static_cast<uint64_t>(vk));
            break;
          }
          if (vk == 0) break;
          Push(kMsgKeyDown, static_cast<uint64_t>(MessageCodeOf(vk)), press ? vk : 0);
          // Control characters that text input does not deliver.
          if (vk == key::kBackspace || vk == key::kTab || vk == key::kEnter || vk == key::kEscape)
            Push(kMsgChar, static_cast<uint64_t>(vk));
          break;
        }
        case SDL_KEYUP: {
          int vk = VirtualKeyOf(e.key.keysym.scancode);
          if (vk != 0) Push(kMsgKeyUp, static_cast<uint64_t>(MessageCodeOf(vk)));
          break;
        }
        case SDL_TEXTINPUT:
          // The game's text is single-byte: one character message per character.
          for (char c : Utf8ToCp1252(e.text.text))
            Push(kMsgChar, static_cast<uint64_t>(static_cast<unsigned char>(c)));
          break;
        case SDL_MOUSEMOTION:
          if (!focused_) break;
          motion_.dx += e.motion.xrel;
          motion_.dy += e.motion.yrel;
          break;
        case SDL_MOUSEWHEEL: {
          if (!focused_) break;
          int y = e.wheel.y;
          if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
          motion_.wheel += y * 120;
          break;
        }
        default:
          break;
      }
    }
    // A window destroyed from outside ends the game as a close does.
    if (X11WindowGone()) Destroy();
  }

  void OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    pad_ = SDL_GameControllerOpen(deviceIndex);
    if (pad_) padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
  }

  void Push(uint32_t message, uint64_t wParam, int pressVk = 0) {
    queue_.push_back(Queued{Message{message, wParam, 0}, pressVk});
  }

  void Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    destroyPending_ = true;
  }

  void Pressed(int code) {
    if (code > 0 && code < kCodes) pressed_[static_cast<size_t>(code)] = true;
  }
  void Unpressed(int code) {
    if (code > 0 && code < kCodes) pressed_[static_cast<size_t>(code)] = false;
  }

  // The presses of the drain that ends now are what the frame after it sees; older ones expire.
  void EndDrain() {
    latched_ = pressed_;
    pressed_.reset();
  }

  std::chrono::steady_clock::time_point start_;
  SDL_Window* window_ = nullptr;
  // A waiting message, and for a key-down that is a new press the key it presses.
  struct Queued {
    Message message;
    int pressVk = 0;
  };
  std::deque<Queued> queue_;
  int lastPressVk_ = 0;  // the key pressed by the key-down handed out last, or 0
  bool destroyPending_ = false;
  bool quitPending_ = false;
  int quitCode_ = 0;
  bool quitHandedOut_ = false;
  static constexpr Uint32 kWaitStepMs = 10;
  static constexpr int kCodes = 256;  // virtual-key codes, mouse buttons included
  std::bitset<kCodes> pressed_;       // went down during the drain in progress
  std::bitset<kCodes> latched_;       // went down during the last drain and not yet asked for
  MouseMotion motion_;
  bool focused_ = true;
  bool destroyed_ = false;
  // The back buffer Present stretches over the window: the window's configured size, then the
  // device's.
  int bufferWidth_ = 0, bufferHeight_ = 0;
  SDL_GameController* pad_ = nullptr;  // the controller the game reads
  SDL_JoystickID padId_ = -1;
  WindowParams windowed_;  // the window as made, which leaving full screen restores
  bool fullscreen_ = false;
  bool captured_ = false;
  int capturedX_ = 0, capturedY_ = 0;  // window pixels where the cursor was captured
};

// Starts SDL's subsystems; false, after saying why and stopping SDL, when they cannot start.
bool StartSdl(Uint32 subsystems) {
  if (SDL_InitSubSystem(subsystems) == 0) return true;
  std::fprintf(stderr, "Cinder Hollow: cannot start the video system: %s\n", SDL_GetError());
  SDL_Quit();
  return false;
}

// A closed terminal (SIGHUP) ends the game as SIGTERM does: SDL's own handler of SIGTERM turns
// it into the quit message, and the game shuts down in order. (raise is safe in a handler.)
void OnHangUp(int) {
  std::raise(SIGTERM);
}

// True when the environment variable holds a value.
bool HasValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

bool OnOffscreenDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") == 0;
}

}  // namespace

std::unique_ptr<Platform> CreateDesktopPlatform() {
  // A connection the other end has closed (an X server that resets a connection it cannot take
  // yet, or one that went away) is reported by the call that writes to it, and then by the
  // game's own messages: by default that write would end the process at once, without a word.
  std::signal(SIGPIPE, SIG_IGN);
  if (!StartSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) return nullptr;
  std::signal(SIGHUP, OnHangUp);
  // When no display answers, SDL falls back on its offscreen driver, and the game would run
  // without a window, unseen, until killed. A driver without a window is taken only when asked
  // for by name.
  if (!std::getenv("SDL_VIDEODRIVER")) {
    // An X server busy with other clients' connections turns one away for a moment ("Resource
    // temporarily unavailable", or the connection reset): a display that is named is asked again
    // a few times, over about a second and a half, before the game says that none answers.
    const bool displayNamed = HasValue("DISPLAY") || HasValue("WAYLAND_DISPLAY");
    for (int delayMs = 50; displayNamed && OnOffscreenDriver() && delayMs <= 800; delayMs *= 2) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_Delay(delayMs);
      if (!StartSdl(SDL_INIT_VIDEO)) return nullptr;
    }
    if (OnOffscreenDriver()) {
      std::fprintf(stderr,
                   "Cinder Hollow: no display to open the window on (DISPLAY or WAYLAND_DISPLAY "
                   "names none that answers); SDL_VIDEODRIVER chooses a video driver by name\n");
      SDL_Quit();
      return nullptr;
    }
  }
  return std::make_unique<DesktopPlatform>();
}

std::string ExecutableFolder() {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::string folder(base);
  SDL_free(base);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
