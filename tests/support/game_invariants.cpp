/*
 * Walks the global weapon, slot choice and player inventory read-only and describes in a sentence
 * the first rule found broken, or returns an empty string. Each function checks sizes and indices
 * before it uses them to reach another element, so a damaged state is reported rather than read
 * out of range. That makes the order of the checks matter. GameProblem chains the weapon and
 * inventory checks; SelectionProblem is called separately, because it holds only once the
 * selection has settled.
 */
#include "game_invariants.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "model/inventory.h"
#include "model/weapon.h"

namespace {

// Arguments arrive as long, so each placeholder must be %ld; trailing arguments the format does
// not use are ignored. Text beyond 159 characters is cut off.
std::string Format(const char* fmt, long a = 0, long b = 0, long c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, fmt, a, b, c);
  return text;
}

}  // namespace

std::string WeaponProblem() {
  const Weapon& w = playerWeapon;
  const long n = static_cast<long>(w.parts.size());
  if (n == 0) return "the weapon has no parts";
  if (n > static_cast<long>(kMaxWeaponParts)) return Format("the weapon has %ld parts", n);
  for (long i = 0; i < n; ++i) {
    const WeaponPart& p = w.parts[static_cast<size_t>(i)];
    if (p.isRoot != (i == 0)) return Format("part %ld: isRoot is %ld", i, p.isRoot);
    if (i > 0) {
      // A parent with a smaller index rules out cycles: following parents from any part ends at
      // part 0. It also makes the parts[] access below valid.
      if (static_cast<long>(p.parentIndex) >= i)
        return Format("part %ld hangs on part %ld, not an earlier one", i, p.parentIndex);
      const WeaponPart& parent = w.parts[p.parentIndex];
      if (p.parentSlot >= parent.slots.size())
        return Format("part %ld hangs on slot %ld of a part with fewer", i, p.parentSlot);
      if (parent.slots[p.parentSlot].child != i)
        return Format("part %ld: its parent's slot %ld holds %ld", i, p.parentSlot,
                      parent.slots[p.parentSlot].child);
    }
    for (size_t s = 0; s < p.slots.size(); ++s) {
      const int32_t child = p.slots[s].child;
      if (child == -1) continue;
      // Children come after their parent, so slot 0 of part 3 may name part 4 but not part 3 or 2.
      // Negative values other than -1 fail here too, before the index is used.
      if (child <= i || child >= n)
        return Format("part %ld slot %ld names part %ld", i, static_cast<long>(s), child);
      const WeaponPart& c = w.parts[static_cast<size_t>(child)];
      // Together with the check from child to parent above, this stops two slots from claiming the
      // same part, since a part records only one parent and slot.
      if (static_cast<long>(c.parentIndex) != i || c.parentSlot != s)
        return Format("part %ld does not lead back to part %ld slot %ld", child, i,
                      static_cast<long>(s));
    }
  }
  for (int c = 0; c < kChannelCount; ++c) {
    for (int list = 0; list < 2; ++list) {
      const std::vector<uint8_t>& entries = list == 0 ? w.channelEmitters[c] : w.channelSources[c];
      for (size_t k = 0; k < entries.size(); ++k) {
        const long index = entries[k];
        if (index >= n) return Format("channel %ld lists part %ld of %ld", c, index, n);
        // Strictly ascending order also rules out listing a part twice: 2, 2 fails just as 3, 2
        // does.
        if (k > 0 && entries[k - 1] >= entries[k])
          return Format("channel %ld list %ld is not ascending at %ld", c, list,
                        static_cast<long>(k));
        const WeaponPart& p = w.parts[static_cast<size_t>(index)];
        // A barrel put on a button by hand belongs to that button's channel whatever its type,
        // and to no other.
        const bool byType = p.fireButton == kFireButtonByType;
        // An emitter with fireButton 2 fits channel 2 whatever its emitterType, and fails in
        // channel 0 even if the types match. Sources go by supplyType alone.
        const bool fits = list == 0
                              ? p.kind == PartEmitter &&
                                    (byType ? p.emitterType == w.channelType[c] : p.fireButton == c)
                              : p.kind == PartSource && p.supplyType == w.channelType[c];
        if (!fits) return Format("channel %ld lists part %ld of another kind or type", c, index);
      }
    }
  }
  return "";
}

