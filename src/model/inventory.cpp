/*
 * Keeps items in slot lists whose length adding and taking leave alone, with the player's money
 * and weapon-part indices beside them in PlayerItems. AddItem and TakeItem make the changes that
 * the transfer, abandon, store and loot functions are built from. Both count on items standing
 * before the free slots. A transfer adds to the destination first and takes from the source only
 * on success, so a refusal loses nothing.
 */
#include "model/inventory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

PlayerItemsData PlayerItems;

namespace {

[[noreturn]] void SubscriptFailure() {
  std::fputs("invalid vector<T> subscript\n", stderr);
  std::abort();
}

// Counts and money never wrap round: a result beyond the 32-bit range stops at its end.
int32_t Clamped(int64_t value) {
  // The sum comes in as 64 bits, so 2147483647 + 1 is still exact here and is then held at
  // 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Compares addresses, not contents: a copy of the player's inventory does not count, and
// partSlotIndices follows this one object alone.
bool IsPlayerInventory(const Inventory& inventory) {
  return &inventory == &PlayerItems.PlayerInventory;
}

}  // namespace

Item& InventorySlot(Inventory& inventory, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= inventory.slots.size()) SubscriptFailure();
  return inventory.slots[static_cast<size_t>(index)];
}

const Item& InventorySlot(const Inventory& inventory, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= inventory.slots.size()) SubscriptFailure();
  return inventory.slots[static_cast<size_t>(index)];
}

void InitPlayerInventory() {
  // A second set-up in the same process starts from a fresh inventory rather than growing it.
  PlayerItems.PlayerInventory = Inventory{};
  PlayerItems.PlayerInventory.usedSlots = 0;
  // EmptyItem has isFree false, so AddItem finds no room for a new item until ClearInventory has
  // marked these slots free.
  PlayerItems.PlayerInventory.slots.assign(kPlayerInventorySlots, EmptyItem);
  PlayerItems.PlayerInventory.slots[0].selected = true;
  PlayerItems.PlayerInventory.dragIdle = true;
  PlayerItems.PlayerInventory.layoutDirty = true;
}

bool AddItem(Inventory& inventory, Item item, int32_t count) {
  if (item.isFree) return false;
  item.count = count;
  // Money goes to the player's counter whichever inventory was passed, and needs no free slot.
  if (item.kind == KindMoney) {
    PlayerItems.money = Clamped(int64_t{PlayerItems.money} + count);
    return true;
  }
  for (size_t i = 0; i < inventory.slots.size(); ++i) {
    Item& slot = inventory.slots[i];
    // The first slot that matches by name or is free ends the search. A free slot ahead of a
    // matching item would therefore start a second stack of the same name.
    if (!slot.isFree && slot.name == item.name) {
      slot.count = Clamped(int64_t{slot.count} + count);
      return true;
    }
    if (slot.isFree) {
      if (item.kind == KindPart && IsPlayerInventory(inventory)) {
        PlayerItems.partSlotIndices.push_back(static_cast<int32_t>(i));
      }
      // The selection belongs to the slot, not to the item: TestWeaponItem carries selected = true
      // and would otherwise bring a second selection with it.
      const bool keepSelected = slot.selected;
      slot = std::move(item);
      slot.selected = keepSelected;
      inventory.usedSlots += 1;
      return true;
    }
  }
  return false;
}

Item TakeItem(Inventory& inventory, bool bySelection, const std::string& name, int32_t count) {
  Item result;
  std::vector<Item>& slots = inventory.slots;
  size_t index = slots.size();
  for (size_t i = 0; i < slots.size(); ++i) {
    // A free slot still holds its old name, which must not match.
    if (slots[i].isFree) continue;
    if (bySelection ? slots[i].selected : slots[i].name == name) {
      index = i;
      break;
    }
  }
  if (index == slots.size()) return result;

  Item& slot = slots[index];
  result = slot;
  result.count = count;
  // Taking 3 of 10 leaves 7 and keeps the slot. Taking 10 or 12 of 10 falls through, removes the
  // slot and returns 10.
  if (count != -1 && count < slot.count) {
    slot.count = Clamped(int64_t{slot.count} - count);
    return result;
  }

  // The whole slot goes; later slots move up and a free slot is appended at the end.
  const bool wasSelected = slot.selected;
  result.count = slot.count;
  inventory.usedSlots -= 1;
  slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(index));
  Item fresh = EmptyItem;
  fresh.isFree = true;
  slots.push_back(std::move(fresh));

  if (IsPlayerInventory(inventory)) {
    // Keep naming exactly the slots that hold weapon parts: drop the removed slot's entry and
    // follow the slots that moved up.
    const int32_t removed = static_cast<int32_t>(index);
    // The removed entry must go before the others are lowered: with slot 2 removed, {0, 2, 5}
    // becomes {0, 4}.
    std::erase(PlayerItems.partSlotIndices, removed);
    for (int32_t& entry : PlayerItems.partSlotIndices) {
      if (entry > removed) --entry;
    }
  }

  if (wasSelected) {
    // The next item has moved into this index and takes over the selection. If the last item was
    // removed, the one before it is selected instead, and slot 0 when no item is left.
    if (!slots[index].isFree) {
      slots[index].selected = true;
    } else if (index == 0) {
      slots[0].selected = true;
    } else {
      slots[index - 1].selected = true;
    }
  }
  return result;
}

void ClearInventory() {
  // Only the flag changes, so the selection stays on its slot and AddItem overwrites the rest
  // later.
  for (Item& slot : PlayerItems.PlayerInventory.slots) slot.isFree = true;
  PlayerItems.PlayerInventory.usedSlots = 0;
  PlayerItems.partSlotIndices.clear();
}

void DeselectAll(Inventory& inventory) {
  for (Item& slot : inventory.slots) slot.selected = false;
}

void TransferOne(Inventory& from, Inventory& to, int32_t slot) {
  const Item copy = InventorySlot(from, slot);
  // AddItem refuses a free slot's item, so a transfer from an empty row does nothing.
  if (AddItem(to, copy, 1)) TakeItem(from, false, copy.name, 1);
}

void TransferStack(Inventory& from, Inventory& to, int32_t slot) {
  const Item copy = InventorySlot(from, slot);
  if (AddItem(to, copy, copy.count)) TakeItem(from, false, copy.name, -1);
}

void Abandon(Inventory& from, int32_t slot, bool all) {
  const std::string name = InventorySlot(from, slot).name;
  // The returned item is dropped, which is what destroys it.
  TakeItem(from, false, name, all ? -1 : 1);
}

namespace {

// Moves the source's slot 0 whole into the destination until the destination refuses.
void MoveAllFront(Inventory& source, Inventory& destination) {
  // Once every destination slot is used nothing moves, not even items that could stack there.
  if (!(static_cast<int64_t>(destination.slots.size()) > destination.usedSlots)) return;
  const size_t passes = source.slots.size();
  for (size_t n = 0; n < passes; ++n) {
    // TakeItem moves the later slots up, so the next item is always at slot 0. With 3 items in 50
    // slots, the fourth pass meets a free slot, AddItem refuses it and the loop ends.
    const Item front = InventorySlot(source, 0);
    if (!AddItem(destination, front, front.count)) break;
    TakeItem(source, false, front.name, -1);
  }
}

}  // namespace

void StoreAll(Inventory& player, Inventory& chest) {
  MoveAllFront(player, chest);
}

void LootAll(Inventory& chest, Inventory& player) {
  MoveAllFront(chest, player);
}
