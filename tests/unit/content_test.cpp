/*
 * Starts a scripted game and compares what set-up left behind with tables worked out by hand: the
 * weapon's tree of parts, the inventory, shot types, materials, buttons and the order of file
 * loads. The fixture starts a game before each of its tests, while the later tests build their
 * own, to try an empty folder, a single supplied mesh, a device that logs its loads, or two games
 * in a row. The results are read from shared objects such as playerWeapon and PlayerItems, so
 * Start has to succeed before anything is checked. Where an index or pointer is used next, the
 * check before it is fatal.
 */
#include "state/content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/inventory.h"
#include "model/item.h"
#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "state/graphics.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "ui/button.h"

namespace {

// The float nearest to pi/2. Its cosine is not exactly zero, which is one reason for the tolerance
// in ExpectNear.
constexpr float kHalfPi = 1.5707963705062866f;

// Uses an absolute tolerance, since many expected coordinates are 0 and rotations in float leave
// tiny remainders there.
void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

void ExpectColour(const ColorF& got, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(got.r, r);
  EXPECT_FLOAT_EQ(got.g, g);
  EXPECT_FLOAT_EQ(got.b, b);
  EXPECT_FLOAT_EQ(got.a, a);
}

// The game started with whatever content the build generated (or none yet).
class AfterSetUp : public ::testing::Test {
 protected:
  AfterSetUp() : game(kTestSettings, true) {}
  // Starting here and not in the constructor lets a failed start end the test before its body
  // reads half-built state.
  void SetUp() override { ASSERT_TRUE(game.Start()); }
  ScriptedGame game;
  // A reference to the game's own weapon, not a copy, so tests see what Start built and can change
  // it, as with w.world below.
  Weapon& w = playerWeapon;
};

TEST_F(AfterSetUp, TheStartingWeaponHasTwelvePartsInTheirPlaces) {
  // Fatal, because the loop below indexes twelve entries.
  ASSERT_EQ(w.parts.size(), 12u);
  // parent index and slot of parts 1 to 11, by hand from the part table
  const uint32_t parent[12] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
  // Read the tables by column: part 3 has parent 1 and slot 3, so it hangs in slot 3 of part 1.
  // Entry 0 is only a filler, as the root has no parent and the loop skips it.
  const uint32_t parentSlot[12] = {0, 0, 0, 3, 4, 5, 6, 2, 0, 1, 5, 3};
  // A part's place in the weapon is not its mesh subset: part 3 is drawn with subset 8. The part
  // id equals the subset, not the index.
  const uint32_t subset[12] = {0, 1, 2, 8, 3, 9, 11, 10, 4, 5, 6, 7};
  const PartKind kind[12] = {PartBody,    PartBody,    PartBody,    PartKick,
                             PartScope,   PartSource,  PartSource,  PartSource,
                             PartEmitter, PartEmitter, PartEmitter, PartEmitter};
  for (uint32_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const WeaponPart& p = w.parts[i];
    EXPECT_EQ(p.kind, kind[i]);
    EXPECT_EQ(p.subset, subset[i]);
    EXPECT_EQ(p.partId, subset[i]);
    EXPECT_EQ(p.isRoot, i == 0);
    EXPECT_EQ(p.markA, i == 1 || i == 2);
    EXPECT_EQ(p.markC, i == 0 || (i >= 5 && i <= 7));
    if (i == 0) continue;
    EXPECT_EQ(p.parentIndex, parent[i]);
    EXPECT_EQ(p.parentSlot, parentSlot[i]);
    // The link is kept at both ends: the child names its parent and slot, and the parent's slot
    // names the child. Code that moves a part has to update both.
    EXPECT_EQ(w.parts[parent[i]].slots[parentSlot[i]].child, static_cast<int32_t>(i));
  }
  // Sources hold unlimited ammunition.
  for (uint32_t i : {5u, 6u, 7u}) {
    EXPECT_EQ(w.parts[i].ammo, -1);
    EXPECT_EQ(w.parts[i].ammoLimit, -1);
  }
  EXPECT_EQ(w.parts[7].supplyType, 3);
  EXPECT_EQ(w.parts[10].emitterType, 2);
}

TEST_F(AfterSetUp, TheLaserSitsOnBodyTwoUnderBodyOne) {
  EXPECT_EQ(w.parts[8].parentIndex, 2u);
  EXPECT_EQ(w.parts[8].parentSlot, 0u);
  // T(0, 3, 0) x RX(-pi/2) x T(0, 0.82, -2.6) x T(0, 1, 0) x world, worked by hand:
  // RX(-pi/2) takes (x, y, z) to (x, z, -y).
  w.world = MatrixTranslation(10, 0, 0);
  const Matrix m = PartWorldMatrix(8);
  // The leftmost factor acts first. The origin goes to (0, 3, 0), turns to (0, 0, -3), shifts to
  // (0, 0.82, -5.6), rises to (0, 1.82, -5.6) and ends at (10, 1.82, -5.6) through the world
  // matrix.
  ExpectNear(Vec3TransformCoord({0, 0, 0}, m), {10, 1.82f, -5.6f});
  // Directions ignore the translations, so only the quarter turn shows: the laser's own Y axis
  // points along -Z.
  ExpectNear(Vec3TransformNormal({0, 1, 0}, m), {0, 0, -1});
  ExpectNear(Vec3TransformNormal({0, 0, 1}, m), {0, 1, 0});
  // The same product built from the matrix functions.
  const Matrix expected = MatrixTranslation(0, 3, 0) * MatrixRotationX(-kHalfPi) *
                          MatrixTranslation(0, 0.82f, -2.6f) * MatrixTranslation(0, 1, 0) * w.world;
  // Comparing every element also covers the X axis, which the three probes above leave out.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), expected(r, c), 1e-5f);
  }
}

