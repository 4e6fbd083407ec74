// Aiming where the camera looks (aimEnabled): the character turns to the camera's way while a
// fire button is held, every shot leaves its muzzle towards the point the camera's ray meets
// (a plate of the range, the floor, or a point far along the ray), and the crosshair marks the
// screen's centre. With aiming off the firing phase is the plain one (range_off_test keeps the
// shot record of that).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "firing/firing.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "model/weapon.h"
#include "platform/keys.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "support/scripted_game.h"

namespace {

using Kind = RecordedCall::Kind;

class Aim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    ASSERT_FALSE(targetMesh->Empty()) << "the generated content is needed";
    ASSERT_TRUE(game.Pass());  // the firing set-up
    aimEnabled = true;
    rangeEnabled = true;
    for (ShotType& t : shotTypes) t.accuracy = 1.0f;  // no spread: the shots fly where aimed
    Shots.shots.clear();
  }
  void TearDown() override {
    aimEnabled = false;
    rangeEnabled = false;
    Shots.shots.clear();
  }
  // The camera's angles; the next pass places the eye from them.
  void Look(float yaw, float pitch, float zoom) {
    Camera.cameraYaw = yaw;
    Camera.cameraPitch = pitch;
    Camera.cameraZoom = zoom;
    Camera.cameraOffset = {30 * std::cos(yaw) * std::sin(pitch), 30 * std::cos(pitch),
                           30 * std::sin(yaw) * std::sin(pitch)};
  }
  ScriptedGame game{kTestSettings, /*withContent=*/true};
};

// The camera's yaw and pitch from the start position whose centre ray, through the point over
// the character's shoulder, runs to point.
void LookingAt(const Vec3& point, float* yaw, float* pitch) {
  *yaw = 4.712389f;
  for (int k = 0; k < 8; ++k) {
    const Vec3 right{-std::sin(*yaw), 0, std::cos(*yaw)};
    const Vec3 d = point - (Vec3{0, 2 + kShoulderRise, 0} + right * kShoulderSide);
    *yaw = std::atan2(-d.z, -d.x);
    *pitch = std::acos(-d.y / Vec3Length(d));
  }
}

// The direction a shot flies: its launch frame's +Y axis.
Vec3 Flight(const Shot& s) {
  return Vec3Normalize({s.launch.m[1][0], s.launch.m[1][1], s.launch.m[1][2]});
}

Vec3 LaunchPoint(const Shot& s) {
  return {s.launch.m[3][0], s.launch.m[3][1], s.launch.m[3][2]};
}

