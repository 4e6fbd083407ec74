#include "model/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Small hand-built weapons. Every part carries a distinct partId so a test can follow a part
// across the index shifts of a removal.
WeaponPart Body(uint32_t id, int slotCount) {
  std::vector<AttachSlot> slots;
  for (int k = 0; k < slotCount; ++k) {
    slots.push_back(MakeSlot(MatrixTranslation(static_cast<float>(k), 1, 0)));
  }
  return MakePart(
      {.kind = PartBody, .markA = true, .markB = true, .subset = id, .partId = id, .slots = slots});
}

WeaponPart Root(int slotCount) {
  WeaponPart root = Body(0, slotCount);
  root.isRoot = true;
  return root;
}

WeaponPart Emitter(uint32_t id, int32_t type, int8_t interval) {
  return MakePart({.kind = PartEmitter,
                   .subset = id,
                   .partId = id,
                   .emitterType = type,
                   .fireInterval = interval,
                   .slots = {MakeSlot(MatrixTranslation(0, 0.33f, 0))}});
}

WeaponPart Source(uint32_t id, int32_t type) {
  return MakePart({.kind = PartSource,
                   .markC = true,
                   .subset = id,
                   .partId = id,
                   .supplyType = type,
                   .emitterType = 1,
                   .ammo = -1,
                   .ammoLimit = -1});
}

void Attach(uint32_t parent, int32_t slot, const WeaponPart& part, float steps = 0) {
  SelectPart(parent, slot);
  AddPart(part, steps);
}

std::vector<uint32_t> Ids(const std::vector<uint8_t>& indices) {
  std::vector<uint32_t> ids;
  for (uint8_t i : indices) ids.push_back(playerWeapon.parts[i].partId);
  return ids;
}

uint32_t IdOf(uint32_t index) {
  return playerWeapon.parts[index].partId;
}

Vec3 Apply(const Matrix& m, Vec3 p) {
  return Vec3TransformCoord(p, m);
}

void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

class WeaponModel : public ::testing::Test {
 protected:
  void SetUp() override {
    playerWeapon = Weapon{};
    playerWeapon.world = MatrixIdentity();
    SlotChoice.freeSlots.clear();
    SlotChoice.freeSlotCursor = 0;
  }
};