TEST_F(AfterSetUp, BodySlotsArePlacedAsDesigned) {
  w.world = MatrixIdentity();
  // Body 02's ring: slot 1 and slots 2 to 6 turned by k x 60 degrees about its Y axis. The ring
  // slot's origin is T(0, 1.5, -1.3) after RX(-pi/2); turning about Y afterwards moves it round.
  const std::vector<AttachSlot>& ring = w.parts[2].slots;
  // Slot 0 sits on the axis and slot n, from 1 to 6, is turned by (n - 1) x 60 degrees. So ring[4]
  // is k = 3, and ring[2] is k = 1 with its origin near (-1.126, 1.5, -0.65).
  ASSERT_EQ(ring.size(), 7u);
  ExpectNear(Vec3TransformCoord({0, 0, 0}, ring[0].transform), {0, 3, 0});
  ExpectNear(Vec3TransformCoord({0, 0, 0}, ring[1].transform), {0, 1.5f, -1.3f});
  // k = 3 is half a turn: (0, 1.5, -1.3) goes to (0, 1.5, 1.3).
  ExpectNear(Vec3TransformCoord({0, 0, 0}, ring[4].transform), {0, 1.5f, 1.3f});
  // RY(a) takes (x, y, z) to (x cos a + z sin a, y, -x sin a + z cos a); a = pi/3, z = -1.3.
  ExpectNear(Vec3TransformCoord({0, 0, 0}, ring[2].transform),
             {-1.3f * 0.8660254f, 1.5f, -1.3f * 0.5f});
  // Body 01: slot 4 straight up, slot 5 upside down below the back.
  ASSERT_EQ(w.parts[1].slots.size(), 6u);
  ExpectNear(Vec3TransformCoord({0, 0, 0}, w.parts[1].slots[4].transform), {0, 1.88f, 0});
  // The part's Y axis comes out reversed, so whatever is attached here hangs downwards, while its
  // origin stays level with the body's and 1.83 behind it.
  ExpectNear(Vec3TransformNormal({0, 1, 0}, w.parts[1].slots[5].transform), {0, -1, 0});
  ExpectNear(Vec3TransformCoord({0, 0, 0}, w.parts[1].slots[5].transform), {0, 0, -1.83f});
  // Slot 1 lies on its side: RZ(-pi/2) takes +Y to +X.
  ExpectNear(Vec3TransformNormal({0, 1, 0}, w.parts[1].slots[1].transform), {1, 0, 0});
  // The assault rifle's muzzle points along +Z after RX(pi/2).
  ExpectNear(Vec3TransformNormal({0, 1, 0}, w.parts[9].slots[0].transform), {0, 0, 1});
  // The turn keeps the origin in place, so the muzzle's position is the slot's translation alone.
  ExpectNear(Vec3TransformCoord({0, 0, 0}, w.parts[9].slots[0].transform), {0, 0.33f, 1.85f});
}

TEST_F(AfterSetUp, OnlyBodySlotsOneTwoAndFourAreFree) {
  std::map<uint32_t, std::vector<uint32_t>> freeByPart;
  for (uint32_t i = 0; i < w.parts.size(); ++i) {
    if (w.parts[i].kind == PartEmitter) continue;  // muzzles are not attachment slots
    for (uint32_t k = 0; k < w.parts[i].slots.size(); ++k) {
      // The map gets an entry only when a free slot is found, so a part with all slots taken, such
      // as the root, does not appear in it.
      if (w.parts[i].slots[k].child == -1) freeByPart[i].push_back(k);
    }
  }
  // Part 1 has six slots, and parts 2 to 5 take 0, 3, 4 and 5, which leaves 1 and 2. Part 2 has
  // seven, and parts 6 to 11 take all but slot 4.
  const std::map<uint32_t, std::vector<uint32_t>> expected = {{1, {1, 2}}, {2, {4}}};
  EXPECT_EQ(freeByPart, expected);
  // Every emitter has one slot, its muzzle, and it is free.
  for (uint32_t i : {8u, 9u, 10u, 11u}) {
    ASSERT_EQ(w.parts[i].slots.size(), 1u);
    EXPECT_EQ(w.parts[i].slots[0].child, -1);
  }
}

