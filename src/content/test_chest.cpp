/*
 * Rebuilds the test chest in place: a fresh inventory gets its row of free slots and its flags
 * first, and only then the three starting items.
 */
#include "content/setup.h"
#include "model/chest.h"
#include "model/item.h"
#include "screens/inventory_screen.h"

namespace {

Item ChestItem(const char* name, const char* description, uint8_t rarity) {
  return MakeItem({.name = name, .description = description, .rarity = rarity});
}

}  // namespace

void SetUpTestChest() {
  ResetInventoryScreen();

  Inventory& box = testChest.contents;
  // Drops whatever an earlier run left, including fields not set below.
  box = Inventory{};
  // A copy, so that marking it free leaves the shared EmptyItem unchanged.
  Item free = EmptyItem;
  free.isFree = true;
  box.slots.assign(kTestChestSlots, free);
  box.usedSlots = 0;
  box.dragIdle = true;
  box.layoutDirty = true;
  box.isChest = true;
  box.title = "Chest";
  box.offersStoreAll = true;
  box.offersLootAll = true;

  AddItem(box, ChestItem("Scrap metal", "Bent plates and bolts", 0), 250);
  AddItem(box, ChestItem("Battery", "Still warm", 1), 3);
  AddItem(box, ChestItem("Old map", "Someone drew a cross on it", 3), 1);
}