TEST_F(WeaponModel, InstallRootSelectsItAndChoosesSlotZero) {
  playerWeapon.channelType = {4, 5, 6};
  playerWeapon.markersValid = true;
  InstallRoot(Root(2));
  ASSERT_EQ(playerWeapon.parts.size(), 1u);
  const WeaponPart& root = playerWeapon.parts[0];
  EXPECT_TRUE(root.selected);
  EXPECT_TRUE(root.slots[0].chosen);
  EXPECT_FALSE(root.slots[1].chosen);
  EXPECT_EQ(playerWeapon.farDistance, 100000.0f);
  EXPECT_EQ(playerWeapon.channelType, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_FALSE(playerWeapon.markersValid);
  EXPECT_EQ(playerWeapon.selectedPart, 0u);
}

TEST_F(WeaponModel, AddPartLinksParentAndChildAndClearsTheChoice) {
  InstallRoot(Root(1));
  AddPart(Body(1, 3), 0);
  ASSERT_EQ(playerWeapon.parts.size(), 2u);
  EXPECT_EQ(playerWeapon.parts[0].slots[0].child, 1);
  EXPECT_FALSE(playerWeapon.parts[0].slots[0].chosen);
  EXPECT_EQ(playerWeapon.parts[1].parentIndex, 0u);
  EXPECT_EQ(playerWeapon.parts[1].parentSlot, 0u);
  // The selection does not follow the new part.
  EXPECT_EQ(playerWeapon.selectedPart, 0u);
  Attach(1, 2, Body(2, 1));
  EXPECT_EQ(playerWeapon.parts[2].parentIndex, 1u);
  EXPECT_EQ(playerWeapon.parts[2].parentSlot, 2u);
  EXPECT_EQ(playerWeapon.parts[1].slots[2].child, 2);
}

TEST_F(WeaponModel, AddPartWithoutAChosenFreeSlotChangesNothing) {
  struct Case {
    const char* what;
    void (*prepare)();
  };
  const Case cases[] = {
      {"chosen slot occupied",
       [] {
         // Root slot 0 is taken by part 1; choose it again.
         SelectPart(0, 0);
       }},
      {"no slot chosen",
       [] {
         // Body 1 has three free slots, none chosen.
         SelectPart(1, -1);
       }},
      {"selected part has no slots", [] { SelectPart(2, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    InstallRoot(Root(1));
    AddPart(Body(1, 3), 0);
    Attach(1, 0, Source(2, 0));
    c.prepare();
    const size_t before = playerWeapon.parts.size();
    AddPart(Emitter(9, 0, 5), 0);
    EXPECT_EQ(playerWeapon.parts.size(), before);
    const std::vector<AttachSlot>& bodySlots = playerWeapon.parts[1].slots;
    EXPECT_EQ(bodySlots[0].child, 2);
    EXPECT_EQ(bodySlots[1].child, -1);
    EXPECT_EQ(bodySlots[2].child, -1);
  }
}

TEST_F(WeaponModel, RotationStepsTurnTheSlotAndStayWithIt) {
  // Root slot 0 is T(0, 1, 0); the child's point (1, 0, 0) is followed to world space.
  // RotationY(a) takes (1, 0, 0) to (cos a, 0, -sin a).
  struct Case {
    float steps;
    Vec3 point;
  };
  const Case cases[] = {
      {0, {1, 1, 0}},
      {8, {0, 1, -1}},   // a quarter turn
      {16, {-1, 1, 0}},  // half a turn
      {-8, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    SetUp();
    InstallRoot(Root(1));
    AddPart(Body(1, 1), c.steps);
    ExpectNear(Apply(PartWorldMatrix(1), {1, 0, 0}), c.point);
    // The new part itself is not turned: its own slots are as defined.
    ExpectNear(Apply(playerWeapon.parts[1].slots[0].transform, {0, 0, 0}), {0, 1, 0});
  }

  // Half a turn, removed, and half a turn again: a full turn, back where it started.
  SetUp();
  InstallRoot(Root(1));
  AddPart(Body(1, 1), 16);
  SelectPart(1, -1);
  EXPECT_EQ(RemoveSelectedPart(), 0);
  ExpectNear(Apply(playerWeapon.parts[0].slots[0].transform, {1, 0, 0}), {-1, 1, 0});
  SelectPart(0, 0);
  AddPart(Body(2, 1), 16);
  ExpectNear(Apply(PartWorldMatrix(1), {1, 0, 0}), {1, 1, 0});
  ExpectNear(Apply(PartWorldMatrix(1), {0, 0, 1}), {0, 1, 1});
}

TEST_F(WeaponModel, PartWorldMatrixWalksToTheRootThenAppliesTheWorld) {
  InstallRoot(Root(1));
  AddPart(Body(1, 3), 0);    // at root slot 0: T(0, 1, 0)
  Attach(1, 2, Body(2, 1));  // at body slot 2: T(2, 1, 0)
  playerWeapon.world = MatrixTranslation(10, 20, 30);
  // The root sits at the weapon's origin.
  ExpectNear(Apply(PartWorldMatrix(0), {0, 0, 0}), {10, 20, 30});
  ExpectNear(Apply(PartWorldMatrix(2), {0, 0, 0}), {12, 22, 30});
  ExpectNear(Apply(PartWorldMatrix(playerWeapon, 2), {1, 1, 1}), {13, 23, 31});
}

// Root with two slots. Root slot 0: body X (id 1) carrying, at slot 0, body B (id 2) with
// emitter D (id 3) below it, at slot 1 emitter A (id 4) and at slot 2 source C (id 5). Root
// slot 1: body Y (id 6) with emitter E (id 7) and source F (id 8). Channel 0 fires type 0
// (emitters A and E, sources C and F), channel 1 type 1 (emitter D alone).
void BuildTwoBranches() {
  InstallRoot(Root(2));
  AddPart(Body(1, 3), 0);          // 1 X
  Attach(1, 0, Body(2, 1));        // 2 B
  Attach(2, 0, Emitter(3, 1, 7));  // 3 D
  Attach(1, 1, Emitter(4, 0, 5));  // 4 A
  Attach(1, 2, Source(5, 0));      // 5 C
  Attach(0, 1, Body(6, 2));        // 6 Y
  Attach(6, 0, Emitter(7, 0, 5));  // 7 E
  Attach(6, 1, Source(8, 0));      // 8 F
  BindChannel(1, 3);
}

TEST_F(WeaponModel, RemovingABodyRemovesItsWholeSubtreeAndKeepsReferencesRight) {
  BuildTwoBranches();
  ASSERT_EQ(playerWeapon.parts.size(), 9u);
  ASSERT_EQ(Ids(playerWeapon.channelEmitters[0]), (std::vector<uint32_t>{4, 7}));
  ASSERT_EQ(Ids(playerWeapon.channelSources[0]), (std::vector<uint32_t>{5, 8}));
  ASSERT_EQ(Ids(playerWeapon.channelEmitters[1]), (std::vector<uint32_t>{3}));

  SelectPart(1, -1);
  EXPECT_EQ(RemoveSelectedPart(), 0);  // X's parent
  // X and the four parts below it are gone; the rest keep their order.
  ASSERT_EQ(playerWeapon.parts.size(), 4u);
  EXPECT_EQ(IdOf(0), 0u);
  EXPECT_EQ(IdOf(1), 6u);
  EXPECT_EQ(IdOf(2), 7u);
  EXPECT_EQ(IdOf(3), 8u);
  // Links name the same parts as before.
  EXPECT_EQ(playerWeapon.parts[0].slots[0].child, -1);
  EXPECT_EQ(playerWeapon.parts[0].slots[1].child, 1);
  EXPECT_EQ(playerWeapon.parts[1].parentIndex, 0u);
  EXPECT_EQ(playerWeapon.parts[1].parentSlot, 1u);
  EXPECT_EQ(playerWeapon.parts[1].slots[0].child, 2);
  EXPECT_EQ(playerWeapon.parts[1].slots[1].child, 3);
  EXPECT_EQ(playerWeapon.parts[2].parentIndex, 1u);
  EXPECT_EQ(playerWeapon.parts[3].parentIndex, 1u);
  EXPECT_EQ(playerWeapon.parts[3].parentSlot, 1u);
  EXPECT_EQ(Ids(playerWeapon.channelEmitters[0]), (std::vector<uint32_t>{7}));
  EXPECT_EQ(Ids(playerWeapon.channelSources[0]), (std::vector<uint32_t>{8}));
  // Channel 1's only emitter went: its list is empty and its type stays.
  EXPECT_TRUE(playerWeapon.channelEmitters[1].empty());
  EXPECT_EQ(playerWeapon.channelType[1], 1);
  EXPECT_EQ(playerWeapon.interval[1], 7.0f);
  // Still usable: the caller selects the returned index and attaches at the freed slot.
  SelectPart(0, 0);
  AddPart(Emitter(9, 0, 5), 0);
  EXPECT_EQ(playerWeapon.parts[0].slots[0].child, 4);
  EXPECT_EQ(Ids(playerWeapon.channelEmitters[0]), (std::vector<uint32_t>{7, 9}));
}

TEST_F(WeaponModel, RemovingALeafReturnsItsParent) {
  BuildTwoBranches();
  SelectPart(3, -1);  // D, below B
  EXPECT_EQ(RemoveSelectedPart(), 2);
  EXPECT_EQ(playerWeapon.parts.size(), 8u);
  EXPECT_EQ(playerWeapon.parts[2].slots[0].child, -1);
  // Every later part moved down by one and still hangs on the same parent.
  EXPECT_EQ(IdOf(3), 4u);
  EXPECT_EQ(playerWeapon.parts[1].slots[1].child, 3);
  EXPECT_EQ(playerWeapon.parts[6].parentIndex, 5u);  // E on Y
  EXPECT_EQ(playerWeapon.parts[0].slots[1].child, 5);
}

TEST_F(WeaponModel, RemovingOneOfTwoEmittersKeepsTheChannelBound) {
  BuildTwoBranches();
  BindChannel(0, 4);
  SelectPart(4, -1);  // emitter A
  EXPECT_EQ(RemoveSelectedPart(), 1);
  EXPECT_EQ(Ids(playerWeapon.channelEmitters[0]), (std::vector<uint32_t>{7}));
  EXPECT_EQ(playerWeapon.channelType[0], 0);
  EXPECT_EQ(playerWeapon.interval[0], 5.0f);
  EXPECT_EQ(Ids(playerWeapon.channelSources[0]), (std::vector<uint32_t>{5, 8}));
}

TEST_F(WeaponModel, RemovingTheRootDoesNothing) {
  BuildTwoBranches();
  SelectPart(0, -1);
  EXPECT_EQ(RemoveSelectedPart(), 0);
  EXPECT_EQ(playerWeapon.parts.size(), 9u);
}

TEST_F(WeaponModel, RemovalRebindingReenablesDisabledEmittersOfTheType) {
  BuildTwoBranches();
  playerWeapon.parts[7].enabled = false;  // the player switched E off
  SelectPart(5, -1);                      // source C
  RemoveSelectedPart();
  // Channel 0 is rebound to its first emitter, which switches every emitter of its type on.
  EXPECT_TRUE(playerWeapon.parts[6].enabled);
}

TEST_F(WeaponModel, BindingListsEachMatchingPartOnce) {
  InstallRoot(Root(1));
  AddPart(Body(1, 4), 0);
  Attach(1, 0, Source(2, 0));  // joins channel 0's sources at attachment
  Attach(1, 1, Emitter(3, 0, 5));
  for (int bind = 0; bind < 3; ++bind) {
    EXPECT_TRUE(BindChannel(0, 3));
    EXPECT_EQ(Ids(playerWeapon.channelSources[0]), (std::vector<uint32_t>{2}));
    EXPECT_EQ(Ids(playerWeapon.channelEmitters[0]), (std::vector<uint32_t>{3}));
  }
  EXPECT_EQ(playerWeapon.interval[0], 5.0f);
  // Other channel numbers are refused and change nothing.
  for (int channel : {3, 4, 255}) {
    EXPECT_FALSE(BindChannel(static_cast<uint8_t>(channel), 3));
  }
  EXPECT_EQ(playerWeapon.channelType, (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(WeaponModel, RebindingAChannelSwapsItsSources) {
  InstallRoot(Root(1));
  AddPart(Body(1, 5), 0);
  Attach(1, 0, Emitter(2, 1, 0));  // laser, type 1
  Attach(1, 1, Source(3, 1));      // reactor
  Attach(1, 2, Emitter(4, 3, 5));  // flamethrower, type 3
  Attach(1, 3, Source(5, 3));      // fuel tank
  ASSERT_TRUE(BindChannel(1, 2));
  EXPECT_EQ(Ids(playerWeapon.channelSources[1]), (std::vector<uint32_t>{3}));
  EXPECT_EQ(playerWeapon.interval[1], 0.0f);
  ASSERT_TRUE(BindChannel(1, 4));
  EXPECT_EQ(Ids(playerWeapon.channelSources[1]), (std::vector<uint32_t>{5}));
  EXPECT_EQ(Ids(playerWeapon.channelEmitters[1]), (std::vector<uint32_t>{4}));
  EXPECT_EQ(playerWeapon.channelType[1], 3);
  EXPECT_EQ(playerWeapon.interval[1], 5.0f);
}

TEST_F(WeaponModel, NewEmitterJoinsTheFirstChannelOfItsType) {
  InstallRoot(Root(1));
  AddPart(Body(1, 4), 0);
  Attach(1, 0, Emitter(2, 2, 5));
  ASSERT_TRUE(BindChannel(1, 2));  // channel 1 fires type 2
  ASSERT_TRUE(BindChannel(2, 2));  // and channel 2 too
  Attach(1, 1, Emitter(3, 2, 5));
  EXPECT_TRUE(playerWeapon.parts[3].enabled);
  EXPECT_EQ(Ids(playerWeapon.channelEmitters[1]), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(Ids(playerWeapon.channelEmitters[2]), (std::vector<uint32_t>{2}));
  // Type 5 belongs to no channel: the emitter joins nothing and stays off.
  Attach(1, 2, Emitter(4, 5, 5));
  EXPECT_FALSE(playerWeapon.parts[4].enabled);
  for (int c = 0; c < 3; ++c) {
    const auto& list = playerWeapon.channelEmitters[c];
    EXPECT_EQ(std::count(list.begin(), list.end(), 4), 0);
  }
}

TEST_F(WeaponModel, SelectPartRebuildsFreeSlotsAndWrapsTheCursor) {
  InstallRoot(Root(1));
  AddPart(Body(1, 6), 0);
  for (int32_t slot : {0, 2, 4}) Attach(1, slot, Source(10 + slot, 9));
  Attach(1, 1, Emitter(20, 9, 5));  // leave slots 3 and 5 free for the emitter...
  // ...then free slot 1 again so the body's free slots are 1, 3 and 5.
  SelectPart(5, -1);
  ASSERT_EQ(RemoveSelectedPart(), 1);

  struct Case {
    int8_t cursor;
    int8_t wrapped;
  };
  const Case cases[] = {{7, 1}, {-1, 2}, {0, 0}, {2, 2}, {3, 0}, {-4, 2}, {127, 1}, {-128, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cursor));
    SlotChoice.freeSlotCursor = c.cursor;
    SelectPart(1, -1);
    EXPECT_EQ(SlotChoice.freeSlots, (std::vector<uint8_t>{1, 3, 5}));
    EXPECT_EQ(SlotChoice.freeSlotCursor, c.wrapped);
  }
  EXPECT_TRUE(playerWeapon.parts[1].selected);
  EXPECT_FALSE(playerWeapon.parts[0].selected);
  EXPECT_EQ(playerWeapon.selectedPart, 1u);
}

TEST_F(WeaponModel, SelectingAnEmitterOffersNoSlots) {
  InstallRoot(Root(1));
  AddPart(Emitter(1, 0, 5), 0);  // its muzzle is free
  SlotChoice.freeSlotCursor = 5;
  SelectPart(1, -1);
  EXPECT_TRUE(SlotChoice.freeSlots.empty());
  EXPECT_EQ(SlotChoice.freeSlotCursor, 0);
}

TEST_F(WeaponModel, SelectPartChoosesOneSlotOrKeepsTheChoice) {
  InstallRoot(Root(1));
  AddPart(Body(1, 3), 0);
  Attach(1, 0, Source(2, 7));
  SelectPart(1, 1);
  playerWeapon.markersValid = true;
  SelectPart(1, 2);
  EXPECT_FALSE(playerWeapon.markersValid);
  EXPECT_FALSE(playerWeapon.parts[1].slots[1].chosen);
  EXPECT_TRUE(playerWeapon.parts[1].slots[2].chosen);
  // Without a slot the choice stays; the selection moves.
  SelectPart(0, -1);
  SelectPart(1, -1);
  EXPECT_TRUE(playerWeapon.parts[1].slots[2].chosen);
  // A slot index for a part without slots leaves everything as it was.
  SelectPart(2, 0);
  EXPECT_EQ(playerWeapon.selectedPart, 1u);
  EXPECT_FALSE(playerWeapon.parts[2].selected);
  EXPECT_EQ(SlotChoice.freeSlots, (std::vector<uint8_t>{1, 2}));
}

TEST_F(WeaponModel, AWeaponHoldsAtMost127Parts) {
  // A root with many slots, filled one part per slot.
  InstallRoot(Root(300));
  for (int32_t slot = 0; slot < 200; ++slot) {
    Attach(0, slot, Emitter(static_cast<uint32_t>(slot + 1), 0, 5));
  }
  ASSERT_EQ(playerWeapon.parts.size(), kMaxWeaponParts);
  // The refused part leaves its chosen slot free and chosen.
  EXPECT_EQ(playerWeapon.parts[0].slots[199].child, -1);
  EXPECT_TRUE(playerWeapon.parts[0].slots[199].chosen);
  EXPECT_EQ(playerWeapon.parts[0].slots[125].child, 126);
  EXPECT_EQ(playerWeapon.parts[0].slots[126].child, -1);
  // Every emitter joined channel 0, the last one with index 126.
  ASSERT_EQ(playerWeapon.channelEmitters[0].size(), 126u);
  EXPECT_EQ(playerWeapon.channelEmitters[0].back(), 126);
  ASSERT_TRUE(BindChannel(0, 126));
  EXPECT_EQ(playerWeapon.channelEmitters[0].size(), 126u);
  // A part with more free slots than the 8-bit cursor can reach offers the first 127.
  SelectPart(0, -1);
  ASSERT_EQ(SlotChoice.freeSlots.size(), kMaxFreeSlots);
  EXPECT_EQ(SlotChoice.freeSlots.front(), 126);
  EXPECT_EQ(SlotChoice.freeSlots.back(), 252);
  SlotChoice.freeSlotCursor = -1;
  SelectPart(0, -1);
  EXPECT_EQ(SlotChoice.freeSlotCursor, 126);
  // Removing the last part makes room for exactly one more.
  SelectPart(126, -1);
  EXPECT_EQ(RemoveSelectedPart(), 0);
  Attach(0, 150, Emitter(500, 0, 5));
  EXPECT_EQ(playerWeapon.parts.size(), kMaxWeaponParts);
  EXPECT_EQ(playerWeapon.parts[0].slots[150].child, 126);
}

}  // namespace
