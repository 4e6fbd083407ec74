/*
 * Drives a started game through RandomPlay and gathers what happened in a SoakReport. Each pass,
 * whether from the opening burst or from a random action, goes through one callback, which
 * advances the frame count, runs the checks and samples the memory. A failed check or an ended
 * game sets a shared flag that makes the next pass return false, and that stops the player.
 */
#include "support/soak.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "firing/shots.h"
#include "model/weapon.h"
#include "platform/keys.h"
#include "screens/workshop.h"
#include "state/game_state.h"
#include "support/game_invariants.h"
#include "support/random_play.h"

namespace {

// The second field of statm is the resident size in pages: with 4096-byte pages, 500 pages give
// 500 * 4 = 2000 KiB. Returns 0 when the file cannot be read.
long ResidentKiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

// An unset variable, text that is no number, zero and negative values all give the fallback.
int SoakFrames(int fallback, const char* variable) {
  const char* env = std::getenv(variable);
  const int frames = env ? std::atoi(env) : 0;
  return frames > 0 ? frames : fallback;
}

void RunSoak(ScriptedGame& game, int frames, int warmUp, SoakReport* r,
             const std::function<void()>& afterFrame) {
  *r = SoakReport{};
  r->frames = frames;
  r->warmUp = warmUp;
  int frame = 0;
  bool failed = false;
  auto check = [&] {
    std::string problem = GameProblem();
    // The workshop settles its selection in the frame after a click.
    if (problem.empty() && GameState.gamePhase == PhaseWorkshop && !GameState.phaseChanged &&
        !GameState.menuOpen &&
        playerWeapon.selectedPart == static_cast<uint32_t>(Workshop.workshopSelection)) {
      problem = SelectionProblem();
      ++r->selectionChecks;
    }
    ++r->checks;
    EXPECT_EQ(problem, "") << "at frame " << frame;
    if (!problem.empty()) failed = true;
  };
  // The fixed seed repeats the same sequence of random choices in each run.
  RandomPlay play(game, 20261222, [&](int ms) {
    if (failed) return false;
    if (!game.Pass(ms)) {
      ADD_FAILURE() << "the game ended at frame " << frame;
      failed = true;
      return false;
    }
    // Recorded calls would otherwise pile up and show as growth in the resident memory. There is
    // no recording device when the game draws on a real one.
    if (game.device()) game.device()->ClearCalls();
    if (afterFrame) afterFrame();
    ++frame;
    if (frame % 50 == 0) check();
    // A run that ends before frame warmUp leaves this sample and the peak at 0.
    if (frame == warmUp) r->residentAtWarmUp = ResidentKiB();
    if (frame > warmUp) r->peakAfterWarmUp = std::max(r->peakAfterWarmUp, ResidentKiB());
    if (frame == frames / 2) r->residentAtHalf = ResidentKiB();
    return true;
  });

  // It opens with all three channels held at a fast machine's frame rate, faster than the
  // millisecond clock (frames of 0 ms): the laser fires every frame and nothing moves on, so
  // hundreds of shots are in flight.
  play.Pass();
  play.frameMs = 0;
  const int channels[] = {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse};
  for (int vk : channels) game.platform.SetKeyHeld(vk, true);
  for (int i = 0; i < 300 && play.Pass(); ++i)
    play.maxShots = std::max(play.maxShots, Shots.shots.size());
  for (int vk : channels) game.platform.SetKeyHeld(vk, false);
  while (frame < frames && !play.ended()) {
    play.Act();
    // Sampled once after each action, not each frame, so a phase entered and left within one
    // action is not counted. The test also keeps other phase values from indexing the two-slot
    // array.
    if (GameState.gamePhase == PhaseWorkshop || GameState.gamePhase == PhaseFiring)
      ++r->phasesSeen[static_cast<size_t>(GameState.gamePhase)];
    // The mask keeps the index inside the four slots.
    if (GameState.menuOpen) ++r->pagesSeen[static_cast<size_t>(GameState.menuPage) & 3];
    r->pauses += GameState.pauseOpen;
    r->chests += GameState.menuOpen && GameState.menuPage == PageChest;
  }
  // The last action may run past the frames asked for, so the report takes the real count.
  r->frames = frame;
  // After a failure the player's figures stay at 0 in the report, while the checks and the phases
  // seen so far are kept.
  if (failed) return;
  // Covers the frames since the last multiple of 50: a run ending at frame 1030 was last checked
  // at 1000.
  check();
  r->fired = play.fired;
  r->attached = play.attached;
  r->removed = play.removed;
  r->refills = play.refills;
  r->consoleLines = play.consoleLines;
  r->maxParts = play.maxParts;
  r->minParts = play.minParts;
  r->maxShots = play.maxShots;
  std::printf(
      "soak: %d frames; %d firing bursts, at most %zu shots in flight; weapon of %zu to %zu "
      "parts, %d attached and %d removed; %d inventory refills\n",
      frame, r->fired, r->maxShots, r->minParts, r->maxParts, r->attached, r->removed, r->refills);
  std::printf("soak: resident %ld KiB at frame %d, %ld KiB at frame %d, peak %ld KiB after %d\n",
              r->residentAtWarmUp, warmUp, r->residentAtHalf, frames / 2, r->peakAfterWarmUp,
              warmUp);
  std::printf("soak: %d checks of the weapon and the inventory, %d of the workshop selection\n",
              r->checks, r->selectionChecks);
}

// Uses EXPECT throughout, so one run reports each action that was missed instead of stopping at
// the first.
void ExpectEverySoakAction(const SoakReport& r) {
  // Everything the soak means to do happened.
  EXPECT_GT(r.phasesSeen[PhaseWorkshop], 0);
  EXPECT_GT(r.phasesSeen[PhaseFiring], 0);
  EXPECT_GT(r.pagesSeen[PageHeldItems], 0);
  EXPECT_GT(r.pagesSeen[PageInventory], 0);
  EXPECT_GT(r.chests, 0);
  EXPECT_GT(r.pauses, 0);
  EXPECT_GT(r.consoleLines, 0);
  EXPECT_GT(r.selectionChecks, 0);
  EXPECT_GT(r.maxShots, 100u);
  EXPECT_GT(r.attached, 0) << "no part was ever attached";
  EXPECT_GT(r.removed, 0) << "no part was ever removed";
}
