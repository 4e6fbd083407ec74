#include "app/game_main.h"

#include <algorithm>
#include <cstdio>

#include "app/frame.h"
#include "app/reset_game.h"
#include "app/startup.h"
#include "console/console.h"
#include "content/setup.h"
#include "content/sounds.h"
#include "platform/assets.h"
#include "platform/content_budget.h"
#include "platform/frame_pacer.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "saves/screenshot.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/log.h"
#include "state/settings.h"
#include "state/sound.h"
#include "ui/pad_focus.h"
#include "ui/settings_page.h"

namespace {
Message lastMessage;  // the last message removed from the queue; starts cleared

FramePacer framePacer;
RetraceCheck retraceCheck;
bool swapIntervalOn = false;  // the device waits for the retrace at Present

int RefreshHz() {
  const int hz = CurrentPlatform().DisplayRefreshHz();
  return hz > 0 ? hz : 60;
}

// A paused game, an open menu and a window in the background are idle.
bool GameIdle() {
  return GameState.pauseOpen || GameState.menuOpen || !CurrentPlatform().WindowFocused();
}

// Waits after a presented frame as the frame limit says.
void PaceFrame() {
  if (frameLimit == 0) return;
  Platform& platform = CurrentPlatform();
  const int64_t now = platform.ClockMicroseconds();
  const bool idle = GameIdle();
  int fps = frameLimit;
  if (frameLimit < 0) {
    if (swapIntervalOn && !idle) retraceCheck.Frame(now, RefreshHz());
    if (idle) retraceCheck.Interrupt();
    fps = swapIntervalOn && retraceCheck.Paces() ? 0 : RefreshHz();
  }
  if (idle) fps = fps == 0 ? kIdleFrameLimit : std::min(fps, kIdleFrameLimit);
  platform.SleepMicroseconds(framePacer.WaitAfterFrame(now, fps));
}
}  // namespace

void ApplyFrameLimit() {
  if (!graphicsDevice) return;
  if (frameLimit == -1)
    swapIntervalOn = graphicsDevice->SetSwapInterval(1);
  else if (swapIntervalOn)
    swapIntervalOn = !graphicsDevice->SetSwapInterval(0);
  retraceCheck.Restart();
}

void ToggleFullscreen() {
  if (CurrentPlatform().SetFullscreen(!fullscreen)) fullscreen = !fullscreen;
}

void OnFocusLost() {
  if (!pauseOnFocusLoss || GameState.gamePhase != PhaseFiring) return;
  if (GameState.pauseOpen || GameState.menuOpen || GameState.consoleOpen) return;
  SetCursorFree(true);
  GameState.pauseOpen = true;
}

KeyRoute RouteKeyDown(int vk) {
  if (vk == key::kShift) return KeyRoute::Shift;
  if (vk == key::kEscape) return KeyRoute::Escape;
  if (vk >= key::kF6 && vk <= key::kF9) return KeyRoute::Reserved;
  if (vk == key::kF11) return KeyRoute::Fullscreen;
  if (vk == key::kF12) return KeyRoute::Screenshot;
  if (vk == key::kBackslash) return KeyRoute::OpenConsole;
  return KeyRoute::Console;
}

int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
  (void)lParam;
  switch (message) {
    case kMsgDestroy:
      CurrentPlatform().PostQuitMessage(0);
      return 0;
    case kMsgKeyDown: {
      int vk = static_cast<int>(wParam);
      // A key row of the Settings page waiting for its key takes the next one, Escape included.
      if (SettingsPageKey(vk)) break;
      switch (RouteKeyDown(vk)) {
        case KeyRoute::Shift:
          FrameInput.shiftDown = true;
          break;
        case KeyRoute::Escape:
          OnEscapeKey();
          break;
        case KeyRoute::Reserved:
          break;
        case KeyRoute::Fullscreen:
          ToggleFullscreen();
          break;
        case KeyRoute::Screenshot:
          RequestScreenshot();
          break;
        case KeyRoute::OpenConsole:
          OpenConsole();
          break;
        case KeyRoute::Console:
          // A key typed into the console line is the line's: a short press of it must not
          // reach the game's polled keys (E, the arrows, Ctrl) once Enter has closed the line.
          if (GameState.consoleOpen) CurrentPlatform().KeyPressTaken(vk);
          ConsoleKeyDown(vk);
          break;
      }
      break;
    }
    case kMsgSysKeyDown:
      if (static_cast<int>(wParam) == key::kEnter) ToggleFullscreen();
      break;
    case kMsgKillFocus:
      OnFocusLost();
      break;
    case kMsgKeyUp:
      if (static_cast<int>(wParam) == key::kShift) FrameInput.shiftDown = false;
      break;
    case kMsgChar:
      if (GameState.consoleOpen) ConsoleChar(static_cast<int>(wParam & 0xFF));
      break;
    default:
      break;
  }
  return 0;
}

