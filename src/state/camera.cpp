#include "state/camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"

float cameraYaw = 4.712389f;     // 3 pi / 2: the eye towards -z
float cameraPitch = 1.5707964f;  // pi / 2: level with the target
float cameraZoom = 0.5f;
Vec3 cameraOffset = {0, 0, -30};  // what the starting angles give
Vec3 cameraTarget;
Vec3 cameraEye;
Matrix viewMatrix = MatrixIdentity();
Matrix projectionMatrix = MatrixIdentity();
Vec3 playerPosition = {0, 2, 0};
float playerHeading = 0;
Vec3 workshopHome;
bool returningHome = false;
Vec3 workshopFocus;

namespace {

constexpr float kOrbitRadius = 30.0f;
constexpr float kTurnPerPixel = 0.004f;
constexpr float kZoomPerWheelUnit = 0.0004f;
constexpr float kMinZoom = kMinCameraZoom, kMaxZoom = kMaxCameraZoom;
constexpr float kMinPitch = 0.0001f, kMaxPitch = 3.1414928f;
constexpr float kDiagonalScale = 0.7071f;
constexpr float kLiftRatio = 18.33f;
constexpr float kHomeArrival = 0.1f;
// The returning workshop target keeps this share of its distance from home per elapsed
// millisecond, whatever the frame duration.
constexpr float kHomeKeptPerMs = 0.95f;
const Vec3 kUp = {0, 1, 0};

// The eye's direction and distance from the angles.
void AimOrbit() {
  cameraOffset =
      kOrbitRadius * Vec3{std::cos(cameraYaw) * std::sin(cameraPitch), std::cos(cameraPitch),
                          std::sin(cameraYaw) * std::sin(cameraPitch)};
}

// Turning and zooming, shared by both cameras.
void TurnAndZoom(float dx, float dy) {
  cameraYaw -= dx * kTurnPerPixel;
  cameraPitch -= dy * kTurnPerPixel;
  cameraZoom -= static_cast<float>(FrameInput.mouseWheel) * kZoomPerWheelUnit * cameraZoom;
  if (cameraZoom < kMinZoom) cameraZoom = kMinZoom;
  if (cameraZoom > kMaxZoom) cameraZoom = kMaxZoom;
  if (cameraPitch >= maths::kPi) {
    cameraPitch = kMaxPitch;
  } else if (cameraPitch <= 0) {
    cameraPitch = kMinPitch;
  }
  AimOrbit();
}

// The firing camera's pitch is kept so that the eye stays this far above the floor's top.
constexpr float kEyeAboveFloor = 0.5f;

// Lowers a pitch that would put the firing camera's eye under the floor (a turn of the mouse
// upwards swings the eye down past the target's level): the eye stays kEyeAboveFloor above the
// floor mesh's top, as scaled where it is drawn. Without a floor nothing is kept.
void KeepEyeAboveFloor() {
  if (floorMeshTop == std::numeric_limits<float>::lowest()) return;
  const float lowest = floorMeshTop * kFloorScale + kEyeAboveFloor;
  // The eye's height is target + zoom x 30 x cos(pitch).
  const float needed = (lowest - cameraTarget.y) / (cameraZoom * kOrbitRadius);
  if (needed <= -1.0f || !(std::cos(cameraPitch) < needed)) return;
  cameraPitch = needed >= 1.0f ? kMinPitch : std::max(std::acos(needed), kMinPitch);
  AimOrbit();
}

// Movement on the ground plane by W A S D, 30 x s per key, relative to the viewing direction.
// Two keys at right angles move as far as one; opposite keys cancel.
Vec3 MoveOnGround(const Vec3& position, float yaw, float s) {
  const float step = kOrbitRadius * s;
  const float a = step * std::cos(yaw);
  const float b = step * std::sin(yaw);
  float dx = 0, dz = 0;
  if (KeyHeld('W')) dx -= a, dz -= b;
  if (KeyHeld('S')) dx += a, dz += b;
  if (KeyHeld('A')) dx += b, dz -= a;
  if (KeyHeld('D')) dx -= b, dz += a;
  // The margin keeps a single key, whose length may round a hair above the step, unscaled;
  // two keys at right angles are 1.41 steps long.
  if (std::sqrt(dx * dx + dz * dz) > step * 1.001f) {
    dx *= kDiagonalScale;
    dz *= kDiagonalScale;
  }
  return {position.x + dx, position.y, position.z + dz};
}

// Perspective of both cameras: vertical field of view pi/4, the back buffer's aspect.
void SetProjection() {
  float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  projectionMatrix = MatrixPerspectiveFovLH(maths::kPi / 4, aspect, 1.0f, 1000.0f);
  if (graphicsDevice) graphicsDevice->SetTransform(TransformKind::Projection, projectionMatrix);
}

void SetView(const Vec3& eye, const Vec3& target) {
  viewMatrix = MatrixLookAtLH(eye, target, kUp);
  if (graphicsDevice) graphicsDevice->SetTransform(TransformKind::View, viewMatrix);
}

// One frame of the workshop target's way home: the distance shrinks by the same share per
// elapsed millisecond at any frame duration, so it always converges.
void StepTowardsHome() {
  const float elapsedMs = FrameStep * 10000.0f;
  const float kept = std::pow(kHomeKeptPerMs, elapsedMs);
  cameraTarget = workshopHome + (cameraTarget - workshopHome) * kept;
}

}  // namespace

