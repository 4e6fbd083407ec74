// The test range: shots against the target plates (sparks stop at the first plate they reach,
// the laser is drawn to the first plate in its way, a flame counts each plate it reaches once),
// the plates' flash, the readout and its reset, the "\range" command, and the sound of every
// shot with the cap on the shot voices.
#include "firing/range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/commands.h"
#include "content/setup.h"
#include "firing/shots.h"
#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "state/sound.h"
#include "support/scripted_game.h"
#include "testkit/recording_audio.h"
#include "ui/button.h"

namespace {

using Kind = RecordedCall::Kind;

constexpr float kPi = 3.14159265f;
const Vec3 kEye{0, 4, -20};

// The frame of a muzzle at p whose +Y axis (the way shots fly) points along the horizontal
// direction (dx, 0, dz), at the held weapon's scale.
Matrix MuzzleTowards(const Vec3& p, float dx, float dz) {
  return MatrixScaling(0.15f, 0.15f, 0.15f) * MatrixRotationX(kPi / 2) *
         MatrixRotationY(std::atan2(dx, dz)) * MatrixTranslation(p.x, p.y, p.z);
}

// A plate's centre in the world (the stands stand on the ground with their plates facing -z).
Vec3 PlateCentre(int k) {
  const Matrix& w = RangeState.rangeTargets[k].world;
  return {w.m[3][0], 2.4f, w.m[3][2]};
}

class Range : public ::testing::Test {
 protected:
  void SetUp() override {
    game.platform.SetAudioFactory([this] {
      auto made = std::make_unique<RecordingAudioEngine>();
      engine = made.get();
      return made;
    });
    ASSERT_TRUE(game.Start());
    ASSERT_FALSE(targetMesh->Empty()) << "the generated content is needed";
    ASSERT_TRUE(game.Pass());  // the firing set-up
    Shots.shots.clear();
    rangeEnabled = true;
    ResetRangeReadout();
    for (ShotType& t : shotTypes) t.accuracy = 1.0f;  // no spread: the shots fly where aimed
    FrameStep = 0.0016f;
  }
  void TearDown() override {
    Shots.shots.clear();
    rangeEnabled = false;
  }
  // One frame of the shots as the firing phase runs it: the range, then the shots.
  void Frame() {
    TickRangeClock();
    RunRangeFrame();
    UpdateAndDrawShots(kEye);
  }
  // The far end of the last beam drawn, as its largest distance along (dx, dz) from p.
  float BeamReach(const Vec3& p, float dx, float dz) {
    const float len = std::sqrt(dx * dx + dz * dz);
    float reach = -1e9f;
    for (const RecordedCall* c : game.device()->Find(Kind::DrawPrimitives))
      for (size_t k = 0; k + 2 < c->data.size(); k += 5)
        reach = std::max(reach, ((c->data[k] - p.x) * dx + (c->data[k + 2] - p.z) * dz) / len);
    return reach;
  }
  int Flashing() {
    int n = 0;
    for (const RangeTarget& t : RangeState.rangeTargets) n += t.flashMs > 0 ? 1 : 0;
    return n;
  }

