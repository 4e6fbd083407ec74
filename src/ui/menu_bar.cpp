/*
 * Holds the two tabs in one table and changes the menu's state through their click functions. A
 * click runs from ClickMenuTab through ClickScreenButton to the row's onClick, which writes
 * GameState and marks the current tab by disabling it.
 */
#include "ui/menu_bar.h"

#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "ui/button.h"
#include "ui/widgets.h"

namespace {

// Declared ahead because the table needs their addresses, while their bodies reach the table
// through Tab.
void GoToWorkshop();
void ShowInventoryPage();

constexpr std::array<const char*, 4> kTabLooks = {"hammer.png", "hammer2.png", "backpack.png",
                                                  "backpack2.png"};

// The two tabs, in the order MenuTab gives them: 100 x 100 above the menu, either side of the
// middle, each drawn with its pair of the four looks.
ScreenButton tabs[] = {
    {.name = "workshopTabButton",
     .rect = {ScreenPoint::TopCentre, -110, 120, 100, 100},
     .look = ButtonLook::Pulse,
     .lookBase = 0,
     .enabled = true,
     .textures = kTabLooks,
     .onClick = GoToWorkshop},
    {.name = "inventoryTabButton",
     .rect = {ScreenPoint::TopCentre, 10, 120, 100, 100},
     .look = ButtonLook::Pulse,
     .lookBase = 2,
     .enabled = true,
     .textures = kTabLooks,
     .onClick = ShowInventoryPage},
};

// The enum value is the index, unchecked, so a new tab needs its row at the same position.
Button& Tab(MenuTab tab) {
  return tabs[static_cast<size_t>(tab)].button;
}

void MarkCurrentTab(MenuTab current) {
  // Changes the live button, not the row's own enabled value, which MakeButton reads.
  Tab(current).enabled = false;
  Tab(current == MenuTab::Workshop ? MenuTab::Inventory : MenuTab::Workshop).enabled = true;
}

void GoToWorkshop() {
  MarkCurrentTab(MenuTab::Workshop);
  GameState.menuOpen = false;
  EnterPhase(PhaseWorkshop);
}

void ShowInventoryPage() {
  GameState.menuPage = PageInventory;
  MarkCurrentTab(MenuTab::Inventory);
}

}  // namespace

std::span<ScreenButton> MenuBarButtons() {
  return tabs;
}

void OpenMenuPage(int32_t page) {
  GameState.menuPage = page;
  for (ScreenButton& tab : tabs) {
    tab.button.enabled = true;
    // Both pulses restart from the same value, so none carries over from the last showing.
    tab.button.pulse = 0.02f;
  }
}

void ResetMenuBar() {
  OpenMenuPage(PageHeldItems);
}

void DrawMenuBar() {
  // Centred: at a width of 1024 it spans 362 to 662, with the tabs drawn over it.
  DrawTexturedQuad(static_cast<float>(screenWidth / 2 - 150), 94, 300, 95,
                   ContentTexture("bg_flip.png"));
  for (ScreenButton& tab : tabs) DrawScreenButton(tab);
}

bool ClickMenuTab(MenuTab tab) {
  return ClickScreenButton(tabs[static_cast<size_t>(tab)]);
}

bool MenuBarHovered() {
  return AnyButtonHovered(tabs);
}
