// The two orbit cameras (firing and workshop) and the projection. The eye sits on a sphere
// around the target and looks at it; yaw, pitch and zoom are shared by both cameras, so the view
// angle carries over between the phases. Lengths in world units, angles in radians.
#pragma once
#include <cmath>

#include "platform/maths.h"
#include "state/fields.h"

constexpr float kMinCameraZoom = 0.2f, kMaxCameraZoom = 1.2f;
// With aiming, the firing camera looks over the character's right shoulder: at a point this far
// above the player's position (the character's shoulders) and this far to the view's right.
constexpr float kShoulderRise = 1.0f, kShoulderSide = 2.0f;

// The cameras and the player, with their values at start.
struct CameraData {
  // Angle of the eye around the vertical axis.
  float cameraYaw = 4.712389f;  // 3 pi / 2: the eye towards -z
  // Angle of the eye from the upward vertical, kept in [0.0001, 3.1414928].
  float cameraPitch = 1.5707964f;  // pi / 2: level with the target
  // Scale of the eye distance (30 x zoom units), kept in [kMinCameraZoom, kMaxCameraZoom].
  float cameraZoom = 0.5f;
  // Direction and unscaled distance (30) from the target to the eye.
  Vec3 cameraOffset = {0, 0, -30};  // what the starting angles give
  // The point looked at (before the workshop focus is added).
  Vec3 cameraTarget;
  // cameraTarget + cameraZoom x cameraOffset, written by each update; with aiming the firing
  // camera's eye is cameraLook + cameraZoom x cameraOffset.
  Vec3 cameraEye;
  // The point the firing camera looks at: cameraTarget, or with aiming the point over the
  // character's shoulder (kShoulderRise above it and kShoulderSide to the view's right), so that
  // the character stands left of the screen's centre and the crosshair is clear of it.
  Vec3 cameraLook;
  // The transforms last given to the device.
  Matrix viewMatrix = MatrixIdentity();
  Matrix projectionMatrix = MatrixIdentity();
  // The player in the firing phase: position and facing angle about the vertical axis.
  Vec3 playerPosition = {0, 2, 0};
  float playerHeading = 0;
  // Home point of the workshop target; never changed.
  Vec3 workshopHome;
  // The workshop target is on its way back to workshopHome.
  bool returningHome = false;
  // Offset added to the workshop target; the workshop frame eases it towards the selected part.
  Vec3 workshopFocus;
};

extern CameraData Camera;

// The save's field list: the player's place and heading, the camera's angles and zoom; the
// rest follows from them or from the phase.
template <class Visitor>
void VisitFields(CameraData& r, Visitor&& v) {
  auto& [cameraYaw, cameraPitch, cameraZoom, cameraOffset, cameraTarget, cameraEye, cameraLook,
         viewMatrix, projectionMatrix, playerPosition, playerHeading, workshopHome, returningHome,
         workshopFocus] = r;
  {
    auto player = v.Nest("player");
    v("position", playerPosition);
    v("heading", playerHeading);
  }
  {
    auto camera = v.Nest("camera");
    v("yaw", cameraYaw);
    // Strictly between straight down and straight up.
    v("pitch", cameraPitch,
      fields::FloatWithin{std::nextafter(0.0f, 1.0f), std::nextafter(maths::kPi, 0.0f)});
    v("zoom", cameraZoom, fields::FloatWithin{kMinCameraZoom, kMaxCameraZoom});
  }
  v.NotSaved(cameraOffset, cameraTarget, cameraEye, cameraLook, viewMatrix, projectionMatrix,
             workshopHome, returningHome, workshopFocus);
}

// Firing phase: the mouse turns the camera, W A S D walk the player (left Shift runs), the
// player's heading turns towards the walking direction.
void UpdateFiringCamera();
// The firing camera placed from the angles, the zoom and playerPosition as they stand, without
// reading any input (a loaded game shows its place at once, even behind the pause menu).
void PlaceFiringCamera();
// Workshop: the mouse turns the camera while the right button is held, W A S D and E Q move the
// target freely, the middle button sends it home; the view looks at target + workshopFocus.
void UpdateWorkshopCamera();

// The walking of the firing phase from position: W A S D at 30 x walk (or, with left Shift
// held, run) units; turns playerHeading by a share turn (at most all) of the remaining angle
// towards the walking direction. Returns the new position; the height never changes.
Vec3 MovePlayer(const Vec3& position, float yaw, float walk, float run, float turn);
// The workshop target's free movement: W A S D at 30 x factor units, E and Q up and down by
// 18.33 x factor. Returns the new position.
Vec3 MoveFreeTarget(const Vec3& position, float yaw, float factor);

// Puts every camera field back to its value at start (tests and replays): Camera = {}.
void ResetCameras();
