#include "model/weapon.h"

#include <algorithm>

Weapon playerWeapon;
SlotChoiceData SlotChoice;

AttachSlot MakeSlot(const Matrix& transform) {
  AttachSlot slot;
  slot.transform = transform;
  slot.chosen = false;
  slot.child = -1;
  return slot;
}

WeaponPart MakePart(PartFields fields) {
  WeaponPart part;
  part.kind = fields.kind;
  part.isRoot = fields.isRoot;
  part.markA = fields.markA;
  part.markB = fields.markB;
  part.enabled = fields.enabled;
  part.markC = fields.markC;
  part.subset = fields.subset;
  part.partId = fields.partId;
  part.slots = std::move(fields.slots);
  part.parentSlot = 0;
  part.parentIndex = 0;
  part.supplyType = fields.supplyType;
  part.emitterType = fields.emitterType;
  part.fireInterval = fields.fireInterval;
  part.markD = 0;
  part.spareA = 0;
  part.spareB = 0;
  part.ammo = fields.ammo;
  part.ammoLimit = fields.ammoLimit;
  part.selected = false;
  part.hoverMark = false;
  part.worldPos = Vec3{0, 0, 0};
  return part;
}

void InstallRoot(WeaponPart root) {
  Weapon& weapon = playerWeapon;
  weapon.farDistance = 100000.0f;
  root.selected = true;
  if (!root.slots.empty()) root.slots[0].chosen = true;
  root.parentSlot = 0;
  root.parentIndex = 0;
  weapon.parts.push_back(std::move(root));
  weapon.channelType = {0, 0, 0};
  weapon.markersValid = false;
  weapon.selectedPart = 0;
}

void AddPart(WeaponPart part, float rotationSteps) {
  Weapon& weapon = playerWeapon;
  // Indices are walked as signed 8-bit values: a 128th part would wrap every loop over them.
  if (weapon.parts.size() >= kMaxWeaponParts) return;
  if (weapon.selectedPart >= weapon.parts.size()) return;
  const uint32_t selected = weapon.selectedPart;
  const std::vector<AttachSlot>& parentSlots = weapon.parts[selected].slots;
  size_t slotIndex = parentSlots.size();
  for (size_t k = 0; k < parentSlots.size(); ++k) {
    if (parentSlots[k].chosen && parentSlots[k].child == -1) {
      slotIndex = k;
      break;
    }
  }
  if (slotIndex == parentSlots.size()) return;

  part.parentSlot = static_cast<uint32_t>(slotIndex);
  part.parentIndex = selected;
  weapon.parts.push_back(std::move(part));
  const uint32_t n = static_cast<uint32_t>(weapon.parts.size() - 1);

  AttachSlot& slot = weapon.parts[selected].slots[slotIndex];
  slot.chosen = false;
  slot.child = static_cast<int32_t>(n);
  if (rotationSteps != 0.0f) {
    // The turn goes into the parent's slot, so it stays there for any later part.
    const double angle =
        static_cast<double>(rotationSteps) * static_cast<double>(maths::kPi) * 0.0625;
    slot.transform = MatrixRotationY(static_cast<float>(angle)) * slot.transform;
  }

  WeaponPart& added = weapon.parts[n];
  // Its world position is known from now on, not only once the weapon has been drawn: the
  // workshop's focus eases towards the selected part's position in the next frame, before the
  // drawing, and went for the origin for a frame after every attach.
  const Matrix world = PartWorldMatrix(weapon, n);
  added.worldPos = Vec3{world.m[3][0], world.m[3][1], world.m[3][2]};
  if (added.kind == PartEmitter) {
    for (int c = 0; c < kChannelCount; ++c) {
      if (added.emitterType == weapon.channelType[c]) {
        weapon.channelEmitters[c].push_back(static_cast<uint8_t>(n));
        added.enabled = true;
        break;
      }
    }
  } else if (added.kind == PartSource) {
    for (int c = 0; c < kChannelCount; ++c) {
      if (added.supplyType == weapon.channelType[c]) {
        weapon.channelSources[c].push_back(static_cast<uint8_t>(n));
        break;
      }
    }
  }
}

namespace {

// Lowers every reference above the erased index r and drops channel entries of r itself.
void FixIndicesAfterErase(Weapon& weapon, uint32_t r) {
  for (WeaponPart& part : weapon.parts) {
    if (part.parentIndex > r) --part.parentIndex;
    for (AttachSlot& slot : part.slots) {
      if (slot.child > static_cast<int32_t>(r)) --slot.child;
    }
  }
  auto fixList = [r](std::vector<uint8_t>& list) {
    std::erase(list, static_cast<uint8_t>(r));
    for (uint8_t& entry : list) {
      if (entry > r) --entry;
    }
  };
  for (int c = 0; c < kChannelCount; ++c) {
    fixList(weapon.channelEmitters[c]);
    fixList(weapon.channelSources[c]);
  }
}

// The lowest-indexed occupied slot's child of part, or -1.
int32_t FirstChild(const Weapon& weapon, uint32_t part) {
  for (const AttachSlot& slot : weapon.parts[part].slots) {
    if (slot.child != -1 && static_cast<size_t>(slot.child) < weapon.parts.size() &&
        static_cast<uint32_t>(slot.child) > part) {
      return slot.child;
    }
  }
  return -1;
}

}  // namespace