TEST_F(AfterSetUp, TheChannelsAreBoundAndTheRootSelected) {
  struct Channel {
    int32_t type;
    float interval;
    // Both lists hold indices into the weapon's parts, not subsets or part ids.
    std::vector<uint8_t> emitters, sources;
  };
  // Channel 0 joins emitter 9 to source 5, channel 1 joins 11 to 7, and channel 2 joins 8 to 6.
  // Reordering the weapon's parts would change all of these numbers.
  const Channel channels[3] = {{0, 5, {9}, {5}}, {3, 5, {11}, {7}}, {1, 0, {8}, {6}}};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(w.channelType[c], channels[c].type);
    EXPECT_EQ(w.interval[c], channels[c].interval);
    // Part 5 joined channel 0 at attachment and again at binding: listed once.
    EXPECT_EQ(w.channelEmitters[c], channels[c].emitters);
    EXPECT_EQ(w.channelSources[c], channels[c].sources);
  }
  EXPECT_TRUE(w.parts[8].enabled);
  EXPECT_TRUE(w.parts[9].enabled);
  EXPECT_TRUE(w.parts[11].enabled);
  EXPECT_FALSE(w.parts[10].enabled);  // the Tesla coil: off and in no channel
  EXPECT_EQ(w.farDistance, 100000.0f);
  EXPECT_EQ(w.selectedPart, 0u);
  // Exactly one part carries the flag, and it agrees with selectedPart, so the index and the flags
  // have to change together.
  for (uint32_t i = 0; i < w.parts.size(); ++i) EXPECT_EQ(w.parts[i].selected, i == 0);
  EXPECT_TRUE(SlotChoice.freeSlots.empty());
  EXPECT_EQ(SlotChoice.freeSlotCursor, 0);
}

