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
#include "state/keymap.h"
#include "state/settings.h"

CameraData Camera;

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
  Camera.cameraOffset =
      kOrbitRadius * Vec3{std::cos(Camera.cameraYaw) * std::sin(Camera.cameraPitch),
                          std::cos(Camera.cameraPitch),
                          std::sin(Camera.cameraYaw) * std::sin(Camera.cameraPitch)};
}

// Turning and zooming, shared by both cameras.
void TurnAndZoom(float dx, float dy) {
  // The player's sensitivity and inverted look (1 and off leave the motion as it is).
  dx *= mouseSensitivity;
  dy *= invertMouse ? -mouseSensitivity : mouseSensitivity;
  Camera.cameraYaw -= dx * kTurnPerPixel;
  Camera.cameraPitch -= dy * kTurnPerPixel;
  Camera.cameraZoom -=
      static_cast<float>(FrameInput.mouseWheel) * kZoomPerWheelUnit * Camera.cameraZoom;
  if (Camera.cameraZoom < kMinZoom) Camera.cameraZoom = kMinZoom;
  if (Camera.cameraZoom > kMaxZoom) Camera.cameraZoom = kMaxZoom;
  if (Camera.cameraPitch >= maths::kPi) {
    Camera.cameraPitch = kMaxPitch;
  } else if (Camera.cameraPitch <= 0) {
    Camera.cameraPitch = kMinPitch;
  }
  AimOrbit();
}

// The firing camera's pitch is kept so that the eye stays this far above the floor's top.
constexpr float kEyeAboveFloor = 0.5f;

// Lowers a pitch that would put the firing camera's eye under the floor (a turn of the mouse
// upwards swings the eye down past the target's level): the eye stays kEyeAboveFloor above the
// floor mesh's top, as scaled where it is drawn. Without a floor nothing is kept.
void KeepEyeAboveFloor(float lookHeight) {
  if (floorMeshTop == std::numeric_limits<float>::lowest()) return;
  const float lowest = floorMeshTop * kFloorScale + kEyeAboveFloor;
  // The eye's height is the looked-at point's + zoom x 30 x cos(pitch).
  const float needed = (lowest - lookHeight) / (Camera.cameraZoom * kOrbitRadius);
  if (needed <= -1.0f || !(std::cos(Camera.cameraPitch) < needed)) return;
  Camera.cameraPitch = needed >= 1.0f ? kMinPitch : std::max(std::acos(needed), kMinPitch);
  AimOrbit();
}

// The firing eye from the looked-at point and the orbit. Where no pitch keeps it above the floor
// (the point lies farther below the floor than the orbit reaches: a player put there by \y or a
// save) the eye is lifted onto the limit, looking down at the point, and the view follows it.
Vec3 FiringEye(const Vec3& look) {
  Vec3 eye = look + Camera.cameraZoom * Camera.cameraOffset;
  if (floorMeshTop == std::numeric_limits<float>::lowest()) return eye;
  eye.y = std::max(eye.y, floorMeshTop * kFloorScale + kEyeAboveFloor);
  return eye;
}

// Movement on the ground plane by W A S D, 30 x s per key, relative to the viewing direction.
// Two keys at right angles move as far as one; opposite keys cancel.
Vec3 MoveOnGround(const Vec3& position, float yaw, float s) {
  const float step = kOrbitRadius * s;
  const float a = step * std::cos(yaw);
  const float b = step * std::sin(yaw);
  float dx = 0, dz = 0;
  if (ActionHeld(Action::WalkForward)) dx -= a, dz -= b;
  if (ActionHeld(Action::WalkBack)) dx += a, dz += b;
  if (ActionHeld(Action::WalkLeft)) dx += b, dz -= a;
  if (ActionHeld(Action::WalkRight)) dx -= b, dz += a;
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
  Camera.projectionMatrix = MatrixPerspectiveFovLH(maths::kPi / 4, aspect, 1.0f, 1000.0f);
  if (graphicsDevice)
    graphicsDevice->SetTransform(TransformKind::Projection, Camera.projectionMatrix);
}

void SetView(const Vec3& eye, const Vec3& target) {
  Camera.viewMatrix = MatrixLookAtLH(eye, target, kUp);
  if (graphicsDevice) graphicsDevice->SetTransform(TransformKind::View, Camera.viewMatrix);
}

// One frame of the workshop target's way home: the distance shrinks by the same share per
// elapsed millisecond at any frame duration, so it always converges.
void StepTowardsHome() {
  const float elapsedMs = FrameStep * 10000.0f;
  const float kept = std::pow(kHomeKeptPerMs, elapsedMs);
  Camera.cameraTarget = Camera.workshopHome + (Camera.cameraTarget - Camera.workshopHome) * kept;
}

