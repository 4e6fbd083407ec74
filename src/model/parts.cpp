/*
 * Describes the starting weapon as a tree in list form: the root holds body 01, which holds body
 * 02, the kick, the scope and the magazine, while body 02 holds the reactor, the fuel tank and the
 * four barrels. Slot transforms are worked out first and then copied into the parts. BindChannel
 * later matches sources to a barrel by comparing supplyType with emitterType, as with the fuel
 * tank and the flamethrower barrel, which both have 3.
 */
#include "model/parts.h"

#include "platform/maths.h"

namespace {

// R x T: the rotation first, then the translation.
Matrix RT(const Matrix& rotation, float x, float y, float z) {
  // In this order the offset is not turned by the rotation: x, y and z are plain positions in the
  // parent part's space.
  return rotation * MatrixTranslation(x, y, z);
}

}  // namespace

// The parent number is a position in this list, not a partId: the scope is entry 4 but has partId
// 3. Parents must stand before their children, since PartChainMatrix stops at a parent index that
// is not lower than the child's. Inserting an entry shifts the parent numbers of what hangs below
// it.
std::vector<PartDefinition> PartDefinitions() {
  const float pi = maths::kPi;
  const float halfPi = pi / 2;
  auto slot = [](const Matrix& m) { return MakeSlot(m); };

  const std::vector<AttachSlot> rootSlots = {slot(MatrixTranslation(0, 1, 0))};
  // Definitions refer to these slots by position, so reordering them moves parts. The scope, at
  // part 1 slot 4, sits on the fifth entry, (0, 1.88, 0).
  const std::vector<AttachSlot> body01Slots = {
      slot(RT(MatrixRotationX(-halfPi), 0, 0.82f, -2.6f)),
      slot(RT(MatrixRotationZ(-halfPi), 0.5f, 0.82f, 0)),
      slot(RT(MatrixRotationZ(halfPi), -0.5f, 0.82f, 0)),
      slot(RT(MatrixRotationX(halfPi), 0, 0.82f, 1.45f)),
      slot(MatrixTranslation(0, 1.88f, 0)),
      slot(RT(MatrixRotationZ(pi), 0, 0, -1.83f)),
  };
  // Six slots 60 degrees apart around body 02's Y axis, from slot 1 on.
  const Matrix ring = RT(MatrixRotationX(-halfPi), 0, 1.5f, -1.3f);
  std::vector<AttachSlot> body02Slots = {slot(MatrixTranslation(0, 3, 0)), slot(ring)};
  for (float angle : {1.0472f, 2.0944f, pi, 4.18879f, 5.23599f}) {
    // The turn comes after the placing, so position and facing swing round the axis together: the
    // half turn takes (0, 1.5, -1.3) to (0, 1.5, 1.3). That is slot 4, the only one of body 02 the
    // catalogue leaves free.
    body02Slots.push_back(slot(ring * MatrixRotationY(angle)));
  }
  // SelectPart lists no free slots for emitters, so the slots of the four barrels are not offered
  // there.
  const std::vector<AttachSlot> laserSlots = {slot(MatrixTranslation(0, 0.33f, 0))};
  const std::vector<AttachSlot> rifleSlots = {slot(RT(MatrixRotationX(halfPi), 0, 0.33f, 1.85f))};
  const std::vector<AttachSlot> coilSlots = {slot(RT(MatrixRotationX(halfPi), 0, 0.33f, 2.25f))};
  const std::vector<AttachSlot> flameSlots = {slot(RT(MatrixRotationX(halfPi), 0, 0.33f, 2.25f))};

  // Each part with the part index and slot it is attached at.
  return {
      {nullptr,
       MakePart({.kind = PartBody,
                 .isRoot = true,
                 .enabled = true,
                 .markC = true,
                 .emitterType = 1,
                 .slots = rootSlots}),
       0, 0},
      {"Weapon body 01",
       MakePart({.kind = PartBody,
                 .markA = true,
                 .markB = true,
                 .subset = 1,
                 .partId = 1,
                 .supplyType = 1,
                 .slots = body01Slots}),
       0, 0},
      {"Weapon body 02",
       MakePart({.kind = PartBody,
                 .markA = true,
                 .markB = true,
                 .subset = 2,
                 .partId = 2,
                 .supplyType = 1,
                 .slots = body02Slots}),
       1, 0},
      {"Rifle kick", MakePart({.kind = PartKick, .subset = 8, .partId = 8}), 1, 3},
      {"Sniper scope", MakePart({.kind = PartScope, .subset = 3, .partId = 3}), 1, 4},
      {"Assault rifle magazine",
       MakePart({.kind = PartSource,
                 .markC = true,
                 .subset = 9,
                 .partId = 9,
                 .emitterType = 1,
                 .ammo = -1,
                 .ammoLimit = -1}),
       1, 5},
      {"Nuclear reactor",
       MakePart({.kind = PartSource,
                 .markC = true,
                 .subset = 11,
                 .partId = 11,
                 .supplyType = 1,
                 .emitterType = 1,
                 .ammo = -1,
                 .ammoLimit = -1}),
       2, 6},
      {"Fuel tank",
       MakePart({.kind = PartSource,
                 .markC = true,
                 .subset = 10,
                 .partId = 10,
                 .supplyType = 3,
                 .emitterType = 1,
                 .ammo = -1,
                 .ammoLimit = -1}),
       2, 2},
      {"LASER barrel",
       MakePart(
           {.kind = PartEmitter, .subset = 4, .partId = 4, .emitterType = 1, .slots = laserSlots}),
       2, 0},
      {"Assault rifle barrel",
       MakePart(
           {.kind = PartEmitter, .subset = 5, .partId = 5, .fireInterval = 5, .slots = rifleSlots}),
       2, 1},
      {"Tesla coil",
       MakePart({.kind = PartEmitter,
                 .subset = 6,
                 .partId = 6,
                 .emitterType = 2,
                 .fireInterval = 5,
                 .slots = coilSlots}),
       2, 5},
      {"Flamethrower barrel",
       MakePart({.kind = PartEmitter,
                 .subset = 7,
                 .partId = 7,
                 .emitterType = 3,
                 .fireInterval = 5,
                 .slots = flameSlots}),
       2, 3},
  };
}

const char* PartName(uint32_t partId) {
  // Built on the first call and kept. The names are string literals, so a returned pointer stays
  // valid for the whole run.
  static const std::vector<PartDefinition> definitions = PartDefinitions();
  for (const PartDefinition& d : definitions)
    if (d.part.partId == partId && d.name) return d.name;
  // Reached for the root as well, since its null name fails the test in the loop; callers never
  // get a null pointer.
  return "";
}
