/*
 * Has an empty body, so calling it draws nothing.
 */
#include "items/inventory_screen.h"

void DrawInventoryOverlay() {}
