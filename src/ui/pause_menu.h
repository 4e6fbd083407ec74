// The pause menu: darkening, the five entries, Resume, Quit Game, Save Game and Load Game with
// the line that tells how the last save or load went, the version text.
#pragma once
#include <span>
#include <string>

struct ScreenButton;

// The two entries the frame driver carries out for the menu (they act on the whole game).
enum class PauseEntry { None, SaveGame, LoadGame };

// The five entries' table ("settingsButton", "saveGameButton", "loadGameButton", "resumeButton",
// "quitGameButton"), centred on the screen.
std::span<ScreenButton> PauseMenuButtons();
// Makes the five entries at the current screen size.
void InitPauseMenuButtons();

// Draws the menu and acts on Resume and Quit Game; returns the entry clicked among Save Game and
// Load Game.
PauseEntry DrawPauseMenu();

// The line under the buttons, shown for kPauseFeedbackMs from now ("Game saved", "Load failed:
// ..."); failed draws it in the colour of a failure.
constexpr int kPauseFeedbackMs = 3000;
void ShowPauseFeedback(std::string text, bool failed);
// No line (a new game).
void ResetPauseMenu();
