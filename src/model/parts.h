// The catalogue of weapon parts: each part as the starting weapon holds it, with its name and the
// part index and slot it is attached at.
#pragma once
#include <cstdint>
#include <vector>

#include "model/weapon.h"

struct PartDefinition {
  const char* name;  // null for the root
  WeaponPart part;
  uint32_t parent;
  int32_t slot;
};

// Every part in the order the starting weapon is built, the root first.
std::vector<PartDefinition> PartDefinitions();
// The catalogue name of the weapon part with this part id ("Weapon body 01"); "" for the root,
// which has none, and for an id no part has.
const char* PartName(uint32_t partId);
