// Items: the record every owned thing is, the catalogue items and the held-item list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/weapon.h"

enum ItemKind : int32_t {
  KindNone = 0,
  KindMoney = 2,  // adding one adds its count to money and stores nothing
  KindWeapon = 4,
  KindPart = 5,  // a weapon part the workshop can attach
  KindWrench = 8,
  KindPickaxe = 9,
};

// An item: a catalogue entry, or a slot of an inventory (then selected/isFree are the slot's).
struct Item {
  int32_t kind = KindNone;
  int32_t value = 0;
  std::string name = {};  // identity: equal names (byte for byte) are the same item
  std::string description = {};
  uint8_t rarity = 0;  // colour class of the name, 0..7
  int32_t count = 0;   // -1 = unlimited
  bool selected = false;
  bool isFree = false;       // the slot holds no item (its other data is stale)
  WeaponPart part = {};      // for a weapon-part item the part the workshop attaches
  Weapon* weapon = nullptr;  // the test weapon item's weapon (not owned)
  uint32_t modelSubset = 0;  // subset of the tool mesh drawn in the carousel
};

// The buffer an item's name is shown through (the shared textBuffer) holds 63 bytes and its end: a
// name that enters the game (given by a command, read from a save) keeps at most that many.
constexpr size_t kItemNameBytes = 64;
inline std::string ItemNameOf(std::string name) {
  if (name.size() > kItemNameBytes - 1) name.resize(kItemNameBytes - 1);
  return name;
}

// The item kinds a save may hold.
inline constexpr int32_t kItemKinds[] = {KindNone, KindMoney,  KindWeapon,
                                         KindPart, KindWrench, KindPickaxe};

// The save's field list (state/fields.h): an item is saved whole, its weapon as a flag for the
// player's weapon.
template <class Visitor>
void VisitFields(Item& r, Visitor&& v) {
  auto& [kind, value, name, description, rarity, count, selected, isFree, part, weapon,
         modelSubset] = r;
  v("kind", kind, fields::OneOf{kItemKinds, "an item kind"});
  v("value", value);
  v("name", name);
  v("description", description);
  v("rarity", rarity, fields::Within{0, 7});
  v("count", count);
  v("selected", selected);
  v("isFree", isFree);
  v("part", part);
  v("weapon", weapon, fields::FlagFor<Weapon>{&playerWeapon});
  v("modelSubset", modelSubset, fields::Within{0, kToolSubsets - 1});
}

// A new item with its fields given by name (the part copied by value); those not named are
// those of an empty item.
Item MakeItem(Item fields);

// A part with every number zero, every flag false and no slots.
extern const WeaponPart DefaultPart;

// Catalogue items, built before start-up and never changed.
extern const Item EmptyItem;
extern const Item TestWeaponItem;
extern const Item WrenchItem;
extern const Item PickaxeItem;

// Staging copy the content set-up builds each weapon-part item in.
extern Item ScratchItem;

// One entry of the held-item carousel.
struct HeldItemEntry {
  const Item* item = nullptr;  // a catalogue item (not owned)
  bool drawAsWeapon = false;   // true: draw item->weapon; false: subset modelSubset of the tools
};

extern std::vector<HeldItemEntry> heldItems;