TEST_F(AfterSetUp, ThePlayerInventoryHoldsTheToolsTheWeaponAndElevenParts) {
  const Inventory& inv = PlayerItems.PlayerInventory;
  // Free slots are real entries marked isFree, so the size stays at 50 while usedSlots counts the
  // 14 filled ones: two tools, the weapon and eleven parts.
  ASSERT_EQ(inv.slots.size(), 50u);
  EXPECT_EQ(inv.usedSlots, 14);
  EXPECT_FALSE(inv.isChest);
  const char* names[14] = {"Wrenchy(TM) 5001", "Pickaxe",
                           "Test Weapon",      "Weapon body 01",
                           "Weapon body 02",   "Rifle kick",
                           "Sniper scope",     "Assault rifle magazine",
                           "Nuclear reactor",  "Fuel tank",
                           "LASER barrel",     "Assault rifle barrel",
                           "Tesla coil",       "Flamethrower barrel"};
  // The first three entries here and in slotCounts are fillers; the loop moves on before it would
  // compare them.
  const uint32_t subsets[14] = {0, 0, 0, 1, 2, 8, 3, 9, 11, 10, 4, 5, 6, 7};
  const size_t slotCounts[14] = {0, 0, 0, 6, 7, 0, 0, 0, 0, 0, 1, 1, 1, 1};
  for (size_t i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    const Item& slot = inv.slots[i];
    EXPECT_EQ(slot.selected, i == 0);
    // The filled slots lie together at the front, with no gap before slot 14.
    EXPECT_EQ(slot.isFree, i >= 14);
    if (i >= 14) continue;
    EXPECT_EQ(slot.name, names[i]);
    if (i < 3) {
      EXPECT_EQ(slot.count, 1);
      continue;
    }
    EXPECT_EQ(slot.kind, KindPart);
    EXPECT_EQ(slot.value, 75);
    EXPECT_EQ(slot.description, "Weapon part");
    EXPECT_EQ(slot.rarity, 4);
    // Parts carry -1 here where the tools and the weapon carry 1, so code that adds up or lowers
    // counts has to treat parts apart.
    EXPECT_EQ(slot.count, -1);
    EXPECT_EQ(slot.weapon, nullptr);
    EXPECT_EQ(slot.modelSubset, 1u);
    // The part as defined, before it was attached anywhere.
    EXPECT_EQ(slot.part.subset, subsets[i]);
    // The inventory keeps its own copy of each part in its unattached state. Weapon body 02 has
    // seven slots with no child here, while the same body on the weapon has six of them filled.
    EXPECT_EQ(slot.part.parentIndex, 0u);
    EXPECT_EQ(slot.part.parentSlot, 0u);
    EXPECT_FALSE(slot.part.selected);
    EXPECT_FALSE(slot.part.enabled);
    ASSERT_EQ(slot.part.slots.size(), slotCounts[i]);
    for (const AttachSlot& s : slot.part.slots) {
      EXPECT_EQ(s.child, -1);
      EXPECT_FALSE(s.chosen);
    }
  }
  EXPECT_EQ(inv.slots[2].kind, KindWeapon);
  // Unlike the parts, the weapon item points at the live weapon, so changes to the weapon show
  // through the item.
  EXPECT_EQ(inv.slots[2].weapon, &playerWeapon);
  // These are inventory slot numbers, not weapon part numbers: the eleven parts follow the three
  // items in slots 0 to 2.
  EXPECT_EQ(PlayerItems.partSlotIndices,
            (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  // The scratch item still holds the last part put into the inventory.
  EXPECT_EQ(ScratchItem.name, "Flamethrower barrel");
  EXPECT_EQ(PlayerItems.money, 0);

  // The order differs from the inventory: the weapon comes first here but lies in slot 2 there.
  // Only the weapon is drawn from its parts; the two tools take the other path.
  ASSERT_EQ(heldItems.size(), 3u);
  EXPECT_EQ(heldItems[0].item, &TestWeaponItem);
  EXPECT_TRUE(heldItems[0].drawAsWeapon);
  EXPECT_EQ(heldItems[1].item, &WrenchItem);
  EXPECT_FALSE(heldItems[1].drawAsWeapon);
  EXPECT_EQ(heldItems[2].item, &PickaxeItem);
  EXPECT_FALSE(heldItems[2].drawAsWeapon);
}

TEST_F(AfterSetUp, ShotTypesMaterialsAndHistory) {
  struct Shot {
    int32_t look;
    float speed, range, width, length, accuracy;
    const char* texture;
  };
  const Shot shots[4] = {{0, 80, 1500, 0.13f, 150, 0.99f, "sparkle.png"},
                         {0, 1, 0.1f, 0.15f, 20000, 1.0f, "beam.png"},
                         {1, 1, 100, 2, 20, 0.5f, "pips\\pip00.png"},
                         {2, 1, 100, 2, 20, 0.5f, "flame0.png"}};
  ASSERT_EQ(shotTypes.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shotTypes[i].look, shots[i].look);
    EXPECT_FLOAT_EQ(shotTypes[i].speed, shots[i].speed);
    EXPECT_FLOAT_EQ(shotTypes[i].range, shots[i].range);
    EXPECT_FLOAT_EQ(shotTypes[i].width, shots[i].width);
    EXPECT_FLOAT_EQ(shotTypes[i].length, shots[i].length);
    EXPECT_FLOAT_EQ(shotTypes[i].accuracy, shots[i].accuracy);
    ASSERT_NE(shotTypes[i].texture, nullptr);
    // Compares pointers, so the shot type must share the loaded texture and not hold a second copy
    // of it.
    EXPECT_EQ(shotTypes[i].texture, ContentTexture(shots[i].texture));
  }
  // The Tesla coil's shot uses the first marker icon.
  EXPECT_EQ(shotTypes[2].texture, markerIcons[0]);
  // The lookup accepts a forward slash for a name that the shot table writes with a backslash.
  EXPECT_EQ(ContentTexture("pips/pip00.png"), markerIcons[0]);
  EXPECT_NE(markerIcons[0], markerIcons[3]);

  ExpectColour(sceneMaterials[MatPlain].diffuse, 0.6f, 0.6f, 0.6f, 1);
  ExpectColour(sceneMaterials[MatPlain].ambient, 0.5f, 0.5f, 0.5f, 1);
  ExpectColour(sceneMaterials[MatSelected].diffuse, 0.3f, 0.3f, 1.7f, 1);  // kept above 1
  ExpectColour(sceneMaterials[MatSelected].ambient, 0.9f, 0.9f, 0.9f, 1);
  // The preview's alpha is 0.01 in both colours, so the ghost of a part is nearly invisible
  // without blending that adds light.
  ExpectColour(sceneMaterials[MatPreview].diffuse, 0.1f, 0.5f, 0.1f, 0.01f);
  ExpectColour(sceneMaterials[MatPreview].ambient, 0.3f, 0.3f, 0.3f, 0.01f);
  ExpectColour(sceneMaterials[MatHovered].diffuse, 0.3f, 0.4f, 0.5f, 1);
  ExpectColour(sceneMaterials[MatHovered].specular, 1, 1, 1, 1);
  EXPECT_EQ(sceneMaterials[MatHovered].power, 100.0f);
  // Of the four materials only the hovered one has a highlight; the others must have zero specular
  // and zero power.
  for (int m : {MatPlain, MatSelected, MatPreview}) {
    ExpectColour(sceneMaterials[m].specular, 0, 0, 0, 0);
    EXPECT_EQ(sceneMaterials[m].power, 0.0f);
  }

  // The history starts at its full length of 100 zeros, so readers need not handle a shorter list.
  EXPECT_EQ(cpuHistory, std::vector<int16_t>(100, 0));
  EXPECT_NE(sprite, nullptr);
  EXPECT_NE(screenLine, nullptr);
}

TEST_F(AfterSetUp, ButtonsFollowTheTable) {
  // 1024 x 768: W/2 = 512, H/2 = 384.
  struct Row {
    const char* name;
    float x, y;
    int w, h;
    bool enabled;
    const char* label;
    // Up to four images; the check below requires null in every place that a row leaves out.
    std::vector<const char*> textures;
  };
  const std::vector<const char*> tabs = {"hammer.png", "hammer2.png", "backpack.png",
                                         "backpack2.png"};
  const std::vector<const char*> up = {"arrowup_1.png", "arrowup_2.png", "arrowup_3.png",
                                       "arrowup_4.png"};
  const std::vector<const char*> down = {"arrowdown_1.png", "arrowdown_2.png", "arrowdown_3.png",
                                         "arrowdown_4.png"};
  const std::vector<const char*> slider = {"slider_1.png", "slider_2.png"};
  const std::vector<const char*> store = {"store_1.png", "store_2.png"};
  const std::vector<const char*> loot = {"loot_1.png", "loot_2.png"};
  // These are the values straight after Start in a 1024 x 768 window. The wide menu entries are
  // centred, 512 - 300 / 2 = 362, and the two half-width ones fill the same span: 145 + 10 + 145 =
  // 300. A row at 0, 0 simply has no place yet at this point.
  const Row rows[] = {
      {"workshopTabButton", 402, 120, 100, 100, true, "", tabs},
      {"inventoryTabButton", 522, 120, 100, 100, true, "", tabs},
      {"playerUpArrow", 473, 222, 19, 22, true, "", up},
      {"chestUpArrow", 853, 222, 19, 22, true, "", up},
      {"playerDownArrow", 473, 700, 19, 22, true, "", down},
      {"chestDownArrow", 853, 640, 19, 22, true, "", down},
      {"playerSlider", 473, 0, 19, 25, true, "", slider},
      {"chestSlider", 853, 0, 19, 25, true, "", slider},
      {"removePartButton", 0, 0, 21, 20, false, "-", {}},
      {"addPartButton", 0, 0, 21, 20, false, "+", {}},
      {"rotateLeftButton", 0, 0, 21, 20, false, "<", {}},
      {"rotateRightButton", 0, 0, 21, 20, false, ">", {}},
      {"nextPartButton", 0, 0, 21, 20, false, "N", {}},
      {"previousPartButton", 0, 0, 21, 20, false, "P", {}},
      {"enableButton", 0, 0, 21, 20, false, "<", {}},
      {"fireButtonButton", 0, 0, 21, 20, false, "B", {}},
      {"figuresButton", 0, 0, 64, 18, false, "Figures", {}},
      {"homeButton", 0, 0, 48, 18, false, "Home", {}},
      {"frameButton", 0, 0, 52, 18, false, "Frame", {}},
      {"storeButton", 419, 0, 20, 20, true, "Store", store},
      {"abandonButton", 440, 0, 20, 20, true, "Abandon", {"abandon_1.png", "abandon_2.png"}},
      {"lootButton", 822, 0, 20, 20, true, "Loot", loot},
      {"lootAllButton", 540, 0, 30, 30, true, "Loot All", loot},
      {"storeAllButton", 575, 0, 30, 30, true, "Store All", store},
      {"settingsButton", 362, 254, 300, 40, false, "Settings", {}},
      {"saveGameButton", 362, 354, 300, 40, true, "Save Game", {}},
      {"loadGameButton", 362, 404, 300, 40, true, "Load Game", {}},
      {"resumeButton", 362, 504, 145, 40, true, "Resume", {}},
      {"quitGameButton", 517, 504, 145, 40, true, "Quit Game", {}},
      // The Settings page's, its options' captions written as it draws them.
      {"displayTab", 222, 234, 140, 40, true, "Display", {}},
      {"soundTab", 367, 234, 140, 40, true, "Sound", {}},
      {"controlsTab", 512, 234, 140, 40, true, "Controls", {}},
      {"gameTab", 657, 234, 140, 40, true, "Game", {}},
      {"fullscreenOption", 312, 294, 400, 40, true, "", {}},
      {"frameLimitOption", 312, 344, 400, 40, true, "", {}},
      {"uiScaleOption", 312, 444, 400, 40, true, "", {}},
      {"windowSizeOption", 312, 494, 400, 40, true, "", {}},
      {"debugOverlayOption", 312, 394, 400, 40, true, "", {}},
      {"volumeDownButton", 312, 294, 50, 40, true, "-", {}},
      {"volumeValue", 367, 294, 290, 40, false, "", {}},
      {"volumeUpButton", 662, 294, 50, 40, true, "+", {}},
      {"shotSoundsOption", 312, 344, 400, 40, true, "", {}},
      {"sensitivityDownButton", 312, 294, 50, 40, true, "-", {}},
      {"sensitivityValue", 367, 294, 290, 40, false, "", {}},
      {"sensitivityUpButton", 662, 294, 50, 40, true, "+", {}},
      {"invertLookOption", 312, 344, 400, 40, true, "", {}},
      {"keyWalkForward", 222, 394, 285, 40, true, "", {}},
      {"keyWalkBack", 222, 434, 285, 40, true, "", {}},
      {"keyWalkLeft", 222, 474, 285, 40, true, "", {}},
      {"keyWalkRight", 222, 514, 285, 40, true, "", {}},
      {"keyRun", 222, 554, 285, 40, true, "", {}},
      {"keyInventory", 222, 594, 285, 40, true, "", {}},
      {"keyWorkshopUp", 222, 634, 285, 40, true, "", {}},
      {"keyWorkshopDown", 517, 394, 285, 40, true, "", {}},
      {"keyTurnLeft", 517, 434, 285, 40, true, "", {}},
      {"keyTurnRight", 517, 474, 285, 40, true, "", {}},
      {"keyPartUp", 517, 514, 285, 40, true, "", {}},
      {"keyPartDown", 517, 554, 285, 40, true, "", {}},
      {"keySlotBack", 517, 594, 285, 40, true, "", {}},
      {"keySlotForward", 517, 634, 285, 40, true, "", {}},
      {"keysDefaultButton", 222, 694, 130, 40, true, "Defaults", {}},
      {"rangeOption", 312, 294, 400, 40, true, "", {}},
      {"pauseOnFocusLossOption", 312, 344, 400, 40, true, "", {}},
      {"settingsApplyButton", 362, 694, 145, 40, true, "Apply", {}},
      {"settingsBackButton", 517, 694, 145, 40, true, "Back", {}},
      {"roundButton", 382, 71, 108, 17, true, "Start round", {}},
  };
  // The screens' tables, joined, hold exactly these buttons, each name once.
  std::multiset<std::string> names, expected;
  for (const ScreenButton* b : ButtonTable()) names.insert(b->name);
  for (const Row& r : rows) expected.insert(r.name);
  EXPECT_EQ(names, expected);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Button& b = GameButton(r.name);
    EXPECT_EQ(b.x, r.x);
    EXPECT_EQ(b.y, r.y);
    EXPECT_EQ(b.width, r.w);
    EXPECT_EQ(b.height, r.h);
    EXPECT_EQ(b.enabled, r.enabled);
    EXPECT_EQ(b.label, r.label);
    EXPECT_FLOAT_EQ(b.pulse, 0.02f);
    // Walks all four places, so an image left over in an unused one is noticed too.
    for (size_t k = 0; k < 4; ++k) {
      if (k < r.textures.size()) {
        EXPECT_NE(b.textures[k], nullptr);
        EXPECT_EQ(b.textures[k], ContentTexture(r.textures[k])) << r.textures[k];
      } else {
        EXPECT_EQ(b.textures[k], nullptr);
      }
    }
  }
  // The flat workshop buttons: white outline and text on a see-through black fill.
  EXPECT_EQ(GameButton("addPartButton").outlineWidth, 2);
  // Outline and text colours are packed with alpha in the top byte, while the fill is four floats.
  // That is why the fill's alpha below is written as 0x88 / 255, about 0.53.
  EXPECT_EQ(GameButton("addPartButton").outlineColour, 0xFFFFFFFFu);
  EXPECT_EQ(GameButton("addPartButton").textColour, 0xFFFFFFFFu);
  ExpectColour(GameButton("addPartButton").fillColour, 0, 0, 0, 0x88 / 255.0f);
  // The pause menu: blue with a light blue outline, grey text on the greyed entries.
  EXPECT_EQ(GameButton("settingsButton").outlineColour, 0xFF00B8F5u);
  EXPECT_EQ(GameButton("settingsButton").textColour, 0xFF9B9B9Bu);
  EXPECT_EQ(GameButton("resumeButton").textColour, 0xFFFFFFFFu);
  ExpectColour(GameButton("quitGameButton").fillColour, 0, 0x3D / 255.0f, 0xF5 / 255.0f, 1);
  // A button with its own images has no outline around them.
  EXPECT_EQ(GameButton("storeButton").outlineWidth, 0);
}

