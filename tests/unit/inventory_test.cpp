/*
 * Checks the catalogue items, item copying and the inventory operations by comparing slots,
 * counts, selection and money with exact expected values. Tests of the operations fill an
 * inventory with AddItem, act on it through TakeItem, the transfer functions or Abandon, and then
 * read the slots back. The player's inventory lives in the global PlayerItems, which outlasts a
 * test, so a fixture resets it before its tests run. Table tests that need a fresh inventory for
 * each row call SetUp again themselves, while others let rows build on one another. The death
 * tests at the end use no fixture and expect a slot index out of range to stop the process.
 */
#include "model/inventory.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "model/item.h"
#include "model/weapon.h"

namespace {

// Gives no count, because the tests pass the stack size to AddItem. The fixed description lets a
// test see that a taken item still carries its text.
Item Thing(const std::string& name, int32_t kind = KindNone) {
  return MakeItem({.kind = kind, .name = name, .description = "...Uh?"});
}

// The subset number also serves as partId, so one argument tells parts apart. The count of -1
// marks an unlimited stack.
Item PartItem(const std::string& name, uint32_t subset) {
  WeaponPart part = MakePart({.kind = PartBody,
                              .markA = true,
                              .markB = true,
                              .subset = subset,
                              .partId = subset,
                              .supplyType = 1,
                              .slots = {MakeSlot(MatrixIdentity())}});
  return MakeItem({.kind = KindPart,
                   .value = 75,
                   .name = name,
                   .description = "Weapon part",
                   .rarity = 4,
                   .count = -1,
                   .part = part,
                   .modelSubset = 1});
}

// A chest with the given number of slots, all free.
Inventory Chest(int slots) {
  Inventory chest;
  chest.isChest = true;
  // The slots exist from the start because adding fills free ones and does not grow the list:
  // Chest(2) refuses a third name.
  chest.slots.assign(static_cast<size_t>(slots), EmptyItem);
  // EmptyItem has isFree false, so without this loop the new slots would read as occupied.
  for (Item& slot : chest.slots) slot.isFree = true;
  return chest;
}

// Lists names in slot order. Free slots must be skipped because ClearInventory can leave an old
// name in them.
std::vector<std::string> Names(const Inventory& inventory) {
  std::vector<std::string> names;
  for (const Item& slot : inventory.slots) {
    if (!slot.isFree) names.push_back(slot.name);
  }
  return names;
}

// Returns -1 when nothing is selected. A second selected slot fails the test, but the loop goes on
// and returns the last one found.
int SelectedIndex(const Inventory& inventory) {
  int found = -1;
  for (size_t i = 0; i < inventory.slots.size(); ++i) {
    if (inventory.slots[i].selected) {
      EXPECT_EQ(found, -1) << "more than one selected slot";
      found = static_cast<int>(i);
    }
  }
  return found;
}

class Inventories : public ::testing::Test {
 protected:
  // Money and the part index list are members of PlayerItems beside the inventory, so they are
  // reset here too; a total left by an earlier test would upset the money checks.
  void SetUp() override {
    InitPlayerInventory();
    ClearInventory();
    PlayerItems.money = 0;
    PlayerItems.partSlotIndices.clear();
  }
  // Refers to the member of the global, so it sees what the inventory functions do and stays valid
  // when SetUp runs again.
  Inventory& player = PlayerItems.PlayerInventory;
};

TEST(Items, CatalogueItemsHoldTheirFixedValues) {
  struct Row {
    const Item* item;
    int32_t kind, value;
    const char* name;
    const char* description;
    int rarity;
    int32_t count;
    bool selected;
    Weapon* weapon;
    uint32_t modelSubset;
  };
  // Values stand in the order of Row's fields. The test weapon is the one entry that is selected
  // and points to a weapon.
  const Row rows[] = {
      {&EmptyItem, KindNone, 0, "", "", 0, 0, false, nullptr, 0},
      {&TestWeaponItem, KindWeapon, 10000, "Test Weapon", "FEUER!", 7, 1, true, &playerWeapon, 0},
      {&WrenchItem, KindWrench, 100, "Wrenchy(TM) 5001", "by Gnarlforge&Co.", 2, 1, false, nullptr,
       0},
      {&PickaxeItem, KindPickaxe, 75, "Pickaxe", "Pretty badass if you axe me", 2, 1, false,
       nullptr, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.item->kind, r.kind);
    EXPECT_EQ(r.item->value, r.value);
    EXPECT_EQ(r.item->name, r.name);
    EXPECT_EQ(r.item->description, r.description);
    EXPECT_EQ(r.item->rarity, r.rarity);
    EXPECT_EQ(r.item->count, r.count);
    EXPECT_EQ(r.item->selected, r.selected);
    EXPECT_FALSE(r.item->isFree);
    EXPECT_EQ(r.item->weapon, r.weapon);
    EXPECT_EQ(r.item->modelSubset, r.modelSubset);
    EXPECT_TRUE(r.item->part.slots.empty());
    EXPECT_EQ(r.item->part.subset, 0u);
  }
}

TEST(Items, MakeItemCopiesThePartDeeply) {
  WeaponPart part = MakePart({.kind = PartEmitter,
                              .subset = 6,
                              .partId = 6,
                              .emitterType = 2,
                              .fireInterval = 5,
                              .slots = {MakeSlot(MatrixTranslation(0, 0.33f, 2.25f))}});
  Item item = MakeItem({.kind = KindPart,
                        .value = 75,
                        .name = "Tesla coil",
                        .description = "Weapon part",
                        .rarity = 4,
                        .count = -1,
                        .isFree = true,
                        .part = part,
                        .modelSubset = 1});
  // The slot's child was -1 when the item was made. A 3 showing up in the item would mean that
  // both share one slot list.
  part.slots[0].child = 3;
  EXPECT_EQ(item.part.slots[0].child, -1);
  Item copy = item;
  // The same check for plain copying: emptying the copy's slots and changing its name must leave
  // the first item with one slot and its old name.
  copy.part.slots.clear();
  copy.name += "!";
  EXPECT_EQ(item.part.slots.size(), 1u);
  EXPECT_EQ(item.name, "Tesla coil");
  EXPECT_TRUE(item.isFree);
  EXPECT_EQ(item.part.emitterType, 2);
  EXPECT_EQ(item.part.fireInterval, 5);
}

TEST_F(Inventories, InitGivesFiftySlotsWithSlotZeroSelected) {
  // SetUp has already initialised once, so these are repeat calls; slots that were appended
  // instead of replaced would give more than 50.
  InitPlayerInventory();
  InitPlayerInventory();  // a second game in the same process starts over
  EXPECT_EQ(player.slots.size(), 50u);
  EXPECT_EQ(SelectedIndex(player), 0);
  EXPECT_TRUE(player.dragIdle);
  EXPECT_TRUE(player.layoutDirty);
  EXPECT_EQ(player.usedSlots, 0);
  EXPECT_EQ(player.scrollRow, 0);
}

TEST_F(Inventories, TheTestWeaponCopyKeepsTheOneWeapon) {
  ASSERT_TRUE(AddItem(player, TestWeaponItem, 1));
  // The item holds a pointer, and copying it into a slot must keep pointing at playerWeapon, not
  // at a duplicate.
  EXPECT_EQ(player.slots[0].weapon, &playerWeapon);
  EXPECT_EQ(player.slots[0].weapon, TestWeaponItem.weapon);
}

TEST_F(Inventories, AddingStacksOnlyOnExactlyTheSameName) {
  ASSERT_TRUE(AddItem(player, PickaxeItem, 1));
  ASSERT_TRUE(AddItem(player, PickaxeItem, 3));
  EXPECT_EQ(player.slots[0].count, 4);
  EXPECT_EQ(player.usedSlots, 1);
  // Letter case matters: a different item in the next slot.
  ASSERT_TRUE(AddItem(player, Thing("pickaxe"), 2));
  EXPECT_EQ(player.usedSlots, 2);
  EXPECT_EQ(Names(player), (std::vector<std::string>{"Pickaxe", "pickaxe"}));
  EXPECT_EQ(player.slots[1].count, 2);
  EXPECT_EQ(player.slots[0].count, 4);
  // An unlimited stack simply has the count added to it.
  ASSERT_TRUE(AddItem(player, PartItem("Fuel tank", 10), -1));
  ASSERT_TRUE(AddItem(player, PartItem("Fuel tank", 10), 1));
  // -1 + 1 = 0: the unlimited marker takes part in the sum like any other count.
  EXPECT_EQ(player.slots[2].count, 0);
}

TEST_F(Inventories, MoneyGoesToTheCounterFromAnyInventory) {
  Inventory chest = Chest(4);
  struct Case {
    Inventory* into;
    int32_t count;
    int32_t money;
  };
  // The rows share one running total, so their order matters: 0 + 250 = 250, 250 - 5 = 245, 245 +
  // 0 = 245. Adding the maximum to 245 would already overflow, so the fourth row tests the limit
  // as well as the fifth.
  const Case cases[] = {
      {&player, 250, 250},
      {&chest, -5, 245},
      {&player, 0, 245},
      {&chest, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
      {&player, 1, std::numeric_limits<int32_t>::max()},  // stops at the top, no wrap
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(AddItem(*c.into, Thing("money", KindMoney), c.count));
    EXPECT_EQ(PlayerItems.money, c.money);
  }
  // AddItem reports success for money although it takes up no slot in either inventory.
  EXPECT_EQ(player.usedSlots, 0);
  EXPECT_EQ(chest.usedSlots, 0);
  EXPECT_TRUE(Names(player).empty());
  EXPECT_TRUE(Names(chest).empty());
}

TEST_F(Inventories, AddingAfterClearingLandsInSlotZeroFresh) {
  ASSERT_TRUE(AddItem(player, WrenchItem, 1));
  ASSERT_TRUE(AddItem(player, PickaxeItem, 4));
  ClearInventory();
  EXPECT_EQ(player.usedSlots, 0);
  EXPECT_EQ(player.slots[1].name, "Pickaxe");  // stale data stays in the free slot
  // The search for a stack has to look at isFree as well as the name; a match by name alone would
  // pick slot 1 here.
  ASSERT_TRUE(AddItem(player, PickaxeItem, 1));
  EXPECT_EQ(player.slots[0].name, "Pickaxe");
  EXPECT_EQ(player.slots[0].count, 1);    // not stacked onto the stale pickaxe of slot 1
  EXPECT_TRUE(player.slots[0].selected);  // the slot keeps its own selection
  EXPECT_FALSE(player.slots[0].isFree);
  EXPECT_EQ(player.usedSlots, 1);
  // A copied-in item never brings its own selection.
  ASSERT_TRUE(AddItem(player, TestWeaponItem, 1));
  // TestWeaponItem is marked selected in the catalogue. Copying that flag would leave two selected
  // slots, as slot 0 still has its own.
  EXPECT_FALSE(player.slots[1].selected);
}

TEST_F(Inventories, AFullInventoryRefusesNewNamesButStacks) {
  // Fifty different names, t0 to t49, fill the fifty slots without any stacking.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(AddItem(player, Thing("t" + std::to_string(i)), 1));
  EXPECT_FALSE(AddItem(player, Thing("one too many"), 1));
  EXPECT_EQ(player.usedSlots, 50);
  // Stacking needs no free slot, so it still works when the inventory is full: 1 + 2 = 3.
  EXPECT_TRUE(AddItem(player, Thing("t49"), 2));
  EXPECT_EQ(player.slots[49].count, 3);
  // A free item is never taken in.
  Item free = Thing("t0");
  free.isFree = true;
  // The name t0 already has a stack, so without the check on isFree its count would rise to 2.
  EXPECT_FALSE(AddItem(player, free, 1));
  EXPECT_EQ(player.slots[0].count, 1);
}

TEST_F(Inventories, TakingPartOrAllOfAStack) {
  struct Case {
    int32_t take;
    int32_t returned;
    int32_t left;  // 0: the slot is gone
  };
  // The stack holds 5. Taking 2 leaves 3; taking 0 returns the item with count 0 and leaves 5.
  // Asking for 5, for more than 5 or for -1 hands over the whole stack, so 7 returns 5.
  const Case cases[] = {{2, 2, 3}, {4, 4, 1}, {0, 0, 5}, {5, 5, 0}, {7, 5, 0}, {-1, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.take);
    SetUp();
    // Rope gets a neighbour on either side, so that removing slot 1 shows whether the later item
    // moves up.
    AddItem(player, WrenchItem, 1);
    AddItem(player, Thing("Rope"), 5);
    AddItem(player, PickaxeItem, 1);
    Item taken = TakeItem(player, false, "Rope", c.take);
    EXPECT_EQ(taken.name, "Rope");
    EXPECT_EQ(taken.description, "...Uh?");
    EXPECT_EQ(taken.count, c.returned);
    EXPECT_EQ(player.slots.size(), 50u);
    if (c.left > 0) {
      EXPECT_EQ(player.slots[1].count, c.left);
      EXPECT_EQ(player.usedSlots, 3);
    } else {
      EXPECT_EQ(Names(player), (std::vector<std::string>{"Wrenchy(TM) 5001", "Pickaxe"}));
      EXPECT_EQ(player.usedSlots, 2);
      // Pickaxe has moved from slot 2 to slot 1. A blank free slot takes the place at the end,
      // which keeps the size at 50.
      EXPECT_TRUE(player.slots[2].isFree);
      EXPECT_TRUE(player.slots[49].isFree);
      EXPECT_EQ(player.slots[49].name, "");
    }
  }
}

TEST_F(Inventories, TakingOneUnlimitedPartRemovesTheSlot) {
  AddItem(player, PartItem("Tesla coil", 6), -1);
  // An unlimited stack is not split: asking for 1 hands over the whole item, still with count -1.
  Item taken = TakeItem(player, false, "Tesla coil", 1);
  EXPECT_EQ(taken.count, -1);
  EXPECT_EQ(taken.kind, KindPart);
  EXPECT_EQ(taken.part.subset, 6u);
  EXPECT_EQ(player.usedSlots, 0);
  EXPECT_TRUE(player.slots[0].isFree);
}

TEST_F(Inventories, TakingWhatIsNotThereChangesNothing) {
  AddItem(player, PickaxeItem, 2);
  AddItem(player, WrenchItem, 1);
  ClearInventory();
  AddItem(player, Thing("Rope"), 1);
  // "Wrenchy(TM) 5001" is stale data in free slot 1; "Pickaxe" exists in no slot either.
  for (const char* name : {"Wrenchy(TM) 5001", "Pickaxe", "rope", ""}) {
    SCOPED_TRACE(name);
    // "rope" differs from the stored "Rope" in case only, so taking matches names as strictly as
    // stacking does. A miss returns an item of KindNone with count 0 and no weapon.
    Item taken = TakeItem(player, false, name, 1);
    EXPECT_EQ(taken.name, "");
    EXPECT_EQ(taken.count, 0);
    EXPECT_EQ(taken.kind, KindNone);
    EXPECT_EQ(taken.weapon, nullptr);
  }
  EXPECT_EQ(player.usedSlots, 1);
  EXPECT_EQ(player.slots[0].count, 1);
  // By selection with no selected item slot.
  DeselectAll(player);
  EXPECT_EQ(SelectedIndex(player), -1);
  // With true the slot is found by its selection, not by the name, and -1 asks for the whole
  // stack.
  EXPECT_EQ(TakeItem(player, true, "", -1).name, "");
  EXPECT_EQ(player.usedSlots, 1);
}

TEST_F(Inventories, RemovingTheSelectedSlotMovesTheSelection) {
  struct Case {
    int items;     // items A, B, C... in slots 0 upwards
    int selected;  // the slot selected and removed
    int selectedAfter;
  };
  const Case cases[] = {
      {3, 1, 1},  // the next item moves into the index
      {3, 2, 1},  // the last one went: the slot above
      {3, 0, 0},  // B moves into slot 0
      {1, 0, 0},  // nothing left: slot 0, now free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.items << " items, slot " << c.selected);
    SetUp();
    // Builds one-letter names from the index: i = 0 gives "A", i = 2 gives "C".
    for (int i = 0; i < c.items; ++i) AddItem(player, Thing(std::string(1, 'A' + i)), 1);
    // SetUp leaves slot 0 selected. Without this call, cases that select another slot would start
    // with two selections.
    DeselectAll(player);
    player.slots[static_cast<size_t>(c.selected)].selected = true;
    Item taken = TakeItem(player, true, "", -1);
    EXPECT_EQ(taken.name, std::string(1, 'A' + c.selected));
    EXPECT_EQ(SelectedIndex(player), c.selectedAfter);
  }
  // Removing a slot that is not selected leaves the selection where it was.
  SetUp();
  for (const char* n : {"A", "B", "C"}) AddItem(player, Thing(n), 1);
  TakeItem(player, false, "B", 1);
  EXPECT_EQ(SelectedIndex(player), 0);
}

TEST_F(Inventories, PartSlotIndicesFollowTheWeaponPartSlots) {
  AddItem(player, WrenchItem, 1);                      // 0
  AddItem(player, PartItem("Weapon body 01", 1), -1);  // 1
  AddItem(player, PickaxeItem, 1);                     // 2
  AddItem(player, PartItem("LASER barrel", 4), -1);    // 3
  AddItem(player, PartItem("Fuel tank", 10), -1);      // 4
  EXPECT_EQ(PlayerItems.partSlotIndices, (std::vector<int32_t>{1, 3, 4}));
  // Stacking onto an existing part slot adds no entry.
  AddItem(player, PartItem("LASER barrel", 4), 2);
  EXPECT_EQ(PlayerItems.partSlotIndices, (std::vector<int32_t>{1, 3, 4}));
  // Parts put into a chest never enter the list.
  Inventory chest = Chest(5);
  AddItem(chest, PartItem("Sniper scope", 3), -1);
  EXPECT_EQ(PlayerItems.partSlotIndices, (std::vector<int32_t>{1, 3, 4}));

  struct Step {
    const char* take;
    std::vector<int32_t> after;
  };
  // The steps build on one another. Removing slot 2 turns {1, 3, 4} into {1, 2, 3}; removing slot
  // 1 drops its entry and shifts the others to {1, 2}; removing slot 2 leaves {1}. An unknown name
  // changes nothing.
  const Step steps[] = {
      {"Pickaxe", {1, 2, 3}},      // slots above the removed one move up
      {"Weapon body 01", {1, 2}},  // the removed part's own entry goes
      {"Fuel tank", {1}},
      {"nothing of that name", {1}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.take);
    TakeItem(player, false, s.take, 1);
    EXPECT_EQ(PlayerItems.partSlotIndices, s.after);
    for (int32_t index : PlayerItems.partSlotIndices) {
      // An index that was not shifted along with its item would point at another kind of item or
      // at a free slot.
      EXPECT_EQ(player.slots[static_cast<size_t>(index)].kind, KindPart);
    }
  }
  EXPECT_EQ(player.slots[1].name, "LASER barrel");
  // A part added now goes to the first free slot, after the others.
  AddItem(player, PartItem("Tesla coil", 6), -1);
  // The wrench and the barrel hold slots 0 and 1, so the new part lands in slot 2.
  EXPECT_EQ(PlayerItems.partSlotIndices, (std::vector<int32_t>{1, 2}));
  ClearInventory();
  EXPECT_TRUE(PlayerItems.partSlotIndices.empty());
  AddItem(player, PartItem("Tesla coil", 6), -1);
  EXPECT_EQ(PlayerItems.partSlotIndices, (std::vector<int32_t>{0}));
}

TEST_F(Inventories, TransfersMoveOneOrAStack) {
  Inventory chest = Chest(2);
  AddItem(player, WrenchItem, 1);
  AddItem(player, Thing("Rope"), 3);
  TransferOne(player, chest, 1);
  TransferOne(player, chest, 1);
  EXPECT_EQ(player.slots[1].count, 1);
  ASSERT_EQ(Names(chest), (std::vector<std::string>{"Rope"}));
  EXPECT_EQ(chest.slots[0].count, 2);
  // The last Rope joins the two already moved, 2 + 1 = 3, and its source slot is removed.
  TransferStack(player, chest, 1);
  EXPECT_EQ(chest.slots[0].count, 3);
  EXPECT_EQ(Names(player), (std::vector<std::string>{"Wrenchy(TM) 5001"}));
  TransferStack(player, chest, 0);
  EXPECT_EQ(Names(chest), (std::vector<std::string>{"Rope", "Wrenchy(TM) 5001"}));
  EXPECT_EQ(player.usedSlots, 0);
  // A full destination refuses: the source stays as it was.
  AddItem(player, PickaxeItem, 2);
  // The chest's two slots hold Rope and the wrench, so Pickaxe has nowhere to go. A transfer that
  // took the item before knowing it fits would lose it here.
  TransferOne(player, chest, 0);
  TransferStack(player, chest, 0);
  EXPECT_EQ(player.slots[0].count, 2);
  EXPECT_EQ(chest.usedSlots, 2);
  // A free source slot moves nothing.
  TransferStack(player, chest, 5);
  EXPECT_EQ(chest.usedSlots, 2);
}

TEST_F(Inventories, AbandonDestroysOneOrAll) {
  AddItem(player, Thing("Rope"), 3);
  // The index picks the slot; false destroys one of the stack, true destroys what is left of it.
  Abandon(player, 0, false);
  EXPECT_EQ(player.slots[0].count, 2);
  Abandon(player, 0, true);
  EXPECT_EQ(player.usedSlots, 0);
}

TEST_F(Inventories, StoreAllMovesFromTheFrontUntilTheChestRefuses) {
  Inventory chest = Chest(3);
  AddItem(chest, Thing("Gem"), 1);
  for (const char* n : {"Wrench", "Gem", "Rope", "Lamp"}) AddItem(player, Thing(n), 2);
  StoreAll(player, chest);
  // Wrench fills a slot, Gem stacks, Rope fills the last slot, Lamp is refused.
  EXPECT_EQ(Names(chest), (std::vector<std::string>{"Gem", "Wrench", "Rope"}));
  // 1 + 2 = 3: the whole Gem stack went over, not a single piece.
  EXPECT_EQ(chest.slots[0].count, 3);
  EXPECT_EQ(Names(player), (std::vector<std::string>{"Lamp"}));
  // A full chest takes nothing, not even an item it could stack.
  AddItem(player, Thing("Gem"), 1);
  // Unlike AddItem, which still stacks in a full inventory, StoreAll stops as soon as no slot is
  // free.
  StoreAll(player, chest);
  EXPECT_EQ(Names(player), (std::vector<std::string>{"Lamp", "Gem"}));
  EXPECT_EQ(chest.slots[0].count, 3);

  // Looting moves the chest's front slots into the player's inventory.
  LootAll(chest, player);
  EXPECT_TRUE(Names(chest).empty());
  EXPECT_EQ(Names(player), (std::vector<std::string>{"Lamp", "Gem", "Wrench", "Rope"}));
  // The player's 1 Gem and the chest's 3 stack to 4 in slot 1; Wrench and Rope take new slots
  // behind it.
  EXPECT_EQ(player.slots[1].count, 4);
  // An empty source moves nothing and does not loop.
  StoreAll(chest, player);
  Inventory none;
  StoreAll(none, chest);
  LootAll(chest, none);
  EXPECT_EQ(player.usedSlots, 4);
}

TEST(InventoryDeath, SlotAccessOutsideTheSlotsStops) {
  InitPlayerInventory();
  for (int32_t index : {50, -1, 1000}) {
    // EXPECT_DEATH runs the call in a child process, so the stop does not end the test run. 50 is
    // the first index past the end, and the message must match too.
    EXPECT_DEATH(InventorySlot(PlayerItems.PlayerInventory, index), "invalid vector<T> subscript");
  }
  Inventory chest = Chest(2);
  // The index is checked against the source inventory, which has 50 slots, so 50 is just outside
  // it.
  EXPECT_DEATH(TransferOne(PlayerItems.PlayerInventory, chest, 50), "invalid vector<T> subscript");
  EXPECT_DEATH(Abandon(chest, 2, true), "invalid vector<T> subscript");
  // Comparing addresses shows that the last valid index yields the slot itself, not a copy, so
  // changes made through it reach the inventory.
  EXPECT_EQ(&InventorySlot(PlayerItems.PlayerInventory, 49),
            &PlayerItems.PlayerInventory.slots[49]);
}

}  // namespace
