/*
 * Builds the constant catalogue items from fields given by name; a field left out keeps the
 * default from Item's declaration, including its part. The staging item and the held-item list
 * start out empty.
 */
#include "model/item.h"

#include <utility>

// The parameter is the caller's temporary item, handed back by move.
Item MakeItem(Item fields) {
  return fields;
}

const WeaponPart DefaultPart{};

const Item EmptyItem = MakeItem({});
// Field names must follow the order in which Item declares them, or this does not compile. Only
// the address of playerWeapon is taken, so the weapon need not be constructed yet.
const Item TestWeaponItem = MakeItem({.kind = KindWeapon,
                                      .value = 10000,
                                      .name = "Test Weapon",
                                      .description = "FEUER!",
                                      .rarity = 7,
                                      .count = 1,
                                      .selected = true,
                                      .weapon = &playerWeapon});
const Item WrenchItem = MakeItem({.kind = KindWrench,
                                  .value = 100,
                                  .name = "Wrenchy(TM) 5001",
                                  .description = "by Gnarlforge&Co.",
                                  .rarity = 2,
                                  .count = 1});
const Item PickaxeItem = MakeItem({.kind = KindPickaxe,
                                   .value = 75,
                                   .name = "Pickaxe",
                                   .description = "Pretty badass if you axe me",
                                   .rarity = 2,
                                   .count = 1,
                                   .modelSubset = 1});

Item ScratchItem;

std::vector<HeldItemEntry> heldItems;
