// The soak: a long run of the real game on the scripted platform that fires every channel,
// switches phases, opens and closes every menu and the console, attaches and removes parts,
// gives and removes items and works the chest, chosen by a fixed random sequence. Every 50 frames
// the weapon and the player inventory must be consistent; after the first thousand frames the
// resident memory must stop growing.
//
// The suite runs a short form; the full run is
//   CINDER_SOAK_FRAMES=100000 build/tests/cinder_unit_tests --gtest_filter='Soak.*'
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/camera.h"
#include "app/game_state.h"
#include "firing/shots.h"
#include "items/inventory.h"
#include "platform/keys.h"
#include "support/game_invariants.h"
#include "support/scripted_game.h"
#include "testkit/recording_audio.h"
#include "ui/button.h"
#include "weapon/content.h"
#include "weapon/weapon.h"
#include "weapon/workshop.h"

#if defined(__SANITIZE_ADDRESS__)
#define CINDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CINDER_ASAN 1
#endif
#endif

namespace {

long ResidentKiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int SoakFrames() {
  const char* env = std::getenv("CINDER_SOAK_FRAMES");
  const int frames = env ? std::atoi(env) : 0;
  return frames > 0 ? frames : 6000;
}

// Every button of the game but Quit Game; a click on one that the current screen does not show
// does nothing.
std::vector<const Button*> PlayableButtons() {
  std::vector<const Button*> buttons;
  for (const NamedButton& b : ButtonTable())
    if (b.button != &quitGameButton) buttons.push_back(b.button);
  return buttons;
}

const char* const kConsoleLines[] = {
    "\\give Pickaxe 3",   "\\give money 25", "\\give Widget",
    "\\give Widget -1",   "\\remove Widget", "\\remove selection",
    "\\remove Pickaxe 2", "\\chest",         "\\phase 0",
    "\\phase 1",          "\\gamephase 0",   "\\model null",
    "\\model chara",      "\\x 3",           "\\z -4",
    "\\debug 0",          "\\fly",           "\\give Scrap 500",
};

class Soak : public testing::Test {
 protected:
  void SetUp() override {
    game_.platform.SetAudioFactory([] { return std::make_unique<RecordingAudioEngine>(); });
    ASSERT_TRUE(game_.Start());
    start_ = PlayerInventory;
    startParts_ = partSlotIndices;
  }

  // One pass of frameMs_; the recorded calls are dropped, and the state is checked every 50.
  void Pass() {
    ASSERT_TRUE(game_.Pass(frameMs_)) << "the game ended at frame " << frame_;
    game_.device()->ClearCalls();
    ++frame_;
    if (frame_ % 50 == 0) Check();
    if (frame_ == 1000) residentAt1000_ = ResidentKiB();
    if (frame_ > 1000) peakAfter1000_ = std::max(peakAfter1000_, ResidentKiB());
    if (frame_ == frames_ / 2) residentAtHalf_ = ResidentKiB();
  }
  void Passes(int n) {
    for (int i = 0; i < n && !HasFatalFailure(); ++i) Pass();
  }
  void Check() {
    std::string problem = WeaponProblem();
    if (problem.empty()) problem = InventoryProblem();
    // The workshop settles its selection in the frame after a click.
    if (problem.empty() && GameState.gamePhase == PhaseWorkshop && !GameState.phaseChanged &&
        !GameState.menuOpen &&
        playerWeapon.selectedPart == static_cast<uint32_t>(workshopSelection)) {
      problem = SelectionProblem();
      ++selectionChecks_;
    }
    ++checks_;
    ASSERT_EQ(problem, "") << "at frame " << frame_;
  }