int8_t RemoveSelectedPart() {
  Weapon& weapon = playerWeapon;
  if (weapon.selectedPart == 0) return 0;
  if (weapon.selectedPart >= weapon.parts.size()) return 0;
  uint32_t c = weapon.selectedPart;
  for (;;) {
    // Down to a leaf through the lowest-indexed occupied slots.
    for (int32_t child = FirstChild(weapon, c); child != -1; child = FirstChild(weapon, c)) {
      c = static_cast<uint32_t>(child);
    }
    const uint32_t p = weapon.parts[c].parentIndex;
    const uint32_t parentSlot = weapon.parts[c].parentSlot;
    if (p < weapon.parts.size() && parentSlot < weapon.parts[p].slots.size()) {
      weapon.parts[p].slots[parentSlot].child = -1;
    }
    const uint32_t r = c;
    weapon.parts.erase(weapon.parts.begin() + r);
    FixIndicesAfterErase(weapon, r);
    for (int channel = 0; channel < kChannelCount; ++channel) {
      // Rebound from its first emitter of the channel's own type: one put on the button by hand
      // keeps its own type out of the channel's.
      for (uint8_t e : weapon.channelEmitters[channel]) {
        if (weapon.parts[e].fireButton != kFireButtonByType) continue;
        BindChannel(static_cast<uint8_t>(channel), e);
        break;
      }
    }
    if (r == weapon.selectedPart) return static_cast<int8_t>(p);
    c = p;
  }
}

void SelectPart(uint32_t partIndex, int32_t slotIndex) {
  Weapon& weapon = playerWeapon;
  if (partIndex >= weapon.parts.size()) return;
  WeaponPart& part = weapon.parts[partIndex];
  if (slotIndex != -1 && part.slots.empty()) return;

  SlotChoice.freeSlots.clear();
  if (part.kind != PartEmitter) {
    // The list holds 8-bit slot numbers and the cursor is a signed 8-bit position: a part with
    // more slots than that offers only the first ones.
    for (size_t k = 0; k < part.slots.size() && k <= 255; ++k) {
      if (SlotChoice.freeSlots.size() == kMaxFreeSlots) break;
      if (part.slots[k].child == -1) SlotChoice.freeSlots.push_back(static_cast<uint8_t>(k));
    }
  }

  for (WeaponPart& other : weapon.parts) other.selected = false;
  part.selected = true;
  weapon.selectedPart = partIndex;
  weapon.markersValid = false;

  if (slotIndex != -1) {
    for (AttachSlot& slot : part.slots) slot.chosen = false;
    if (slotIndex >= 0 && static_cast<size_t>(slotIndex) < part.slots.size()) {
      part.slots[static_cast<size_t>(slotIndex)].chosen = true;
    }
  }

  if (SlotChoice.freeSlots.empty()) {
    SlotChoice.freeSlotCursor = 0;
  } else {
    const int length = static_cast<int>(SlotChoice.freeSlots.size());
    int cursor = SlotChoice.freeSlotCursor;
    while (cursor < 0) cursor += length;
    while (cursor >= length) cursor -= length;
    SlotChoice.freeSlotCursor = static_cast<int8_t>(cursor);
  }
}

namespace {

// The emitters put on a button by hand join its channel's list and leave every other; a channel
// that holds only such emitters takes its interval from the first of them.
void ApplyFireButtons(Weapon& weapon) {
  for (size_t c = 0; c < kChannelCount; ++c) {
    std::vector<uint8_t>& list = weapon.channelEmitters[c];
    // Out go barrels put on another button, and those that came back to their type from this
    // button when the channel is of another type.
    std::erase_if(list, [&](uint8_t e) {
      if (e >= weapon.parts.size()) return false;
      const WeaponPart& part = weapon.parts[e];
      if (part.fireButton == kFireButtonByType) return part.emitterType != weapon.channelType[c];
      return part.fireButton != static_cast<int8_t>(c);
    });
    bool byType = false;
    for (uint8_t e : list)
      if (e < weapon.parts.size() && weapon.parts[e].fireButton == kFireButtonByType) byType = true;
    for (size_t i = 0; i < weapon.parts.size(); ++i) {
      const WeaponPart& part = weapon.parts[i];
      if (part.kind != PartEmitter || part.fireButton != static_cast<int8_t>(c)) continue;
      if (std::find(list.begin(), list.end(), static_cast<uint8_t>(i)) == list.end())
        list.push_back(static_cast<uint8_t>(i));
    }
    std::sort(list.begin(), list.end());
    if (!byType) {
      for (uint8_t e : list) {
        weapon.interval[c] = static_cast<float>(weapon.parts[e].fireInterval);
        break;
      }
    }
  }
}

}  // namespace

