#include "firing/firing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "firing/shots.h"
#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "render/weapon_draw.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "support/scripted_game.h"

namespace {

using Kind = RecordedCall::Kind;

// The game's four shot types (rifle spark, laser, coil, flame) without textures.
void InstallShotTypes() {
  shotTypes.clear();
  shotTypes.push_back({0, 80, 1500, 0.13f, 150, 0.99f, nullptr});
  shotTypes.push_back({0, 1, 0.1f, 0.15f, 20000, 1.0f, nullptr});
  shotTypes.push_back({1, 1, 100, 2, 20, 0.5f, nullptr});
  shotTypes.push_back({2, 1, 100, 2, 20, 0.5f, nullptr});
}

// A root carrying a source on slot 0 and two emitters of one type on slots 1 and 2, bound to
// channel 0 with the given interval; the muzzle sits one unit along +z of each emitter.
void InstallSmallWeapon(int32_t ammo, int8_t interval, int32_t shotType = 0) {
  playerWeapon = Weapon{};
  SlotChoice.freeSlots.clear();
  std::vector<AttachSlot> rootSlots = {MakeSlot(MatrixIdentity()),
                                       MakeSlot(MatrixTranslation(1, 0, 0)),
                                       MakeSlot(MatrixTranslation(-1, 0, 0))};
  InstallRoot(MakePart(
      {.kind = PartBody, .isRoot = true, .enabled = true, .markC = true, .slots = rootSlots}));
  WeaponPart source = MakePart({.kind = PartSource,
                                .markC = true,
                                .subset = 9,
                                .partId = 9,
                                .supplyType = shotType,
                                .ammo = ammo,
                                .ammoLimit = ammo});
  WeaponPart emitter = MakePart({.kind = PartEmitter,
                                 .subset = 5,
                                 .partId = 5,
                                 .emitterType = shotType,
                                 .fireInterval = interval,
                                 .slots = {MakeSlot(MatrixTranslation(0, 0, 1))}});
  for (int slot = 0; slot < 3; ++slot) {
    SelectPart(0, slot);
    AddPart(slot == 0 ? source : emitter, 0);
  }
  ASSERT_EQ(playerWeapon.parts.size(), 4u);
  ASSERT_TRUE(BindChannel(0, 2));
  playerWeapon.world = MatrixIdentity();
}

class Firing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    Shots.shots.clear();
    ResetGameRandom();
    InstallShotTypes();
    FrameStep = 0.0016f;
  }
  void TearDown() override { Shots.shots.clear(); }

  // One firing frame's worth of the weapon: the frame's clock step as the frame statistics
  // measure it, the cooldown tick of the drawing, then the button.
  int HoldFor(int frames, uint8_t channel = 0, int frameMs = 16) {
    int fired = 0;
    for (int i = 0; i < frames; ++i) {
      game.platform.AdvanceClock(frameMs);
      UpdateFrameStats();
      DrawWeapon(playerWeapon, false, false, {0, 0, 0}, MatrixIdentity());
      size_t before = Shots.shots.size();
      FireChannel(channel);
      if (Shots.shots.size() > before) ++fired;
    }
    return fired;
  }

  ScriptedGame game{kTestSettings, /*withContent=*/true};  // the marker quad for billboards
};

TEST_F(Firing, IntervalFiveAtSixteenMillisecondsFiresEveryEighthFrame) {
  InstallSmallWeapon(-1, 5);
  std::vector<int> firedAt;
  for (int frame = 0; frame < 25; ++frame)
    if (HoldFor(1)) firedAt.push_back(frame);
  EXPECT_EQ(firedAt, (std::vector<int>{0, 8, 16, 24}));
  EXPECT_EQ(playerWeapon.parts[1].ammo, -1);  // unlimited stays unlimited
  EXPECT_EQ(Shots.shots.size(), 4u * 2u);     // both emitters, one unit each time
}

