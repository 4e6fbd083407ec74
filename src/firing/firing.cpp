#include "firing/firing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "firing/range.h"
#include "firing/shots.h"
#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "render/weapon_draw.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/keymap.h"
#include "state/settings.h"
#include "ui/widgets.h"

FiringData FiringState;

void ResetFiring() {
  FiringState = {};
}

namespace {

void SetAnisotropicSamplers() {
  graphicsDevice->SetSamplerState(SamplerState::MinFilter, kFilterAnisotropic);
  graphicsDevice->SetSamplerState(SamplerState::MagFilter, kFilterAnisotropic);
  graphicsDevice->SetSamplerState(SamplerState::MipFilter, kFilterAnisotropic);
}

void DrawSun() {
  Vec3 q = Camera.playerPosition + Vec3{100.0f, 50.0f, 5.0f};
  Matrix toScreen = MatrixScaling(0.5f, 0.5f, 0.5f) * MatrixTranslation(q.x, q.y, q.z) *
                    Camera.viewMatrix * Camera.projectionMatrix;
  Vec3 v = Vec3TransformCoord({0, 0, 0}, toScreen);
  Vec3 position = {(v.x + 1.035f) * static_cast<float>(screenWidth),
                   (1.055f - v.y) * static_cast<float>(screenHeight), v.z};
  Vec2 scalingCentre{100.0f, 100.0f};
  Vec2 scaling{0.5f, 0.5f};
  Vec2 translation{-130.0f, -135.0f};
  Matrix transform =
      MatrixTransformation2D(&scalingCentre, 0.0f, &scaling, nullptr, 0.0f, &translation);
  graphicsDevice->SetRenderState(RenderState::ZEnable, 0);
  SetAnisotropicSamplers();
  if (sprite) {
    sprite->Begin();
    sprite->SetTransform(transform);
    sprite->Draw(ContentTexture("lit1.png"), position, 0xFFFFFFFFu);
    sprite->End();
  }
  SetAnisotropicSamplers();
  graphicsDevice->SetRenderState(RenderState::ZEnable, 1);
}

void DrawFloor() {
  graphicsDevice->SetTransform(TransformKind::World,
                               MatrixScaling(kFloorScale, kFloorScale, kFloorScale));
  // The character sets no material of its own and is drawn with this one.
  if (!floorMaterials.empty()) graphicsDevice->SetMaterial(floorMaterials[0]);
  graphicsDevice->SetTexture(ContentTexture("gr01.png"));
  if (floorMesh) floorMesh->DrawSubset(0);
}

}  // namespace

// Transforms apply left to right: slot, part chain, weapon. An index outside the parts yields the
// identity, which is the world origin.
Matrix MuzzleMatrix(int8_t e, uint8_t c) {
  const Weapon& weapon = playerWeapon;
  if (e < 0 || static_cast<size_t>(e) >= weapon.parts.size() || c > 2) return MatrixIdentity();
  const WeaponPart& part = weapon.parts[static_cast<size_t>(e)];
  Matrix muzzle = part.slots.empty() ? MatrixIdentity() : part.slots[0].transform;
  return muzzle * PartChainMatrix(weapon, static_cast<uint32_t>(e)) * weapon.world;
}

Vec3 AimPoint() {
  const Vec3 eye = Camera.cameraEye;
  const Vec3 toTarget = Camera.cameraLook - eye;
  const float near = Vec3Length(toTarget);
  if (!(near > 0)) return Camera.cameraLook;
  const Vec3 d = toTarget * (1.0f / near);
  // Only what lies beyond the point the camera looks at counts: the character stands beside it.
  float best = kAimFarDistance;
  if (floorMeshTop != std::numeric_limits<float>::lowest() && d.y < 0) {
    const float t = (floorMeshTop * kFloorScale - eye.y) / d.y;
    if (t > near && t < best) best = t;
  }
  if (rangeEnabled) {
    const Vec3 from = eye + d * near;
    float share = 0;
    if (FirstPlateCrossed(from, eye + d * best, &share) >= 0) best = near + share * (best - near);
  }
  return eye + d * best;
}

