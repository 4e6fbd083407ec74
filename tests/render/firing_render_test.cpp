// The firing phase drawn by the OpenGL device, headless, against stored reference frames: the
// first frame (sky, sun, floor, character and weapon), the rifle firing (sparks and the muzzle
// flash), the laser, and flames in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "firing/firing.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "model/weapon.h"
#include "platform/decode/png_writer.h"
#include "platform/desktop/desktop.h"
#include "platform/keys.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "support/image_compare.h"
#include "support/scripted_game.h"

namespace {

const std::string& kSettings = kTestSettings;

class FiringRender : public ::testing::Test {
 protected:
  void SetUp() override {
    Shots.shots.clear();
    ResetGameRandom();
    ASSERT_TRUE(game.Start());
    ASSERT_FALSE(floorMesh->Empty()) << "the generated content is needed";
    ASSERT_TRUE(game.Passes(2) == 2);  // the set-up pass and the first frame
  }
  void TearDown() override {
    Shots.shots.clear();
    rangeEnabled = false;
    aimEnabled = false;
    visibleShotsEnabled = false;
  }

  void Hold(int button, int frames) {
    game.platform.SetKeyHeld(button, true);
    game.Passes(frames);
    game.platform.SetKeyHeld(button, false);
  }
  // The rifle and the laser held together for 30 frames; both hit plates.
  void FireRifleAndLaserOnPlates() {
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    Hold(key::kMiddleMouse, 30);
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    EXPECT_GT(RangeState.rangeReadout[0].hits, 0u);
    EXPECT_GT(RangeState.rangeReadout[2].hits, 0u);
  }
  testing::AssertionResult Matches(const std::string& name) {
    Screenshot shot;
    if (!graphicsDevice || !CaptureFrame(*graphicsDevice, &shot))
      return testing::AssertionFailure() << "no frame";
    return MatchesReference(name, shot);
  }
  Screenshot Frame() {
    Screenshot shot;
    CaptureFrame(*graphicsDevice, &shot);
    return shot;
  }

  // Within 3 levels on the mean, and under 1 % of the pixels more than 32 levels off.
  static void ExpectSamePicture(const Screenshot& a, const Screenshot& b) {
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    double sum = 0;
    size_t farOff = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
      int most = 0;
      for (size_t c = 0; c < 3; ++c) {
        const int d = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        sum += d;
        most = std::max(most, d);
      }
      if (most > 32) ++farOff;
    }
    const double pixels = double(a.rgba.size() / 4);
    EXPECT_LE(sum / (3 * pixels), 3.0);
    EXPECT_LT(farOff / pixels, 0.01);
  }

  ScriptedGame game{kSettings, true, [](const DeviceParams& params) {
                      return CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight);
                    }};
};

TEST_F(FiringRender, FirstFrame) {
  Screenshot shot = Frame();
  EXPECT_EQ(shot.Rgb(2, 2), 0x4D79FFu);  // the sky in both top corners
  EXPECT_EQ(shot.Rgb(637, 2), 0x4D79FFu);
  EXPECT_TRUE(Matches("firing_start"));
}

TEST_F(FiringRender, TurnedTowardsTheSun) {
  game.platform.MoveMouse(392, -20);  // a quarter turn to the right, the eye a little lower
  game.Passes(2);
  EXPECT_TRUE(Matches("firing_sun"));
}

TEST_F(FiringRender, RifleSparksAndFlash) {
  Hold(key::kLeftMouse, 9);  // fires in the first and the ninth frame: the flash shows
  EXPECT_FALSE(Shots.shots.empty());
  EXPECT_TRUE(Matches("firing_rifle"));
}

TEST_F(FiringRender, LaserBeam) {
  Hold(key::kMiddleMouse, 3);
  EXPECT_TRUE(Matches("firing_laser"));
}

TEST_F(FiringRender, FlamesInFlight) {
  Hold(key::kRightMouse, 12);
  EXPECT_FALSE(Shots.shots.empty());
  EXPECT_TRUE(Matches("firing_flames"));
}

