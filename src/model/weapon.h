// The weapon: a tree of parts with attachment slots and three firing channels.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/maths.h"
#include "state/content.h"
#include "state/fields.h"

// What a part is, as far as the channels and the workshop care.
enum PartKind : uint8_t {
  PartSource = 0,   // magazine, reactor, tank: feeds a shot type, holds ammunition
  PartBody = 1,     // the root and the bodies
  PartEmitter = 2,  // barrels and the coil: fires a shot type; slot 0 is its muzzle
  PartKick = 3,
  PartScope = 4,
};

// One attachment point of a part.
struct AttachSlot {
  // A point in the child's frame times this gives the point in the owning part's frame.
  Matrix transform = MatrixIdentity();
  bool chosen = false;  // the slot the next AddPart uses (on the selected part)
  int32_t child = -1;   // index in Weapon::parts of the part hanging here; -1 = free
};

// A part of the weapon. Copied by value (the slot list is copied deeply).
struct WeaponPart {
  PartKind kind = PartSource;
  bool isRoot = false;
  bool markA = false;
  bool markB = false;
  bool enabled = false;  // an emitter fires only while set
  bool markC = false;
  uint32_t subset = 0;  // subset of the weapon-parts mesh that draws and picks this part
  uint32_t partId = 0;
  std::vector<AttachSlot> slots;
  uint32_t parentSlot = 0;   // slot of the parent this part hangs on
  uint32_t parentIndex = 0;  // index of the parent in Weapon::parts (0 for the root)
  int32_t supplyType = 0;    // source: the shot type it feeds
  int32_t emitterType = 0;   // emitter: the shot type it fires
  int8_t fireInterval = 0;   // emitter: cooldown length given to a channel bound to it
  uint8_t markD = 0;
  uint32_t spareA = 0;
  uint32_t spareB = 0;
  int32_t ammo = 0;  // source: rounds left; -1 = unlimited
  int32_t ammoLimit = 0;
  bool selected = false;
  bool hoverMark = false;
  Vec3 worldPos;  // origin in world space, rewritten by every drawing of the weapon
  // Emitter: the mouse button (firing channel 0..2) it fires with, kFireButtonNone, or
  // kFireButtonByType: the channel whose shot type it shares, as BindChannel finds it.
  int8_t fireButton = -2;
};
inline constexpr int8_t kFireButtonByType = -2, kFireButtonNone = -1;

// What a slot marker shows; its number is also the index of its icon.
enum MarkerCode : int32_t {
  MarkerTaken = 0,   // a slot that holds a part, or the selected part's own origin
  MarkerMuzzle = 2,  // a free slot of an emitter
  MarkerFree = 3,    // a free slot of any other part
};

// A slot marker of the workshop: a world point and its MarkerCode, kept as a float.
struct SlotMarker {
  float x = 0, y = 0, z = 0, code = 0;
};

constexpr int kChannelCount = 3;
// Part indices are kept in 8-bit lists and walked as signed 8-bit values.
constexpr size_t kMaxWeaponParts = 127;
// freeSlotCursor is a signed 8-bit position, so at most 127 free slots are offered.
constexpr size_t kMaxFreeSlots = 127;
// The most attachment slots a part may have in a save.
constexpr size_t kMaxSlotsPerPart = 127;

struct Weapon {
  float farDistance = 0;
  int8_t hoverA = 0;          // hover-pick slot A: part under the mouse, -1 = none
  int8_t hoverB = 0;          // hover-pick slot B
  bool hoverPhase = false;    // true: this frame writes hoverA and highlights from hoverB
  bool markersValid = false;  // markers belong to the current selection
  std::array<std::vector<uint8_t>, kChannelCount> channelEmitters;  // ascending part indices
  std::array<std::vector<uint8_t>, kChannelCount> channelSources;
  std::array<int32_t, kChannelCount> channelType = {0, 0, 0};
  uint32_t selectedPart = 0;
  std::array<float, kChannelCount> cooldown = {0, 0, 0};  // ticks left before firing again
  std::array<float, kChannelCount> interval = {0, 0, 0};  // cooldown length per channel
  std::vector<WeaponPart> parts;                          // index 0 is the root
  std::vector<SlotMarker> markers;
  Matrix world;  // places the whole weapon; stored by every drawing
};

