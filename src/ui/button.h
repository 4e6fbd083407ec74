// The button record: rectangle, looks and hover/press state kept between frames, and the buttons
// the content set-up creates.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

extern Button workshopTabButton;
extern Button inventoryTabButton;
extern Button playerUpArrow;
extern Button chestUpArrow;
extern Button playerDownArrow;
extern Button chestDownArrow;
extern Button playerSlider;
extern Button chestSlider;
extern Button removePartButton;
extern Button addPartButton;
extern Button rotateLeftButton;
extern Button rotateRightButton;
extern Button nextPartButton;
extern Button previousPartButton;
extern Button enableButton;
extern Button storeButton;
extern Button abandonButton;
extern Button lootButton;
extern Button lootAllButton;
extern Button storeAllButton;
extern Button settingsButton;
extern Button saveGameButton;
extern Button loadGameButton;
extern Button resumeButton;
extern Button quitGameButton;

// The one list of the game's buttons, each with the name the code gives it: the content set-up
// and release walk it, the replay runner clicks by it.
struct NamedButton {
  const char* name;
  Button* button;
};
std::span<const NamedButton> ButtonTable();
// The button of that name; null for a name the table does not hold.
Button* FindButton(std::string_view name);
