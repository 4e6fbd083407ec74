// The soak: a long run of the real game that opens with all three channels held at a fast
// machine's frame rate (hundreds of shots in flight), then plays at random (RandomPlay). Every 50
// frames the weapon and the player inventory must be consistent (gtest failures otherwise), and
// the resident memory is sampled after the warm-up.
#pragma once
#include <cstddef>
#include <functional>

#include "support/scripted_game.h"

// Set in AddressSanitizer builds, whose quarantine keeps freed memory resident: the soaks check
// the resident memory only without it.
#if defined(__SANITIZE_ADDRESS__)
#define CINDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CINDER_ASAN 1
#endif
#endif

struct SoakReport {
  int frames = 0;  // passes run
  int warmUp = 0;  // frames before the resident memory must stop growing
  long residentAtWarmUp = 0, residentAtHalf = 0, peakAfterWarmUp = 0;  // KiB
  int checks = 0, selectionChecks = 0;
  int phasesSeen[2] = {0, 0}, pagesSeen[4] = {0, 0, 0, 0};
  int pauses = 0, chests = 0;
  int fired = 0, attached = 0, removed = 0, refills = 0, consoleLines = 0;
  size_t maxParts = 0, minParts = 0, maxShots = 0;
};

// The frame count of a soak: CINDER_SOAK_FRAMES (or the variable named) when set, else fallback.
int SoakFrames(int fallback, const char* variable = "CINDER_SOAK_FRAMES");

// Runs frames passes of a started game (and a little more: an action ends its passes) and prints
// its figures.
// afterFrame, when given, runs after every pass (the OpenGL soak reads each frame back).
void RunSoak(ScriptedGame& game, int frames, int warmUp, SoakReport* report,
             const std::function<void()>& afterFrame = nullptr);

// Everything the soak means to do happened: both phases, every menu page, the chest, the pause
// menu, console lines, workshop selections, hundreds of shots, parts attached and removed (a run
// of a few thousand frames does all of it).
void ExpectEverySoakAction(const SoakReport& report);
