// A fresh game: every module's state as a new run starts it.
#pragma once

// Calls each module's own reset in a fixed order: settings, game state, frame input, frame
// statistics, cameras, console, shots, firing, test range, workshop, content, inventory screen.
// Start-up begins with it, so a second start in one process begins where the first did.
void ResetGame();
