// The game's meshes, and the weapon-part data they are shaped from.
#pragma once

#include <vector>

#include "mesh.h"

namespace assets {

// Weapon-part subsets of weap_parts.x.
enum PartSubset {
  kRootGrip = 0,
  kBody01 = 1,
  kBody02 = 2,
  kScope = 3,
  kLaser = 4,
  kRifleBarrel = 5,
  kTeslaCoil = 6,
  kFlamethrower = 7,
  kKick = 8,
  kMagazine = 9,
  kFuelTank = 10,
  kReactor = 11,
  kPartSubsets = 12
};

// Attachment slots of the part drawn by `subset`, each as the transform that takes a point in the
// attached part's frame to this part's frame (slot 0 of an emitter is its muzzle).
std::vector<Mat4> PartSlots(int subset);

// The starting weapon: parts in index order with the part and slot they hang on.
struct WeaponPiece {
  int subset;
  int parent;  // part index, -1 for the root
  int slot;
};
const std::vector<WeaponPiece>& StartingWeapon();
// Frame of part `index` of the starting weapon, relative to the root's frame.
Mat4 StartingPartFrame(int index);

Mesh BuildFloor();
Mesh BuildCharacter();
Mesh BuildCross();
Mesh BuildWeaponParts();
Mesh BuildTools();
Mesh BuildTarget();

// Where the firing phase puts the held weapon's root in the character's frame.
inline constexpr double kHandX = -0.68, kHandY = 2.3, kHandZ = -0.7;
// The held weapon is drawn at this scale.
inline constexpr double kHeldScale = 0.15;
// Half size of the marker quad: with the game's scale of distance x 0.015 and a vertical field
// of view of pi/4, a marker is 2 x 0.015 / (2 tan(pi/8)) x 768 = 27.8 px high at 1024 x 768.
inline constexpr double kCrossHalf = 1.0;
// The range target's round plate: its radius and the height of its centre above the ground, where
// the held weapon's muzzle (2.33 with the player at the start height) fires level.
inline constexpr double kPlateRadius = 1.25, kPlateHeight = 2.4;
// The plate's top leans back by this angle (radians, 35 degrees).
inline constexpr double kPlateTilt = 0.6108652;

}  // namespace assets
