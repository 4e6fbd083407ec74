// Chests: a game object owning one inventory shown beside the player's, and the test chest the
// console's "\chest" opens.
#pragma once
#include <cstdint>

#include "model/inventory.h"

struct Chest {
  Inventory contents;  // isChest, with its title and the transfers it offers
};

constexpr int32_t kTestChestSlots = 30;

// "Chest": 30 slots, Store All and Loot All offered, some scrap, batteries and an old map.
extern Chest testChest;

// The save's field list (state/fields.h): the chest's slots.
template <class Visitor>
void VisitFields(Chest& r, Visitor&& v) {
  auto& [contents] = r;
  auto chest = v.Nest("testChest");
  VisitFields(contents, v, kTestChestSlots);
}