std::string SelectionProblem() {
  const Weapon& w = playerWeapon;
  // Comes first because selectedPart indexes parts below; a weapon without parts is reported here
  // as well.
  if (w.selectedPart >= w.parts.size())
    return Format("selectedPart %ld of %ld parts", w.selectedPart,
                  static_cast<long>(w.parts.size()));
  for (size_t i = 0; i < w.parts.size(); ++i) {
    if (w.parts[i].selected != (i == w.selectedPart))
      return Format("part %ld selected is %ld (selectedPart %ld)", static_cast<long>(i),
                    w.parts[i].selected, w.selectedPart);
  }
  const WeaponPart& p = w.parts[w.selectedPart];
  std::vector<uint8_t> expected;
  // An emitter's slots are skipped, so freeSlots must be empty for it even if some slots have no
  // child.
  if (p.kind != PartEmitter) {
    for (size_t s = 0; s < p.slots.size(); ++s)
      if (p.slots[s].child == -1) expected.push_back(static_cast<uint8_t>(s));
  }
  if (SlotChoice.freeSlots != expected)
    return Format("freeSlots holds %ld entries, part %ld has %ld free slots",
                  static_cast<long>(SlotChoice.freeSlots.size()), w.selectedPart,
                  static_cast<long>(expected.size()));
  // Cursor 0 is accepted with an empty list; any other value must index an existing entry.
  if (SlotChoice.freeSlotCursor < 0 ||
      (SlotChoice.freeSlotCursor > 0 &&
       static_cast<size_t>(SlotChoice.freeSlotCursor) >= SlotChoice.freeSlots.size()))
    return Format("freeSlotCursor %ld for %ld free slots", SlotChoice.freeSlotCursor,
                  static_cast<long>(SlotChoice.freeSlots.size()));
  return "";
}

std::string InventoryProblem() {
  const Inventory& inv = PlayerItems.PlayerInventory;
  if (inv.slots.size() != static_cast<size_t>(kPlayerInventorySlots))
    return Format("the player inventory has %ld slots", static_cast<long>(inv.slots.size()));
  long used = 0, selected = 0;
  bool freeSeen = false;
  std::multiset<int32_t> partSlots;
  for (size_t i = 0; i < inv.slots.size(); ++i) {
    const Item& slot = inv.slots[i];
    // Counted before the free-slot test, so a selected free slot counts towards the limit of one.
    if (slot.selected) ++selected;
    if (slot.isFree) {
      freeSeen = true;
      continue;
    }
    // Item, free, item is reported at slot 2: once a free slot has been seen, no later slot may
    // hold an item.
    if (freeSeen) return Format("slot %ld holds an item after a free slot", static_cast<long>(i));
    ++used;
    if (slot.kind == KindPart) partSlots.insert(static_cast<int32_t>(i));
  }
  if (used != inv.usedSlots)
    return Format("usedSlots is %ld, %ld slots hold items", inv.usedSlots, used);
  if (selected > 1) return Format("%ld slots are selected", selected);
  // Compared as multisets, so the order of partSlotIndices does not matter but a slot listed twice
  // is a mismatch.
  std::multiset<int32_t> listed(PlayerItems.partSlotIndices.begin(),
                                PlayerItems.partSlotIndices.end());
  if (listed != partSlots)
    return Format("partSlotIndices has %ld entries for %ld weapon-part slots",
                  static_cast<long>(PlayerItems.partSlotIndices.size()),
                  static_cast<long>(partSlots.size()));
  return "";
}

std::string GameProblem() {
  std::string problem = WeaponProblem();
  if (problem.empty()) problem = InventoryProblem();
  return problem;
}
