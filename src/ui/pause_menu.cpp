#include "ui/pause_menu.h"

void DrawPauseMenu() {}
