/*
 * Walks the part list once to place, pick and draw the parts, then runs the overlays for selected
 * parts after the whole weapon is drawn. The part under the cursor is known only when the walk
 * ends, so the highlight shows the previous call's result, kept in two slots that swap roles at
 * the end. The billboard code builds matrices that turn quads towards the eye.
 */
#include "render/weapon_draw.h"

#include "model/weapon.h"
#include "platform/input.h"
#include "render/picking.h"
#include "render/workshop_overlays.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/graphics.h"
#include "state/settings.h"

void DrawWeapon(Weapon& weapon, bool layoutOnly, bool workshopMode, const Vec3& eye,
                const Matrix& placement, WorkshopOverlayFrame* overlays) {
  weapon.world = placement;
  float best = 100000.0f;
  int8_t& writeSlot = weapon.hoverPhase ? weapon.hoverA : weapon.hoverB;
  int8_t& readSlot = weapon.hoverPhase ? weapon.hoverB : weapon.hoverA;
  // Part indices are walked as signed 8-bit values: at most 127 parts.
  const size_t count =
      weapon.parts.size() < kMaxWeaponParts ? weapon.parts.size() : kMaxWeaponParts;
  for (size_t i = 0; i < count; ++i) {
    WeaponPart& part = weapon.parts[i];
    part.hoverMark = false;
    Matrix w = PartWorldMatrix(weapon, static_cast<uint32_t>(i));
    part.worldPos = {w.m[3][0], w.m[3][1], w.m[3][2]};
    if (layoutOnly) continue;
    int material = MatPlain;
    if (workshopMode) {
      Vec3 origin = Camera.cameraEye;
      if (weapon.selectedPart < weapon.parts.size())
        origin = origin + weapon.parts[weapon.selectedPart].worldPos;
      float d =
          PickSubset(part.subset, origin, static_cast<float>(screenWidth),
                     static_cast<float>(screenHeight), FrameInput.cursorX, FrameInput.cursorY, w);
      // Zero means a miss. A tie goes to the later part: distances 5, 3, 3 for parts 0, 1, 2 leave
      // 2 in the slot.
      if (d != 0.0f && d <= best) {
        best = d;
        writeSlot = static_cast<int8_t>(i);
      }
      if (part.selected) {
        material = MatSelected;
        if (!weapon.markersValid) RebuildMarkers(weapon, static_cast<uint32_t>(i), w);
      } else {
        material = readSlot == static_cast<int8_t>(i) ? MatHovered : MatPlain;
      }
    }
    graphicsDevice->SetMaterial(sceneMaterials[material]);
    graphicsDevice->SetTransform(TransformKind::World, w);
    if (weaponPartsMesh) weaponPartsMesh->DrawSubset(part.subset);
  }
  if (!layoutOnly) {
    // Cooldowns count calls that draw, one off per call; 0.5 drops to -0.5 and stays there.
    for (float& c : weapon.cooldown)
      if (c > 0.0f) c -= 1.0f;
  }
  if (workshopMode && !weapon.markersValid) weapon.markersValid = true;
  if (workshopMode) {
    WorkshopOverlayFrame none;
    for (size_t i = 0; i < count; ++i)
      if (weapon.parts[i].selected)
        DrawWorkshopOverlays(weapon, static_cast<uint32_t>(i), eye, overlays ? *overlays : none);
  }
  // Emptied before the swap, since it becomes the next call's write slot and must name no part if
  // that pick misses.
  readSlot = -1;
  weapon.hoverPhase = !weapon.hoverPhase;
}

BillboardFacing::BillboardFacing(const Vec3& up) {
  Matrix inverseView = MatrixIdentity();
  MatrixInverse(&inverseView, nullptr, Camera.viewMatrix);
  worldUp_ = Vec3TransformNormal(up, inverseView);
}

Matrix BillboardFacing::At(const Vec3& eye, const Vec3& point) const {
  Vec3 f = Vec3Normalize(eye - point);
  // With f a unit vector, r and v have equal length: an up of length 1 at 60 degrees to f gives
  // 0.866 for both.
  Vec3 r = Vec3Cross(worldUp_, f);
  Vec3 v = Vec3Cross(f, r);
  return MatrixFromRows(r, v, f, point);
}

Matrix BillboardMatrix(const Vec3& eye, const Vec3& point, const Vec3& up) {
  return BillboardFacing(up).At(eye, point);
}