// A held button's rate in shots per second for an interval of 5 (one shot per 128 ms, 7.8125
// a second) under frame durations in ms that repeat (steady, alternating) or are drawn from a
// fixed sequence. Steady rates from 10 to 1,000 frames a second hold within 5 %, uneven ones
// within 10 %; the cooldown counts frames, so a shot is never more than one a frame.
TEST_F(Firing, IntervalFiveKeepsItsRateAtAnyFrameRateAndUnevenFrames) {
  struct Case {
    const char* what;
    std::vector<int> pattern;  // frame durations in ms, repeated; empty: random 8 to 24 ms
    double tolerance;
  } cases[] = {
      {"steady 1 ms (1000 a second)", {1}, 0.05},
      {"steady 2 ms", {2}, 0.05},
      {"steady 4 ms", {4}, 0.05},
      {"steady 7 ms", {7}, 0.05},
      {"steady 16 ms", {16}, 0.05},
      {"steady 25 ms", {25}, 0.05},
      {"steady 33 ms", {33}, 0.05},
      {"steady 50 ms", {50}, 0.05},
      {"steady 70 ms", {70}, 0.05},
      {"steady 100 ms (10 a second)", {100}, 0.05},
      {"0 and 1 ms alternating", {0, 1}, 0.10},
      {"1 and 31 ms alternating", {1, 31}, 0.10},
      {"random 8 to 24 ms", {}, 0.10},
      {"3, 3, 3 and 55 ms", {3, 3, 3, 55}, 0.10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallSmallWeapon(-1, 5);
    ResetFrameStats();
    uint32_t seed = 12345;
    int64_t elapsedMs = 0, frames = 0, shots = 0;
    size_t step = 0;
    while (elapsedMs < 60000) {  // a minute of holding
      int ms;
      if (c.pattern.empty()) {
        seed = seed * 1103515245u + 12345u;
        ms = 8 + static_cast<int>((seed >> 16) % 17);
      } else {
        ms = c.pattern[step++ % c.pattern.size()];
      }
      Shots.shots.clear();
      shots += HoldFor(1, 0, ms);
      elapsedMs += ms;
      ++frames;
    }
    const double perSecond = static_cast<double>(shots) * 1000.0 / static_cast<double>(elapsedMs);
    std::printf("%-30s %7lld frames %6lld ms: %4lld shots, %.2f a second, %.1f ms apart\n", c.what,
                static_cast<long long>(frames), static_cast<long long>(elapsedMs),
                static_cast<long long>(shots), perSecond,
                static_cast<double>(elapsedMs) / static_cast<double>(shots));
    EXPECT_NEAR(perSecond, 1000.0 / 128.0, 1000.0 / 128.0 * c.tolerance);
  }
  EXPECT_EQ(CooldownTicks(5, 16.0f), 8.0f);          // not a hair above: the eighth tick reaches 0
  EXPECT_FLOAT_EQ(CooldownTicks(5, 0.0f), 1280.0f);  // frames under 0.1 ms count as 0.1 ms
  EXPECT_EQ(CooldownTicks(0, 5.0f), 0.0f);
}

// A button let go for a while fires once at once when held again, then at its rate: the time it
// was up is no store of shots.
TEST_F(Firing, ALetGoButtonFiresNoBurst) {
  InstallSmallWeapon(-1, 5);
  for (int frameMs : {1, 16, 100}) {
    SCOPED_TRACE(testing::Message() << frameMs << " ms frames");
    ResetFrameStats();
    HoldFor(1000 / frameMs, 0, frameMs);
    for (int i = 0; i < 5000 / frameMs; ++i) {  // 5 s let go: the drawing still ticks
      game.platform.AdvanceClock(frameMs);
      UpdateFrameStats();
      DrawWeapon(playerWeapon, false, false, {0, 0, 0}, MatrixIdentity());
    }
    EXPECT_EQ(HoldFor(1, 0, frameMs), 1);
    // Within the next 128 ms - one frame, no second shot.
    EXPECT_EQ(HoldFor(128 / frameMs - 2, 0, frameMs), 0);
  }
}

// At a steady 16 ms the held button fires exactly every eighth frame, shot after shot.
TEST_F(Firing, SixteenMillisecondFramesFireEveryEighthFrameForever) {
  InstallSmallWeapon(-1, 5);
  ResetFrameStats();
  std::vector<int> gaps;
  int last = -1;
  for (int frame = 0; frame < 800; ++frame) {
    if (HoldFor(1)) {
      if (last >= 0) gaps.push_back(frame - last);
      last = frame;
    }
  }
  EXPECT_EQ(gaps, std::vector<int>(99, 8));
}

TEST_F(Firing, IntervalZeroFiresEveryFrame) {
  InstallSmallWeapon(-1, 0, 1);
  EXPECT_EQ(HoldFor(6), 6);
}

TEST_F(Firing, AmmunitionLimitsAndRefusals) {
  InstallSmallWeapon(2, 0);
  EXPECT_EQ(HoldFor(5), 2);
  EXPECT_EQ(playerWeapon.parts[1].ammo, 0);

  // A first source that is empty blocks a full second one.
  InstallSmallWeapon(0, 0);
  WeaponPart full = playerWeapon.parts[1];
  full.ammo = 50;
  playerWeapon.parts.push_back(full);
  playerWeapon.channelSources[0].push_back(4);
  EXPECT_EQ(HoldFor(3), 0);
  EXPECT_EQ(playerWeapon.parts[4].ammo, 50);

  // No emitters, no sources, a channel out of range: nothing happens.
  InstallSmallWeapon(-1, 0);
  playerWeapon.channelSources[0].clear();
  EXPECT_EQ(HoldFor(2), 0);
  InstallSmallWeapon(-1, 0);
  playerWeapon.channelEmitters[0].clear();
  EXPECT_EQ(HoldFor(2), 0);
  Shots.shots.clear();
  FireChannel(3);
  EXPECT_TRUE(Shots.shots.empty());
}

TEST_F(Firing, DisabledEmittersSpendRoundsWithoutShots) {
  InstallSmallWeapon(3, 0);
  playerWeapon.parts[2].enabled = false;
  playerWeapon.parts[3].enabled = false;
  HoldFor(2);
  EXPECT_TRUE(Shots.shots.empty());
  EXPECT_EQ(playerWeapon.parts[1].ammo, 1);
  EXPECT_EQ(playerWeapon.cooldown[0], 0.0f);
  playerWeapon.parts[3].enabled = true;
  HoldFor(1);
  EXPECT_EQ(Shots.shots.size(), 1u);
}

TEST_F(Firing, MuzzleMatrix) {
  InstallSmallWeapon(-1, 0);
  playerWeapon.world = MatrixTranslation(0, 10, 0);
  Matrix m = MuzzleMatrix(2, 0);  // slot 0 of the emitter x its world matrix
  EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
  EXPECT_FLOAT_EQ(m.m[3][1], 10.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], 1.0f);
  // An emitter without slots: its own world matrix.
  playerWeapon.parts[3].slots.clear();
  m = MuzzleMatrix(3, 1);
  EXPECT_FLOAT_EQ(m.m[3][0], -1.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], 0.0f);
  // Out of range: the identity.
  m = MuzzleMatrix(-1, 0);
  EXPECT_FLOAT_EQ(m.m[3][1], 0.0f);
  m = MuzzleMatrix(2, 3);
  EXPECT_FLOAT_EQ(m.m[3][1], 0.0f);
}