  void Key(int vk, int character = 0) {
    game_.platform.PressKey(vk, character);
    Pass();
    game_.platform.ReleaseKey(vk);
  }
  void Hold(int vk, int passes) {
    game_.platform.SetKeyHeld(vk, true);
    Passes(passes);
    game_.platform.SetKeyHeld(vk, false);
  }
  void ClickAt(int x, int y) {
    // "Quit Game" would end the run.
    const Button& q = quitGameButton;
    if (GameState.pauseOpen && q.x <= x && x <= q.x + q.width && q.y - q.height <= y && y <= q.y) {
      Pass();
      return;
    }
    game_.platform.SetCursor(x, y);
    Hold(key::kLeftMouse, 1);
    Pass();
  }
  void Console(const std::string& line) {
    Key(key::kBackslash, '\\');
    game_.platform.TypeText(line.substr(1) + "\r");
    Pass();
  }
  // A point on part i as the camera last showed it: the centre of its first visible triangle.
  bool PartPoint(uint32_t i, int* x, int* y) {
    if (i >= playerWeapon.parts.size() || !weaponPartsMesh) return false;
    const MeshData& mesh = weaponPartsMesh->Data();
    Viewport viewport;
    viewport.width = 1024;
    viewport.height = 768;
    const Matrix world = PartWorldMatrix(playerWeapon, i);
    for (size_t t = 0; t < mesh.attributes.size(); ++t) {
      if (mesh.attributes[t] != playerWeapon.parts[i].subset) continue;
      Vec3 sum{0, 0, 0};
      for (int k = 0; k < 3; ++k) sum = sum + mesh.vertices[mesh.indices[3 * t + k]].position;
      const Vec3 p =
          Vec3Project(sum * (1.0f / 3.0f), viewport, projectionMatrix, viewMatrix, world);
      if (p.z >= 0 && p.z <= 1 && p.x >= 0 && p.x < 1024 && p.y >= 0 && p.y < 768) {
        *x = static_cast<int>(p.x);
        *y = static_cast<int>(p.y);
        return true;
      }
    }
    return false;
  }

  // One action of the player, chosen at random.
  void Act() {
    // Frames as short as a fast machine's and as long as a slow one's.
    const int kFrameMs[] = {1, 2, 5, 16, 16, 33};
    frameMs_ = kFrameMs[rng_() % 6];
    const int choice = static_cast<int>(rng_() % 100);
    const bool firing = GameState.gamePhase == PhaseFiring && !GameState.menuOpen &&
                        !GameState.pauseOpen && !GameState.consoleOpen;
    if (choice < 18 && firing) {
      // Fire: any mix of the three channels for a while, turning and walking.
      const int mix = 1 + static_cast<int>(rng_() % 7);
      const int vks[] = {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse};
      for (int c = 0; c < 3; ++c)
        if (mix & (1 << c)) game_.platform.SetKeyHeld(vks[c], true);
      if (rng_() % 2) game_.platform.SetKeyHeld('W', true);
      for (int i = 0; i < 20 + static_cast<int>(rng_() % 60); ++i) {
        game_.platform.MoveMouse(static_cast<int>(rng_() % 21) - 10,
                                 static_cast<int>(rng_() % 7) - 3);
        Pass();
      }
      for (int vk : vks) game_.platform.SetKeyHeld(vk, false);
      game_.platform.SetKeyHeld('W', false);
      ++fired_;
    } else if (choice < 26) {
      Key(key::kEscape, 27);
    } else if (choice < 32) {
      Hold('E', 2);
    } else if (choice < 44) {
      const size_t n = sizeof kConsoleLines / sizeof kConsoleLines[0];
      // The workshop a third of the time: its frames are where the parts change.
      Console(rng_() % 3 == 0 ? "\\phase 0" : kConsoleLines[rng_() % n]);
      ++consoleLines_;
    } else if (choice < 70) {
      // A button of the game (its centre), the workshop's above all.
      const Button* b = buttons_[rng_() % buttons_.size()];
      if (rng_() % 2) b = (rng_() % 2) ? &addPartButton : &removePartButton;
      const size_t before = playerWeapon.parts.size();
      ClickAt(static_cast<int>(b->x + b->width / 2.0f), static_cast<int>(b->y - b->height / 2.0f));
      if (playerWeapon.parts.size() > before) ++attached_;
      if (playerWeapon.parts.size() < before) ++removed_;
    } else if (choice < 80) {
      // A part of the weapon, in the workshop.
      int x = 0, y = 0;
      if (GameState.gamePhase == PhaseWorkshop &&
          PartPoint(static_cast<uint32_t>(rng_() % playerWeapon.parts.size()), &x, &y))
        ClickAt(x, y);
      else
        Pass();
    } else if (choice < 86) {
      // A row of a list, or anywhere.
      if (rng_() % 2)
        ClickAt(200 + static_cast<int>(rng_() % 600), 215 + 20 * static_cast<int>(rng_() % 25));
      else
        ClickAt(static_cast<int>(rng_() % 1024), static_cast<int>(rng_() % 768));
    } else if (choice < 92) {
      // The workshop's keys: candidate, rotation and slot choice.
      const int keys[] = {key::kUp,    key::kDown,        key::kLeft,
                          key::kRight, key::kLeftControl, key::kRightControl};
      Hold(keys[rng_() % 6], 2);
      Pass();
    } else if (choice < 96) {
      game_.platform.MoveMouse(0, 0, (rng_() % 2 ? 120 : -120));
      Passes(2);
    } else if (!firing && GameState.pauseOpen) {
      ClickAt(static_cast<int>(resumeButton.x + 70), static_cast<int>(resumeButton.y - 20));
    } else {
      Passes(5);
    }
    // Weapon parts keep coming back: when the player has none left (removed, abandoned, stored
    // in the chest), the inventory is put back as it was at the start.
    if (partSlotIndices.empty() && GameState.gamePhase == PhaseFiring && !GameState.menuOpen) {
      PlayerInventory = start_;
      partSlotIndices = startParts_;
      ++refills_;
    }
    maxParts_ = std::max(maxParts_, playerWeapon.parts.size());
    maxShots_ = std::max(maxShots_, shots.size());
    minParts_ = std::min(minParts_, playerWeapon.parts.size());
  }

