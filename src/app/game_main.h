// The game's entry point: start-up in its fixed order, the message loop, shutdown.
#pragma once
#include <cstdint>

#include "platform/keys.h"

// Where the window procedure sends a key-down.
enum class KeyRoute { Shift, Escape, Reserved, Fullscreen, Screenshot, OpenConsole, Console };
KeyRoute RouteKeyDown(int virtualKey);

// Routes one window message (the game's window procedure).
int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);

// F11 and Alt+Enter: full screen and the window, one for the other, at once.
void ToggleFullscreen();
// The window lost the focus: with pause_on_focus_loss the firing phase pauses (the pause menu
// opens, the cursor is freed).
void OnFocusLost();
// Sets the swap interval for the frame limit (on for the display's refresh, off otherwise) and
// starts the check of whether it paces. RunLoopPass then waits after each frame as the limit
// says: frame_limit frames a second, the refresh by a timer where the swap interval does not pace
// it, and at most kIdleFrameLimit while the game is idle (paused, in a menu, in the background).
void ApplyFrameLimit();

// The whole run on the current platform; returns the exit code.
int GameMain();

// The same run in steps, for tests and replays. GameStartup returns false (after saying why on
// standard error) when no window or graphics device can be had. RunLoopPass drains the messages,
// returns false when the last one was the quit message, else reads the mouse and runs one frame;
// while the window cannot be seen it waits for a message (at most kHiddenWaitMs) instead.
constexpr int kHiddenWaitMs = 100;
bool GameStartup();
bool RunLoopPass();
int GameShutdown();
