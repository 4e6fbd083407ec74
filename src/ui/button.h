// The button record (rectangle, looks and hover/press state kept between frames) and the row a
// screen declares each of its buttons with. Every button belongs to one screen, which lists its
// buttons in one table of ScreenButton rows in its own file: the name, where the set-up puts it,
// its looks, where the screen moves it each frame, its tooltip and what a click does. The content
// set-up makes and releases the buttons through the tables; the replay runner clicks them by name.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/maths.h"

class Texture;

struct Button {
  bool enabled = false;
  bool hovered = false;
  bool held = false;
  float x = 0;  // left edge
  float y = 0;  // bottom edge
  int32_t width = 0;
  int32_t height = 0;
  int32_t outlineWidth = 0;
  ColorF fillColour;
  uint32_t outlineColour = 0;
  uint32_t textColour = 0;
  std::string label;
  Texture* textures[4] = {nullptr, nullptr, nullptr, nullptr};
  float pulse = 0;
};

// The point of the screen a button's set-up rectangle is measured from: the top-left corner,
// the middle of the top edge (W/2, 0) or the centre (W/2, H/2), halves taken in whole pixels.
enum class ScreenPoint : uint8_t { TopLeft, TopCentre, Centre };

// Where the set-up puts a button: its bottom-left corner at the point plus (dx, dy), its size.
struct ButtonRect {
  ScreenPoint from = ScreenPoint::TopLeft;
  float dx = 0;
  float dy = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// How a button draws (DrawScreenButton): the flat panel with its caption; the textured look with
// the hover pulse (textures lookBase and lookBase + 1); two textures, the second while hovered;
// the four looks of an arrow (resting, disabled, hovered, held down).
enum class ButtonLook : uint8_t { Flat, Pulse, Hover, Arrow };

struct ScreenButton {
  const char* name = "";  // what replays and tests know it by ("resumeButton")
  ButtonRect rect;
  ButtonLook look = ButtonLook::Flat;
  int32_t lookBase = 0;
  bool enabled = false;  // as the set-up makes it
  const char* label = "";
  // The flat look: outline width and the colours as ARGB.
  int32_t outlineWidth = 0;
  uint32_t fillColour = 0;
  uint32_t outlineColour = 0;
  uint32_t textColour = 0;
  std::array<const char*, 4> textures = {};  // file names in the content store; null for none
  // Where the screen moves it each frame: one of the screen's own anchors (0 for none) and the
  // offset from it.
  int32_t anchor = 0;
  float dx = 0;
  float dy = 0;
  // The caption at the cursor while it is hovered ("" for its label, null for none), and the one
  // while the screen's switch is on (Shift held, the emitter on); null for the same.
  const char* tooltip = nullptr;
  const char* altTooltip = nullptr;
  void (*onClick)() = nullptr;
  Button button = {};  // its state between frames
};

// Makes a row's button from the row at the current screen size, its textures from the content
// store.
void MakeButton(ScreenButton& row);
// Draws the row's button in its look.
void DrawScreenButton(ScreenButton& row);
// The row's tooltip (the other one while alt is set), while the button is hovered and enabled.
void DrawScreenTooltip(const ScreenButton& row, bool alt = false);
// Tests the row's button for a click (or the controller's A on it while it has the focus) and,
// on one, does what the row's click does; true on a click.
bool ClickScreenButton(ScreenButton& row);
// An enabled button of the rows is under the cursor (as their last test found).
bool AnyButtonHovered(std::span<const ScreenButton> rows);