// The player's one weapon.
extern Weapon playerWeapon;

// The free slots of the selected part that the workshop offers, and the one it offers next.
struct SlotChoiceData {
  // Free slots of the selected part, ascending; always empty for an emitter. Rebuilt by
  // SelectPart.
  std::vector<uint8_t> freeSlots;
  // Position in freeSlots of the slot offered for the next part.
  int8_t freeSlotCursor = 0;
};

extern SlotChoiceData SlotChoice;

// The save's field lists (state/fields.h). A slot and a part are saved whole; the player's
// weapon keeps its parts, channels and selection under "weapon", while the drawing rebuilds the
// markers, the hover pick and the placement.
template <class Visitor>
void VisitFields(AttachSlot& r, Visitor&& v) {
  auto& [transform, chosen, child] = r;
  v("transform", transform);
  v("chosen", chosen);
  v("child", child, fields::Within{-1, kMaxWeaponParts - 1});
}

template <class Visitor>
void VisitFields(WeaponPart& r, Visitor&& v) {
  auto& [kind, isRoot, markA, markB, enabled, markC, subset, partId, slots, parentSlot, parentIndex,
         supplyType, emitterType, fireInterval, markD, spareA, spareB, ammo, ammoLimit, selected,
         hoverMark, worldPos, fireButton] = r;
  v("kind", kind, fields::Within{PartSource, PartScope});
  v("isRoot", isRoot);
  v("markA", markA);
  v("markB", markB);
  v("enabled", enabled);
  v("markC", markC);
  v("subset", subset, fields::Within{0, kWeaponPartSubsets - 1});
  v("partId", partId);
  v("slots", slots, fields::Entries{0, kMaxSlotsPerPart});
  v("parentSlot", parentSlot);
  v("parentIndex", parentIndex);
  v("supplyType", supplyType, fields::ShotTypeIndex{});
  v("emitterType", emitterType, fields::ShotTypeIndex{});
  v("fireInterval", fireInterval);
  v("markD", markD);
  v("spareA", spareA);
  v("spareB", spareB);
  // -1 (unlimited) or the rounds left, which firing only lowers.
  v("ammo", ammo, fields::Within{-1, INT32_MAX});
  v("ammoLimit", ammoLimit, fields::Within{-1, INT32_MAX});
  v("selected", selected);
  v("hoverMark", hoverMark);
  v("worldPos", worldPos);
  v("fireButton", fireButton, fields::Optional<int8_t>{kFireButtonByType},
    fields::Within{kFireButtonByType, kChannelCount - 1});
}

template <class Visitor>
void VisitFields(Weapon& r, Visitor&& v) {
  auto& [farDistance, hoverA, hoverB, hoverPhase, markersValid, channelEmitters, channelSources,
         channelType, selectedPart, cooldown, interval, parts, markers, world] = r;
  auto weapon = v.Nest("weapon");
  v("farDistance", farDistance);
  v("selectedPart", selectedPart);
  for (size_t c = 0; c < kChannelCount; ++c) {
    auto channel = v.Row("channels", c, kChannelCount);
    v("type", channelType[c], fields::ShotTypeIndex{});
    v("interval", interval[c]);
    v("cooldown", cooldown[c]);
    v("emitters", channelEmitters[c], fields::Entries{0, kMaxWeaponParts},
      fields::Within{0, kMaxWeaponParts - 1});
    v("sources", channelSources[c], fields::Entries{0, kMaxWeaponParts},
      fields::Within{0, kMaxWeaponParts - 1});
  }
  v("parts", parts, fields::Entries{1, kMaxWeaponParts});
  v.NotSaved(hoverA, hoverB, hoverPhase, markersValid, markers, world);
}

