// The seam between the game and the machine it runs on: window and messages, key state, cursor,
// relative mouse motion, clocks, system figures, and the factories of the graphics device and the
// audio engine. The desktop backend implements it over SDL2; the scripted platform implements it
// for tests and replays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/keys.h"

class GraphicsDevice;
struct DeviceParams;
class AudioEngine;
struct Image;

struct WindowParams {
  const char* title = "";
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;
  // A normal window: a title bar, movable and resizable, the picture shown at its own aspect
  // inside it (letterboxed; see LetterboxRect). Otherwise a popup without a frame, the picture
  // stretched over it.
  bool framed = false;
};

// Relative mouse motion since the previous read, in the game's units (one wheel notch = 120).
struct MouseMotion {
  int32_t dx = 0, dy = 0, wheel = 0;
};

// Processor times in 100-nanosecond units: the whole system's (all processors; kernel time
// includes idle time) and this process's.
struct CpuTimes {
  uint64_t systemIdle = 0, systemKernel = 0, systemUser = 0;
  uint64_t processKernel = 0, processUser = 0;
};

// A game controller's state: sticks -1..1 (right and down positive), triggers 0..1, buttons as
// bits of GamepadButton.
enum GamepadButton : uint32_t {
  kPadA = 1u << 0,
  kPadB = 1u << 1,
  kPadBack = 1u << 2,
  kPadStart = 1u << 3,
  kPadLeftStick = 1u << 4,
  kPadLeftShoulder = 1u << 5,
  kPadRightShoulder = 1u << 6,
  kPadUp = 1u << 7,
  kPadDown = 1u << 8,
  kPadLeft = 1u << 9,
  kPadRight = 1u << 10,
};
struct GamepadState {
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  float leftTrigger = 0, rightTrigger = 0;
  uint32_t buttons = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Window.
  virtual bool CreateMainWindow(const WindowParams& params) = 0;
  virtual void DesktopSize(int* width, int* height) = 0;

  // Messages. Removes the next waiting message; false when the queue is empty. A key-down is
  // followed by its character message within the same drain.
  virtual bool PeekMessage(Message* out) = 0;
  virtual void PostQuitMessage(int exitCode) = 0;
  // Whether anything of the window can be seen (false while it is hidden or minimised), and a
  // wait of at most timeoutMs for the next message while it cannot.
  virtual bool WindowShown() { return true; }
  virtual void WaitForMessage(int /*timeoutMs*/) {}

  // Whether the window has the keyboard focus.
  virtual bool WindowFocused() { return true; }
  // Switches the window between full screen (the desktop's size) and the window it was made as;
  // false when the window cannot switch. The back buffer keeps its size and is stretched.
  virtual bool SetFullscreen(bool on) {
    (void)on;
    return false;
  }
  // The refresh rate of the display the window is on, frames a second (0 when unknown).
  virtual int DisplayRefreshHz() { return 0; }

  // Keys and cursor: held state of a virtual key (mouse buttons 1, 2, 4 included) now, and the
  // cursor in client pixels.
  virtual bool IsKeyHeld(int virtualKey) = 0;
  virtual void CursorPosition(int* x, int* y) = 0;
  // The key-down message just handed out (message code virtualKey) was taken as text (the
  // console line): the key answers held only while it really is, not through a platform that
  // keeps short presses for the next query.
  virtual void KeyPressTaken(int /*virtualKey*/) {}

  // The game controller plugged in first that is still there (controllers come and go while the
  // game runs); false, leaving *out alone, while there is none.
  virtual bool ReadGamepad(GamepadState* out) {
    (void)out;
    return false;
  }

  // Mouse device: captured (cursor hidden and still, only relative motion) or free. Reading
  // returns false, leaving *out alone, when the window does not have the focus.
  virtual void SetMouseCaptured(bool captured) = 0;
  virtual bool ReadMouseMotion(MouseMotion* out) = 0;

  // Clocks: milliseconds of wall-clock time since start; tick count in milliseconds.
  virtual int32_t ClockMs() = 0;
  virtual uint64_t TickCountMs() = 0;
  // A finer wall clock for pacing frames, microseconds, and a sleep of about that many (at most
  // a fraction of a millisecond late). The default clock is ClockMs's; the default sleep none.
  virtual int64_t ClockMicroseconds() { return static_cast<int64_t>(ClockMs()) * 1000; }
  virtual void SleepMicroseconds(int64_t us) { (void)us; }

  // System figures.
  virtual uint64_t TotalPhysicalBytes() = 0;
  virtual uint32_t WorkingSetBytes() = 0;
  virtual bool ReadCpuTimes(CpuTimes* out) = 0;

  // Images: decodes the bytes of a PNG file into *out. False, with *out empty and *error saying
  // why (without the file's name), for bytes that are no usable PNG.
  virtual bool DecodePng(const uint8_t* bytes, size_t size, Image* out, std::string* error) = 0;

  // Factories. Either may return null when the machine cannot provide one.
  virtual std::unique_ptr<GraphicsDevice> CreateGraphicsDevice(const DeviceParams& params) = 0;
  virtual std::unique_ptr<AudioEngine> CreateAudioEngine() = 0;
};

// Turns a cursor position in window pixels into back-buffer pixels, for a back buffer that is
// stretched over the whole window (a full-screen window of the desktop's size showing a back
// buffer of the configured size; a window smaller than the smallest back buffer, which is shown
// scaled down). Unchanged when the sizes agree or either is unknown.
void WindowToBackBuffer(int windowWidth, int windowHeight, int bufferWidth, int bufferHeight,
                        int* x, int* y);

// Where a window of width x height asked for at (*x, *y) goes so that it fits on the desktop:
// moved left and up as far as it must, never past the desktop's top-left corner. Unchanged when
// it fits or the desktop's size is unknown (0).
void FitWindowOnDesktop(int desktopWidth, int desktopHeight, int width, int height, int* x, int* y);

// The part of a window a back buffer is shown in at its own aspect: as large as fits, centred,
// the rest of the window black.
struct ShownRect {
  int x = 0, y = 0, width = 0, height = 0;
};
ShownRect LetterboxRect(int windowWidth, int windowHeight, int bufferWidth, int bufferHeight);
// WindowToBackBuffer for a letterboxed picture: through the shown rectangle (a point on the black
// bars maps beyond the back buffer's edges).
void WindowToLetterboxedBackBuffer(int windowWidth, int windowHeight, int bufferWidth,
                                   int bufferHeight, int* x, int* y);

// The platform the game runs on; set once before the game starts.
Platform& CurrentPlatform();
void SetCurrentPlatform(Platform* platform);
