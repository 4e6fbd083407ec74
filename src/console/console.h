// The one-line console: opening, the line editor's keys and characters, and its drawing.
//
// The console takes the keyboard while GameState.consoleOpen is set. Every character message is
// one byte of the line (any value; Tab and bytes above 127 are typed like letters); Enter runs
// the line as a command and closes the console, Escape typed as a character closes it without
// running anything. Up walks back through the lines run so far, newest first, and wraps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The console's state, with its values at start.
struct ConsoleData {
  // The line being edited (at most kMaxConsoleLine bytes) and the caret,
  // 0 <= caretPos <= its length.
  std::string consoleLine;
  int32_t caretPos = 0;
  // The lines run with Enter, oldest first: the newest kMaxConsoleHistory.
  std::vector<std::string> consoleHistory;
  // Number of history entries as of the last Enter.
  int32_t historyCount = 0;
  // The next Up recalls the entry before this index (wrapping to the newest).
  int32_t historyCursor = 0;
  // Frames since the caret last toggled, and whether it is drawn this frame.
  int32_t caretBlinkCounter = 0;
  bool caretVisible = false;
  // Milliseconds the reply of an unknown command is still shown with the console closed.
  float consoleReplyMs = 0;
};

extern ConsoleData Console;

// Frames between two toggles of the caret.
constexpr int32_t kCaretBlinkFrames = 50;
// The longest line: further characters are ignored. The most lines kept: the oldest goes first.
constexpr size_t kMaxConsoleLine = 4096;
constexpr size_t kMaxConsoleHistory = 256;
// The console's layout counts 8 pixels a character (fontSmall's cell); a control byte on the line
// is drawn as kControlPlaceholder (ui/widgets.h) in its place.
constexpr int32_t kConsoleCharWidth = 8;
// How long the reply of an unknown command stays after Enter closed the console.
constexpr float kConsoleReplyShownMs = 3000.0f;
// Colours of the prompt and line, of the caret, and of the reply under the bar.
constexpr uint32_t kConsoleTextColour = 0xFFFFC800u;
constexpr uint32_t kConsoleCaretColour = 0xFFFFA500u;
constexpr uint32_t kConsoleReplyColour = 0xFFB08C00u;

// The console key: frees the cursor and opens the console (in every game state).
void OpenConsole();
// A key-down the window procedure does not handle itself: Left, Right, Up and Delete (with
// Shift: clear the line) edit the line while the console is open; nothing else does anything.
void ConsoleKeyDown(int virtualKey);
// A character message while the console is open; the code is used as one byte.
void ConsoleChar(int character);
// The translucent bar across the top with the prompt, the line and the blinking caret, and the
// reply of the last unrecognised command under it. width is the bar's width in pixels. Only the
// part of the line that can be on the screen is laid out and drawn, on one line.
void DrawConsole(int width);
// The reply of the last unrecognised command under the bar: with the console open until the next
// line runs, and for kConsoleReplyShownMs after Enter closed it (the frame driver calls it while
// the console is closed).
void DrawConsoleReply();
// Empties the line, the history and its counters, the caret blink and the commands' state
// (done once at start-up; a second start in the same process begins as fresh as the first).
void ResetConsole();