  ScriptedGame game{kTestSettings, /*withContent=*/true};
  RecordingAudioEngine* engine = nullptr;
};

// A spark fired level at plate 2 (50 ahead) from 30 in front of it, or beside it.
TEST_F(Range, SparksStopAtThePlateTheyReachAndCountOneHit) {
  struct Case {
    const char* what;
    float sideways;  // from the plate's centre
    uint32_t hits;
  };
  const Case cases[] = {{"at the centre", 0.0f, 1}, {"at the rim", 1.1f, 1}, {"past it", 1.6f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shots.shots.clear();
    ResetRangeReadout();
    for (RangeTarget& t : RangeState.rangeTargets) t.flashMs = 0;
    const Vec3 plate = PlateCentre(2);
    const Vec3 muzzle{plate.x + c.sideways, plate.y, plate.z - 30};
    SpawnShot(0, MuzzleTowards(muzzle, 0, 1), 0);
    // 19.2 a frame, 22.5 drawn: the plate lies within the second frame's beam.
    Frame();
    ASSERT_EQ(Shots.shots.size(), 1u);
    game.device()->ClearCalls();
    Frame();
    EXPECT_EQ(RangeState.rangeReadout[0].hits, c.hits);
    EXPECT_EQ(RangeState.rangeReadout[0].fired, 1u);
    if (c.hits) {
      EXPECT_TRUE(Shots.shots.empty()) << "the spark flies on through the plate";
      EXPECT_NEAR(BeamReach(muzzle, 0, 1), 30.0f, 0.05f) << "the beam is not drawn to the plate";
      EXPECT_FLOAT_EQ(RangeState.rangeTargets[2].flashMs, kPlateFlashMs);
      EXPECT_EQ(Flashing(), 1);
    } else {
      EXPECT_EQ(Shots.shots.size(), 1u);
      EXPECT_GT(BeamReach(muzzle, 0, 1), 40.0f);
      EXPECT_EQ(Flashing(), 0);
    }
  }
}

// The stands' posts and brackets stop sparks and the laser and count nothing: a spark at the
// post under the plate, one from behind into the bracket on the plate's back, and the laser at
// the post. From behind beside the bracket a spark still strikes the plate's back.
TEST_F(Range, PostsAndBracketsStopShotsWithoutAHit) {
  const Vec3 plate = PlateCentre(2);  // the stand's post stands 0.42 behind the plate's face
  struct Case {
    const char* what;
    int type;
    Vec3 muzzle;
    float dz;     // the way it flies along z
    float reach;  // where its beam ends, from the muzzle, when it stops
    uint32_t hits;
  } cases[] = {
      {"a spark at the post", 0, {plate.x, 0.6f, plate.z - 30}, 1, 30.42f - 0.09f, 0},
      {"a spark into the bracket from behind",
       0,
       {plate.x, plate.y, plate.z + 30},
       -1,
       30 - 0.48f,
       0},
      {"the laser at the post", 1, {plate.x, 0.6f, plate.z - 10}, 1, 10.42f - 0.09f, 0},
      {"a spark at the plate's back beside the bracket",
       0,
       {plate.x + 0.6f, plate.y, plate.z + 30},
       -1,
       -1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shots.shots.clear();
    ResetRangeReadout();
    for (RangeTarget& t : RangeState.rangeTargets) t.flashMs = 0;
    SpawnShot(c.type, MuzzleTowards(c.muzzle, 0, c.dz), c.type == 0 ? 0 : 2);
    const int channel = c.type == 0 ? 0 : 2;
    game.device()->ClearCalls();
    Frame();
    if (c.type == 0) {
      game.device()->ClearCalls();
      Frame();  // the second frame's beam reaches it
    }
    EXPECT_EQ(RangeState.rangeReadout[channel].hits, c.hits);
    EXPECT_EQ(Flashing(), static_cast<int>(c.hits));
    if (c.type == 0) {
      EXPECT_TRUE(Shots.shots.empty()) << "the spark flew on";
    } else {
      EXPECT_EQ(RangeState.rangeReadout[2].onTargetMs, 0.0f);
    }
    if (c.reach > 0) {
      EXPECT_NEAR(BeamReach(c.muzzle, 0, c.dz), c.reach, 0.1f);
    }
  }
}

TEST_F(Range, ALongFrameDoesNotCarryASparkThroughAPlate) {
  // 60 ms: the spark moves 72 a frame but draws only 22.5, so the plate lies in what it flies
  // over between two drawings.
  FrameStep = 0.006f;
  const Vec3 plate = PlateCentre(1);
  const Vec3 muzzle{plate.x, plate.y, plate.z - 30};
  SpawnShot(0, MuzzleTowards(muzzle, 0, 1), 0);
  Frame();
  EXPECT_TRUE(Shots.shots.empty());
  EXPECT_EQ(RangeState.rangeReadout[0].hits, 1u);
}

TEST_F(Range, TheLaserEndsAtTheFirstOfTwoPlatesInALine) {
  const Vec3 nearPlate = PlateCentre(0), farPlate = PlateCentre(2);
  const float dx = farPlate.x - nearPlate.x, dz = farPlate.z - nearPlate.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  const Vec3 muzzle = nearPlate - Vec3{dx, 0, dz} * (10.0f / len);  // 10 before the near plate
  SpawnShot(1, MuzzleTowards(muzzle, dx, dz), 2);
  game.device()->ClearCalls();
  Frame();
  EXPECT_NEAR(BeamReach(muzzle, dx, dz), 10.0f, 0.05f);
  EXPECT_EQ(RangeState.rangeReadout[2].hits, 1u);
  EXPECT_GT(RangeState.rangeTargets[0].flashMs, 0.0f);
  EXPECT_EQ(RangeState.rangeTargets[2].flashMs, 0.0f);
  EXPECT_FLOAT_EQ(RangeState.rangeReadout[2].onTargetMs, RangeState.rangeReadout[2].beamMs);

  // Aimed past both: drawn its whole length (3000 at this scale), nothing counted.
  SpawnShot(1, MuzzleTowards(muzzle, -dz, dx), 2);
  game.device()->ClearCalls();
  Frame();
  EXPECT_NEAR(BeamReach(muzzle, -dz, dx), 3000.0f, 1.0f);
  EXPECT_EQ(RangeState.rangeReadout[2].hits, 1u);
  EXPECT_NEAR(RangeState.rangeReadout[2].onTargetMs * 2, RangeState.rangeReadout[2].beamMs, 1e-3);
}

// Two laser barrels of one channel, one beam on a plate and the other past it: the hit sound
// rings once, when the first beam comes onto the plate, not in every frame as the two beams
// take turns at what the channel last saw.
TEST_F(Range, TwoLaserBarrelsRingOnceForTheBeamThatStaysOnAPlate) {
  ASSERT_NE(engine, nullptr);
  const std::string hit = " " + std::to_string(targetHitSound.samples.size()) + " ";
  auto hitsPlayed = [&] {
    int n = 0;
    for (const std::string& call : engine->calls())
      n += call.rfind("SubmitBuffer ", 0) == 0 && call.find(hit) != std::string::npos;
    return n;
  };
  const int before = hitsPlayed();
  const Vec3 plate = PlateCentre(0);
  const Vec3 muzzle = plate - Vec3{0, 0, 10};
  for (int frame = 0; frame < 60; ++frame) {
    SpawnShot(1, MuzzleTowards(muzzle, 0, 1), 2, 5);  // onto plate 0
    SpawnShot(1, MuzzleTowards(muzzle, 1, 0), 2, 6);  // past every plate
    Frame();
    if (frame % 8 == 0) engine->Render(256);
  }
  EXPECT_EQ(hitsPlayed() - before, 1);
  EXPECT_EQ(RangeState.rangeReadout[2].hits, 60u) << "each frame's beam on the plate is a hit";
  // The beam leaves the plate and comes back: it rings again.
  SpawnShot(1, MuzzleTowards(muzzle, 1, 0), 2, 5);
  Frame();
  SpawnShot(1, MuzzleTowards(muzzle, 0, 1), 2, 5);
  Frame();
  EXPECT_EQ(hitsPlayed() - before, 2);
}

TEST_F(Range, AFlameCountsEachPlateItReachesOnce) {
  // Flames grow to a half-size of 20 as they fly 15: one fired at plate 0 from 5 in front of it
  // reaches plate 0 and then plate 1 (at 25), and flies on to its range.
  const Vec3 plate = PlateCentre(0);
  SpawnShot(3, MuzzleTowards({plate.x, plate.y, plate.z - 5}, 0, 1), 1);
  int frames = 0;
  std::vector<int> hitsWhen;
  while (!Shots.shots.empty() && frames < 200) {
    const uint32_t before = RangeState.rangeReadout[1].hits;
    Frame();
    ++frames;
    if (RangeState.rangeReadout[1].hits != before) hitsWhen.push_back(frames);
  }
  EXPECT_EQ(frames, 63) << "a flame flies its whole range through the plates";
  EXPECT_EQ(RangeState.rangeReadout[1].hits, 2u);
  ASSERT_EQ(hitsWhen.size(), 2u);
  EXPECT_LT(hitsWhen[0], hitsWhen[1]);
}

// What the picking's exact test alone says of a world segment (the nearest plate and its share of
// the way) and of a ball (the plates it touches), each target's plate in the target's frame.
struct ExactHit {
  int plate = -1;
  float share = 0;
};
ExactHit ExactFirstPlate(const Vec3& a, const Vec3& b) {
  ExactHit hit;
  for (int k = 0; k < kRangeTargets; ++k) {
    const Vec3 la = Vec3TransformCoord(a, RangeState.rangeTargets[k].toLocal);
    const Vec3 ld = Vec3TransformNormal(b - a, RangeState.rangeTargets[k].toLocal);
    const float length = Vec3Length(ld);
    float distance = 0;
    if (!(length > 0) || !IntersectMeshSubset(targetMesh->Data(), kTargetPlateSubset, la,
                                              ld * (1.0f / length), &distance))
      continue;
    const float share = distance / length;
    if (share <= 1.0f && (hit.plate < 0 || share < hit.share)) hit = {k, share};
  }
  return hit;
}
uint32_t ExactPlatesReached(const Vec3& centre, float radius) {
  uint32_t reached = 0;
  for (int k = 0; k < kRangeTargets; ++k)
    if (SphereTouchesMeshSubset(targetMesh->Data(), kTargetPlateSubset,
                                Vec3TransformCoord(centre, RangeState.rangeTargets[k].toLocal),
                                radius))
      reached |= 1u << k;
  return reached;
}

// The quick tests that spare most shots the exact one must not lose a hit: segments and balls
// thrown at every plate, close round its rim, its edge and its faces (long, short, grazing, ending
// at it), give the same plates and the same points as the exact test on its own.
TEST_F(Range, TheQuickTestsBeforeTheExactOneLoseNoHit) {
  uint32_t seed = 12345;
  auto random = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  // Near the plate: within its radius (1.25) and thickness and a little beyond, leaning as it does.
  auto nearPlate = [&](int k) {
    return PlateCentre(k) + Vec3{random(-1.6f, 1.6f), random(-1.6f, 1.6f), random(-1.2f, 1.2f)};
  };
  int segmentHits = 0, segmentMisses = 0, ballHits = 0, ballMisses = 0;
  for (int k = 0; k < kRangeTargets; ++k) {
    for (int i = 0; i < 4000; ++i) {
      // From a point near the plate or from further off, to a point near it, with the segment
      // cut short or run on past it, in a random direction or one that grazes the face.
      Vec3 a = nearPlate(k), b = nearPlate(k);
      if (i % 4 == 1) a = a + Vec3{random(-40, 40), random(-3, 3), random(-40, 0)};
      const Vec3 d = b - a;
      if (i % 4 == 2) b = a + d * random(0.0f, 1.2f);
      if (i % 4 == 3) b = a + d * random(1.0f, 200.0f);
      if (i % 8 == 0) b.z = a.z;  // level along z: grazes faces and rims
      SCOPED_TRACE(testing::Message() << "plate " << k << " case " << i);
      const ExactHit exact = ExactFirstPlate(a, b);
      float share = -1;
      ASSERT_EQ(FirstPlateCrossed(a, b, &share), exact.plate);
      if (exact.plate >= 0) {
        ASSERT_EQ(share, exact.share);
      }
      (exact.plate >= 0 ? segmentHits : segmentMisses)++;

      const Vec3 centre = nearPlate(k) + Vec3{0, 0, random(-1, 1)};
      const float radius = i % 3 == 0 ? random(0, 0.3f) : random(0, 2.0f);
      const uint32_t reached = ExactPlatesReached(centre, radius);
      ASSERT_EQ(PlatesReached(centre, radius, 0), reached);
      ASSERT_EQ(PlatesReached(centre, radius, reached), 0u) << "a plate skipped was tested";
      (reached ? ballHits : ballMisses)++;
    }
  }
  // Both ways, often: the cases lie where the quick tests decide.
  EXPECT_GT(segmentHits, 2000);
  EXPECT_GT(segmentMisses, 2000);
  EXPECT_GT(ballHits, 2000);
  EXPECT_GT(ballMisses, 2000);
}

TEST_F(Range, RangeOffTestsNothing) {
  rangeEnabled = false;
  const Vec3 plate = PlateCentre(2);
  SpawnShot(0, MuzzleTowards({plate.x, plate.y, plate.z - 50}, 0, 1), 0);
  for (int frame = 0; frame < 4; ++frame) Frame();
  EXPECT_EQ(Shots.shots.size(), 1u) << "a spark stopped with the range off";
  EXPECT_EQ(Flashing(), 0);
  EXPECT_EQ(RangeState.rangeReadout[0].fired, 0u);
  EXPECT_EQ(RangeState.rangeReadout[0].hits, 0u);
}

TEST_F(Range, FlashLastsItsTimeAndTheHitRateCoversTwoSeconds) {
  CountRangeHit(0, 3);
  CountRangeHit(0, 3);
  EXPECT_FLOAT_EQ(RecentHitRate(0), 1.0f);  // 2 hits over 2 s
  for (int ms = 0; ms < 144; ms += 16) Frame();
  EXPECT_GT(RangeState.rangeTargets[3].flashMs, 0.0f);  // 144 ms
  Frame();
  EXPECT_EQ(RangeState.rangeTargets[3].flashMs, 0.0f);  // 160 ms
  for (int ms = 160; ms < 1900; ms += 16) Frame();
  EXPECT_FLOAT_EQ(RecentHitRate(0), 1.0f);
  for (int ms = 1900; ms < 2200; ms += 16) Frame();
  EXPECT_FLOAT_EQ(RecentHitRate(0), 0.0f);
  EXPECT_EQ(RangeState.rangeReadout[0].hits, 2u);
}

// The hit rate's 2 s follow the game's clock in every frame it draws: after time in the
// workshop, or with the range switched off and on again, a rate with no hits reads 0.
TEST_F(Range, TheHitRateGoesOnCountingTimeWhereverTheGameIs) {
  struct Away {
    const char* what;
    const char* leave;
    const char* back;
    int passes;  // of 16 ms
  } aways[] = {{"10 s in the workshop", "\\phase 0", "\\phase 1", 625},
               {"the range off for 3 s", "\\range 0", "\\range 1", 190},
               {"3 s in the pause menu", nullptr, nullptr, 190}};
  for (const Away& a : aways) {
    SCOPED_TRACE(a.what);
    ResetRangeReadout();
    CountRangeHit(0, 3);
    CountRangeHit(0, 3);
    ASSERT_FLOAT_EQ(RecentHitRate(0), 1.0f);
    if (a.leave) {
      RunConsoleCommand(a.leave);
    } else {
      game.platform.QueueMessage(kMsgKeyDown, key::kEscape);
    }
    game.Passes(a.passes);
    if (a.back) {
      RunConsoleCommand(a.back);
    } else {
      game.platform.QueueMessage(kMsgKeyDown, key::kEscape);
    }
    game.Passes(2);
    EXPECT_TRUE(rangeEnabled);
    EXPECT_FLOAT_EQ(RecentHitRate(0), 0.0f);
    EXPECT_EQ(RangeState.rangeReadout[0].hits, 2u) << "the counts stay";
  }
}

TEST_F(Range, ConsoleSwitchesTheRangeAndResetClearsTheReadout) {
  CountRangeShot(0);
  CountRangeHit(0, 1);
  CountLaserBeam(2, 0);
  struct Line {
    const char* text;
    bool on;
  };
  for (const Line& l :
       {Line{"\\range 0", false}, Line{"\\range on", false}, Line{"\\range 1", true},
        Line{"\\range", false}, Line{"\\range TRUE", true}}) {
    RunConsoleCommand(l.text);
    EXPECT_EQ(rangeEnabled, l.on) << l.text;
  }
  EXPECT_EQ(RangeState.rangeReadout[0].fired, 1u) << "switching keeps the readout";
  RunConsoleCommand("\\range reset");
  EXPECT_TRUE(rangeEnabled) << "reset leaves the range as it was";
  for (int c = 0; c < kRangeChannels; ++c) {
    EXPECT_EQ(RangeState.rangeReadout[c].fired, 0u);
    EXPECT_EQ(RangeState.rangeReadout[c].hits, 0u);
    EXPECT_EQ(RecentHitRate(c), 0.0f);
    EXPECT_EQ(RangeState.rangeReadout[c].beamMs, 0.0f);
  }
}

TEST_F(Range, TheFiringFrameDrawsTheStandsAfterTheFloorAndTheReadoutLast) {
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  std::vector<std::string> meshes;
  for (const RecordedCall* c : game.device()->Find(Kind::DrawSubset)) meshes.push_back(c->text);
  ASSERT_GE(meshes.size(), 1u + 2 * kRangeTargets + 2);
  EXPECT_NE(meshes[0].find("floor.x"), std::string::npos);
  for (int k = 1; k <= 2 * kRangeTargets; ++k)
    EXPECT_NE(meshes[k].find("target.x"), std::string::npos) << k;
  EXPECT_NE(meshes[2 * kRangeTargets + 1].find("chara_PH2.x"), std::string::npos);
  // The readout's title and one line per channel, from y 56 down, before the debug overlay.
  std::vector<const RecordedCall*> texts = game.device()->Find(Kind::DrawText);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0]->text.rfind("Range:", 0), 0u);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(texts[row]->rect.top, 56 + 13 * row);
  EXPECT_EQ(texts[1]->text.rfind("Left", 0), 0u);
  EXPECT_EQ(texts[3]->text.rfind("Middle laser", 0), 0u);

  rangeEnabled = false;
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  for (const RecordedCall* c : game.device()->Find(Kind::DrawSubset))
    EXPECT_EQ(c->text.find("target.x"), std::string::npos);
  for (const RecordedCall* c : game.device()->Find(Kind::DrawText))
    EXPECT_NE(c->text.rfind("Range:", 0), 0u);
}

// Every shot type has its sound; holding all three buttons for 10,000 shots and more never plays
// more than 16 shot voices or makes more voices, and the laser's hum stops with its channel.
TEST_F(Range, ShotSoundsStayWithinSixteenVoices) {
  ASSERT_NE(engine, nullptr);
  const int voicesAtStart = engine->voicesCreated();
  for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game.platform.SetKeyHeld(vk, true);
  int most = 0;
  size_t shotsFired = 0;
  for (int pass = 0; pass < 10000 && shotsFired < 10000; ++pass) {
    const uint32_t before = RangeState.rangeReadout[0].fired + RangeState.rangeReadout[1].fired +
                            RangeState.rangeReadout[2].fired;
    game.device()->ClearCalls();
    ASSERT_TRUE(game.Pass(2));  // every channel fires in every frame of 2 ms
    shotsFired += RangeState.rangeReadout[0].fired + RangeState.rangeReadout[1].fired +
                  RangeState.rangeReadout[2].fired - before;
    most = std::max(most, ShotVoicesPlaying());
    if (pass % 64 == 0) engine->Render(256);  // the mixer plays the voices out
    if (pass == 0) {
      EXPECT_TRUE(laserHumSound.voice->Started());
    }
  }
  EXPECT_GE(shotsFired, 10000u);
  EXPECT_EQ(most, kMaxShotVoices);
  EXPECT_LE(engine->voicesCreated(), voicesAtStart + kMaxShotVoices);
  for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game.platform.SetKeyHeld(vk, false);
  ASSERT_TRUE(game.Pass());
  EXPECT_FALSE(laserHumSound.voice->Started()) << "the hum goes on after the laser stopped";
}

}  // namespace

