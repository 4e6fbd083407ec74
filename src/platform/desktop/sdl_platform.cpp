// The desktop platform over SDL2: window, messages with the game's virtual-key codes, key state,
// cursor, relative mouse motion, clocks.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/gfx.h"
#include "platform/sound_engine.h"

namespace {

// Virtual-key code of a physical key (by its US-layout position), 0 when the game has none.
int VirtualKeyOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return key::kF1 + (sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_RETURN:
      return key::kEnter;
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

// The code a key message carries: both Shift keys as Shift, both Ctrl keys as Ctrl, Alt as Alt.
int MessageCodeOf(int vk) {
  if (vk == key::kLeftShift || vk == key::kRightShift) return key::kShift;
  if (vk == key::kLeftControl || vk == key::kRightControl) return key::kControl;
  if (vk == 0xA4 || vk == 0xA5) return key::kAlt;
  return vk;
}

class DesktopPlatform : public Platform {
 public:
  DesktopPlatform() : start_(std::chrono::steady_clock::now()) {}
  ~DesktopPlatform() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool CreateMainWindow(const WindowParams& params) override {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
    if (params.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow(params.title, params.x, params.y, params.width, params.height, flags);
    if (!window_) {
      std::fprintf(stderr, "Cinder Hollow: cannot create the window: %s\n", SDL_GetError());
      return false;
    }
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

  bool PeekMessage(Message* out) override {
    if (queue_.empty()) Pump();
    if (queue_.empty()) return false;
    *out = queue_.front();
    queue_.pop_front();
    return true;
  }

  void PostQuitMessage(int exitCode) override {
    queue_.push_back(Message{kMsgQuit, static_cast<uint64_t>(static_cast<uint32_t>(exitCode)), 0});
  }

  bool IsKeyHeld(int vk) override {
    if (vk == key::kLeftMouse || vk == key::kRightMouse || vk == key::kMiddleMouse) {
      Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
      if (vk == key::kLeftMouse) return buttons & SDL_BUTTON_LMASK;
      if (vk == key::kRightMouse) return buttons & SDL_BUTTON_RMASK;
      return buttons & SDL_BUTTON_MMASK;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int sc = 0; sc < count; ++sc) {
      if (!state[sc]) continue;
      int code = VirtualKeyOf(static_cast<SDL_Scancode>(sc));
      if (code == vk || (code != 0 && MessageCodeOf(code) == vk)) return true;
    }
    return false;
  }

  void CursorPosition(int* x, int* y) override { SDL_GetMouseState(x, y); }

  void SetMouseCaptured(bool captured) override {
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
  uint64_t TotalPhysicalBytes() override { return ReadTotalPhysicalBytes(); }
  uint32_t WorkingSetBytes() override { return ReadWorkingSetBytes(); }
  bool ReadCpuTimes(CpuTimes* out) override { return ReadSystemCpuTimes(out); }

  std::unique_ptr<GraphicsDevice> CreateGraphicsDevice(const DeviceParams& params) override {
    return CreateGlDevice(window_, params);
  }
  std::unique_ptr<AudioEngine> CreateAudioEngine() override { return CreateSdlAudioEngine(); }

 private:
  // Moves every waiting SDL event into the message queue.
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          Destroy();
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) Destroy();
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
          break;
        case SDL_KEYDOWN: {
          int vk = VirtualKeyOf(e.key.keysym.scancode);
          bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
          if (alt) {
            // Alt combinations are system keys: Alt+F4 closes the window, others do nothing.
            if (vk == key::kF1 + 3) Destroy();
            break;
          }
          if (vk == 0) break;
          Push(kMsgKeyDown, static_cast<uint64_t>(MessageCodeOf(vk)));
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
          for (const char* c = e.text.text; *c; ++c)
            Push(kMsgChar, static_cast<uint64_t>(static_cast<unsigned char>(*c)));
          break;
        case SDL_MOUSEMOTION:
          motion_.dx += e.motion.xrel;
          motion_.dy += e.motion.yrel;
          break;
        case SDL_MOUSEWHEEL: {
          int y = e.wheel.y;
          if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
          motion_.wheel += y * 120;
          break;
        }
        default:
          break;
      }
    }
  }

  void Push(uint32_t message, uint64_t wParam) { queue_.push_back(Message{message, wParam, 0}); }

  void Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    Push(kMsgDestroy, 0);
  }

  std::chrono::steady_clock::time_point start_;
  SDL_Window* window_ = nullptr;
  std::deque<Message> queue_;
  MouseMotion motion_;
  bool focused_ = true;
  bool destroyed_ = false;
};

}  // namespace

std::unique_ptr<Platform> CreateDesktopPlatform() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "Cinder Hollow: cannot start the video system: %s\n", SDL_GetError());
    return nullptr;
  }
  return std::make_unique<DesktopPlatform>();
}
