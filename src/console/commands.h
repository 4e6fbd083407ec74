// The console's backslash commands: splitting a finished line into a command word and two
// arguments, matching the word against the command table, the number rules, and the commands.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The commands' state, with its values at start.
struct ConsoleCommandData {
  // The parts of the last line run, kept until the next line. After an unrecognised command
  // they hold the reply instead: consoleCommand the word in single quotes, consoleArg1
  // " is not a valid command".
  std::string consoleCommand;
  std::string consoleArg1;
  std::string consoleArg2;
  // True while consoleCommand and consoleArg1 hold the reply of an unrecognised command.
  bool consoleReplyPending = false;
  // Written by "\move" and "\thirdperson"; nothing else in the game reads them.
  float consoleMoveValue = 0.025f;
  bool thirdPersonFlag = true;
};

extern ConsoleCommandData ConsoleCommandState;

// Runs one finished console line.
void RunConsoleCommand(std::string line);
// The same for any bytes at all, without the editor: the entry point of the line fuzzer. Needs
// nothing set up; the player inventory may be empty.
void RunConsoleLine(std::string_view line);

// consoleArg1 as a switch: empty is false, "true" in any letter case is true, otherwise the
// integer at its start is non-zero.
bool ParseConsoleBool();

// Splits a line at its first two spaces into consoleCommand, consoleArg1 and consoleArg2.
// Nothing is trimmed: two spaces in a row give an empty argument.
void SplitConsoleLine(const std::string& line);

// The number rules of the console. Both skip leading white space (space, \t \n \v \f \r), take an
// optional sign and then the longest number that follows; text without one reads as 0.
// Integers are decimal; beyond the 32-bit range they saturate at its ends.
int32_t ConsoleInteger(const std::string& text);
// Reals are decimal or hexadecimal (0x...p...) with an optional exponent, "inf", "infinity" and
// "nan" in any case. The result is always a finite float: out of its range (and infinity) it
// saturates at the largest float of that sign, and "nan" reads as 0.
float ConsoleReal(const std::string& text);

// Clears the commands' state back to its start values (part of ResetConsole).
void ResetConsoleCommands();