// From a few camera angles: the aim point lies on the camera's ray beyond the player where the
// ray meets the plate, the floor or nothing; the character faces the camera's way from the first
// shot on; every shot of the three channels flies from its muzzle at that point.
TEST_F(Aim, ShotsFlyFromTheirMuzzlesToWhereTheCameraRayEnds) {
  const float floorY = floorMeshTop * kFloorScale;
  struct Case {
    const char* what;
    float yaw, pitch, zoom;
    enum { Far, Floor, Plate } meets;
  };
  // Plate 0 stands at (-6.5, 12), its plate's centre 0.4 above the player's height.
  float toPlate = 0, pitchToPlate = 0;
  LookingAt({-6.5f, 2.4f, 12.0f}, &toPlate, &pitchToPlate);
  const Case cases[] = {
      {"level, straight ahead from the start view", 4.712389f, 1.5707964f, 0.5f, Case::Far},
      {"from behind, looking down at the ground", 4.0f, 1.1f, 0.8f, Case::Floor},
      {"at the nearest plate", toPlate, pitchToPlate, 0.5f, Case::Plate},
      {"facing the start view's camera", 1.5707964f, 1.3f, 0.3f, Case::Floor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Camera.playerHeading = 0;  // facing the start view's camera
    Look(c.yaw, c.pitch, c.zoom);
    ASSERT_TRUE(game.Pass());
    const Vec3 eye = Camera.cameraEye, target = Camera.cameraLook;
    const Vec3 aim = AimPoint();

    const Vec3 ray = Vec3Normalize(target - eye);
    const Vec3 along = aim - eye;
    EXPECT_LT(Vec3Length(Vec3Cross(along, ray)), 1e-2f) << "off the camera's ray";
    EXPECT_GT(Vec3Dot(along, ray), Vec3Length(target - eye)) << "not beyond the player";
    switch (c.meets) {
      case Case::Far:
        EXPECT_NEAR(Vec3Length(along), kAimFarDistance, 0.5f);
        break;
      case Case::Floor:
        EXPECT_NEAR(aim.y, floorY, 1e-3f);
        break;
      case Case::Plate: {
        const Vec3 plate{-6.5f, 2.4f, 12.0f};
        EXPECT_LT(Vec3Length(aim - plate), 1.5f);
        float share = 0;
        EXPECT_EQ(FirstPlateCrossed(eye + ray * (Vec3Length(target - eye) + 0.01f),
                                    aim + ray * 0.1f, &share),
                  0);
        break;
      }
    }

    Shots.shots.clear();
    for (int b : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
      game.platform.SetKeyHeld(b, true);
    ASSERT_TRUE(game.Pass());
    for (int b : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
      game.platform.SetKeyHeld(b, false);
    EXPECT_FLOAT_EQ(Camera.playerHeading, AimHeading());
    EXPECT_FALSE(Shots.shots.empty());
    // The shots as they leave, before any flies into a plate: the weapon stands as this frame
    // placed it.
    Shots.shots.clear();
    for (uint8_t channel = 0; channel < 3; ++channel) {
      playerWeapon.cooldown[channel] = 0;
      FireChannel(channel);
    }
    ASSERT_EQ(Shots.shots.size(), 3u);
    for (const Shot& s : Shots.shots) {
      SCOPED_TRACE(s.type);
      const Vec3 want = Vec3Normalize(aim - LaunchPoint(s));
      EXPECT_GT(Vec3Dot(Flight(s), want), 0.99999f);
      // Nothing leaves towards the camera.
      EXPECT_GT(Vec3Dot(Flight(s), ray), 0.0f);
    }
    game.Passes(80);  // everything flies out
  }
}

// The character's screen box as the frame drew it: every vertex of its mesh, projected.
struct ScreenBox {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  bool Holds(float x, float y, float margin) const {
    return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
  }
};
ScreenBox CharacterBox() {
  const Vec3 feet = Camera.cameraTarget + Vec3{0, -2, 0};
  const Matrix toClip = MatrixRotationY(Camera.playerHeading) *
                        MatrixTranslation(feet.x, feet.y, feet.z) * Camera.viewMatrix *
                        Camera.projectionMatrix;
  ScreenBox box;
  for (const MeshVertex& v : characterMesh->Data().vertices) {
    const Vec3 p = Vec3TransformCoord(v.position, toClip);
    const float x = (p.x + 1) * 512.0f, y = (1 - p.y) * 384.0f;
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
           std::max(box.bottom, y)};
  }
  return box;
}

// With aiming the camera looks over the character's shoulder: from the start position, looking
// ahead, at the nearest plate and down at the ground, the point the shots fly to lies at the
// screen's centre and the character's whole drawn box is beside it (with room for the
// crosshair's arms), whatever the zoom; the eye keeps above the floor when turned low.
TEST_F(Aim, TheCrosshairIsBesideTheCharacterNotOnItsBack) {
  const Vec3 plate{-6.5f, 2.4f, 12.0f};
  struct Case {
    const char* what;
    float pitch, zoom;
    bool atPlate, floor;
  };
  for (const Case& c : {Case{"the start view", 1.5707964f, 0.5f, false, false},
                        Case{"at the nearest plate", 0, 0.5f, true, false},
                        Case{"at the nearest plate, close", 0, 0.2f, true, false},
                        Case{"down at the ground, far", 1.2f, 1.2f, false, true}}) {
    SCOPED_TRACE(c.what);
    Camera.cameraTarget = Camera.playerPosition = {0, 2, 0};
    float yaw = 4.712389f, pitch = c.pitch;
    if (c.atPlate) LookingAt(plate, &yaw, &pitch);
    Look(yaw, pitch, c.zoom);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    ASSERT_TRUE(game.Pass());
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    ASSERT_FLOAT_EQ(Camera.playerHeading, AimHeading());
    const Vec3 aim = AimPoint();
    const Vec3 p = Vec3TransformCoord(aim, Camera.viewMatrix * Camera.projectionMatrix);
    EXPECT_NEAR((p.x + 1) * 512.0f, 512.0f, 1.0f);
    EXPECT_NEAR((1 - p.y) * 384.0f, 384.0f, 1.0f);
    if (c.atPlate) {
      EXPECT_LT(Vec3Length(aim - plate), 0.3f);
    }
    if (c.floor) {
      EXPECT_NEAR(aim.y, floorMeshTop * kFloorScale, 1e-3f);
    }
    const ScreenBox box = CharacterBox();
    EXPECT_FALSE(box.Holds(512, 384, 14))
        << box.left << ".." << box.right << " x " << box.top << ".." << box.bottom;
    EXPECT_LT(box.right, 512.0f) << "the character stands left of the centre";
    EXPECT_GE(Camera.cameraEye.y, floorMeshTop * kFloorScale + 0.5f - 1e-3f);
    game.Passes(40);  // the shots fly out
  }
  // Turned up as far as it goes, the eye stays above the floor.
  Look(4.712389f, 3.1f, 1.2f);
  ASSERT_TRUE(game.Pass());
  EXPECT_GE(Camera.cameraEye.y, floorMeshTop * kFloorScale + 0.5f - 1e-3f);
}

// With aiming off the firing camera is the plain orbit: its eye on the sphere round the player
// and looking at it.
TEST_F(Aim, WithAimingOffTheCameraLooksAtThePlayer) {
  aimEnabled = false;
  for (float yaw : {4.712389f, 0.4f, 2.5f}) {
    SCOPED_TRACE(yaw);
    Look(yaw, 1.4f, 0.6f);
    ASSERT_TRUE(game.Pass());
    EXPECT_EQ(Camera.cameraLook, Camera.cameraTarget);
    const Vec3 eye = Camera.cameraTarget + Camera.cameraZoom * Camera.cameraOffset;
    EXPECT_EQ(Camera.cameraEye, eye);
    const Matrix view = MatrixLookAtLH(eye, Camera.cameraTarget, {0, 1, 0});
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(Camera.viewMatrix.m[r][k], view.m[r][k]);
  }
}

// The character faces the camera's horizontal look as walking towards it would turn it.
TEST_F(Aim, AimHeadingIsTheWalkingGoalAlongTheLook) {
  for (float yaw : {0.3f, 1.5707964f, 2.9f, 4.712389f, 5.5f}) {
    SCOPED_TRACE(yaw);
    Look(yaw, 1.2f, 0.5f);
    ASSERT_TRUE(game.Pass());
    const float heading = AimHeading();
    // The walking's goal for a step along v is such that the model's -z turned by the heading
    // about Y is v: (-sin h, -cos h) in x and z.
    const Vec3 look = Vec3Normalize({-Camera.cameraOffset.x, 0, -Camera.cameraOffset.z});
    EXPECT_NEAR(-std::sin(heading), look.x, 1e-4f);
    EXPECT_NEAR(-std::cos(heading), look.z, 1e-4f);
  }
}

// Walking without a button keeps the walking's turn; a held button turns the character at once.
TEST_F(Aim, OnlyAHeldButtonTurnsTheCharacter) {
  Camera.playerHeading = 0;
  game.platform.SetKeyHeld('D', true);
  ASSERT_TRUE(game.Pass());
  game.platform.SetKeyHeld('D', false);
  const float walked = Camera.playerHeading;
  EXPECT_NE(walked, AimHeading());
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(Camera.playerHeading, walked);
  game.platform.SetKeyHeld(key::kRightMouse, true);
  ASSERT_TRUE(game.Pass());
  game.platform.SetKeyHeld(key::kRightMouse, false);
  EXPECT_FLOAT_EQ(Camera.playerHeading, AimHeading());
}

// The turned muzzle keeps its point and its scale, and a muzzle already on the way is unchanged.
TEST(AimedMuzzle, TurnsAboutTheMuzzlePointKeepingTheScale) {
  const Matrix muzzle = MatrixScaling(0.15f, 0.15f, 0.15f) * MatrixRotationX(0.7f) *
                        MatrixRotationY(2.0f) * MatrixTranslation(1, 2, 3);
  const Vec3 at{1, 2, 3};
  for (const Vec3& target : {Vec3{10, 2, 3}, Vec3{1, -5, 3}, Vec3{-4, 9, -8}}) {
    const Matrix m = AimedMuzzle(muzzle, target);
    EXPECT_EQ((Vec3{m.m[3][0], m.m[3][1], m.m[3][2]}), at);
    for (int r = 0; r < 3; ++r)
      EXPECT_NEAR(Vec3Length({m.m[r][0], m.m[r][1], m.m[r][2]}), 0.15f, 1e-5f);
    const Vec3 y = Vec3Normalize({m.m[1][0], m.m[1][1], m.m[1][2]});
    EXPECT_GT(Vec3Dot(y, Vec3Normalize(target - at)), 0.99999f);
    // The same handedness as before: the turn is a rotation.
    const Vec3 x{m.m[0][0], m.m[0][1], m.m[0][2]}, y1{m.m[1][0], m.m[1][1], m.m[1][2]},
        z{m.m[2][0], m.m[2][1], m.m[2][2]};
    const Vec3 x0{muzzle.m[0][0], muzzle.m[0][1], muzzle.m[0][2]},
        y0{muzzle.m[1][0], muzzle.m[1][1], muzzle.m[1][2]},
        z0{muzzle.m[2][0], muzzle.m[2][1], muzzle.m[2][2]};
    EXPECT_NEAR(Vec3Dot(Vec3Cross(x, y1), z), Vec3Dot(Vec3Cross(x0, y0), z0), 1e-6f);
  }
  const Vec3 ahead = Vec3TransformCoord({0, 10, 0}, muzzle);
  const Matrix same = AimedMuzzle(muzzle, ahead);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(same.m[r][k], muzzle.m[r][k], 1e-5f);
}

// The crosshair is drawn at the screen's centre over the scene, not behind an open overlay, and
// not with aiming off.
TEST_F(Aim, TheCrosshairMarksTheCentreOnlyWhileNothingIsOpen) {
  auto crossAtCentre = [&] {
    game.device()->ClearCalls();
    game.Pass();
    int near = 0;
    for (const RecordedCall* c : game.device()->Find(Kind::LineDraw))
      // Short segments by the centre (a panel is one line as wide as it is).
      if (c->data.size() == 4 && std::fabs(c->data[0] - 512) <= 14 &&
          std::fabs(c->data[1] - 384) <= 14 && std::fabs(c->data[2] - 512) <= 14 &&
          std::fabs(c->data[3] - 384) <= 14)
        ++near;
    return near;
  };
  EXPECT_GE(crossAtCentre(), 10);
  GameState.pauseOpen = true;
  EXPECT_EQ(crossAtCentre(), 0);
  GameState.pauseOpen = false;
  GameState.consoleOpen = true;
  EXPECT_EQ(crossAtCentre(), 0);
  GameState.consoleOpen = false;
  aimEnabled = false;
  EXPECT_EQ(crossAtCentre(), 0);
}

}  // namespace

namespace {

// The screen points of the shots' quads drawn since the calls were cleared: six vertices a quad
// (corners 0 1 2 0 2 3, the far end's two first), projected to pixels.
std::vector<Vec2> DrawnCorners(const RecordingDevice& device) {
  const Matrix toClip = Camera.viewMatrix * Camera.projectionMatrix;
  std::vector<Vec2> out;
  for (const RecordedCall* c : device.Find(Kind::DrawPrimitives))
    for (size_t k = 0; k + 4 < c->data.size(); k += 5) {
      const Vec3 p = Vec3TransformCoord({c->data[k], c->data[k + 1], c->data[k + 2]}, toClip);
      out.push_back({(p.x + 1) * 512.0f, (1 - p.y) * 384.0f});
    }
  return out;
}

float Distance(const Vec2& a, const Vec2& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// A spark far down the range is a hair's width on the screen; with the floor each end of its
// streak (and of its trail) is at least 2 pixels wide. A flame near the eye keeps its own size.
TEST_F(Aim, EveryShotCoversAtLeastTwoPixels) {
  aimEnabled = false;
  // One shot alone drawn with the floor on or off: the screen corners of its quads.
  auto drawnAlone = [&](const Shot& shot, bool floor) {
    visibleShotsEnabled = floor;
    Shots.shots.assign(1, shot);
    game.device()->ClearCalls();
    UpdateAndDrawShots(Camera.cameraEye);
    return DrawnCorners(*game.device());
  };
  Shot spark;
  spark.type = 0;
  spark.travelled = 128;
  spark.launch = MatrixScaling(0.15f, 0.15f, 0.15f) * MatrixRotationX(1.5707964f) *
                 MatrixTranslation(0, 2, 600);
  auto sparkWidths = [&](bool floor) {
    const std::vector<Vec2> corners = drawnAlone(spark, floor);
    std::vector<float> widths;
    for (size_t q = 0; q + 5 < corners.size(); q += 6) {
      widths.push_back(Distance(corners[q], corners[q + 1]));
      widths.push_back(Distance(corners[q + 2], corners[q + 5]));
    }
    return widths;
  };
  const std::vector<float> plain = sparkWidths(false);
  ASSERT_EQ(plain.size(), 2u);  // one streak
  for (float w : plain) EXPECT_LT(w, 1.0f);
  const std::vector<float> floored = sparkWidths(true);
  ASSERT_EQ(floored.size(), 4u);  // the trail and the streak
  for (float w : floored) EXPECT_GE(w, 1.99f);

  // A flame a few units ahead of the eye is far larger than the floor: unchanged by it.
  Shot flame;
  flame.type = 3;
  flame.travelled = 40;
  flame.launch = MatrixTranslation(0, 2, -2);
  auto flameCorners = [&](bool floor) { return drawnAlone(flame, floor); };
  const std::vector<Vec2> flamePlain = flameCorners(false), flameFloored = flameCorners(true);
  ASSERT_FALSE(flamePlain.empty());
  ASSERT_EQ(flamePlain.size(), flameFloored.size());
  for (size_t k = 0; k < flamePlain.size(); ++k) {
    EXPECT_EQ(flamePlain[k].x, flameFloored[k].x);
    EXPECT_EQ(flamePlain[k].y, flameFloored[k].y);
  }
  visibleShotsEnabled = false;
  Shots.shots.clear();
}

// A struck plate shows the hit marker round the crosshair for as long as the plate glows.
TEST_F(Aim, AHitShowsTheMarkerForItsTime) {
  auto warmTicks = [&] {
    int n = 0;
    for (const RecordedCall* c : game.device()->Find(Kind::LineDraw))
      if (c->data.size() == 4 && c->data[0] != c->data[2] && c->data[1] != c->data[3] &&
          std::fabs(c->data[0] - 512) < 20 && std::fabs(c->data[1] - 384) < 20)
        ++n;
    return n;
  };
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  EXPECT_EQ(warmTicks(), 0);
  CountRangeHit(0, 0);
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass(100));
  EXPECT_EQ(warmTicks(), 8);  // four ticks, each with its outline
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass(60));
  EXPECT_EQ(warmTicks(), 0);
}

}  // namespace
