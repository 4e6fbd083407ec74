/*
 * Moves a controller focus among the enabled buttons a screen tests in a frame. BeginPadFocusFrame
 * comes first, then the button tests fill the list through PadPressesButton, and DrawPadFocus
 * comes last to move and outline the focus. An A press therefore acts on the button focused at the
 * end of the previous frame. Rows are kept and compared by address, so they must stay in place
 * between frames.
 */
#include "ui/pad_focus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/input.h"
#include "ui/button.h"
#include "ui/widgets.h"

namespace {

struct PadFocus {
  bool shown = false;            // the D-pad was used since the cursor last moved
  bool screenKeepsDpad = false;  // this frame's screen on top uses the D-pad itself
  bool dpadTaken = false;        // on such a screen, A gave the D-pad to the focus
  bool pressNow = false;         // A went down this frame with a button focused
  const ScreenButton* focused = nullptr;
  std::vector<const ScreenButton*> tested;  // this frame's enabled buttons, in their test order
  int32_t cursorX = 0, cursorY = 0;
  bool cursorKnown = false;
};
PadFocus pad;

struct Centre {
  float x, y;
};
Centre CentreOf(const ScreenButton& row) {
  const Button& b = row.button;
  // A button's y is its bottom edge and y grows downwards, so y 120 with height 100 has its centre
  // at 70.
  return {b.x + static_cast<float>(b.width) / 2, b.y - static_cast<float>(b.height) / 2};
}

}  // namespace

// The from button must be in the list, which also keeps the list from being empty for the modulo
// below.
const ScreenButton* PadFocusStep(std::span<const ScreenButton* const> all, const ScreenButton* from,
                                 float dirX, float dirY) {
  const Centre c = CentreOf(*from);
  const ScreenButton* best = nullptr;
  float bestScore = 0;
  for (const ScreenButton* row : all) {
    if (row == from) continue;
    const Centre o = CentreOf(*row);
    const float dx = o.x - c.x, dy = o.y - c.y;
    const float along = dx * dirX + dy * dirY;
    if (along < 1.0f) continue;
    // Sideways distance counts double and the lowest score wins: 100 ahead and 10 aside scores
    // 120, beating 80 ahead and 30 aside at 140. On a tie the button tested first stays.
    const float score = along + 2.0f * std::fabs(dx * dirY - dy * dirX);
    if (!best || score < bestScore) best = row, bestScore = score;
  }
  if (best) return best;
  // With nothing ahead, the focus wraps through the buttons sorted top to bottom, then left to
  // right.
  std::vector<const ScreenButton*> reading(all.begin(), all.end());
  std::stable_sort(reading.begin(), reading.end(),
                   [](const ScreenButton* a, const ScreenButton* b) {
                     const Centre ca = CentreOf(*a), cb = CentreOf(*b);
                     return ca.y != cb.y ? ca.y < cb.y : ca.x < cb.x;
                   });
  const size_t at =
      static_cast<size_t>(std::find(reading.begin(), reading.end(), from) - reading.begin());
  const size_t n = reading.size();
  const bool forward = dirX + dirY > 0;
  // Adding n first keeps the unsigned index from going below zero: stepping back from 0 of 3 gives
  // 2.
  return reading[forward ? (at + 1) % n : (at + n - 1) % n];
}

void BeginPadFocusFrame() {
  const bool moved =
      pad.cursorKnown && (FrameInput.cursorX != pad.cursorX || FrameInput.cursorY != pad.cursorY);
  pad.cursorX = FrameInput.cursorX, pad.cursorY = FrameInput.cursorY;
  pad.cursorKnown = true;
  // The focused button is remembered, so on an ordinary screen the next D-pad press shows it again
  // where it was.
  if (moved) pad.shown = pad.dpadTaken = false;
  pad.pressNow = pad.shown && pad.focused && PadPressed(kPadA);
  pad.screenKeepsDpad = false;
  pad.tested.clear();
}

void TakePadFocus() {
  // Only buttons tested after this call can take the focus. It also cancels KeepDpadForScreen,
  // which must therefore come later in the frame.
  pad.tested.clear();
  pad.screenKeepsDpad = false;
}

void KeepDpadForScreen() {
  pad.screenKeepsDpad = true;
}

bool PadFocusLetGo() {
  if (!pad.screenKeepsDpad || !pad.dpadTaken) return false;
  pad.dpadTaken = false;
  pad.focused = nullptr;
  FrameInput.dpadForMenus = false;
  return true;
}

bool PadPressesButton(const ScreenButton& row) {
  if (!row.button.enabled) return false;
  pad.tested.push_back(&row);
  if (!pad.pressNow || &row != pad.focused) return false;
  // Uses the press up, so one A press clicks once even if the row is tested again.
  pad.pressNow = false;
  return true;
}

void DrawPadFocus() {
  const bool here =
      std::find(pad.tested.begin(), pad.tested.end(), pad.focused) != pad.tested.end();
  // A focused button that was disabled or not tested this frame loses the focus.
  if (!here) pad.focused = nullptr;
  FrameInput.dpadForMenus = false;
  if (pad.tested.empty()) return;
  if (pad.screenKeepsDpad) {
    // A asks for the focus; the press itself presses nothing.
    if (!pad.dpadTaken && PadPressed(kPadA)) {
      pad.dpadTaken = pad.shown = true;
      pad.focused = nullptr;
    }
    if (!pad.dpadTaken) {
      pad.focused = nullptr;
      return;
    }
  } else {
    // Cleared here so that a later screen that keeps the D-pad starts out holding it.
    pad.dpadTaken = false;
  }
  FrameInput.dpadForMenus = true;
  const struct {
    GamepadButton button;
    float x, y;
  } ways[] = {{kPadUp, 0, -1}, {kPadDown, 0, 1}, {kPadLeft, -1, 0}, {kPadRight, 1, 0}};
  for (const auto& way : ways) {
    if (!PadPressed(way.button)) continue;
    // The first press shows the focus where it is (or on the screen's first button).
    if (pad.shown && pad.focused) pad.focused = PadFocusStep(pad.tested, pad.focused, way.x, way.y);
    pad.shown = true;
    // One step per frame: with Up and Right pressed together, Up wins.
    break;
  }
  if (!pad.shown) return;
  // A screen that has just come up is focused on its first button.
  if (!pad.focused) pad.focused = pad.tested.front();
  const Button& b = pad.focused->button;
  constexpr int32_t out = kPadFocusGap + kPadFocusWidth / 2;
  DrawRectOutline(b.x - out, b.y + out, b.width + 2 * out, b.height + 2 * out, kPadFocusWidth,
                  ArgbToColour(kPadFocusColour));
}

// The span views the live list, so it lasts only until the list next changes.
std::span<const ScreenButton* const> PadFocusButtons() {
  return pad.tested;
}

bool PadFocuses(const ScreenButton& row) {
  return pad.shown && pad.focused == &row;
}

const ScreenButton* PadFocusedButton() {
  return pad.shown ? pad.focused : nullptr;
}

void ResetPadFocus() {
  pad = PadFocus{};
}