float AimHeading() {
  // The heading the walking gives for a step along the camera's look (towards the target).
  const float x = -Camera.cameraOffset.x, z = -Camera.cameraOffset.z;
  const float length = std::sqrt(x * x + z * z);
  if (!(length > 0)) return Camera.playerHeading;
  const float vx = x / length, vz = z / length;
  if (vz < -0.9999f) return 0;
  if (vz > 0.9999f) return maths::kPi;
  return (-vx < 0 ? -1.0f : 1.0f) * std::acos(-vz);
}

Matrix AimedMuzzle(const Matrix& muzzle, const Vec3& target) {
  const Vec3 axes[3] = {{muzzle.m[0][0], muzzle.m[0][1], muzzle.m[0][2]},
                        {muzzle.m[1][0], muzzle.m[1][1], muzzle.m[1][2]},
                        {muzzle.m[2][0], muzzle.m[2][1], muzzle.m[2][2]}};
  const Vec3 at{muzzle.m[3][0], muzzle.m[3][1], muzzle.m[3][2]};
  const Vec3 to = target - at;
  if (!(Vec3Length(to) > 1e-6f) || !(Vec3Length(axes[1]) > 0)) return muzzle;
  const Vec3 u = Vec3Normalize(axes[1]);
  const Vec3 w = Vec3Normalize(to);
  const float c = std::clamp(Vec3Dot(u, w), -1.0f, 1.0f);
  Vec3 k = Vec3Cross(u, w);
  float s = Vec3Length(k);
  if (s < 1e-7f) {
    if (c > 0) return muzzle;
    // Straight back: half a turn about the muzzle's own x axis.
    k = Vec3Normalize(axes[0]);
    s = 0;
  } else {
    k = k * (1.0f / s);
  }
  // Rodrigues' rotation of each axis about k by the angle between u and w.
  auto turn = [&](const Vec3& v) {
    return v * c + Vec3Cross(k, v) * s + k * (Vec3Dot(k, v) * (1.0f - c));
  };
  return MatrixFromRows(turn(axes[0]), turn(axes[1]), turn(axes[2]), at);
}

void DrawCrosshair() {
  if (!aimEnabled || GameState.consoleOpen || GameState.menuOpen || GameState.pauseOpen) return;
  const int32_t cx = screenWidth / 2, cy = screenHeight / 2;
  const ColorF dark{0.05f, 0.05f, 0.05f, 0.85f};
  const ColorF light{1.0f, 1.0f, 0.9f, 1.0f};
  // Four arms with a gap at the centre and a dot, each drawn dark and a pixel wider first.
  constexpr int32_t kGap = 4, kArm = 9;
  const int32_t arms[4][4] = {{cx - kGap - kArm, cy, cx - kGap, cy},
                              {cx + kGap, cy, cx + kGap + kArm, cy},
                              {cx, cy - kGap - kArm, cx, cy - kGap},
                              {cx, cy + kGap, cx, cy + kGap + kArm}};
  for (const auto& a : arms) {
    const int32_t ex = a[0] == a[2] ? 0 : 1, ey = a[1] == a[3] ? 0 : 1;
    DrawLine(a[0] - ex, a[1] - ey, a[2] + ex, a[3] + ey, 4, dark);
  }
  DrawLine(cx - 2, cy, cx + 2, cy, 4, dark);
  for (const auto& a : arms) DrawLine(a[0], a[1], a[2], a[3], 2, light);
  DrawLine(cx - 1, cy, cx + 1, cy, 2, light);
  if (!rangeEnabled || !(RangeState.hitMarkerMs > 0)) return;
  // A plate was struck: four warm diagonal ticks round the cross while its plate glows.
  const ColorF warm{1.0f, 0.55f, 0.15f, 1.0f};
  constexpr int32_t kIn = 7, kOut = 13;
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      DrawLine(cx + sx * (kIn - 1), cy + sy * (kIn - 1), cx + sx * (kOut + 1), cy + sy * (kOut + 1),
               5, dark);
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      DrawLine(cx + sx * kIn, cy + sy * kIn, cx + sx * kOut, cy + sy * kOut, 3, warm);
}