bool GameStartup() {
  lastMessage = Message{};
  ResetGame();
  LoadSettings();
  if (logEnabled) LogOpen(kLogPath);
  // The content's files and the sounds are read and decoded on worker threads while the window
  // and the device are made; the content set-up and LoadSounds take them in their own order.
  // Whatever was not taken is dropped once the start-up ends, whichever way.
  std::vector<std::string> aheadPaths = ContentFilePaths();
  for (std::string& path : SoundFilePaths()) aheadPaths.push_back(std::move(path));
  DecodeAhead(aheadPaths, kTextureBudgetBytes);
  struct Finish {
    ~Finish() { FinishDecodingAhead(); }
  } finish;
  WindowParams window;
  window.title = "Cinder Hollow";
  window.width = screenWidth;
  window.height = screenHeight;
  // At (50, 20), or, for a window that would hang off the desktop there, where it fits.
  window.x = 50;
  window.y = 20;
  int desktopWidth = 0, desktopHeight = 0;
  CurrentPlatform().DesktopSize(&desktopWidth, &desktopHeight);
  FitWindowOnDesktop(desktopWidth, desktopHeight, window.width, window.height, &window.x,
                     &window.y);
  window.fullscreen = fullscreen;
  window.framed = windowFrame;
  if (!CurrentPlatform().CreateMainWindow(window)) {
    std::fprintf(stderr, "Cinder Hollow: no window could be opened\n");
    LogClose();
    return false;
  }
  LogWrite("windows\n");
  if (!InitGraphics()) {
    std::fprintf(stderr, "Cinder Hollow: no graphics device (OpenGL 3.3) could be created\n");
    ReleaseResources();
    LogClose();
    return false;
  }
  LogWrite("D3D\n");
  ApplyFrameLimit();
  InitInput();
  LogWrite("DInput\n");
  LoadSounds();
  LogWrite("sounds\n");
  CreateFonts();
  LogWrite("fonts\n");
  return true;
}

bool RunLoopPass() {
  Platform& platform = CurrentPlatform();
  Message message;
  while (platform.PeekMessage(&message)) {
    lastMessage = message;
    WindowProc(message.message, message.wParam, message.lParam);
  }
  if (lastMessage.message == kMsgQuit) return false;
  // Frames nobody can see are not drawn: a hidden or minimised window waits for its messages.
  if (!platform.WindowShown()) {
    PauseFrameClock();
    platform.WaitForMessage(kHiddenWaitMs);
    return true;
  }
  ResumeFrameClock();
  ReadMouseDevice();
  // The controller's Start is the Escape key; so is B on the screens with buttons (a menu open,
  // the workshop), where it goes back a level. A key row waiting for its key is cancelled.
  if (PadPressed(kPadStart)) OnEscapeKey();
  if (PadPressed(kPadB) &&
      (GameState.pauseOpen || GameState.menuOpen || GameState.gamePhase == PhaseWorkshop) &&
      !PadFocusLetGo() && !SettingsPageKey(key::kEscape))
    OnEscapeKey();
  RunFrame();
  TakeRequestedScreenshot();
  PaceFrame();
  return true;
}

int GameShutdown() {
  ReleaseResources();
  ReleaseInput();
  if (logEnabled) LogClose();
  // Destroying the window posts a quit with 0, which becomes the exit code here; a failed start-up
  // gives 1 instead.
  return static_cast<int>(lastMessage.wParam);
}

int GameMain() {
  if (!GameStartup()) return 1;
  while (RunLoopPass()) {
  }
  return GameShutdown();
}