const RecordedCall* LastBeam(const RecordingDevice& d) {
  auto draws = d.Find(Kind::DrawPrimitives);
  return draws.empty() ? nullptr : draws.back();
}

TEST_F(Firing, RifleShotFromTheIdentity) {
  shotTypes[0].accuracy = 1.0f;  // no spread
  SpawnShot(0, MatrixIdentity());
  ASSERT_EQ(Shots.shots.size(), 1u);
  EXPECT_EQ(Shots.shots[0].position, (Vec3{0, 0, 0}));
  // The flash: four quads (main and three side flames) drawn at once.
  EXPECT_EQ(game.device()->Find(Kind::DrawPrimitives).size(), 4u);
  game.device()->ClearCalls();
  UpdateAndDrawShots({0, 0, -50});
  EXPECT_FLOAT_EQ(Shots.shots[0].travelled, 128.0f);
  // Drawn from (0, 0, 0) to (0, 150, 0), width 0.13, turned towards the eye at z = -50: the
  // quad's corners in world space are (+-0.065, 150, 0) and (+-0.065, 0, 0), with v running from
  // 1 at the start to 0 at the end.
  const RecordedCall* beam = LastBeam(*game.device());
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->value, kFvfXyz | kFvfTex1);
  EXPECT_EQ(beam->index, static_cast<int>(PrimitiveType::TriangleList));
  ASSERT_EQ(beam->count, 2u);
  ASSERT_EQ(beam->data.size(), 6u * 5u);
  float minY = 1e9f, maxY = -1e9f, maxX = 0;
  for (int k = 0; k < 6; ++k) {
    const float* v = &beam->data[5 * k];
    minY = std::min(minY, v[1]);
    maxY = std::max(maxY, v[1]);
    maxX = std::max(maxX, std::fabs(v[0]));
    EXPECT_NEAR(v[2], 0.0f, 1e-5);
    EXPECT_NEAR(v[4], v[1] > 75.0f ? 0.0f : 1.0f, 1e-6);  // v = 1 at a, 0 at b
  }
  EXPECT_NEAR(minY, 0.0f, 1e-4);
  EXPECT_NEAR(maxY, 150.0f, 1e-3);
  EXPECT_NEAR(maxX, 0.065f, 1e-5);
}

TEST_F(Firing, TheBeamRunsFromTheShotToItsLengthAhead) {
  shotTypes[0].accuracy = 1.0f;
  SpawnShot(0, MatrixIdentity());
  UpdateAndDrawShots({0, 0, -50});
  game.device()->ClearCalls();
  UpdateAndDrawShots({0, 0, -50});  // travelled 128: from (0, 128, 0) to (0, 278, 0)
  const RecordedCall* beam = LastBeam(*game.device());
  ASSERT_NE(beam, nullptr);
  float minY = 1e9f, maxY = -1e9f;
  for (size_t k = 1; k < beam->data.size(); k += 5) {
    minY = std::min(minY, beam->data[k]);
    maxY = std::max(maxY, beam->data[k]);
  }
  EXPECT_NEAR(minY, 128.0f, 1e-3);
  EXPECT_NEAR(maxY, 278.0f, 1e-3);
}

TEST_F(Firing, BeamFrame) {
  // d along +y, the viewer at -z: X = (0, 1, 0), Y = X x E = (-1, 0, 0), Z = Y x X = (0, 0, -1).
  Matrix m = BeamMatrix({0, 10, 0}, {0, 0, -5}, {1, 2, 3});
  const float expected[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -1, 0}, {1, 2, 3, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-6) << r << "," << c;
}

