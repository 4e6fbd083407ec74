#include "render/workshop_overlays.h"

#include "weapon/weapon.h"

void RebuildMarkers(Weapon& weapon, uint32_t partIndex, const Matrix& partWorld) {
  (void)weapon, (void)partIndex, (void)partWorld;
}

void DrawWorkshopOverlays(Weapon& weapon, uint32_t partIndex, const Vec3& eye) {
  (void)weapon, (void)partIndex, (void)eye;
}
