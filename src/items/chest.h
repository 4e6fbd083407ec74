// Chests: a game object owning one inventory shown beside the player's, and the test chest the
// console's "\chest" opens.
#pragma once
#include <cstdint>

#include "items/inventory.h"

struct Chest {
  Inventory contents;  // isChest, with its title and the transfers it offers
};

constexpr int32_t kTestChestSlots = 30;

// "Chest": 30 slots, Store All and Loot All offered, some scrap, batteries and an old map.
extern Chest testChest;

// Builds the test chest afresh (part of the content set-up; running it again starts over) and
// puts the inventory screen back to its start, since an open chest would point at the old one.
void SetUpTestChest();
