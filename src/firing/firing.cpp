#include "firing/firing.h"

#include <algorithm>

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
#include "state/settings.h"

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
  if (!floorMaterials.empty()) graphicsDevice->SetMaterial(floorMaterials[0]);
  graphicsDevice->SetTexture(ContentTexture("gr01.png"));
  if (floorMesh) floorMesh->DrawSubset(0);
}

}  // namespace

float CooldownTicks(float interval, float frameStep) {
  // The cooldown counts frames (one tick a frame, taken by the weapon's drawing). At the
  // reference 16 ms frame an interval of 5 is 8 ticks, 128 ms between shots; giving the ticks as
  // interval x the frame's milliseconds / 10 would also make them longer as the frames are, so
  // the time between shots would grow with the square of the frame time. Each interval unit is
  // 25.6 ms at any steady frame rate instead; frames under 1 ms count as 1 ms.
  return interval * 2.56f / std::max(frameStep * 1000.0f, 0.1f);
}

Matrix MuzzleMatrix(int8_t e, uint8_t c) {
  const Weapon& weapon = playerWeapon;
  if (e < 0 || static_cast<size_t>(e) >= weapon.parts.size() || c > 2) return MatrixIdentity();
  const WeaponPart& part = weapon.parts[static_cast<size_t>(e)];
  Matrix muzzle = part.slots.empty() ? MatrixIdentity() : part.slots[0].transform;
  return muzzle * PartChainMatrix(weapon, static_cast<uint32_t>(e)) * weapon.world;
}

void FireChannel(uint8_t c) {
  if (c > 2) return;
  Weapon& weapon = playerWeapon;
  if (weapon.channelEmitters[c].empty()) return;
  if (weapon.cooldown[c] > 0.0f) return;
  if (weapon.channelSources[c].empty()) return;
  int p = -1;
  for (uint8_t s : weapon.channelSources[c]) {
    if (s != 0) {
      p = s;
      break;
    }
  }
  if (p < 0 || static_cast<size_t>(p) >= weapon.parts.size()) return;
  WeaponPart& source = weapon.parts[static_cast<size_t>(p)];
  if (source.ammo == 0) return;
  if (source.ammo != -1) --source.ammo;
  weapon.cooldown[c] = CooldownTicks(weapon.interval[c], FrameStep);
  for (uint8_t entry : weapon.channelEmitters[c]) {
    int8_t e = static_cast<int8_t>(entry);
    if (e < 0 || static_cast<size_t>(e) >= weapon.parts.size()) continue;
    if (weapon.parts[static_cast<size_t>(e)].enabled)
      SpawnShot(weapon.channelType[c], MuzzleMatrix(e, c), static_cast<int8_t>(c));
  }
}

namespace {

// The character, the held weapon, firing and the shots: only while the character is shown.
void RunPlayerStep() {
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
    if (KeyHeld('E')) {
      GameState.menuOpen = true;
      SetCursorFree(true);
    }
  }
  DrawSun();
  DrawFloor();
  if (rangeEnabled) RunRangeFrame();
  if (FiringState.playerModel == 1) RunPlayerStep();
  if (rangeEnabled) DrawRangeReadout();
}
