// The one-line console: opening, the line editor's keys and characters, and its drawing.
#pragma once

void OpenConsole();
void ConsoleKeyDown(int virtualKey);
void ConsoleChar(int character);
void DrawConsole(int width);
// Empties the line and the history counters (done once at start-up).
void ResetConsole();
