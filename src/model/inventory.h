// Inventories: rows of item slots with their list state, the money counter, the weapon-part slot
// list of the player inventory, and the transfers between two inventories.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/item.h"

struct Inventory {
  std::vector<Item> slots;   // display order: items first, free slots after them
  int32_t scrollRow = 0;     // first slot shown in the list
  float dragOffset = 0;      // mouse to slider bottom edge when a slider drag began
  bool dragIdle = false;     // the slider is not being dragged
  bool layoutDirty = false;  // visibleRows/maxScrollRow must be recomputed at the next drawing
  int32_t visibleRows = 0;
  int32_t maxScrollRow = 0;
  bool isChest = false;
  std::string title;  // printed over a chest's list
  int32_t usedSlots = 0;
  bool offersStoreAll = false;
  bool offersLootAll = false;
};

constexpr int32_t kPlayerInventorySlots = 50;

// What the player owns.
struct PlayerItemsData {
  // The player's inventory (50 slots once InitPlayerInventory ran).
  Inventory PlayerInventory;
  // Money held; may become negative.
  int32_t money = 0;
  // Slots of PlayerInventory that hold weapon-part items, in the order they were added.
  std::vector<int32_t> partSlotIndices;
};

extern PlayerItemsData PlayerItems;

// The save's field lists (state/fields.h). An inventory keeps its slots and their count, exactly
// slotCount slots; how its list is scrolled, dragged and laid out is the screen's.
template <class Visitor>
void VisitFields(Inventory& r, Visitor&& v, size_t slotCount) {
  auto& [slots, scrollRow, dragOffset, dragIdle, layoutDirty, visibleRows, maxScrollRow, isChest,
         title, usedSlots, offersStoreAll, offersLootAll] = r;
  v("usedSlots", usedSlots, fields::Within{0, static_cast<int64_t>(slotCount)});
  v("slots", slots, fields::Entries{slotCount, slotCount});
  v.NotSaved(scrollRow, dragOffset, dragIdle, layoutDirty, visibleRows, maxScrollRow, isChest,
             title, offersStoreAll, offersLootAll);
}

template <class Visitor>
void VisitFields(PlayerItemsData& r, Visitor&& v) {
  auto& [PlayerInventory, money, partSlotIndices] = r;
  v("money", money);
  auto inventory = v.Nest("playerInventory");
  VisitFields(PlayerInventory, v, kPlayerInventorySlots);
  v("partSlotIndices", partSlotIndices, fields::Entries{0, kPlayerInventorySlots},
    fields::Within{0, kPlayerInventorySlots - 1});
}

// Bounds-checked slot access: an index outside the slots is a programming error that stops the
// game with "invalid vector<T> subscript".
Item& InventorySlot(Inventory& inventory, int32_t index);
const Item& InventorySlot(const Inventory& inventory, int32_t index);

// Gives PlayerInventory its 50 free-able slots (copies of EmptyItem), slot 0 selected.
void InitPlayerInventory();
// Puts count of item into the inventory (stacking by name); false when refused.
bool AddItem(Inventory& inventory, Item item, int32_t count);
// Takes count (-1 = all) of the selected slot or of the slot named name; returns what was taken
// (an empty item when nothing matched).
Item TakeItem(Inventory& inventory, bool bySelection, const std::string& name, int32_t count);
// Marks every slot of PlayerInventory free.
void ClearInventory();
void DeselectAll(Inventory& inventory);

void TransferOne(Inventory& from, Inventory& to, int32_t slot);
void TransferStack(Inventory& from, Inventory& to, int32_t slot);
void Abandon(Inventory& from, int32_t slot, bool all);
void StoreAll(Inventory& player, Inventory& chest);
void LootAll(Inventory& chest, Inventory& player);