// Keeps the path of every texture and mesh the device is asked for.
std::vector<std::string> loadLog;

// Notes the name and then hands the call on to the recording device, so the game gets real objects
// and behaves as usual. The list lives outside the class because the game owns the device, and it
// can be read without reaching into the game.
class LoadListDevice : public RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  std::unique_ptr<Texture> CreateTexture(const Image& image, const char* name) override {
    loadLog.push_back(name);
    return RecordingDevice::CreateTexture(image, name);
  }
  std::unique_ptr<Mesh> CreateMesh(MeshData data, const char* name) override {
    loadLog.push_back(name);
    return RecordingDevice::CreateMesh(std::move(data), name);
  }
};

TEST(ContentSetUp, LoadsEveryFileInOrderFromItsFolder) {
  // The list outlives each game, so a repeated run in the same process would otherwise add to the
  // old entries.
  loadLog.clear();
  ScriptedGame game(kTestSettings, false, [](const DeviceParams& params) {
    return std::make_unique<LoadListDevice>(params);
  });
  // Messages on stderr are dropped here, since this test is only about names and order.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.Start());
  testing::internal::GetCapturedStderr();
  std::vector<std::string> expected;
  for (const char* mesh :
       {"floor.x", "chara_PH2.x", "cross.x", "weap_parts.x", "wrench_pick.x", "target.x"}) {
    // Paths are compared as text, so the leading dot and the backslashes have to match exactly.
    expected.push_back(std::string(".\\Models\\") + mesh);
  }
  const char* textures[] = {
      "lit1.png",        "gr01.png",         "bg_flip.png",        "bg_circle.png",
      "pips\\pip00.png", "pips\\pip01.png",  "pips\\pip02.png",    "pips\\pip03.png",
      "button00_1.png",  "button00_2.png",   "button00_3.png",     "button00_4.png",
      "button01_1.png",  "button01_2.png",   "button01_3.png",     "button01_4.png",
      "arrowup_1.png",   "arrowup_2.png",    "arrowup_3.png",      "arrowup_4.png",
      "arrowdown_1.png", "arrowdown_2.png",  "arrowdown_3.png",    "arrowdown_4.png",
      "loot_1.png",      "loot_2.png",       "store_1.png",        "store_2.png",
      "abandon_1.png",   "abandon_2.png",    "slider_1.png",       "slider_2.png",
      "scroll_up.png",   "scroll_down.png",  "scroll_middle.png",  "scroll_down2.png",
      "invmenu_up.png",  "invmenu_down.png", "invmenu_middle.png", "hammer.png",
      "hammer2.png",     "backpack.png",     "backpack2.png",      "coin.png",
      "sparkle.png",     "beam.png",         "flame0.png",         "flame2.png",
      "flame3.png",      "flame4.png",       "flame5.png",         "target.png"};
  for (const char* t : textures) expected.push_back(std::string(".\\Materials\\Textures\\") + t);
  // One comparison covers order, folder and repeats: all meshes come before the textures, and an
  // image used by several buttons, such as store_1.png, is loaded once.
  EXPECT_EQ(loadLog, expected);
  // Every loaded file can be found by its name; names that were not loaded give nothing.
  for (const char* t : textures) EXPECT_NE(ContentTexture(t), nullptr) << t;
  // The flame images go from 0 straight to 2, so this name was never loaded and gives null, not an
  // empty texture.
  EXPECT_EQ(ContentTexture("flame1.png"), nullptr);
  // The whole file name has to match, extension included.
  EXPECT_EQ(ContentTexture("coin"), nullptr);
  EXPECT_EQ(ContentTexture(nullptr), nullptr);
  EXPECT_EQ(ContentMesh("weap_parts.x"), weaponPartsMesh);
  EXPECT_EQ(ContentMesh("floor.x"), floorMesh);
}

