// A player at the keyboard and mouse of a running game on the scripted platform: keys, clicks on
// buttons and on the weapon's parts, console lines, and a random mix of all of them (firing every
// channel, switching phases, opening and closing every menu and the console, attaching and
// removing parts, giving and removing items, working the chest) from a fixed random sequence.
// The soaks and the content fuzzer play through it, on the recording or the real device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/inventory.h"
#include "support/scripted_game.h"

class RandomPlay {
 public:
  // pass runs one loop pass of the given milliseconds and returns false when the game ended;
  // by default it is game.Pass with the recorded calls dropped.
  using PassFunction = std::function<bool(int ms)>;
  RandomPlay(ScriptedGame& game, uint32_t seed, PassFunction pass = nullptr);

  // One pass of the current frame time; false once the game has ended (then every action does
  // nothing).
  bool Pass();
  void Passes(int n);
  bool ended() const { return ended_; }

  void Key(int vk, int character = 0);
  void Hold(int vk, int passes);
  // A left click at (x, y), held for one pass; never on "Quit Game".
  void ClickAt(int x, int y);
  void ClickButtonCentre(const struct Button& b);
  // The console opened with its key, the line after the backslash typed, Enter.
  void Console(const std::string& line);
  // A point on part i as the camera last showed it: the centre of its first visible triangle.
  bool PartPoint(uint32_t i, int* x, int* y) const;

  // One action of the player, chosen at random; the inventory is put back as at the start when
  // the player has no weapon parts left.
  void Act();

  int frameMs = 16;
  int fired = 0, attached = 0, removed = 0, refills = 0, consoleLines = 0;
  size_t maxParts = 0, minParts = 1000, maxShots = 0;

 private:
  ScriptedGame& game_;
  PassFunction pass_;
  std::mt19937 rng_;
  Inventory start_;
  std::vector<int32_t> startParts_;
  bool ended_ = false;
};
