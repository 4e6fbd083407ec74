// A fresh game: every module's state as a new run starts it.
#pragma once

// Gives each record of the game's state its start value (Record = {}, or the module's reset
// where more than a record is put back), in a fixed order: settings, game state, frame input,
// frame statistics, cameras, console, shots, firing, test range, workshop, content, inventory
// screen, pause menu. Start-up begins with it, so a second start in one process begins where
// the first did.
void ResetGame();