TEST(ContentSetUp, MissingFilesLeaveEmptyObjectsAndTheGameGoesOn) {
  ScriptedGame game;  // an empty game folder
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.Start());
  const std::string errors = testing::internal::GetCapturedStderr();
  // Each missing file is named.
  for (const char* name : {"floor.x", "weap_parts.x", "coin.png", "pip03.png", "flame5.png"}) {
    EXPECT_NE(errors.find(name), std::string::npos) << name;
  }
  // A file that failed to load still leaves an object, so the pointer is not null and code has to
  // ask Empty to learn that there is nothing to draw.
  for (Mesh* mesh : {floorMesh, characterMesh, markerQuadMesh, weaponPartsMesh, toolMesh}) {
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->Empty());
  }
  // Here the name is known although the file was missing, which differs from a name that was never
  // asked for: that one gives null.
  ASSERT_NE(ContentTexture("coin.png"), nullptr);
  EXPECT_TRUE(ContentTexture("coin.png")->Empty());
  // The floor falls back to one plain material; everything else is set up as usual.
  ASSERT_EQ(floorMaterials.size(), 1u);
  ExpectColour(floorMaterials[0].diffuse, 1, 1, 1, 1);
  ExpectColour(floorMaterials[0].ambient, 1, 1, 1, 1);
  EXPECT_EQ(playerWeapon.parts.size(), 12u);
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 14);
  EXPECT_EQ(shotTypes.size(), 4u);
  // And the game runs its passes.
  EXPECT_EQ(game.Passes(3), 3);
}