// Saved with the workshop's own fields (screens/workshop.h); the free slots are rebuilt from the
// selection.
template <class Visitor>
void VisitFields(SlotChoiceData& r, Visitor&& v) {
  auto& [freeSlots, freeSlotCursor] = r;
  {
    auto workshop = v.Nest("workshop");
    v("freeSlotCursor", freeSlotCursor);
  }
  v.NotSaved(freeSlots);
}

// A slot as part definitions pass it: not chosen, free.
AttachSlot MakeSlot(const Matrix& transform);

// The fields a part definition gives, by name; those not named are false or 0, no slots.
struct PartFields {
  PartKind kind = PartSource;
  bool isRoot = false;
  bool markA = false;
  bool markB = false;
  bool enabled = false;
  bool markC = false;
  uint32_t subset = 0;
  uint32_t partId = 0;
  int32_t supplyType = 0;
  int32_t emitterType = 0;
  int32_t ammo = 0;
  int32_t ammoLimit = 0;
  int8_t fireInterval = 0;
  std::vector<AttachSlot> slots = {};
};

// A new part with the definition's fields; it hangs nowhere yet, is not selected and sits at
// the origin.
WeaponPart MakePart(PartFields fields);

// The operations below work on playerWeapon and SlotChoice.

// Puts the root into the empty weapon.
void InstallRoot(WeaponPart root);
// Attaches a copy of part at the chosen free slot of the selected part, turned by
// rotationSteps x pi/16 about the slot's Y axis. Does nothing without such a slot, or when the
// weapon already holds kMaxWeaponParts parts.
void AddPart(WeaponPart part, float rotationSteps);
// Removes the selected part with everything below it; returns the index to select next (the
// removed part's parent), or 0 with nothing changed when the root is selected.
int8_t RemoveSelectedPart();
// Selects partIndex and rebuilds freeSlots; a slotIndex other than -1 becomes the chosen slot.
void SelectPart(uint32_t partIndex, int32_t slotIndex);
// Binds channel 0..2 to the shot type of the part at emitterIndex and rebuilds its lists.
bool BindChannel(uint8_t channel, uint32_t emitterIndex);
// Puts the emitter at partIndex on a mouse button (channel 0..2), on none, or back to its shot
// type's channel (kFireButtonByType), and rebuilds the channels' emitter lists. Put on a button
// it is enabled. It fires its own shot type there, from the channel's first source and cooldown.
void SetFireButton(uint32_t partIndex, int8_t button);
// The button an emitter fires with now: its channel (0..2) or kFireButtonNone.
int8_t FiringButtonOf(const Weapon& weapon, uint32_t partIndex);
// The slot transforms from the part's frame up to the root's, without the weapon's placement.
Matrix PartChainMatrix(const Weapon& weapon, uint32_t partIndex);
// Part frame to world space (includes the weapon's world matrix).
Matrix PartWorldMatrix(uint32_t partIndex);
// The same for any weapon (the drawing of the carousel's weapon uses it).
Matrix PartWorldMatrix(const Weapon& weapon, uint32_t partIndex);

// The firing cadence, one rule for the firing and the workshop's figures. The cooldown a channel
// of this interval gets when it fires with frames of this duration, in frames (ticks): interval x
// 25.6 ms, so 8 for an interval of 5 at 16 ms; frames under 0.1 ms count as 0.1 ms.
float CooldownTicks(float interval, float frameMs);
// Frames from one firing of a held button to the next, on average, at a steady frame duration:
// the weapon's drawing takes a tick a frame, the channel fires in the first frame that brings the
// cooldown to 0 or below and carries what it came late into the next cooldown, so the firings
// keep the cooldown's length on average; at most once a frame.
float FramesPerShot(float interval, float frameMs);
// Times a second a held button fires its channel at a steady frame duration.
float FiringsPerSecond(float interval, float frameMs);
// The source a channel draws its ammunition from: the first of its sources that is not the root;
// -1 when it has none.
int32_t ChannelSource(const Weapon& weapon, uint8_t channel);
// The shot type the emitter fires on the channel: the channel's, or its own when it was put on
// that button by hand.
int32_t EmitterShotType(const Weapon& weapon, uint8_t channel, const WeaponPart& part);
