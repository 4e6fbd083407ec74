// The content set-up: every mesh, texture, button, material and shot type, the player inventory
// and the starting weapon.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Button;
struct ScreenButton;

void SetUpContent();
// Every button of the game, screen by screen (the menu bar, the inventory lists, the workshop,
// the pause menu), each screen's in its table's order: the set-up makes and releases them
// through it, the replay runner clicks by their names.
std::span<ScreenButton* const> ButtonTable();
// The button of that name; null for a name no screen's table holds.
Button* FindButton(std::string_view name);
// The game paths of every mesh and texture file SetUpContent loads, as it asks for them.
std::vector<std::string> ContentFilePaths();
// Releases what the set-up created (at shutdown, before the device goes).
void ReleaseContent();
// The game as it starts, over the loaded content: buttons, the player inventory, shot types, the
// starting weapon with its channels, the held items, the test chest. The last step of
// SetUpContent; with ResetGame it starts a new game without loading anything again.
void SetUpStartingGame();
// Empties what SetUpStartingGame fills (the loaded meshes and textures stay): shot types, held
// items, the weapon and its free slots, the player inventory, money, the part slots, the chest.
void ResetContent();
// Builds the test chest afresh (running it again starts over) and puts the inventory screen back
// to its start, since an open chest would point at the old one.
void SetUpTestChest();
