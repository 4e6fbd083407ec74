/*
 * Builds the constant catalogue items from positional arguments, each with its own copy of
 * DefaultPart, and holds the staging item and the held-item list, which start out empty.
 */
#include "items/item.h"

#include <utility>

// The strings and the part arrive by value and are moved into the item, so the caller's own
// objects stay as they were.
Item MakeItem(int32_t kind, int32_t value, std::string name, std::string description,
              uint8_t rarity, int32_t count, bool selected, bool isFree, WeaponPart part,
              Weapon* weapon, uint32_t modelSubset) {
  Item item;
  item.kind = kind;
  item.value = value;
  item.name = std::move(name);
  item.description = std::move(description);
  item.rarity = rarity;
  item.count = count;
  item.selected = selected;
  item.isFree = isFree;
  item.part = std::move(part);
  item.weapon = weapon;
  item.modelSubset = modelSubset;
  return item;
}

// Built in this order before start-up; DefaultPart first, since every catalogue item copies it.
const WeaponPart DefaultPart{};

const Item EmptyItem = MakeItem(KindNone, 0, "", "", 0, 0, false, false, DefaultPart, nullptr, 0);
// Only the address of playerWeapon is stored here, so this does not need the weapon to be
// constructed first.
const Item TestWeaponItem = MakeItem(KindWeapon, 10000, "Test Weapon", "FEUER!", 7, 1, true, false,
                                     DefaultPart, &playerWeapon, 0);
const Item WrenchItem = MakeItem(KindWrench, 100, "Wrenchy(TM) 5001", "by Gnarlforge&Co.", 2, 1,
                                 false, false, DefaultPart, nullptr, 0);
const Item PickaxeItem = MakeItem(KindPickaxe, 75, "Pickaxe", "Pretty badass if you axe me", 2, 1,
                                  false, false, DefaultPart, nullptr, 1);

Item ScratchItem;

std::vector<HeldItemEntry> heldItems;