Vec3 MovePlayer(const Vec3& position, float yaw, float walk, float run, float turn) {
  const float s = KeyHeld(key::kLeftShift) ? run : walk;
  const Vec3 moved = MoveOnGround(position, yaw, s);
  if (moved == position) return moved;

  const Vec3 v = Vec3Normalize(moved - position);
  float goal;
  if (v.z < -0.9999f) {
    goal = 0;
  } else if (v.z > 0.9999f) {
    goal = maths::kPi;
  } else {
    goal = (-v.x < 0 ? -1.0f : 1.0f) * std::acos(-v.z);
  }
  while (playerHeading - goal > maths::kPi) playerHeading -= 2 * maths::kPi;
  while (goal - playerHeading > maths::kPi) playerHeading += 2 * maths::kPi;
  // A share above 1 would turn past the goal (and beyond 2 ever further away) on long frames.
  playerHeading -= (playerHeading - goal) * std::min(turn, 1.0f);
  return moved;
}

Vec3 MoveFreeTarget(const Vec3& position, float yaw, float factor) {
  Vec3 moved = MoveOnGround(position, yaw, factor);
  if (KeyHeld('E')) moved.y += kLiftRatio * factor;
  if (KeyHeld('Q')) moved.y -= kLiftRatio * factor;
  return moved;
}

void UpdateFiringCamera() {
  TurnAndZoom(static_cast<float>(FrameInput.mouseDeltaX),
              static_cast<float>(FrameInput.mouseDeltaY));
  const Vec3 moved =
      MovePlayer(cameraTarget, cameraYaw, 3.5f * FrameStep, 7.5f * FrameStep, 100 * FrameStep);
  playerPosition = cameraTarget = moved;
  KeepEyeAboveFloor();
  cameraEye = cameraTarget + cameraZoom * cameraOffset;
  SetView(cameraEye, cameraTarget);
  SetProjection();
}

void PlaceFiringCamera() {
  AimOrbit();
  cameraTarget = playerPosition;
  KeepEyeAboveFloor();
  cameraEye = cameraTarget + cameraZoom * cameraOffset;
  SetView(cameraEye, cameraTarget);
  SetProjection();
}

void UpdateWorkshopCamera() {
  float dx = 0, dy = 0;
  if (FrameInput.rightButton != ButtonUp) {
    dx = 2.0f * static_cast<float>(FrameInput.mouseDeltaX);
    dy = 2.0f * static_cast<float>(FrameInput.mouseDeltaY);
  }
  if (FrameInput.middleButton == ButtonPressed) returningHome = true;
  if (returningHome) {
    StepTowardsHome();
    if (Vec3Length(cameraTarget - workshopHome) < kHomeArrival) {
      cameraTarget = workshopHome;
      returningHome = false;
    }
  }
  TurnAndZoom(dx, dy);
  // While the console is open the movement keys type into it and count as not held.
  if (!GameState.consoleOpen)
    cameraTarget = MoveFreeTarget(cameraTarget, cameraYaw, 4.0f * FrameStep);
  cameraEye = cameraTarget + cameraZoom * cameraOffset;
  const Vec3 focus = cameraTarget + workshopFocus;
  SetView(focus + cameraZoom * cameraOffset, focus);
  SetProjection();
}

void ResetCameras() {
  cameraYaw = 4.712389f;
  cameraPitch = 1.5707964f;
  cameraZoom = 0.5f;
  cameraOffset = {0, 0, -30};
  cameraTarget = {};
  cameraEye = {};
  viewMatrix = MatrixIdentity();
  projectionMatrix = MatrixIdentity();
  playerPosition = {0, 2, 0};
  playerHeading = 0;
  workshopHome = {};
  returningHome = false;
  workshopFocus = {};
}
