// Drawing the weapon from its part tree; the same walk keeps the weapon's per-frame state: its
// placement, every part's world position, the channel cooldowns and the two-slot hover buffer.
#pragma once
#include "platform/maths.h"

struct Weapon;
struct WorkshopOverlayFrame;

// layoutOnly: positions only (nothing drawn or picked, cooldowns kept). workshopMode: pick,
// highlight, rebuild the markers and draw the workshop overlays with what overlays gives them
// (none: no rotation, no candidate), leaving the buttons' anchors there; eye sorts and sizes the
// markers.
void DrawWeapon(Weapon& weapon, bool layoutOnly, bool workshopMode, const Vec3& eye,
                const Matrix& placement, WorkshopOverlayFrame* overlays = nullptr);

// Puts a quad lying in its local X-Y plane at point, turned to face eye. The side and up rows
// are not normalised.
Matrix BillboardMatrix(const Vec3& eye, const Vec3& point, const Vec3& up);

// The same for many billboards under one view: up is turned into world space by the inverse of
// the view matrix once, when this is made, instead of once per billboard.
class BillboardFacing {
 public:
  explicit BillboardFacing(const Vec3& up);
  Matrix At(const Vec3& eye, const Vec3& point) const;

 private:
  Vec3 worldUp_;
};
