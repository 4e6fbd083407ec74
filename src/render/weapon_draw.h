// Drawing the weapon from its part tree.
#pragma once
#include "platform/maths.h"

struct Weapon;

void DrawWeapon(Weapon& weapon, bool layoutOnly, bool workshopMode, const Vec3& eye,
                const Matrix& placement);