TEST_F(Firing, ShotsAreDrawnFarToNearAcrossTextures) {
  Texture* a = reinterpret_cast<Texture*>(0x1000);  // never dereferenced by the recording device
  Texture* b = reinterpret_cast<Texture*>(0x2000);
  shotTypes[0].accuracy = 1.0f;
  shotTypes[0].texture = a;
  shotTypes[1].texture = b;
  shotTypes[1].range = 1000;
  // Near (z 0, A), far (z 80, A), middle (z 40, B), created in that order.
  SpawnShot(0, MatrixTranslation(0, 0, 0));
  SpawnShot(0, MatrixTranslation(0, 0, 80));
  SpawnShot(1, MatrixTranslation(0, 0, 40));
  game.device()->ClearCalls();
  UpdateAndDrawShots({0, 0, -50});
  auto draws = game.device()->Find(Kind::DrawPrimitives);
  ASSERT_EQ(draws.size(), 3u);
  const Texture* textures[3] = {a, b, a};
  const float z[3] = {80, 40, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(draws[k]->object, textures[k]) << k;
    EXPECT_NEAR(draws[k]->data[2], z[k], 0.2f) << k;  // the quad's first vertex
  }
  shotTypes[0].texture = shotTypes[1].texture = nullptr;
}

// The rifle's muzzle flash: a main flame from the muzzle 7 units along the shot and three side
// flames from 1.5 units along it to points at radius 2 around the muzzle's axis, farther geometry
// first as seen from the flash's own viewpoint (7 below the camera, its z term subtracted).
TEST_F(Firing, MuzzleFlashGeometryAndOrder) {
  shotTypes[0].accuracy = 1.0f;  // no spread: the shot's axis is the muzzle's +y
  Camera.playerPosition = {0, 0, 0};
  Camera.cameraZoom = 1.0f;
  struct Beam {
    Vec3 a, b;
    const char* texture;
  };
  for (float offsetY : {20.0f, -20.0f}) {
    SCOPED_TRACE(offsetY);
    Camera.cameraOffset = {3, offsetY, 4};
    const Vec3 viewer = {3, offsetY - 7.0f, -4};
    ResetGameRandom();
    int r[6];
    for (int& v : r) v = GameRand();
    // rand 0: spread angle, 1: spread direction, 2-4: side points, 5: the main flame's texture.
    std::vector<Beam> sides;
    for (int i = 0; i < 3; ++i) {
      float theta = static_cast<float>(r[2 + i] % 6283);
      sides.push_back(
          {{0, 1.5f, 0}, {2 * std::sin(theta), 1.5f, 2 * std::cos(theta)}, "flame4.png"});
    }
    std::sort(sides.begin(), sides.end(), [&](const Beam& x, const Beam& y) {
      return Vec3LengthSq(x.b - viewer) > Vec3LengthSq(y.b - viewer);
    });
    const Beam main = {{0, 0, 0}, {0, 7, 0}, r[5] % 2 == 0 ? "flame2.png" : "flame3.png"};
    std::vector<Beam> expected;
    if (Vec3LengthSq(main.a - viewer) < Vec3LengthSq(main.b - viewer)) {
      expected = {main, sides[0], sides[1], sides[2]};
    } else {
      expected = {sides[0], sides[1], sides[2], main};
    }
    ResetGameRandom();
    Shots.shots.clear();
    game.device()->ClearCalls();
    SpawnShot(0, MatrixIdentity());
    auto draws = game.device()->Find(Kind::DrawPrimitives);
    ASSERT_EQ(draws.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const Beam& e = expected[k];
      const RecordedCall& c = *draws[k];
      EXPECT_EQ(c.object, ContentTexture(e.texture));
      const Matrix frame = BeamMatrix(e.b - e.a, viewer - e.a, e.a);
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
          EXPECT_NEAR(c.matrix.m[row][col], frame.m[row][col], 1e-5);
      ASSERT_EQ(c.data.size(), 20u);
      EXPECT_NEAR(c.data[0], Vec3Length(e.b - e.a), 1e-5);  // vertex 0 at x = L
      EXPECT_NEAR(c.data[1], 0.1f, 1e-6);                   // width 0.2
    }
  }
}

TEST_F(Firing, ShotsOfOneTextureGoToTheDeviceTogether) {
  for (int i = 0; i < 50; ++i) SpawnShot(2, MatrixTranslation(static_cast<float>(i), 0, 0));
  shotTypes[2].look = 0;  // drawn as beams this time
  game.device()->ClearCalls();
  UpdateAndDrawShots({0, 0, -50});
  auto draws = game.device()->Find(Kind::DrawPrimitives);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->count, 100u);
}

