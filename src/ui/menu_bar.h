// The inventory menu's bar: the backdrop and its two tabs (workshop and inventory), which the
// workshop shows too, and the page the menu shows. The tabs are this file's own: screens reach
// them through the functions below.
#pragma once
#include <cstdint>
#include <span>

struct ScreenButton;

enum class MenuTab { Workshop, Inventory };

// The tabs' table ("workshopTabButton", "inventoryTabButton"), for the set-up and the replays.
std::span<ScreenButton> MenuBarButtons();

// Shows a page of the inventory menu with both tabs enabled and resting.
void OpenMenuPage(int32_t page);
// The held-item page, both tabs resting.
void ResetMenuBar();

// The backdrop and both tabs, each in its hover state of its last test.
void DrawMenuBar();
// Tests one tab for a click and, on one, does what the tab does from the menu: the workshop tab
// closes the menu for the workshop, the inventory tab shows the inventory page; each marks itself
// as the current tab (disabled, drawn in its other look) and enables the other. True on a click.
bool ClickMenuTab(MenuTab tab);
// An enabled tab is under the cursor (as their last test found).
bool MenuBarHovered();
