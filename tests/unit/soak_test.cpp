// The soak on the recording device: a long run of the real game on the scripted platform that
// fires every channel, switches phases, opens and closes every menu and the console, attaches and
// removes parts, gives and removes items and works the chest, chosen by a fixed random sequence
// (support/soak.h). Every 50 frames the weapon and the player inventory must be consistent; after
// the first thousand frames the resident memory must stop growing.
//
// The suite runs a short form; the full run is
//   CINDER_SOAK_FRAMES=100000 build/tests/cinder_unit_tests --gtest_filter='Soak.*'
// (the same soak on the real OpenGL device is in the render tests).
#include "support/soak.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/scripted_game.h"
#include "testkit/recording_audio.h"

namespace {

TEST(Soak, StateStaysConsistentAndMemoryStopsGrowing) {
  ScriptedGame game(kTestSettings, true);
  game.platform.SetAudioFactory([] { return std::make_unique<RecordingAudioEngine>(); });
  ASSERT_TRUE(game.Start());
  SoakReport report;
  RunSoak(game, SoakFrames(6000), 1000, &report);
  ExpectEverySoakAction(report);
#ifndef CINDER_ASAN
  // Resident memory after the first thousand frames stays within 8 MiB of where it stood then
  // (the sanitizer's allocator keeps freed memory in quarantine, so only plain builds check).
  EXPECT_LT(report.peakAfterWarmUp - report.residentAtWarmUp, 8 * 1024);
#endif
}

}  // namespace