  ScriptedGame game_{kTestSettings, true};
  std::mt19937 rng_{20261222};
  const std::vector<const Button*> buttons_ = PlayableButtons();
  Inventory start_;
  std::vector<int32_t> startParts_;
  int frames_ = SoakFrames();
  int frameMs_ = 16;
  int frame_ = 0;
  long residentAt1000_ = 0, residentAtHalf_ = 0, peakAfter1000_ = 0;
  int fired_ = 0, attached_ = 0, removed_ = 0, refills_ = 0, consoleLines_ = 0;
  int checks_ = 0, selectionChecks_ = 0;
  size_t maxParts_ = 0, minParts_ = 1000, maxShots_ = 0;
};

TEST_F(Soak, StateStaysConsistentAndMemoryStopsGrowing) {
  std::vector<int> phasesSeen(2, 0), pagesSeen(4, 0);
  int pauses = 0, chests = 0;
  // It opens with all three channels held at a fast machine's frame rate: hundreds of shots in
  // flight.
  Pass();
  frameMs_ = 1;
  for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game_.platform.SetKeyHeld(vk, true);
  for (int i = 0; i < 300 && !HasFatalFailure(); ++i) {
    Pass();
    maxShots_ = std::max(maxShots_, shots.size());
  }
  for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game_.platform.SetKeyHeld(vk, false);
  while (frame_ < frames_ && !HasFatalFailure()) {
    Act();
    if (GameState.gamePhase == PhaseWorkshop || GameState.gamePhase == PhaseFiring)
      ++phasesSeen[static_cast<size_t>(GameState.gamePhase)];
    if (GameState.menuOpen) ++pagesSeen[static_cast<size_t>(GameState.menuPage) & 3];
    pauses += GameState.pauseOpen;
    chests += GameState.menuOpen && GameState.menuPage == PageChest;
  }
  if (HasFatalFailure()) return;
  Check();
  std::printf(
      "soak: %d frames; %d firing bursts, at most %zu shots in flight; weapon of %zu to %zu "
      "parts, %d attached and %d removed; %d inventory refills\n",
      frame_, fired_, maxShots_, minParts_, maxParts_, attached_, removed_, refills_);
  std::printf(
      "soak: resident %ld KiB at frame 1000, %ld KiB at frame %d, peak %ld KiB after 1000\n",
      residentAt1000_, residentAtHalf_, frames_ / 2, peakAfter1000_);
  std::printf("soak: %d checks of the weapon and the inventory, %d of the workshop selection\n",
              checks_, selectionChecks_);

  // Everything the soak means to do happened.
  EXPECT_GT(phasesSeen[PhaseWorkshop], 0);
  EXPECT_GT(phasesSeen[PhaseFiring], 0);
  EXPECT_GT(pagesSeen[PageHeldItems], 0);
  EXPECT_GT(pagesSeen[PageInventory], 0);
  EXPECT_GT(chests, 0);
  EXPECT_GT(pauses, 0);
  EXPECT_GT(consoleLines_, 0);
  EXPECT_GT(selectionChecks_, 0);
  EXPECT_GT(maxShots_, 100u);
  EXPECT_GT(attached_, 0) << "no part was ever attached";
  EXPECT_GT(removed_, 0) << "no part was ever removed";
#ifndef CINDER_ASAN
  // Resident memory after the first thousand frames stays within 8 MiB of where it stood then
  // (the sanitizer's allocator keeps freed memory in quarantine, so only plain builds check).
  EXPECT_LT(peakAfter1000_ - residentAt1000_, 8 * 1024);
#endif
}

}  // namespace