namespace {

// The timed round: armed by "\range round", started by the first shot, scoring each plate's
// distance (a spark's or laser's once in 128 ms for its channel and plate, a flame's every time),
// over after 30 s, its score then the build's best; a better round raises it, a worse one not.
TEST_F(Range, ARoundScoresDistancesForThirtySecondsAndKeepsTheBest) {
  rangeEnabled = false;
  RunConsoleCommand("\\range round");
  EXPECT_TRUE(rangeEnabled) << "a round shows the range";
  EXPECT_TRUE(RangeState.roundArmed);
  CountRangeHit(0, 1);  // before the first shot: no score
  EXPECT_EQ(RangeState.roundScore, 0);
  CountRangeShot(0);
  ASSERT_TRUE(RangeState.roundRunning);
  CountRangeHit(0, 1);
  CountRangeHit(0, 1);  // the same plate in the same 128 ms
  CountRangeHit(2, 1);  // another channel
  EXPECT_EQ(RangeState.roundScore, 50);
  for (int f = 0; f < 7; ++f) RunRangeFrame();  // 112 ms: still within the gap
  CountRangeHit(0, 1);
  EXPECT_EQ(RangeState.roundScore, 50);
  FrameStep = 0.0010f;  // a 10 ms frame: 122 ms, a hit that timing brought a little early
  RunRangeFrame();
  FrameStep = 0.0016f;
  CountRangeHit(0, 1);
  CountRangeHit(1, 0, false, /*flame=*/true);
  CountRangeHit(1, 0, false, /*flame=*/true);
  CountRangeHit(0, 4);
  EXPECT_EQ(RangeState.roundScore, 50 + 25 + 12 + 12 + 200);
  const int32_t score = RangeState.roundScore;
  while (RangeState.roundRunning) RunRangeFrame();
  EXPECT_NEAR(RangeState.roundMs, kRoundMs, 16.0f);
  CountRangeHit(0, 3);  // after the time: not counted
  EXPECT_EQ(RangeState.roundScore, score);
  const uint32_t build = RoundBuildHash(playerWeapon);
  EXPECT_EQ(RoundBestOf(build), score);

  // A worse round leaves the best; another build has its own.
  StartRangeRound();
  CountRangeShot(0);
  while (RangeState.roundRunning) RunRangeFrame();
  EXPECT_EQ(RoundBestOf(build), score);
  const uint32_t rifle = playerWeapon.channelEmitters[0].at(0);
  SetFireButton(rifle, 2);
  EXPECT_NE(RoundBuildHash(playerWeapon), build);
  EXPECT_EQ(RoundBestOf(RoundBuildHash(playerWeapon)), -1);
  SetFireButton(rifle, kFireButtonByType);
  EXPECT_EQ(RoundBuildHash(playerWeapon), build);
  RoundRecords = {};
}

}  // namespace

