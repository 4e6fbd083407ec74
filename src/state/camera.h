// The two orbit cameras (firing and workshop) and the projection. The eye sits on a sphere
// around the target and looks at it; yaw, pitch and zoom are shared by both cameras, so the view
// angle carries over between the phases. Lengths in world units, angles in radians.
#pragma once
#include "platform/maths.h"

// Angle of the eye around the vertical axis.
extern float cameraYaw;
// Angle of the eye from the upward vertical, kept in [0.0001, 3.1414928].
extern float cameraPitch;
// Scale of the eye distance (30 x zoom units), kept in [kMinCameraZoom, kMaxCameraZoom].
extern float cameraZoom;
constexpr float kMinCameraZoom = 0.2f, kMaxCameraZoom = 1.2f;
// Direction and unscaled distance (30) from the target to the eye.
extern Vec3 cameraOffset;
// The point looked at (before the workshop focus is added).
extern Vec3 cameraTarget;
// cameraTarget + cameraZoom x cameraOffset, written by each update.
extern Vec3 cameraEye;
// The transforms last given to the device.
extern Matrix viewMatrix;
extern Matrix projectionMatrix;
// The player in the firing phase: position and facing angle about the vertical axis.
extern Vec3 playerPosition;
extern float playerHeading;
// Home point of the workshop target; never changed.
extern Vec3 workshopHome;
// The workshop target is on its way back to workshopHome.
extern bool returningHome;
// Offset added to the workshop target; the workshop frame eases it towards the selected part.
extern Vec3 workshopFocus;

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

// Puts every camera global back to its value at start (tests and replays).
void ResetCameras();
