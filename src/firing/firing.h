// The firing phase's frame and the three firing channels.
#pragma once
#include <cstdint>

#include "platform/maths.h"
#include "state/content.h"

// The firing phase's state, with its value at start.
struct FiringData {
  // 0 shows no player model (nothing drawn, fired or moved), 1 the character.
  int32_t playerModel = 1;
};

extern FiringData FiringState;

void RunFiringFrame();
// The firing phase as a run starts it: the character shown.
void ResetFiring();
// Fires channel 0..2 when it has emitters, is not cooling and its first source has ammunition.
void FireChannel(uint8_t channel);
// The cadence (CooldownTicks, FramesPerShot) is the weapon model's (model/weapon.h), shared with
// the workshop's figures.
// Aiming (aimEnabled): the point under the screen's centre, the first of the range's plates and
// the floor that the camera's ray meets beyond the player, else the point kAimFarDistance along
// the ray from the eye.
inline constexpr float kAimFarDistance = 1000.0f;
Vec3 AimPoint();
// The heading (playerHeading's measure) that faces the camera's horizontal look direction.
float AimHeading();
// The muzzle turned about its own point so that its +Y axis (the way shots fly) runs towards
// target; its scale is kept. A target at the muzzle point leaves it as it is.
Matrix AimedMuzzle(const Matrix& muzzle, const Vec3& target);
// The crosshair at the screen's centre, in the 2D pass; nothing while an overlay is open or
// aiming is off.
void DrawCrosshair();
// World transform of the emitter's muzzle (slot 0), or of the emitter itself without slots.
Matrix MuzzleMatrix(int8_t emitterIndex, uint8_t channel);
