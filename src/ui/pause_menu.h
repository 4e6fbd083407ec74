// The pause menu: darkening, the five entries, Resume and Quit Game, the version text.
#pragma once

void DrawPauseMenu();
