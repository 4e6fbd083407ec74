#include "state/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "state/content.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "testkit/recording_device.h"
#include "testkit/scripted_platform.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kNoFloor = std::numeric_limits<float>::lowest();

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentPlatform(&platform);
    savedDevice_ = graphicsDevice;
    graphicsDevice = &device;
    savedWidth_ = screenWidth, savedHeight_ = screenHeight;
    screenWidth = 1024, screenHeight = 768;
    FrameInput = FrameInputData{};
    FrameStep = 0.0016f;
    ResetCameras();
    floorMeshTop = kNoFloor;  // the tests that want a floor set one
  }
  void TearDown() override {
    floorMeshTop = kNoFloor;
    ResetCameras();
    FrameInput = FrameInputData{};
    FrameStep = 0;
    screenWidth = savedWidth_, screenHeight = savedHeight_;
    graphicsDevice = savedDevice_;
    SetCurrentPlatform(nullptr);
  }
  void Hold(std::initializer_list<int> keys) {
    for (int k : keys) platform.SetKeyHeld(k, true);
  }
  // The last transform of a kind given to the device.
  const Matrix& LastTransform(TransformKind kind) {
    const RecordedCall* last = nullptr;
    for (const RecordedCall* c : device.Find(RecordedCall::SetTransform))
      if (c->index == static_cast<int>(kind)) last = c;
    EXPECT_NE(last, nullptr);
    static Matrix none;
    return last ? last->matrix : none;
  }

  ScriptedPlatform platform;
  RecordingDevice device;

 private:
  GraphicsDevice* savedDevice_ = nullptr;
  int32_t savedWidth_ = 0, savedHeight_ = 0;
};

void ExpectVec(const Vec3& v, float x, float y, float z, float tolerance = 1e-4f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// A view that only translates: identity rotation, the given fourth row.
void ExpectTranslationView(const Matrix& m, float tx, float ty, float tz) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << c;
  EXPECT_NEAR(m(3, 0), tx, 1e-4f);
  EXPECT_NEAR(m(3, 1), ty, 1e-4f);
  EXPECT_NEAR(m(3, 2), tz, 1e-4f);
  EXPECT_NEAR(m(3, 3), 1.0f, 1e-6f);
}

TEST_F(CameraTest, FiringCameraStartsLevelBehindThePlayerWithTheScreensAspect) {
  struct Case {
    int width, height;
    float xScale;  // cot(pi / 8) / (width / height)
  } cases[] = {{1024, 768, 1.8106602f}, {1280, 720, 1.3579951f}, {800, 1000, 3.0177670f}};
  for (const Case& c : cases) {
    ResetCameras();
    device.ClearCalls();
    screenWidth = c.width, screenHeight = c.height;
    FrameStep = 0;
    Camera.cameraTarget = Camera.playerPosition;
    UpdateFiringCamera();
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // 15 units towards -z, level with the player at (0, 2, 0), looking towards +z.
    ExpectVec(Camera.cameraEye, 0, 2, -15);
    ExpectTranslationView(LastTransform(TransformKind::View), 0, -2, 15);
    const Matrix& p = LastTransform(TransformKind::Projection);
    EXPECT_NEAR(p(0, 0), c.xScale, 1e-4f);
    EXPECT_NEAR(p(1, 1), 2.4142136f, 1e-4f);
    EXPECT_NEAR(p(2, 2), 1000.0f / 999.0f, 1e-5f);
    EXPECT_NEAR(p(3, 2), -1000.0f / 999.0f, 1e-4f);
    EXPECT_NEAR(p(2, 3), 1.0f, 1e-6f);
    EXPECT_EQ(Camera.projectionMatrix.m[0][0], p(0, 0));
  }
}