// Heavy fire, every channel held for a second, drawn twice with no time passing between
// (nothing moves): once at full resolution and once with the shots in the half-resolution layer.
// The layer takes most of the shots' fragments away and keeps the picture: within 3 levels on
// the mean, and without edges of its own (few pixels far off).
TEST_F(FiringRender, HeavyFireInTheHalfResolutionLayerKeepsThePicture) {
  for (int button : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game.platform.SetKeyHeld(button, true);
  game.Passes(70);
  for (int button : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game.platform.SetKeyHeld(button, false);
  graphicsDevice->CountFragments(true);
  const float threshold = halfResolutionShotScreens;
  halfResolutionShotScreens = FLT_MAX;
  game.Pass(0);
  const Screenshot full = Frame();
  const int64_t fullFragments = graphicsDevice->FragmentsLastFrame();
  halfResolutionShotScreens = 0;
  game.Pass(0);
  const Screenshot half = Frame();
  const int64_t halfFragments = graphicsDevice->FragmentsLastFrame();
  graphicsDevice->CountFragments(false);
  halfResolutionShotScreens = threshold;
  std::filesystem::create_directories(CINDER_TEST_OUTPUT);
  WritePng(std::string(CINDER_TEST_OUTPUT) + "/heavy_fire_full.png", full.rgba, full.width,
           full.height);
  WritePng(std::string(CINDER_TEST_OUTPUT) + "/heavy_fire_half.png", half.rgba, half.width,
           half.height);

  EXPECT_GT(Shots.shots.size(), 5u);
  // Without the layer both frames would be the same fragments: the shots' own are a quarter.
  EXPECT_LT(halfFragments, fullFragments * 0.8);
  ExpectSamePicture(full, half);
}

// Dense fire: 150 flames from the weapon's muzzle, spread over their lives and held there. Past
// some screens of fill the layer is drawn at a quarter of the resolution from the next frame
// on; the picture stays within the same bounds of the frame at full resolution.
TEST_F(FiringRender, DenseFlamesInTheQuarterLayerKeepThePicture) {
  const Matrix muzzle = MuzzleMatrix(static_cast<int8_t>(playerWeapon.channelEmitters[0][0]), 0);
  for (int i = 0; i < 150; ++i) SpawnShot(3, muzzle);
  for (size_t i = 0; i < Shots.shots.size(); ++i)
    Shots.shots[i].travelled = static_cast<float>(i + 1) / 151.0f *
                               shotTypes[static_cast<size_t>(Shots.shots[i].type)].range;
  const float threshold = halfResolutionShotScreens;
  halfResolutionShotScreens = FLT_MAX;
  game.platform.MoveMouse(200, 0);  // looked at from beside their stream, not from inside it
  game.Pass(0);                     // the flames' first frame
  graphicsDevice->CountFragments(true);
  game.Pass(0);
  const Screenshot full = Frame();
  const int64_t fullFragments = graphicsDevice->FragmentsLastFrame();
  halfResolutionShotScreens = 0;
  game.Pass(0);  // at half resolution: the layer has not seen this fill before
  const int64_t halfFragments = graphicsDevice->FragmentsLastFrame();
  game.Pass(0);
  const Screenshot quarter = Frame();
  const int64_t quarterFragments = graphicsDevice->FragmentsLastFrame();
  graphicsDevice->CountFragments(false);
  halfResolutionShotScreens = threshold;
  std::filesystem::create_directories(CINDER_TEST_OUTPUT);
  WritePng(std::string(CINDER_TEST_OUTPUT) + "/dense_flames_full.png", full.rgba, full.width,
           full.height);
  WritePng(std::string(CINDER_TEST_OUTPUT) + "/dense_flames_quarter.png", quarter.rgba,
           quarter.width, quarter.height);

  EXPECT_EQ(Shots.shots.size(), 150u);
  // The flames are most of the fragments: a quarter of them in the half layer, a sixteenth in
  // the quarter one, beside the rest of the frame's.
  EXPECT_LT(halfFragments, fullFragments * 0.4);
  EXPECT_LT(quarterFragments, halfFragments * 0.6);
  ExpectSamePicture(full, quarter);
}

// The test range: turned towards the stand at 25, walked a little towards it and looked at from
// its side, the rifle and the laser on its plate. The laser is drawn to the plate, the plate
// flashes, and the readout counts the shots and hits.
TEST_F(FiringRender, RangeWithAStruckPlateAndTheReadout) {
  rangeEnabled = true;
  game.platform.MoveMouse(68, 0);
  game.Passes(1);
  Hold('W', 40);
  game.platform.MoveMouse(-110, -20);
  game.Passes(2);
  FireRifleAndLaserOnPlates();
  EXPECT_GT(RangeState.rangeTargets[1].flashMs, 0.0f);
  EXPECT_TRUE(Matches("firing_range"));
}

// Aiming from the start position: the camera, over the character's right shoulder, turned onto
// the nearest plate, the character turned its way at the first shot and standing left of the
// centre, sparks and the laser on that plate, and the crosshair at the centre with its dark
// outline over the plate.
TEST_F(FiringRender, AimedAtTheNearestPlateWithTheCrosshair) {
  rangeEnabled = true;
  aimEnabled = true;
  game.platform.MoveMouse(-161, 11);
  game.Passes(2);
  FireRifleAndLaserOnPlates();
  EXPECT_GT(RangeState.rangeTargets[0].flashMs, 0.0f);
  EXPECT_TRUE(Matches("firing_aimed"));
}

// Sparks flying far down the range with the floor on their size, seen from the side: every
// streak at least two pixels wide however far it is, each with its trail.
TEST_F(FiringRender, FarSparksStayVisible) {
  aimEnabled = true;
  visibleShotsEnabled = true;
  Hold(key::kLeftMouse, 43);  // fired level, to the point far along the camera's ray
  EXPECT_GE(Shots.shots.size(), 2u);
  game.platform.MoveMouse(-110, -25);  // the camera swings aside to see them recede
  game.Passes(1);
  EXPECT_TRUE(Matches("firing_far_sparks"));
}

// A timed round under way, aimed at the nearest plate: the readout's round line with the time
// left, the score and the build's best, the crosshair with the hit marker.
TEST_F(FiringRender, ARoundUnderWay) {
  rangeEnabled = true;
  aimEnabled = true;
  RoundRecords.roundBest.push_back({RoundBuildHash(playerWeapon), 1234});
  StartRangeRound();
  game.platform.MoveMouse(-161, 11);
  game.Passes(2);
  FireRifleAndLaserOnPlates();
  EXPECT_TRUE(RangeState.roundRunning);
  EXPECT_GT(RangeState.roundScore, 0);
  EXPECT_TRUE(Matches("firing_round"));
  RoundRecords = {};
}

}  // namespace
