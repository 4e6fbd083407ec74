#include "console/console.h"

#include "app/game_state.h"
#include "platform/input.h"

void OpenConsole() {
  SetCursorFree(true);
  GameState.consoleOpen = true;
}

void ConsoleKeyDown(int virtualKey) { (void)virtualKey; }
void ConsoleChar(int character) { (void)character; }
void DrawConsole(int width) { (void)width; }
void ResetConsole() {}
