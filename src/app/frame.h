// The frame driver: one pass of the game (the phase's set-up or frame, the overlays, the scene
// ended and presented), the Escape key's way back through the overlays, and the pause menu's
// Save Game and Load Game carried out on the whole game.
#pragma once

#include "ui/pause_menu.h"

// Runs one pass: the phase's set-up pass or frame, the console, the pause menu, the inventory
// menu and the debug overlay, then presents (a set-up pass presents nothing).
void RunFrame();
// Starts a pass: the frame statistics and input, the scene begun and cleared to the sky.
void BeginFrame();
void OnEscapeKey();
// Carries out the pause menu's Save Game or Load Game and shows how it went on the menu's line
// ("Game saved", "Game loaded", "No saved game", "Save failed: ...", "Load failed: ..."). A load
// leaves the menu open, as Resume would find the game.
void RunPauseEntry(PauseEntry entry);
// Puts the Settings page's values into effect at once and writes them into settings.ini, with
// the line that says whether they were written.
void ApplySettingsPage();
