// The game controller in the menus: the D-pad moves a focus among the enabled buttons the screen
// on top tests this frame, A presses the focused one as a click would, and the focused button is
// outlined. Nothing shows until the D-pad is used; moving the mouse hides the focus again.
#pragma once
#include <cstdint>
#include <span>

struct ScreenButton;

// The focus frame's colour (ARGB), its width and its gap outside the button's edges.
constexpr uint32_t kPadFocusColour = 0xFFFFC800u;
constexpr int32_t kPadFocusWidth = 2;
constexpr int32_t kPadFocusGap = 3;

// A new frame, after the frame's input was read: A presses the button focused at the end of the
// last frame; a cursor that moved hides the focus.
void BeginPadFocusFrame();
// A screen drawn over the ones before it this frame takes the pad: the buttons they tested are
// not the focus's any more.
void TakePadFocus();
// The screen on top uses the D-pad for its own cursors (the workshop): the focus shows among its
// buttons only once A asks for it, and then has the D-pad until B or the mouse gives it back.
void KeepDpadForScreen();
// B on such a screen while the focus has the D-pad: the focus goes and the D-pad is the
// screen's again; true when it did (B is then no Escape).
bool PadFocusLetGo();
// A button tested this frame (ClickScreenButton): enabled, it is one the focus can move to; true
// when A presses it now.
bool PadPressesButton(const ScreenButton& row);
// Once the screens are drawn: the D-pad moves the focus to the nearest of this frame's buttons
// in its direction, and the focused one gets its frame.
void DrawPadFocus();
// The button the D-pad moves to from one of the buttons in the direction (dirX, dirY), screen
// axes: the nearest whose centre lies that way, a sideways offset weighing double; where none
// does, the next (down, right) or the one before (up, left) in reading order, round the ends.
const ScreenButton* PadFocusStep(std::span<const ScreenButton* const> buttons,
                                 const ScreenButton* from, float dirX, float dirY);
// The buttons the focus moves among this frame, in their test order.
std::span<const ScreenButton* const> PadFocusButtons();
// Whether the focus shows on this button (or a place a screen keeps as one, an inventory row).
bool PadFocuses(const ScreenButton& row);
// The focused button (null while no focus shows).
const ScreenButton* PadFocusedButton();
// No focus shown (a new game, the tests).
void ResetPadFocus();