void FireChannel(uint8_t c) {
  if (c > 2) return;
  Weapon& weapon = playerWeapon;
  if (weapon.channelEmitters[c].empty()) return;
  if (weapon.cooldown[c] > 0.0f) return;
  const int32_t p = ChannelSource(weapon, c);
  if (p < 0) return;
  WeaponPart& source = weapon.parts[static_cast<size_t>(p)];
  if (source.ammo == 0) return;
  if (source.ammo != -1) --source.ammo;
  // The ticks follow the mean of the last frames, not the one that fires (with uneven frames
  // that one alone sets the rate), and the part of a tick by which this shot came late is
  // carried into the next cooldown, up to one frame: a held button then keeps its rate on
  // average, and one let go for a while fires no burst when it is held again.
  const float late = std::max(weapon.cooldown[c], -1.0f);
  weapon.cooldown[c] = CooldownTicks(weapon.interval[c], SmoothedFrameMs()) + late;
  const Vec3 aim = aimEnabled ? AimPoint() : Vec3{};
  for (uint8_t entry : weapon.channelEmitters[c]) {
    int8_t e = static_cast<int8_t>(entry);
    if (e < 0 || static_cast<size_t>(e) >= weapon.parts.size()) continue;
    const WeaponPart& part = weapon.parts[static_cast<size_t>(e)];
    if (!part.enabled) continue;
    const int32_t type = EmitterShotType(weapon, c, part);
    const Matrix muzzle = MuzzleMatrix(e, c);
    SpawnShot(type, aimEnabled ? AimedMuzzle(muzzle, aim) : muzzle, static_cast<int8_t>(c), e);
  }
}

namespace {

// The character, the held weapon, firing and the shots: only while the character is shown.
void RunPlayerStep() {
  const bool firing = !GameState.pauseOpen && !GameState.menuOpen &&
                      (FrameInput.leftButton != ButtonUp || FrameInput.rightButton != ButtonUp ||
                       FrameInput.middleButton != ButtonUp);
  // Aiming: the character faces the camera's way at once, so that no shot leaves towards the
  // camera; walking turns it as before while no button is held.
  if (aimEnabled && firing) Camera.playerHeading = AimHeading();
  Matrix turn = MatrixRotationY(Camera.playerHeading);
  Vec3 feet = Camera.cameraTarget + Vec3{0.0f, -2.0f, 0.0f};
  graphicsDevice->SetTransform(TransformKind::World, MatrixScaling(1.0f, 1.0f, 1.0f) * turn *
                                                         MatrixTranslation(feet.x, feet.y, feet.z));
  graphicsDevice->SetTexture(nullptr);
  if (characterMesh) {
    characterMesh->DrawSubset(0);
    characterMesh->DrawSubset(1);
  }
  graphicsDevice->SetTexture(nullptr);

  Vec3 hand = Camera.cameraTarget + Vec3{0.0f, 8.0f, 0.0f};
  Matrix placement = MatrixScaling(0.15f, 0.15f, 0.15f) * MatrixTranslation(-0.68f, -7.7f, -0.7f) *
                     turn * MatrixTranslation(hand.x, hand.y, hand.z);
  DrawWeapon(playerWeapon, false, false, Vec3{0, 0, 0}, placement);

  if (!GameState.pauseOpen && !GameState.menuOpen) {
    if (FrameInput.leftButton != ButtonUp) FireChannel(0);
    if (FrameInput.rightButton != ButtonUp) FireChannel(1);
    if (FrameInput.middleButton != ButtonUp) FireChannel(2);
  }
  UpdateAndDrawShots(Camera.cameraEye);
}

}  // namespace

void RunFiringFrame() {
  if (!GameState.consoleOpen && !GameState.menuOpen && !GameState.pauseOpen) {
    UpdateFiringCamera();
    if (ActionHeld(Action::Inventory)) {
      GameState.menuOpen = true;
      SetCursorFree(true);
    }
  }
  DrawSun();
  DrawFloor();
  if (rangeEnabled) RunRangeFrame();
  RunRangeRoundKey();
  if (FiringState.playerModel == 1) RunPlayerStep();
  if (rangeEnabled) DrawRangeReadout();
  DrawCrosshair();
}