TEST(ContentSetUp, FloorMaterialsTakeTheDiffuseAsAmbientAndLoseTheSpecular) {
  ScriptedGame game;
  // The mesh must be in place before Start, which does the loading.
  std::filesystem::create_directories(game.folder() / "Models");
  // A mesh with two materials: red (power 10, specular 0.5) and half-transparent blue with a
  // blue glow (power 4).
  std::filesystem::copy_file(std::filesystem::path(CINDER_TEST_DATA) / "xfiles" / "cube.x",
                             game.folder() / "Models" / "floor.x");
  // The folder holds only this one mesh, so the reports of all the other missing files are caught
  // and dropped.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.Start());
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(floorMaterials.size(), 2u);
  ExpectColour(floorMaterials[0].diffuse, 1, 0, 0, 1);
  // The diffuse colour is copied with its alpha, as the second material shows: 0.5 appears in both
  // colours.
  ExpectColour(floorMaterials[0].ambient, 1, 0, 0, 1);
  // Only the specular colour is cleared; the power of 10 from the file stays, but without a colour
  // it adds no highlight.
  ExpectColour(floorMaterials[0].specular, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(floorMaterials[0].power, 10);
  ExpectColour(floorMaterials[1].diffuse, 0, 0, 1, 0.5f);
  ExpectColour(floorMaterials[1].ambient, 0, 0, 1, 0.5f);
  ExpectColour(floorMaterials[1].specular, 0, 0, 0, 0);
  // The glow passes through unchanged, so just the ambient and specular colours are replaced.
  EXPECT_FLOAT_EQ(floorMaterials[1].emissive.b, 0.2f);
  EXPECT_FLOAT_EQ(floorMaterials[1].power, 4);
}

TEST(ContentSetUp, ASecondGameStartsFromTheSameState) {
  // Both games run in one process and share the same global state, so the second pass shows
  // whether set-up clears what the first one left.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ScriptedGame game;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.Start());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(playerWeapon.parts.size(), 12u);
    EXPECT_EQ(playerWeapon.channelSources[0], (std::vector<uint8_t>{5}));
    EXPECT_EQ(PlayerItems.PlayerInventory.slots.size(), 50u);
    EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 14);
    // Set-up that added to the list without clearing it first would give 22 on the second pass.
    EXPECT_EQ(PlayerItems.partSlotIndices.size(), 11u);
    EXPECT_EQ(shotTypes.size(), 4u);
    EXPECT_EQ(heldItems.size(), 3u);
    EXPECT_EQ(cpuHistory.size(), 100u);
    EXPECT_EQ(floorMaterials.size(), 1u);
    EXPECT_EQ(PlayerItems.money, 0);
    // Change what a game may change, for the next run to undo.
    PlayerItems.money = 500;
    AddItem(PlayerItems.PlayerInventory, Item{MakeItem({.name = "Rope", .description = "...Uh?"})},
            1);
    // Moves the selection and changes the tree of parts, so the next pass has to restore the
    // weapon as well as the money and the inventory.
    SelectPart(2, 4);
    AddPart(playerWeapon.parts[3], 0);
    // Stopped by hand, before the object goes out of scope, so that the state after shutdown can
    // be checked.
    game.Stop();
    // Shutdown leaves nothing pointing at released objects.
    EXPECT_EQ(GameButton("workshopTabButton").textures[0], nullptr);
    EXPECT_EQ(shotTypes[0].texture, nullptr);
    EXPECT_EQ(ContentTexture("coin.png"), nullptr);
    // Mesh pointers are reset as well as textures; one left over would refer to an object that its
    // device has already released.
    EXPECT_EQ(weaponPartsMesh, nullptr);
  }
}