namespace {

bool Shown(const RecordingDevice& device, const std::string& text) {
  for (const std::string& t : device.Texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

// A round is found where the player is: R in the game (the readout says so) while the range is
// on and nothing is open, and the readout's "Start round" button over the pause menu, where the
// cursor is free, which arms the round and goes back to the game.
TEST_F(Range, RAndTheReadoutsButtonStartARound) {
  struct Case {
    const char* what;
    bool range, console, menu;
    bool arms;
  };
  for (const Case& c : {Case{"in the game", true, false, false, true},
                        Case{"range off", false, false, false, false},
                        Case{"console open", true, true, false, false},
                        Case{"inventory open", true, false, true, false}}) {
    SCOPED_TRACE(c.what);
    RangeState.roundArmed = false;
    rangeEnabled = c.range;
    GameState.consoleOpen = c.console;
    GameState.menuOpen = c.menu;
    game.device()->ClearCalls();
    game.platform.SetKeyHeld('R', true);
    ASSERT_TRUE(game.Pass());
    EXPECT_EQ(RangeState.roundArmed, c.arms);
    if (c.range && !c.arms && !c.menu) {
      EXPECT_TRUE(Shown(*game.device(), "R: start a timed round"));
    }
    // Held on, it arms once: a round armed and then started is not armed again.
    RangeState.roundArmed = false;
    ASSERT_TRUE(game.Pass());
    EXPECT_FALSE(RangeState.roundArmed);
    game.platform.SetKeyHeld('R', false);
    ASSERT_TRUE(game.Pass());
    GameState.consoleOpen = GameState.menuOpen = false;
  }
  rangeEnabled = true;

  // Paused: the button is drawn over the menu and a click on it arms and resumes.
  game.platform.PressKey(key::kEscape);
  ASSERT_TRUE(game.Pass());
  ASSERT_TRUE(GameState.pauseOpen);
  ASSERT_FALSE(game.platform.mouseCaptured());
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_TRUE(Shown(*game.device(), "Start round"));
  const Button* b = FindButton("roundButton");
  ASSERT_NE(b, nullptr);
  game.platform.SetCursor(static_cast<int>(b->x) + b->width / 2,
                          static_cast<int>(b->y) - b->height / 2);
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  ASSERT_TRUE(game.Pass());
  game.platform.SetKeyHeld(key::kLeftMouse, false);
  EXPECT_TRUE(RangeState.roundArmed);
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_TRUE(game.platform.mouseCaptured());
  EXPECT_FALSE(RangeState.roundRunning) << "it starts with the next shot";

  // Without the range the paused screen has no such button.
  rangeEnabled = false;
  game.platform.PressKey(key::kEscape);
  ASSERT_TRUE(game.Pass());
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_FALSE(Shown(*game.device(), "Start round"));
}

}  // namespace