bool BindChannel(uint8_t channel, uint32_t emitterIndex) {
  Weapon& weapon = playerWeapon;
  if (channel >= kChannelCount) return false;
  if (emitterIndex >= weapon.parts.size()) return false;
  weapon.channelEmitters[channel].clear();
  weapon.channelSources[channel].clear();
  const WeaponPart& bound = weapon.parts[emitterIndex];
  weapon.interval[channel] = static_cast<float>(bound.fireInterval);
  const int32_t type = bound.emitterType;
  weapon.channelType[channel] = type;
  for (size_t i = 0; i < weapon.parts.size(); ++i) {
    WeaponPart& part = weapon.parts[i];
    if (part.kind == PartEmitter && part.emitterType == type &&
        part.fireButton == kFireButtonByType) {
      weapon.channelEmitters[channel].push_back(static_cast<uint8_t>(i));
      part.enabled = true;
    } else if (part.kind == PartSource && part.supplyType == type) {
      weapon.channelSources[channel].push_back(static_cast<uint8_t>(i));
    }
  }
  ApplyFireButtons(weapon);
  return true;
}

void SetFireButton(uint32_t partIndex, int8_t button) {
  Weapon& weapon = playerWeapon;
  if (partIndex >= weapon.parts.size() || weapon.parts[partIndex].kind != PartEmitter) return;
  if (button < kFireButtonByType || button >= kChannelCount) return;
  WeaponPart& part = weapon.parts[partIndex];
  const int8_t was = part.fireButton;
  part.fireButton = button;
  // Put on a button, it is switched on, as binding a channel switches its barrels on.
  if (button >= 0) part.enabled = true;
  if (button == kFireButtonByType && was != kFireButtonByType) {
    // Back with its type: it joins the channel of its type as the workshop's enabling does.
    for (uint8_t c = 0; c < kChannelCount; ++c) {
      if (weapon.channelType[c] == part.emitterType) {
        BindChannel(c, partIndex);
        return;
      }
    }
  }
  ApplyFireButtons(weapon);
}

int8_t FiringButtonOf(const Weapon& weapon, uint32_t partIndex) {
  for (int8_t c = 0; c < kChannelCount; ++c) {
    for (uint8_t e : weapon.channelEmitters[static_cast<size_t>(c)])
      if (e == partIndex) return c;
  }
  return kFireButtonNone;
}

Matrix PartChainMatrix(const Weapon& weapon, uint32_t partIndex) {
  Matrix m = MatrixIdentity();
  uint32_t j = partIndex;
  while (j < weapon.parts.size() && !weapon.parts[j].isRoot) {
    const uint32_t q = weapon.parts[j].parentIndex;
    const uint32_t slot = weapon.parts[j].parentSlot;
    // Parents always come before their children; anything else is a broken tree, not a loop.
    if (q >= j || slot >= weapon.parts[q].slots.size()) break;
    m = m * weapon.parts[q].slots[slot].transform;
    j = q;
  }
  return m;
}

Matrix PartWorldMatrix(const Weapon& weapon, uint32_t partIndex) {
  return PartChainMatrix(weapon, partIndex) * weapon.world;
}

Matrix PartWorldMatrix(uint32_t partIndex) {
  return PartWorldMatrix(playerWeapon, partIndex);
}

float CooldownTicks(float interval, float frameMs) {
  // The cooldown counts frames (one tick a frame, taken by the weapon's drawing). At the
  // reference 16 ms frame an interval of 5 is 8 ticks, 128 ms between shots; giving the ticks as
  // interval x the frame's milliseconds / 10 would also make them longer as the frames are, so
  // the time between shots would grow with the square of the frame time. Each interval unit is
  // 25.6 ms at any steady frame rate instead (128 / 5, formed so that 5 gives exactly 128).
  return interval * 128.0f / 5.0f / std::max(frameMs, 0.1f);
}

float FramesPerShot(float interval, float frameMs) {
  return std::max(CooldownTicks(interval, frameMs), 1.0f);
}

float FiringsPerSecond(float interval, float frameMs) {
  if (!(frameMs > 0)) return 0;
  return 1000.0f / (FramesPerShot(interval, frameMs) * frameMs);
}

int32_t ChannelSource(const Weapon& weapon, uint8_t channel) {
  if (channel >= kChannelCount) return -1;
  for (uint8_t s : weapon.channelSources[channel])
    if (s != 0) return s < weapon.parts.size() ? s : -1;
  return -1;
}

int32_t EmitterShotType(const Weapon& weapon, uint8_t channel, const WeaponPart& part) {
  if (part.fireButton != kFireButtonByType || channel >= kChannelCount) return part.emitterType;
  return weapon.channelType[channel];
}
