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
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/log.h"
#include "state/settings.h"
#include "state/sound.h"

namespace {
Message lastMessage;  // the last message removed from the queue; starts cleared
}

KeyRoute RouteKeyDown(int vk) {
  if (vk == key::kShift) return KeyRoute::Shift;
  if (vk == key::kEscape) return KeyRoute::Escape;
  if (vk >= key::kF6 && vk <= key::kF9) return KeyRoute::Reserved;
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
      switch (RouteKeyDown(vk)) {
        case KeyRoute::Shift:
          FrameInput.shiftDown = true;
          break;
        case KeyRoute::Escape:
          OnEscapeKey();
          break;
        case KeyRoute::Reserved:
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

int WindowPlace(int wanted, int size, int desktop) {
  if (desktop <= 0 || wanted + size <= desktop) return wanted;
  return std::max(desktop - size, 0);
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
  int desktopWidth = 0, desktopHeight = 0;
  CurrentPlatform().DesktopSize(&desktopWidth, &desktopHeight);
  window.x = WindowPlace(50, window.width, desktopWidth);
  window.y = WindowPlace(20, window.height, desktopHeight);
  window.fullscreen = fullscreen;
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
  RunFrame();
  return true;
}

int GameShutdown() {
  ReleaseResources();
  ReleaseInput();
  if (logEnabled) LogClose();
  return static_cast<int>(lastMessage.wParam);
}

int GameMain() {
  if (!GameStartup()) return 1;
  while (RunLoopPass()) {
  }
  return GameShutdown();
}