TEST_F(Firing, LaserFlame_AndTeslaLifetimes) {
  FrameStep = 0.0016f;
  SpawnShot(1, MatrixIdentity());
  UpdateAndDrawShots({0, 0, -50});
  EXPECT_TRUE(Shots.shots.empty());  // drawn once and gone
  game.device()->ClearCalls();
  FrameStep = 0.0001f;  // a 1 ms frame: travelled 0.1 does not exceed the range
  SpawnShot(1, MatrixIdentity());
  UpdateAndDrawShots({0, 0, -50});
  UpdateAndDrawShots({0, 0, -50});
  EXPECT_TRUE(Shots.shots.empty());
  EXPECT_EQ(game.device()->Find(Kind::DrawPrimitives).size(), 2u);

  // A flame: invisible (scale 0) first, removed in the frame travelled passes 100.
  FrameStep = 0.0016f;
  SpawnShot(3, MatrixIdentity());
  int frames = 0;
  while (!Shots.shots.empty() && frames < 100) {
    UpdateAndDrawShots({0, 0, -50});
    ++frames;
  }
  EXPECT_EQ(frames, 63);  // 1.6 per frame: 62 x 1.6 = 99.2, 63 x 1.6 = 100.8

  // The first frame of a flame draws its billboard at scale 0: every corner on the shot.
  SpawnShot(3, MatrixTranslation(5, 6, 7));
  game.device()->ClearCalls();
  UpdateAndDrawShots({0, 0, -50});
  auto first = game.device()->Find(Kind::DrawPrimitives);
  ASSERT_EQ(first.size(), 1u);
  for (size_t k = 0; k + 2 < first[0]->data.size(); k += 5) {
    EXPECT_NEAR(first[0]->data[k], 5.0f, 1e-5);
    EXPECT_NEAR(first[0]->data[k + 1], 6.0f, 1e-5);
    EXPECT_NEAR(first[0]->data[k + 2], 7.0f, 1e-5);
  }
  Shots.shots.clear();

  // A shot whose travelled lands exactly on its range stays; it goes in the next frame.
  FrameStep = 0.001f;  // one unit a frame
  SpawnShot(2, MatrixIdentity());
  Shots.shots[0].travelled = 99.0f;
  UpdateAndDrawShots({0, 0, -50});
  ASSERT_EQ(Shots.shots.size(), 1u);
  EXPECT_EQ(Shots.shots[0].travelled, 100.0f);
  UpdateAndDrawShots({0, 0, -50});
  EXPECT_TRUE(Shots.shots.empty());
  FrameStep = 0.0016f;

  // A coil shot draws nothing and is still removed.
  game.device()->ClearCalls();
  SpawnShot(2, MatrixIdentity());
  for (int i = 0; i < 63; ++i) UpdateAndDrawShots({0, 0, -50});
  EXPECT_TRUE(Shots.shots.empty());
  EXPECT_TRUE(game.device()->Find(Kind::DrawPrimitives).empty());
  EXPECT_TRUE(game.device()->Find(Kind::DrawSubset).empty());
}

TEST_F(Firing, NeighboursExpireTogetherAndEveryOtherShotMovesOnce) {
  for (int i = 0; i < 5; ++i) SpawnShot(2, MatrixTranslation(0, 0, static_cast<float>(i * 10)));
  Shots.shots[1].travelled = 99.5f;  // these two expire in this frame
  Shots.shots[2].travelled = 99.9f;
  UpdateAndDrawShots({0, 0, -1000});  // sorted far to near: z = 40, 30, 20, 10, 0
  ASSERT_EQ(Shots.shots.size(), 3u);
  for (const Shot& s : Shots.shots) EXPECT_FLOAT_EQ(s.travelled, 1.6f);
}

TEST_F(Firing, SpreadStaysWithinTheAccuracyAndRepeats) {
  struct {
    float accuracy;
    float maxAngle;
  } cases[] = {{0.99f, 0.009f}, {0.5f, 0.5f}, {1.0f, 0.0f}};
  for (const auto& c : cases) {
    shotTypes[2].accuracy = c.accuracy;
    Shots.shots.clear();
    for (int i = 0; i < 300; ++i) SpawnShot(2, MatrixIdentity());
    float largest = 0;
    for (const Shot& s : Shots.shots) {
      Vec3 axis = Vec3TransformNormal({0, 1, 0}, s.launch);
      float angle = std::acos(std::min(1.0f, axis.y));
      EXPECT_LE(angle, c.maxAngle + 1e-4f) << c.accuracy;
      largest = std::max(largest, angle);
    }
    if (c.maxAngle > 0) {
      EXPECT_GT(largest, c.maxAngle * 0.5f) << c.accuracy;
    }
  }
  // The same sequence from the start gives the same shots.
  auto run = [] {
    ResetGameRandom();
    Shots.shots.clear();
    for (int i = 0; i < 20; ++i) SpawnShot(0, MatrixIdentity());
    return Shots.shots;
  };
  std::vector<Shot> first = run(), second = run();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(first[i].launch.m[r][k], second[i].launch.m[r][k]);
}

// A 64 x 64 texture that shows only inside a diamond at every mip level; it notes the levels the
// drawing asks about.
class DiamondTexture : public Texture {
 public:
  int Width() const override { return 64; }
  int Height() const override { return 64; }
  bool Empty() const override { return false; }
  const std::vector<Vec2>* VisibleOutline(int level) const override {
    levels.push_back(level);
    return &outline;
  }
  std::vector<Vec2> outline = {{0.5f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0.9f}, {0.1f, 0.5f}};
  mutable std::vector<int> levels;
};

