// Consistency checks of the weapon and the player inventory, for long runs (the soak, the
// console fuzzer): each returns an empty string when everything holds, else what broke first.
#pragma once
#include <string>

// The part tree, the parent/child links both ways, the channel lists and the part limit.
std::string WeaponProblem();
// The selection: exactly one part selected, the one selectedPart names, and freeSlots the free
// slots of that part in ascending order (none for an emitter). Holds after a workshop frame that
// left the selection settled.
std::string SelectionProblem();
// Items before free slots, usedSlots the number of slots holding an item, at most one slot
// selected, and partSlotIndices naming exactly the slots that hold weapon parts.
std::string InventoryProblem();
// The weapon's problem, else the inventory's: what every long run checks after each stage.
std::string GameProblem();
