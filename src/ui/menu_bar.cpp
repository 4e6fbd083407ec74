#include "ui/menu_bar.h"

#include "state/game_state.h"
#include "ui/button.h"

void OpenMenuPage(int32_t page) {
  GameState.menuPage = page;
  workshopTabButton.enabled = true;
  workshopTabButton.pulse = 0.02f;
  inventoryTabButton.enabled = true;
  inventoryTabButton.pulse = 0.02f;
}

void MarkCurrentTab(Button& current) {
  Button& other = &current == &workshopTabButton ? inventoryTabButton : workshopTabButton;
  current.enabled = false;
  other.enabled = true;
}

void ResetMenuBar() {
  OpenMenuPage(PageHeldItems);
}
