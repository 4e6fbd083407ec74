/*
 * Defines the game's buttons as global objects, together with one table that pairs each with its
 * name. Code can use a button directly, walk the table or look a name up, and reaches the same
 * object each way. The buttons start disabled and without a size until set-up fills them in.
 */
#include "ui/button.h"

Button workshopTabButton;
Button inventoryTabButton;
Button playerUpArrow;
Button chestUpArrow;
Button playerDownArrow;
Button chestDownArrow;
Button playerSlider;
Button chestSlider;
Button removePartButton;
Button addPartButton;
Button rotateLeftButton;
Button rotateRightButton;
Button nextPartButton;
Button previousPartButton;
Button enableButton;
Button storeButton;
Button abandonButton;
Button lootButton;
Button lootAllButton;
Button storeAllButton;
Button settingsButton;
Button saveGameButton;
Button loadGameButton;
Button resumeButton;
Button quitGameButton;

namespace {
// The rows hold addresses, not copies, and last for the whole run, so spans and pointers taken
// from here stay valid. A new button needs a row here to be found by name.
const NamedButton kButtonTable[] = {
    {"workshopTabButton", &workshopTabButton}, {"inventoryTabButton", &inventoryTabButton},
    {"playerUpArrow", &playerUpArrow},         {"chestUpArrow", &chestUpArrow},
    {"playerDownArrow", &playerDownArrow},     {"chestDownArrow", &chestDownArrow},
    {"playerSlider", &playerSlider},           {"chestSlider", &chestSlider},
    {"removePartButton", &removePartButton},   {"addPartButton", &addPartButton},
    {"rotateLeftButton", &rotateLeftButton},   {"rotateRightButton", &rotateRightButton},
    {"nextPartButton", &nextPartButton},       {"previousPartButton", &previousPartButton},
    {"enableButton", &enableButton},           {"storeButton", &storeButton},
    {"abandonButton", &abandonButton},         {"lootButton", &lootButton},
    {"lootAllButton", &lootAllButton},         {"storeAllButton", &storeAllButton},
    {"settingsButton", &settingsButton},       {"saveGameButton", &saveGameButton},
    {"loadGameButton", &loadGameButton},       {"resumeButton", &resumeButton},
    {"quitGameButton", &quitGameButton},
};
}  // namespace

std::span<const NamedButton> ButtonTable() {
  return kButtonTable;
}

// Compares whole names, case included: "lootButton" finds its button, "loot" gives null.
Button* FindButton(std::string_view name) {
  for (const NamedButton& b : kButtonTable)
    if (name == b.name) return b.button;
  return nullptr;
}
