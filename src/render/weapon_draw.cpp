#include "render/weapon_draw.h"

#include "weapon/weapon.h"

void DrawWeapon(Weapon& weapon, bool layoutOnly, bool workshopMode, const Vec3& eye,
                const Matrix& placement) {
  (void)weapon, (void)layoutOnly, (void)workshopMode, (void)eye, (void)placement;
}