// A flame billboard is drawn as the part of its quad where its texture shows: every corner lies
// on the quad where the quad has that texture coordinate, inside the outline, and the pieces
// cover exactly the outline. A far flame asks about a coarser mip level than a near one.
TEST_F(Firing, FlameBillboardsAreCutToWhatTheirTextureShows) {
  DiamondTexture diamond;
  shotTypes[3].texture = &diamond;
  shotTypes[3].accuracy = 1.0f;
  const Vec3 eye = {0, 5, -50};
  Camera.viewMatrix = MatrixLookAtLH(eye, {0, 0, 0}, {0, 1, 0});
  graphicsDevice->SetTransform(TransformKind::View, Camera.viewMatrix);
  graphicsDevice->SetTransform(TransformKind::Projection,
                               MatrixPerspectiveFovLH(maths::kPi / 4, 4.0f / 3.0f, 1, 10000));
  SpawnShot(3, MatrixTranslation(3, 0, 10));
  Shots.shots[0].travelled = 50;
  game.device()->ClearCalls();
  UpdateAndDrawShots(eye);
  auto draws = game.device()->Find(Kind::DrawPrimitives);
  ASSERT_EQ(draws.size(), 1u);
  const std::vector<float>& d = draws[0]->data;
  ASSERT_EQ(d.size() % 15, 0u);
  const float s = 2.0f * 50 * 0.1f;
  const Matrix m = MatrixScaling(s, s, s) * MatrixRotationY(maths::kPi) *
                   BillboardMatrix(eye, Shots.shots[0].position, {0, 1, 0});
  float area = 0;
  for (size_t k = 0; k < d.size(); k += 15) {
    for (size_t c = k; c < k + 15; c += 5) {
      const float u = d[c + 3], v = d[c + 4];
      // Inside the diamond |u - 0.5| + |v - 0.5| <= 0.4.
      EXPECT_LE(std::fabs(u - 0.5f) + std::fabs(v - 0.5f), 0.4f + 1e-5f) << u << "," << v;
      const Vec3 on = Vec3TransformCoord({2 * u - 1, 1 - 2 * v, 0}, m);
      EXPECT_NEAR(d[c], on.x, 1e-3f);
      EXPECT_NEAR(d[c + 1], on.y, 1e-3f);
      EXPECT_NEAR(d[c + 2], on.z, 1e-3f);
    }
    area += std::fabs((d[k + 8] - d[k + 3]) * (d[k + 14] - d[k + 4]) -
                      (d[k + 13] - d[k + 3]) * (d[k + 9] - d[k + 4])) /
            2;
  }
  EXPECT_NEAR(area, 0.32f, 1e-4f);  // the diamond's own area

  ASSERT_FALSE(diamond.levels.empty());
  const int nearLevel = diamond.levels.back();
  EXPECT_LE(nearLevel, 2);  // some 10 texels a pixel at most... a near flame is magnified
  Shots.shots[0].launch = MatrixTranslation(3, 0, 5000);
  UpdateAndDrawShots(eye);
  EXPECT_GT(diamond.levels.back(), nearLevel + 3);
  shotTypes[3].texture = nullptr;
}

// The shots' areas on screen, added up before anything is drawn, decide whether the device draws
// them in its half-resolution layer: a flame facing the eye covers its square's share of the
// screen, one larger than the screen covers it once, one behind the eye nothing; past the
// threshold the frame's shot draws go between the layer's begin and end, and only they.
TEST_F(Firing, FlamesCoveringManyScreensGoToTheHalfResolutionLayer) {
  shotTypes[3].accuracy = 1.0f;
  const Vec3 eye = {0, 0, -50};
  Camera.viewMatrix = MatrixLookAtLH(eye, {0, 0, 0}, {0, 1, 0});
  const Matrix projection = MatrixPerspectiveFovLH(maths::kPi / 4, 4.0f / 3.0f, 1, 10000);
  graphicsDevice->SetTransform(TransformKind::View, Camera.viewMatrix);
  graphicsDevice->SetTransform(TransformKind::Projection, projection);
  const Matrix ahead = MatrixRotationX(maths::kPi / 2);  // the flame flies along +z
  auto layerCalls = [&] {
    return game.device()->Find(Kind::BeginHalfResolution).size() +
           game.device()->Find(Kind::EndHalfResolution).size();
  };
  struct Case {
    float z, travelled;
    float screens;  // < 0: the square's share, worked out from where it is drawn
  };
  for (const Case& c : {Case{0, 10, -1}, Case{0, 50, -1}, Case{-65, 20, 1}, Case{-100, 10, 0}}) {
    SCOPED_TRACE(testing::Message() << c.z << " " << c.travelled);
    Shots.shots.clear();
    SpawnShot(3, ahead * MatrixTranslation(0, 0, c.z));
    Shots.shots[0].travelled = c.travelled;
    game.device()->ClearCalls();
    UpdateAndDrawShots(eye);
    float expected = c.screens;
    if (expected < 0) {
      const float half = 2 * c.travelled * 0.1f, depth = c.z + c.travelled - eye.z;
      expected = half * projection.m[0][0] / depth * (half * projection.m[1][1] / depth);
    }
    EXPECT_NEAR(ShotScreensLastFrame(), expected, 1e-3f * (1 + expected));
    EXPECT_EQ(layerCalls(), 0u);
  }

  // Screen-filling flames against a threshold of 5 screens: three stay at full resolution,
  // eight go to the layer.
  const float threshold = halfResolutionShotScreens;
  halfResolutionShotScreens = 5;
  for (int count : {3, 8}) {
    SCOPED_TRACE(count);
    Shots.shots.clear();
    for (int i = 0; i < count; ++i) {
      SpawnShot(3, ahead * MatrixTranslation(0, 0, -65.0f + 0.01f * i));
      Shots.shots.back().travelled = 20;
    }
    game.device()->ClearCalls();
    UpdateAndDrawShots(eye);
    EXPECT_NEAR(ShotScreensLastFrame(), count, 1e-3f * count);
    const std::vector<RecordedCall>& calls = game.device()->calls;
    auto at = [&](Kind kind) {
      return std::find_if(calls.begin(), calls.end(),
                          [&](const RecordedCall& r) { return r.kind == kind; }) -
             calls.begin();
    };
    const auto draws = game.device()->Find(Kind::DrawPrimitives);
    ASSERT_FALSE(draws.empty());
    if (count < halfResolutionShotScreens) {
      EXPECT_EQ(layerCalls(), 0u);
      continue;
    }
    ASSERT_EQ(layerCalls(), 2u);
    EXPECT_LT(at(Kind::BeginHalfResolution), at(Kind::DrawPrimitives));
    EXPECT_EQ(&calls[static_cast<size_t>(at(Kind::EndHalfResolution)) - 1], draws.back());
  }
  halfResolutionShotScreens = threshold;
}