// Turning by mouse motion and the pitch clamps: the eye never reaches the vertical axis.
TEST_F(CameraTest, PitchStaysOffTheVerticalAxis) {
  struct Case {
    bool workshop;
    float pitch;
    int dy;
    float expected;
  } cases[] = {
      {false, kPi / 2, 100, 1.1707964f},    // 100 pixels turn by 0.4
      {false, kPi / 2, 1000, 0.0001f},      // past the top
      {false, kPi / 2, -1000, 3.1414928f},  // past the bottom
      {false, 0.0001f, 1, 0.0001f},
      {false, 3.1414928f, 0, 3.1414928f},  // the clamp value itself stays
      {true, kPi / 2, 50, 1.1707964f},     // the workshop turns twice as far
      {true, kPi / 2, 500, 0.0001f},
      {true, kPi / 2, -500, 3.1414928f},
  };
  for (const Case& c : cases) {
    ResetCameras();
    Camera.cameraPitch = c.pitch;
    FrameInput.mouseDeltaY = c.dy;
    FrameInput.rightButton = ButtonHeld;
    c.workshop ? UpdateWorkshopCamera() : UpdateFiringCamera();
    SCOPED_TRACE(testing::Message() << (c.workshop ? "workshop" : "firing") << " dy " << c.dy);
    EXPECT_NEAR(Camera.cameraPitch, c.expected, 1e-6f);
    // The eye stays at 15 units and off the axis, so the view is well defined.
    Vec3 offset = Camera.cameraEye - Camera.cameraTarget;
    EXPECT_NEAR(Vec3Length(offset), 15.0f, 1e-3f);
    EXPECT_GT(std::hypot(offset.x, offset.z), 0.0f);
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 4; ++col) EXPECT_TRUE(std::isfinite(Camera.viewMatrix(r, col)));
  }
}

