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

std::string consoleLine;
int32_t caretPos = 0;
std::vector<std::string> consoleHistory;
int32_t historyCount = 0;
int32_t historyCursor = 0;
int32_t caretBlinkCounter = 0;
bool caretVisible = false;
float consoleReplyMs = 0;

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
  fontSmall->DrawText(shown.data(), static_cast<int>(shown.size()), &rect,
                      kTextNoClip | kTextSingleLine, colour);
}

// The caret is an index into the line; it never leaves 0..length.
int32_t LineLength() {
  return static_cast<int32_t>(consoleLine.size());
}

// After Enter or Escape: the cursor is captured again when the firing phase has no menu open.
void CloseConsole() {
  GameState.consoleOpen = false;
  caretPos = 0;
  if (GameState.gamePhase != PhaseWorkshop && !GameState.pauseOpen && !GameState.menuOpen)
    SetCursorFree(false);
}

void RunLine() {
  if (consoleHistory.size() >= kMaxConsoleHistory)
    consoleHistory.erase(consoleHistory.begin(),
                         consoleHistory.end() - static_cast<ptrdiff_t>(kMaxConsoleHistory - 1));
  consoleHistory.push_back(consoleLine);
  RunConsoleCommand(consoleLine);
  // Enter closes the console: the reply of an unknown command stays a while to be read.
  consoleReplyMs = consoleReplyPending ? kConsoleReplyShownMs : 0.0f;
  consoleLine.clear();
  historyCount = static_cast<int32_t>(std::min<size_t>(consoleHistory.size(), INT32_MAX));
  historyCursor = historyCount;
  CloseConsole();
}

void RecallHistory() {
  caretPos = 0;
  if (historyCount <= 0) return;
  if (historyCursor > 0)
    --historyCursor;
  else
    historyCursor = historyCount - 1;
  consoleLine = consoleHistory.at(static_cast<size_t>(historyCursor));
  caretPos = LineLength();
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
      if (caretPos > 0) --caretPos;
      break;
    case key::kRight:
      if (caretPos < LineLength()) ++caretPos;
      break;
    case key::kUp:
      RecallHistory();
      break;
    case key::kDelete:
      if (FrameInput.shiftDown) {
        consoleLine.clear();
        caretPos = 0;
      } else if (caretPos < LineLength()) {
        consoleLine.erase(static_cast<size_t>(caretPos), 1);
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
      if (caretPos > 0) {
        consoleLine.erase(static_cast<size_t>(caretPos - 1), 1);
        --caretPos;
      }
      break;
    case 13:  // Enter
      RunLine();
      break;
    case 27:  // Escape
      consoleLine.clear();
      CloseConsole();
      break;
    default:
      if (consoleLine.size() >= kMaxConsoleLine) break;
      consoleLine.insert(consoleLine.begin() + caretPos, static_cast<char>(character & 0xFF));
      ++caretPos;
      break;
  }
}

void DrawConsole(int width) {
  graphicsDevice->SetRenderState(RenderState::AlphaBlendEnable, 1);
  DrawPanel(10, 29, width, 20, 2, ColorF{0, 0, 0, 155.0f / 255.0f}, 0xFF000000u);

  // The texts are unclipped: their rectangles reach to the back buffer's bottom-right corner.
  if (fontSmall) {
    Rect prompt{12, 12, screenWidth, screenHeight};
    fontSmall->DrawText(">", 1, &prompt, kTextNoClip, kConsoleTextColour);
    DrawConsoleText(consoleLine, 20, 12, kConsoleTextColour);
  }

  if (++caretBlinkCounter >= kCaretBlinkFrames) {
    caretBlinkCounter = 0;
    caretVisible = !caretVisible;
  }
  if (caretVisible && fontSmall) {
    // 8 pixels per character; a caret far past the screen's edge stays there.
    int64_t x = 16 + 8 * static_cast<int64_t>(caretPos);
    Rect caret{static_cast<int>(std::min<int64_t>(x, INT32_MAX)), 12, screenWidth, screenHeight};
    fontSmall->DrawText("|", 1, &caret, kTextNoClip, kConsoleCaretColour);
  }

  DrawConsoleReply();
}

void DrawConsoleReply() {
  if (!GameState.consoleOpen) {
    if (consoleReplyMs <= 0) return;
    consoleReplyMs -= FrameStep * 10000.0f;  // the frame's milliseconds
  }
  // The reply of the last unrecognised command, on one line under the bar.
  if (consoleReplyPending && fontSmall)
    DrawConsoleText(consoleCommand + consoleArg1, 20, 32, kConsoleReplyColour);
}

void ResetConsole() {
  consoleLine.clear();
  caretPos = 0;
  consoleHistory.clear();
  historyCount = 0;
  historyCursor = 0;
  caretBlinkCounter = 0;
  caretVisible = false;
  consoleReplyMs = 0;
  ResetConsoleCommands();
}