// Needs the generator's output in the build's game folder.
TEST(GeneratedContent, EveryFileLoadsWithTheSubsetsTheGameDraws) {
  // One mesh stands for the whole output. A build that has not run the generator skips this test
  // and does not fail it.
  if (!std::filesystem::exists(GeneratedGameFolder() / "Models" / "weap_parts.x")) {
    GTEST_SKIP() << "no generated content in " << GeneratedGameFolder();
  }
  ScriptedGame game(kTestSettings, true);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.Start());
  const std::string errors = testing::internal::GetCapturedStderr();
  // Any message at all fails, so this also covers files that are not checked one by one below.
  EXPECT_EQ(errors, "");
  for (Mesh* mesh : {floorMesh, characterMesh, markerQuadMesh, weaponPartsMesh, toolMesh}) {
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->Empty());
  }
  // Looks for at least one triangle with this number, as a subset without triangles would draw
  // nothing and raise no error.
  auto hasSubset = [](const Mesh* mesh, uint32_t subset) {
    for (uint32_t a : mesh->Data().attributes) {
      if (a == subset) return true;
    }
    return false;
  };
  // The weapon's parts use each subset from 0 to 11 once, so a gap here would leave one part
  // invisible.
  for (uint32_t s = 0; s < 12; ++s) EXPECT_TRUE(hasSubset(weaponPartsMesh, s)) << s;
  for (uint32_t s = 0; s < 2; ++s) EXPECT_TRUE(hasSubset(toolMesh, s)) << s;
  EXPECT_TRUE(hasSubset(markerQuadMesh, 0));
  EXPECT_TRUE(hasSubset(floorMesh, 0));
  EXPECT_FALSE(floorMesh->Materials().empty());
  for (Texture* icon : markerIcons) {
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->Empty());
  }
  // An empty texture is not null, so the pointer checks elsewhere would not notice an icon or shot
  // image that failed to load.
  for (const ShotType& s : shotTypes) EXPECT_FALSE(s.texture->Empty());
}

}  // namespace