// Turning the firing camera's eye down (the mouse moved up) stops where the eye is 0.5 above the
// floor's top at the camera's distance, also when zoomed out there; the workshop camera keeps the
// whole range.
TEST_F(CameraTest, TheFiringEyeStaysAboveTheFloor) {
  struct Case {
    const char* what;
    float floorTop;  // in the floor mesh's units, drawn 600 times larger
    Vec3 player;
    float floorY;  // where the eye must stay above, the floor's top plus 0.5
  } cases[] = {
      {"the starting player over the flat floor", 0.0f, {0, 2, 0}, 0.5f},
      {"a floor with a top", 0.01f, {0, 8, 0}, 6.5f},
      {"a player higher than the farthest eye", 0.0f, {0, 40, 0}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetCameras();
    floorMeshTop = c.floorTop;
    Camera.playerPosition = Camera.cameraTarget = c.player;
    float lowest = 1e9f;
    for (int frame = 0; frame < 40; ++frame) {
      FrameInput.mouseDeltaY = -10;                    // 10 pixels up a frame
      FrameInput.mouseWheel = frame > 30 ? -1200 : 0;  // and then out to the farthest zoom
      UpdateFiringCamera();
      lowest = std::min(lowest, Camera.cameraEye.y);
      EXPECT_NEAR(Vec3Length(Camera.cameraEye - Camera.cameraTarget), 30 * Camera.cameraZoom,
                  1e-3f);
    }
    EXPECT_EQ(Camera.cameraZoom, 1.2f);
    EXPECT_GE(lowest, c.floorY - 1e-3f);
    const float drop = c.player.y - c.floorY;  // how far below the target the eye may go
    if (drop < 36.0f) {
      EXPECT_NEAR(Camera.cameraEye.y, c.floorY, 1e-3f) << "the eye rests on the limit";
    } else {
      EXPECT_NEAR(Camera.cameraPitch, 3.1414928f, 1e-6f)
          << "the floor is out of reach: the full range";
    }
    // Moving the mouse down raises the eye again at once.
    FrameInput.mouseWheel = 0;
    FrameInput.mouseDeltaY = 10;
    const float before = Camera.cameraEye.y;
    UpdateFiringCamera();
    EXPECT_GT(Camera.cameraEye.y, before);
  }
  // The workshop camera turns below the floor's level as the Part has it.
  ResetCameras();
  floorMeshTop = 0.0f;
  FrameInput = FrameInputData{};
  FrameInput.rightButton = ButtonHeld;
  FrameInput.mouseDeltaY = -500;
  UpdateWorkshopCamera();
  EXPECT_NEAR(Camera.cameraPitch, 3.1414928f, 1e-6f);
  EXPECT_LT(Camera.cameraEye.y, -10.0f);
}

// The limit holds wherever the player stands, however the position was set (the console's \y,
// a save): under the floor, farther than the orbit reaches, the eye still stays above it.
TEST_F(CameraTest, TheFiringEyeStaysAboveTheFloorWhereverThePlayerIs) {
  for (float y : {-5.0f, -20.0f, -50.0f, -500.0f}) {
    for (float zoom : {0.2f, 0.5f, 1.2f}) {
      SCOPED_TRACE(testing::Message() << "player at y " << y << ", zoom " << zoom);
      ResetCameras();
      floorMeshTop = 0.0f;
      Camera.cameraZoom = zoom;
      Camera.playerPosition = {0, y, 0};
      PlaceFiringCamera();
      EXPECT_GE(Camera.cameraEye.y, 0.5f - 1e-3f);
      for (int frame = 0; frame < 20; ++frame) {
        FrameInput.mouseDeltaY = frame < 10 ? -40 : 40;
        UpdateFiringCamera();
        EXPECT_GE(Camera.cameraEye.y, 0.5f - 1e-3f) << "frame " << frame;
        // The view is drawn from that eye.
        Matrix inverse;
        ASSERT_TRUE(MatrixInverse(&inverse, nullptr, Camera.viewMatrix));
        EXPECT_NEAR(inverse.m[3][1], Camera.cameraEye.y, 1e-3f);
      }
    }
  }
}

TEST_F(CameraTest, MouseTurnsTheWorkshopCameraOnlyWithTheRightButtonButTheWheelAlwaysZooms) {
  struct Case {
    bool workshop;
    ButtonState right;
    int dx, dy, wheel;
    float yaw, pitch, zoom;
  } cases[] = {
      {false, ButtonUp, 100, 50, 0, 4.712389f - 0.4f, 1.5707964f - 0.2f, 0.5f},
      {false, ButtonUp, 0, 0, 120, 4.712389f, 1.5707964f, 0.476f},  // 0.5 - 120 x 0.0004 x 0.5
      {false, ButtonUp, 0, 0, -120, 4.712389f, 1.5707964f, 0.524f},
      {false, ButtonUp, 0, 0, 10000, 4.712389f, 1.5707964f, 0.2f},    // nearest: 6 units
      {false, ButtonUp, 0, 0, -100000, 4.712389f, 1.5707964f, 1.2f},  // farthest: 36 units
      {true, ButtonUp, 100, 50, 120, 4.712389f, 1.5707964f, 0.476f},
      {true, ButtonPressed, 100, 50, 0, 4.712389f - 0.8f, 1.5707964f - 0.4f, 0.5f},
      {true, ButtonHeld, -100, 0, -120, 4.712389f + 0.8f, 1.5707964f, 0.524f},
  };
  for (const Case& c : cases) {
    ResetCameras();
    FrameInput.rightButton = c.right;
    FrameInput.mouseDeltaX = c.dx, FrameInput.mouseDeltaY = c.dy;
    FrameInput.mouseWheel = c.wheel;
    c.workshop ? UpdateWorkshopCamera() : UpdateFiringCamera();
    SCOPED_TRACE(testing::Message() << (c.workshop ? "workshop" : "firing") << " right "
                                    << int(c.right) << " wheel " << c.wheel);
    EXPECT_NEAR(Camera.cameraYaw, c.yaw, 1e-5f);
    EXPECT_NEAR(Camera.cameraPitch, c.pitch, 1e-5f);
    EXPECT_NEAR(Camera.cameraZoom, c.zoom, 1e-6f);
    EXPECT_NEAR(Vec3Length(Camera.cameraEye - Camera.cameraTarget), 30 * c.zoom, 1e-4f);
  }
}

// W A S D relative to the view at yaw 0 (a = 30 s, b = 0), s = 0.01.
TEST_F(CameraTest, GroundMovementCombinesKeys) {
  struct Case {
    std::initializer_list<int> keys;
    float dx, dy, dz;
  } cases[] = {
      {{'W'}, -0.3f, 0, 0},
      {{'S'}, 0.3f, 0, 0},
      {{'A'}, 0, 0, -0.3f},
      {{'D'}, 0, 0, 0.3f},
      {{'W', 'A'}, -0.21213f, 0, -0.21213f},  // diagonal: 0.3 x 0.7071 on each axis
      {{'S', 'D'}, 0.21213f, 0, 0.21213f},
      {{'W', 'S'}, 0, 0, 0},  // opposite keys cancel
      {{'A', 'D'}, 0, 0, 0},
      {{'W', 'A', 'S'}, 0, 0, -0.3f},  // W and S cancel, A alone is not shortened
      {{'W', 'A', 'S', 'D'}, 0, 0, 0},
      {{'E'}, 0, 0.1833f, 0},  // the free target rises 18.33 x s
      {{'Q'}, 0, -0.1833f, 0},
      {{'E', 'Q'}, 0, 0, 0},
      {{'W', 'A', 'E'}, -0.21213f, 0.1833f, -0.21213f},  // height is not shortened
  };
  const Vec3 start = {1, 2, 3};
  for (const Case& c : cases) {
    platform = ScriptedPlatform();
    Hold(c.keys);
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    Vec3 free = MoveFreeTarget(start, 0, 0.01f);
    ExpectVec(free - start, c.dx, c.dy, c.dz, 1e-5f);
    // The player walks the same way but never changes height.
    Vec3 walked = MovePlayer(start, 0, 0.01f, 0.05f, 0.5f);
    ExpectVec(walked - start, c.dx, 0, c.dz, 1e-5f);
  }
}

TEST_F(CameraTest, OneKeyOrTwoAtRightAnglesCoverTheSameDistanceAtAnyYaw) {
  for (float yaw : {0.0f, 0.3f, 1.0f, 2.5f, 4.712389f, 5.9f, -1.2f}) {
    for (auto keys : {std::initializer_list<int>{'W'}, {'D'}, {'W', 'A'}, {'S', 'D'}}) {
      platform = ScriptedPlatform();
      Hold(keys);
      Vec3 moved = MoveFreeTarget({}, yaw, 0.01f);
      // 0.3 straight; 0.3 x 0.7071 x sqrt(2) = 0.2999971 diagonally.
      float expected = keys.size() == 1 ? 0.3f : 0.2999971f;
      EXPECT_NEAR(Vec3Length(moved), expected, 1e-6f) << "yaw " << yaw;
    }
  }
}

TEST_F(CameraTest, LeftShiftRuns) {
  Hold({'W', key::kLeftShift});
  ExpectVec(MovePlayer({}, 0, 0.01f, 0.05f, 0.5f), -1.5f, 0, 0);  // 30 x 0.05
}

TEST_F(CameraTest, HeadingTurnsTowardsTheWalkingDirectionOnlyWhileMoving) {
  struct Case {
    std::initializer_list<int> keys;
    float heading, turn, expected;
  } cases[] = {
      // At yaw 0: W walks towards -x (goal pi/2), D towards +z (goal pi), A towards -z (goal
      // 0), S towards +x (goal -pi/2).
      {{'W'}, 0, 0.5f, kPi / 4},
      {{'D'}, 0, 0.5f, kPi / 2},
      {{'A'}, 1.0f, 0.5f, 0.5f},
      {{'S'}, -1.0f, 0.16f, -1.0f - (-1.0f + kPi / 2) * 0.16f},
      // Goal -pi/2 from 3: first brought within pi (3 - 2 pi), then half way.
      {{'S'}, 3.0f, 0.5f, -2.4269908f},
      // Goal pi from -3: brought to -3 + 2 pi = 3.2832, then a quarter of the way.
      {{'D'}, -3.0f, 0.25f, 3.2831853f - (3.2831853f - kPi) * 0.25f},
      // Diagonal W + D towards (-x, +z): goal 3 pi / 4.
      {{'W', 'D'}, 0, 0.5f, 3 * kPi / 8},
      // Standing still or cancelling keys keep the last heading.
      {{}, 1.234f, 0.5f, 1.234f},
      {{'W', 'S'}, 1.234f, 0.5f, 1.234f},
      // A long frame (share 3) ends on the goal, never past it.
      {{'W'}, 0, 3.0f, kPi / 2},
      {{'S'}, 3.0f, 2.5f, -kPi / 2},
  };
  for (const Case& c : cases) {
    platform = ScriptedPlatform();
    Hold(c.keys);
    Camera.playerHeading = c.heading;
    MovePlayer({5, 2, 5}, 0, 0.01f, 0.05f, c.turn);
    EXPECT_NEAR(Camera.playerHeading, c.expected, 1e-5f) << "case " << (&c - cases);
  }
}

TEST_F(CameraTest, LongFramesNeverTurnThePlayerAwayFromTheWalkingDirection) {
  Hold({'W'});  // goal pi/2 at yaw 0
  for (int frame = 0; frame < 10; ++frame) {
    MovePlayer({}, 0, 0.01f, 0.05f, 100 * 0.05f);  // 500 ms frames
    EXPECT_NEAR(Camera.playerHeading, kPi / 2, 1e-5f);
  }
}

TEST_F(CameraTest, FiringCameraWalksThePlayerFromTheTarget) {
  // 16 ms: walk 3.5 x 0.0016, W at the starting yaw walks towards +z by 0.168; heading turns
  // 0.16 of the way from 0 to pi. The middle button does nothing here.
  FrameStep = 0.0016f;
  Camera.cameraTarget = {0, 2, 0};
  Camera.playerPosition = {50, 9, 50};  // written directly: overwritten by the walk from the target
  FrameInput.middleButton = ButtonPressed;
  Hold({'W'});
  UpdateFiringCamera();
  ExpectVec(Camera.cameraTarget, 0, 2, 0.168f);
  ExpectVec(Camera.playerPosition, 0, 2, 0.168f);
  ExpectVec(Camera.cameraEye, 0, 2, 0.168f - 15);
  EXPECT_NEAR(Camera.playerHeading, 0.5026548f, 1e-5f);
  ExpectTranslationView(LastTransform(TransformKind::View), 0, -2, 15 - 0.168f);
  EXPECT_FALSE(Camera.returningHome);

  platform.SetKeyHeld(key::kLeftShift, true);  // running: 7.5 x 0.0016 x 30 = 0.36
  UpdateFiringCamera();
  ExpectVec(Camera.playerPosition, 0, 2, 0.528f);
}

TEST_F(CameraTest, WorkshopViewLooksAtTheTargetPlusTheFocus) {
  Camera.cameraTarget = {0, 0, 0};
  Camera.workshopFocus = {1, 2, 3};
  FrameStep = 0;
  UpdateWorkshopCamera();
  ExpectVec(Camera.cameraEye, 0, 0, -15);                                 // without the focus
  ExpectTranslationView(LastTransform(TransformKind::View), -1, -2, 12);  // eye (1, 2, -12)

  // 16 ms with W and E held: the target moves 30 x 4 x 0.0016 = 0.192 towards +z and
  // 18.33 x 0.0064 = 0.117312 up.
  FrameStep = 0.0016f;
  Hold({'W', 'E'});
  UpdateWorkshopCamera();
  ExpectVec(Camera.cameraTarget, 0, 0.117312f, 0.192f);
  ExpectVec(Camera.cameraEye, 0, 0.117312f, 0.192f - 15);
}

TEST_F(CameraTest, MiddleButtonBringsTheWorkshopTargetHomeAtAnyFrameDuration) {
  struct Case {
    int ms, frames;  // frames until the distance of 22.91 is below 0.1
  } cases[] = {{1, 106}, {4, 27}, {5, 22}, {16, 7}, {50, 3}, {250, 1}, {1000, 1}};
  for (const Case& c : cases) {
    ResetCameras();
    FrameInput = FrameInputData{};
    Camera.cameraTarget = {10, -5, 20};
    FrameStep = c.ms * 0.0001f;
    SCOPED_TRACE(testing::Message() << c.ms << " ms");
    float distance = Vec3Length(Camera.cameraTarget);
    int frames = 0;
    FrameInput.middleButton = ButtonPressed;
    do {
      UpdateWorkshopCamera();
      FrameInput.middleButton = ButtonHeld;
      ++frames;
      float now = Vec3Length(Camera.cameraTarget);
      EXPECT_LT(now, distance);
      distance = now;
    } while (Camera.returningHome && frames < 1000);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Camera.cameraTarget, Camera.workshopHome);
    // Home it stays.
    UpdateWorkshopCamera();
    EXPECT_EQ(Camera.cameraTarget, Camera.workshopHome);
  }
}

TEST_F(CameraTest, WorkshopTargetMovesFreelyUntilTheMiddleButtonIsPressed) {
  Camera.cameraTarget = {3, 0, 0};
  FrameInput.middleButton = ButtonHeld;  // held since before: not a press
  UpdateWorkshopCamera();
  EXPECT_FALSE(Camera.returningHome);
  ExpectVec(Camera.cameraTarget, 3, 0, 0);
}

}  // namespace
