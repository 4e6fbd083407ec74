// The inventory menu: held-item carousel, player inventory list, chest view, menu bar, money.
#pragma once

void DrawInventoryOverlay();
