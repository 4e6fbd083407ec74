// The inventory menu's bar: its two tabs (workshop and inventory) and the page it shows.
#pragma once
#include <cstdint>

struct Button;

// Shows a page of the inventory menu with both tabs enabled and resting.
void OpenMenuPage(int32_t page);
// Marks one of the menu bar's two tabs as the current one (disabled, drawn in its other look)
// and enables the other.
void MarkCurrentTab(Button& current);
// The held-item page, both tabs resting.
void ResetMenuBar();