TEST(GameRandom, ValuesStayInRange) {
  ResetGameRandom();
  int first = GameRand();
  for (int i = 0; i < 10000; ++i) {
    int v = GameRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
  ResetGameRandom();
  EXPECT_EQ(GameRand(), first);
}

}  // namespace

namespace {

// The firing phase in the running game, with the starting weapon of the content set-up.
class FiringFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    Shots.shots.clear();
    FiringState.playerModel = 1;
    game.Passes(2);  // the set-up pass and the first frame
  }
  void TearDown() override {
    Shots.shots.clear();
    FiringState.playerModel = 1;
  }
  ScriptedGame game;
};

TEST_F(FiringFrame, HeldButtonFiresTheLeftChannel) {
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  // At 16 ms the rifle's interval of 5 fires in the first and then every eighth frame.
  std::vector<size_t> counts;
  for (int frame = 1; frame <= 10; ++frame) {
    game.Pass();
    counts.push_back(Shots.shots.size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
  EXPECT_EQ(Shots.shots[0].type, 0);
}

// In the running game at 4 ms frames the held rifle fires every 32nd frame (128 ms), as it does
// every 8th at 16 ms.
TEST_F(FiringFrame, TheRifleKeepsItsRateAtShortFrames) {
  game.Passes(kSmoothedFrames, 4);  // the rate follows the last frames' mean duration
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  std::vector<int> firedAt;
  for (int frame = 0; frame < 70; ++frame) {
    size_t before = Shots.shots.size();
    game.Pass(4);
    if (Shots.shots.size() > before) firedAt.push_back(frame);
  }
  EXPECT_EQ(firedAt, (std::vector<int>{0, 32, 64}));
}

TEST_F(FiringFrame, SunSpriteAtItsProjectedPlace) {
  game.device()->ClearCalls();
  game.Pass();
  auto transforms = game.device()->Find(RecordedCall::SpriteTransform);
  auto draws = game.device()->Find(RecordedCall::SpriteDraw);
  ASSERT_EQ(transforms.size(), 1u);
  ASSERT_EQ(draws.size(), 1u);
  // Scaled by 0.5 about (100, 100), then moved by (-130, -135): x' = 0.5 x + 50 - 130.
  const Matrix& t = transforms[0]->matrix;
  EXPECT_FLOAT_EQ(t.m[0][0], 0.5f);
  EXPECT_FLOAT_EQ(t.m[1][1], 0.5f);
  EXPECT_FLOAT_EQ(t.m[3][0], -80.0f);
  EXPECT_FLOAT_EQ(t.m[3][1], -85.0f);
  // The point 100, 50, 5 from the player, in normalised device coordinates.
  Vec3 q = Camera.playerPosition + Vec3{100, 50, 5};
  Vec3 v = Vec3TransformCoord(q, Camera.viewMatrix * Camera.projectionMatrix);
  EXPECT_NEAR(draws[0]->position.x, (v.x + 1.035f) * 1024.0f, 1e-2);
  EXPECT_NEAR(draws[0]->position.y, (1.055f - v.y) * 768.0f, 1e-2);
  EXPECT_NEAR(draws[0]->position.z, v.z, 1e-5);
  EXPECT_EQ(draws[0]->value, 0xFFFFFFFFu);
  EXPECT_EQ(draws[0]->object, ContentTexture("lit1.png"));
  // Drawn without the depth test, which is on again afterwards.
  EXPECT_EQ(game.device()->GetRenderState(RenderState::ZEnable), 1u);
}

TEST_F(FiringFrame, MenusStopFiringButCooldownsTick) {
  for (bool pause : {true, false}) {
    GameState.pauseOpen = pause;
    GameState.menuOpen = !pause;
    playerWeapon.cooldown[0] = 2.5f;
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    game.Passes(5);
    EXPECT_TRUE(Shots.shots.empty());
    EXPECT_FLOAT_EQ(playerWeapon.cooldown[0], -0.5f);  // three ticks, then no lower
    game.platform.SetKeyHeld(key::kLeftMouse, false);
  }
}

TEST_F(FiringFrame, TheConsoleStopsTheCameraAndTheMenuKeyButNotFiring) {
  GameState.consoleOpen = true;
  Vec3 before = Camera.playerPosition;
  game.platform.SetKeyHeld('W', true);
  game.platform.SetKeyHeld('E', true);
  game.platform.SetKeyHeld(key::kRightMouse, true);
  game.Passes(3);
  EXPECT_EQ(Camera.playerPosition, before);
  EXPECT_FALSE(GameState.menuOpen);
  ASSERT_FALSE(Shots.shots.empty());  // the flamethrower fired
  EXPECT_EQ(Shots.shots[0].type, 3);
  // Closed console: E opens the menu on the page it last showed, and frees the cursor.
  GameState.consoleOpen = false;
  GameState.menuPage = PageInventory;
  game.Pass();
  EXPECT_TRUE(GameState.menuOpen);
  EXPECT_EQ(GameState.menuPage, PageInventory);
  EXPECT_FALSE(game.platform.mouseCaptured());
}

TEST_F(FiringFrame, NoPlayerModelDrawsFiresAndMovesNothing) {
  SpawnShot(3, MatrixIdentity());
  FiringState.playerModel = 0;
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  game.device()->ClearCalls();
  game.Passes(4);
  ASSERT_EQ(Shots.shots.size(), 1u);
  EXPECT_EQ(Shots.shots[0].travelled, 0.0f);  // frozen
  // Only the floor's subset is drawn.
  auto subsets = game.device()->Find(RecordedCall::DrawSubset);
  for (const RecordedCall* c : subsets) EXPECT_NE(c->text.find("floor.x"), std::string::npos);
  FiringState.playerModel = 1;
  game.Pass();
  EXPECT_GT(Shots.shots[0].travelled, 0.0f);
}

}  // namespace

namespace {

// Any barrel on any mouse button: the Tesla coil of the starting weapon, which shares no channel
// with a shot type of its own, fires its coil shots from each button it is put on, and from none
// when it is on no button; the other barrels keep their buttons.
TEST_F(FiringFrame, TheTeslaCoilFiresFromWhicheverButtonItIsOn) {
  uint32_t coil = 0;
  for (uint32_t i = 0; i < playerWeapon.parts.size(); ++i)
    if (playerWeapon.parts[i].kind == PartEmitter && playerWeapon.parts[i].emitterType == 2)
      coil = i;
  ASSERT_NE(coil, 0u) << "the starting weapon has a Tesla coil";
  EXPECT_EQ(FiringButtonOf(playerWeapon, coil), kFireButtonNone);
  const int mouse[3] = {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse};
  auto coilShotsFrom = [&](int button) {
    Shots.shots.clear();
    for (float& c : playerWeapon.cooldown) c = 0;
    game.platform.SetKeyHeld(button, true);
    game.Pass();
    game.platform.SetKeyHeld(button, false);
    int n = 0;
    for (const Shot& s : Shots.shots) n += s.type == 2 ? 1 : 0;
    return n;
  };
  const auto typesBefore = playerWeapon.channelType;
  for (int8_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    SetFireButton(coil, c);
    EXPECT_EQ(FiringButtonOf(playerWeapon, coil), c);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(coilShotsFrom(mouse[b]), b == c ? 1 : 0) << b;
    // The button's own barrels still fire their own shots with it.
    EXPECT_FALSE(playerWeapon.channelEmitters[static_cast<size_t>(c)].size() < 2);
  }
  EXPECT_EQ(playerWeapon.channelType, typesBefore);
  SetFireButton(coil, kFireButtonNone);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(coilShotsFrom(mouse[b]), 0) << b;
  Shots.shots.clear();
}

// A barrel moved off its type's button and back is bound by its type again, and the channels
// are exactly as before.
TEST_F(FiringFrame, ABarrelMovedAwayAndBackLeavesTheChannelsAsTheyWere) {
  const auto emitters = playerWeapon.channelEmitters;
  const auto intervals = playerWeapon.interval;
  const uint32_t rifle = emitters[0].at(0);
  SetFireButton(rifle, 2);
  EXPECT_TRUE(playerWeapon.channelEmitters[0].empty());
  EXPECT_EQ(FiringButtonOf(playerWeapon, rifle), 2);
  SetFireButton(rifle, kFireButtonNone);
  EXPECT_EQ(FiringButtonOf(playerWeapon, rifle), kFireButtonNone);
  SetFireButton(rifle, kFireButtonByType);
  EXPECT_EQ(playerWeapon.channelEmitters, emitters);
  EXPECT_EQ(playerWeapon.interval, intervals);
}

}  // namespace