// The point the firing camera looks at: the player, or with aiming the point over its right
// shoulder, to the right of the view's horizontal direction (the eye's yaw, not its pitch, so
// the point stays put while the camera only tilts).
Vec3 FiringLook() {
  if (!aimEnabled) return Camera.cameraTarget;
  const Vec3 right{-std::sin(Camera.cameraYaw), 0.0f, std::cos(Camera.cameraYaw)};
  return Camera.cameraTarget + Vec3{0.0f, kShoulderRise, 0.0f} + right * kShoulderSide;
}

// The firing camera's eye from its looked-at point, kept above the floor, and the transforms.
void PlaceFiringEye() {
  Camera.cameraLook = FiringLook();
  KeepEyeAboveFloor(Camera.cameraLook.y);
  Camera.cameraEye = FiringEye(Camera.cameraLook);
  SetView(Camera.cameraEye, Camera.cameraLook);
  SetProjection();
}

}  // namespace

Vec3 MovePlayer(const Vec3& position, float yaw, float walk, float run, float turn) {
  const float s = ActionHeld(Action::Run) ? run : walk;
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
  // A heading many turns away (a loaded or typed angle) is brought within a turn of the goal at
  // once: far out, subtracting a turn no longer changes the float, and the loops below would
  // never end. Near the goal they run once at most, exactly as they always did.
  if (std::fabs(Camera.playerHeading - goal) > 3 * maths::kPi)
    Camera.playerHeading = goal + std::remainder(Camera.playerHeading - goal, 2 * maths::kPi);
  while (Camera.playerHeading - goal > maths::kPi) Camera.playerHeading -= 2 * maths::kPi;
  while (goal - Camera.playerHeading > maths::kPi) Camera.playerHeading += 2 * maths::kPi;
  // A share above 1 would turn past the goal (and beyond 2 ever further away) on long frames.
  Camera.playerHeading -= (Camera.playerHeading - goal) * std::min(turn, 1.0f);
  return moved;
}

Vec3 MoveFreeTarget(const Vec3& position, float yaw, float factor) {
  Vec3 moved = MoveOnGround(position, yaw, factor);
  if (ActionHeld(Action::LiftUp)) moved.y += kLiftRatio * factor;
  if (ActionHeld(Action::LiftDown)) moved.y -= kLiftRatio * factor;
  return moved;
}

void UpdateFiringCamera() {
  TurnAndZoom(static_cast<float>(FrameInput.mouseDeltaX),
              static_cast<float>(FrameInput.mouseDeltaY));
  const Vec3 moved = MovePlayer(Camera.cameraTarget, Camera.cameraYaw, 3.5f * FrameStep,
                                7.5f * FrameStep, 100 * FrameStep);
  Camera.playerPosition = Camera.cameraTarget = moved;
  PlaceFiringEye();
}

void PlaceFiringCamera() {
  AimOrbit();
  Camera.cameraTarget = Camera.playerPosition;
  PlaceFiringEye();
}

void UpdateWorkshopCamera() {
  float dx = 0, dy = 0;
  if (FrameInput.rightButton != ButtonUp) {
    dx = 2.0f * static_cast<float>(FrameInput.mouseDeltaX);
    dy = 2.0f * static_cast<float>(FrameInput.mouseDeltaY);
  }
  if (FrameInput.middleButton == ButtonPressed) Camera.returningHome = true;
  if (Camera.returningHome) {
    StepTowardsHome();
    if (Vec3Length(Camera.cameraTarget - Camera.workshopHome) < kHomeArrival) {
      Camera.cameraTarget = Camera.workshopHome;
      Camera.returningHome = false;
    }
  }
  TurnAndZoom(dx, dy);
  // While the console is open the movement keys type into it and count as not held.
  if (!GameState.consoleOpen)
    Camera.cameraTarget = MoveFreeTarget(Camera.cameraTarget, Camera.cameraYaw, 4.0f * FrameStep);
  Camera.cameraEye = Camera.cameraTarget + Camera.cameraZoom * Camera.cameraOffset;
  Camera.cameraLook = Camera.cameraTarget;
  const Vec3 focus = Camera.cameraTarget + Camera.workshopFocus;
  SetView(focus + Camera.cameraZoom * Camera.cameraOffset, focus);
  SetProjection();
}

void ResetCameras() {
  Camera = {};
}
