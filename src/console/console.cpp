#include "console/console.h"

#include <algorithm>

#include "console/commands.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "ui/widgets.h"

ConsoleData Console;

namespace {

// One line of console text from (x, y), unclipped: only the characters that start left of the
// screen's right edge, each control byte as the placeholder sign, so nothing leaves the line.
void DrawConsoleText(const std::string& text, int x, int y, uint32_t colour) {
  static std::string shown;  // kept between frames, so drawing allocates nothing
  const int64_t room = std::max<int64_t>(0, int64_t{screenWidth} - x);
  const int64_t count = std::min<int64_t>(static_cast<int64_t>(text.size()),
                                          (room + kConsoleCharWidth - 1) / kConsoleCharWidth);
  shown.assign(text, 0, static_cast<size_t>(count));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = kControlPlaceholder;
  Rect rect{x, y, screenWidth, screenHeight};
  DrawShownText(fontSmall, shown.data(), static_cast<int>(shown.size()), &rect,
                kTextNoClip | kTextSingleLine, colour);
}

// The caret is an index into the line; it never leaves 0..length.
int32_t LineLength() {
  return static_cast<int32_t>(Console.consoleLine.size());
}

// After Enter or Escape: the cursor is captured again when the firing phase has no menu open.
void CloseConsole() {
  GameState.consoleOpen = false;
  Console.caretPos = 0;
  if (GameState.gamePhase != PhaseWorkshop && !GameState.pauseOpen && !GameState.menuOpen)
    SetCursorFree(false);
}

void RunLine() {
  if (Console.consoleHistory.size() >= kMaxConsoleHistory)
    Console.consoleHistory.erase(
        Console.consoleHistory.begin(),
        Console.consoleHistory.end() - static_cast<ptrdiff_t>(kMaxConsoleHistory - 1));
  Console.consoleHistory.push_back(Console.consoleLine);
  RunConsoleCommand(Console.consoleLine);
  // Enter closes the console: the reply of an unknown command stays a while to be read.
  Console.consoleReplyMs = ConsoleCommandState.consoleReplyPending ? kConsoleReplyShownMs : 0.0f;
  Console.consoleLine.clear();
  Console.historyCount =
      static_cast<int32_t>(std::min<size_t>(Console.consoleHistory.size(), INT32_MAX));
  Console.historyCursor = Console.historyCount;
  CloseConsole();
}

void RecallHistory() {
  Console.caretPos = 0;
  if (Console.historyCount <= 0) return;
  if (Console.historyCursor > 0)
    --Console.historyCursor;
  else
    Console.historyCursor = Console.historyCount - 1;
  Console.consoleLine = Console.consoleHistory.at(static_cast<size_t>(Console.historyCursor));
  Console.caretPos = LineLength();
}

}  // namespace

void OpenConsole() {
  SetCursorFree(true);
  GameState.consoleOpen = true;
}

void ConsoleKeyDown(int virtualKey) {
  if (!GameState.consoleOpen) return;
  switch (virtualKey) {
    case key::kLeft:
      if (Console.caretPos > 0) --Console.caretPos;
      break;
    case key::kRight:
      if (Console.caretPos < LineLength()) ++Console.caretPos;
      break;
    case key::kUp:
      RecallHistory();
      break;
    case key::kDelete:
      if (FrameInput.shiftDown) {
        Console.consoleLine.clear();
        Console.caretPos = 0;
      } else if (Console.caretPos < LineLength()) {
        Console.consoleLine.erase(static_cast<size_t>(Console.caretPos), 1);
      }
      break;
    default:
      break;
  }
}

void ConsoleChar(int character) {
  if (!GameState.consoleOpen) return;
  switch (character & 0xFF) {
    case 8:  // Backspace
      if (Console.caretPos > 0) {
        Console.consoleLine.erase(static_cast<size_t>(Console.caretPos - 1), 1);
        --Console.caretPos;
      }
      break;
    case 13:  // Enter
      RunLine();
      break;
    case 27:  // Escape
      Console.consoleLine.clear();
      CloseConsole();
      break;
    default:
      if (Console.consoleLine.size() >= kMaxConsoleLine) break;
      Console.consoleLine.insert(Console.consoleLine.begin() + Console.caretPos,
                                 static_cast<char>(character & 0xFF));
      ++Console.caretPos;
      break;
  }
}

void DrawConsole(int width) {
  graphicsDevice->SetRenderState(RenderState::AlphaBlendEnable, 1);
  DrawPanel(10, 29, width, 20, 2, ColorF{0, 0, 0, 155.0f / 255.0f}, 0xFF000000u);

  // The texts are unclipped: their rectangles reach to the back buffer's bottom-right corner.
  if (fontSmall) {
    Rect prompt{12, 12, screenWidth, screenHeight};
    DrawShownText(fontSmall, ">", 1, &prompt, kTextNoClip, kConsoleTextColour);
    DrawConsoleText(Console.consoleLine, 20, 12, kConsoleTextColour);
  }

  if (++Console.caretBlinkCounter >= kCaretBlinkFrames) {
    Console.caretBlinkCounter = 0;
    Console.caretVisible = !Console.caretVisible;
  }
  if (Console.caretVisible && fontSmall) {
    // 8 pixels per character; a caret far past the screen's edge stays there.
    int64_t x = 16 + 8 * static_cast<int64_t>(Console.caretPos);
    Rect caret{static_cast<int>(std::min<int64_t>(x, INT32_MAX)), 12, screenWidth, screenHeight};
    DrawShownText(fontSmall, "|", 1, &caret, kTextNoClip, kConsoleCaretColour);
  }

  DrawConsoleReply();
}

void DrawConsoleReply() {
  if (!GameState.consoleOpen) {
    if (Console.consoleReplyMs <= 0) return;
    Console.consoleReplyMs -= FrameStep * 10000.0f;  // the frame's milliseconds
  }
  // The reply of the last unrecognised command, on one line under the bar, on a dark band like
  // the bar's: on the sky alone its colour reads at 1.2 : 1, on the band at 4 : 1.
  if (ConsoleCommandState.consoleReplyPending && fontSmall) {
    const std::string reply = ConsoleCommandState.consoleCommand + ConsoleCommandState.consoleArg1;
    const int64_t width =
        std::min<int64_t>(static_cast<int64_t>(reply.size()) * kConsoleCharWidth, screenWidth);
    DrawLine(14, 39, 26 + static_cast<int32_t>(width), 39, 17, ColorF{0, 0, 0, 155.0f / 255.0f});
    DrawConsoleText(reply, 20, 32, kConsoleReplyColour);
  }
}

void ResetConsole() {
  Console = {};
  ResetConsoleCommands();
}
