#include "saves/save_game.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "firing/shots.h"
#include "model/chest.h"
#include "model/inventory.h"
#include "platform/files.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"

const char* const kSavePath = ".\\Saves\\save.json";
const char* const kSaveFormatName = "cinder-hollow-save";

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// --- Text: the game's strings are Windows-1252 bytes; the document holds UTF-8. ---

// Code points of the bytes 0x80..0x9F; the five bytes Windows-1252 leaves undefined stand for the
// control characters of the same number, so every byte has exactly one character.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string GameTextToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    AppendUtf8(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b, &out);
  }
  return out;
}

// The byte of a character, or -1 when the game has no byte for it.
int GameByte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return 0x80 + i;
  return -1;
}

// --- Writing. ---

OrderedJson Vec3Json(const Vec3& v) {
  return OrderedJson::array({v.x, v.y, v.z});
}

OrderedJson MatrixJson(const Matrix& m) {
  OrderedJson a = OrderedJson::array();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a.push_back(m.m[r][c]);
  return a;
}

OrderedJson PartJson(const WeaponPart& p) {
  OrderedJson slots = OrderedJson::array();
  for (const AttachSlot& s : p.slots) {
    slots.push_back(
        {{"transform", MatrixJson(s.transform)}, {"chosen", s.chosen}, {"child", s.child}});
  }
  return {{"kind", p.kind},
          {"isRoot", p.isRoot},
          {"markA", p.markA},
          {"markB", p.markB},
          {"enabled", p.enabled},
          {"markC", p.markC},
          {"subset", p.subset},
          {"partId", p.partId},
          {"slots", std::move(slots)},
          {"parentSlot", p.parentSlot},
          {"parentIndex", p.parentIndex},
          {"supplyType", p.supplyType},
          {"emitterType", p.emitterType},
          {"fireInterval", p.fireInterval},
          {"markD", p.markD},
          {"spareA", p.spareA},
          {"spareB", p.spareB},
          {"ammo", p.ammo},
          {"ammoLimit", p.ammoLimit},
          {"selected", p.selected},
          {"hoverMark", p.hoverMark},
          {"worldPos", Vec3Json(p.worldPos)}};
}

OrderedJson ItemJson(const Item& item) {
  return {{"kind", item.kind},
          {"value", item.value},
          {"name", GameTextToUtf8(item.name)},
          {"description", GameTextToUtf8(item.description)},
          {"rarity", item.rarity},
          {"count", item.count},
          {"selected", item.selected},
          {"isFree", item.isFree},
          {"part", PartJson(item.part)},
          {"weapon", item.weapon != nullptr},
          {"modelSubset", item.modelSubset}};
}

OrderedJson SlotsJson(const std::vector<Item>& slots) {
  OrderedJson a = OrderedJson::array();
  for (const Item& item : slots) a.push_back(ItemJson(item));
  return a;
}

OrderedJson WeaponJson(const Weapon& w) {
  OrderedJson channels = OrderedJson::array();
  for (int c = 0; c < kChannelCount; ++c) {
    channels.push_back({{"type", w.channelType[c]},
                        {"interval", w.interval[c]},
                        {"cooldown", w.cooldown[c]},
                        {"emitters", w.channelEmitters[c]},
                        {"sources", w.channelSources[c]}});
  }
  OrderedJson parts = OrderedJson::array();
  for (const WeaponPart& p : w.parts) parts.push_back(PartJson(p));
  return {{"farDistance", w.farDistance},
          {"selectedPart", w.selectedPart},
          {"channels", std::move(channels)},
          {"parts", std::move(parts)}};
}

// --- Reading: every value is looked up through a Node that knows its place in the document, so
// the first fault found names its field. After a fault every further read gives a default. ---

struct ReadContext {
  std::string problem;
  bool Fail(const std::string& path, const std::string& what) {
    if (problem.empty()) problem = path + ": " + what;
    return false;
  }
};

class Node {
 public:
  Node(const Json* json, std::string path, ReadContext* ctx)
      : json_(json), path_(std::move(path)), ctx_(ctx) {}

  const std::string& path() const { return path_; }

  Node operator[](const char* key) const {
    const std::string path = path_.empty() ? key : path_ + "." + key;
    if (!json_) return {nullptr, path, ctx_};
    if (!json_->is_object()) {
      ctx_->Fail(path_.empty() ? "the document" : path_, "is not an object");
      return {nullptr, path, ctx_};
    }
    auto it = json_->find(key);
    if (it == json_->end()) {
      ctx_->Fail(path, "is missing");
      return {nullptr, path, ctx_};
    }
    return {&*it, path, ctx_};
  }

  // The number of entries of a list, which must lie within min..max (0 after a fault).
  size_t List(size_t min, size_t max) const {
    if (!json_) return 0;
    if (!json_->is_array()) return ctx_->Fail(path_, "is not a list"), 0;
    const size_t n = json_->size();
    if (n < min || n > max) {
      ctx_->Fail(path_, min == max
                            ? "has " + std::to_string(n) + " entries, not " + std::to_string(min)
                            : "has " + std::to_string(n) + " entries, not " + std::to_string(min) +
                                  " to " + std::to_string(max));
      return 0;
    }
    return n;
  }

  // An entry of a list that List() has measured (none otherwise).
  Node operator[](size_t i) const {
    const bool has = json_ && json_->is_array() && i < json_->size();
    return {has ? &(*json_)[i] : nullptr, path_ + "[" + std::to_string(i) + "]", ctx_};
  }

  int64_t Int(int64_t lo, int64_t hi) const {
    if (!json_) return 0;
    int64_t v = 0;
    if (json_->is_number_unsigned()) {
      const uint64_t u = json_->get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return Range(json_->dump(), lo, hi);
      v = static_cast<int64_t>(u);
    } else if (json_->is_number_integer()) {
      v = json_->get<int64_t>();
    } else {
      ctx_->Fail(path_, "is not a whole number");
      return 0;
    }
    if (v < lo || v > hi) return Range(std::to_string(v), lo, hi);
    return v;
  }

  template <typename T>
  T IntOf() const {
    return static_cast<T>(
        Int(std::numeric_limits<T>::min(), static_cast<int64_t>(std::numeric_limits<T>::max())));
  }

  float Float() const {
    if (!json_) return 0;
    if (!json_->is_number()) return ctx_->Fail(path_, "is not a number"), 0.0f;
    const double d = json_->get<double>();
    const auto f = static_cast<float>(d);
    if (!std::isfinite(d) || !std::isfinite(f))
      return ctx_->Fail(path_, "is not a finite number the game can hold"), 0.0f;
    return f;
  }

  float FloatIn(float lo, float hi) const {
    const float f = Float();
    if (json_ && ctx_->problem.empty() && !(f >= lo && f <= hi)) {
      char range[64];
      std::snprintf(range, sizeof range, " is not within %.9g to %.9g", lo, hi);
      ctx_->Fail(path_, json_->dump() + range);
    }
    return f;
  }

  bool Bool() const {
    if (!json_) return false;
    if (!json_->is_boolean()) return ctx_->Fail(path_, "is not true or false"), false;
    return json_->get<bool>();
  }

  std::string Text() const {
    if (!json_) return {};
    if (!json_->is_string()) return ctx_->Fail(path_, "is not a text"), std::string();
    // The parser has checked that the text is well-formed UTF-8.
    const std::string& utf8 = json_->get_ref<const std::string&>();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 7);
      for (int k = 1; k < length && i + k < utf8.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      const int byte = GameByte(c);
      if (byte < 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
        ctx_->Fail(path_,
                   std::string("holds the character ") + hex + ", which the game cannot show");
        return {};
      }
      out.push_back(static_cast<char>(byte));
      i += static_cast<size_t>(length);
    }
    return out;
  }

  Vec3 Vector() const {
    Vec3 v;
    if (List(3, 3) == 3) v = {(*this)[size_t{0}].Float(), (*this)[1].Float(), (*this)[2].Float()};
    return v;
  }

  Matrix MatrixValue() const {
    Matrix m = MatrixIdentity();
    if (List(16, 16) != 16) return m;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] = (*this)[static_cast<size_t>(r * 4 + c)].Float();
    return m;
  }

  bool Fail(const std::string& what) const { return ctx_->Fail(path_, what); }

 private:
  int64_t Range(const std::string& value, int64_t lo, int64_t hi) const {
    ctx_->Fail(path_, value + " is not within " + std::to_string(lo) + " to " + std::to_string(hi));
    return 0;
  }

  const Json* json_;
  std::string path_;
  ReadContext* ctx_;
};

constexpr size_t kMaxSlotsPerPart = 127;
constexpr int32_t kItemKinds[] = {KindNone, KindMoney,  KindWeapon,
                                  KindPart, KindWrench, KindPickaxe};

WeaponPart ReadPart(const Node& n) {
  WeaponPart p;
  p.kind = static_cast<PartKind>(n["kind"].Int(PartSource, PartScope));
  p.isRoot = n["isRoot"].Bool();
  p.markA = n["markA"].Bool();
  p.markB = n["markB"].Bool();
  p.enabled = n["enabled"].Bool();
  p.markC = n["markC"].Bool();
  p.subset = static_cast<uint32_t>(n["subset"].Int(0, kWeaponPartSubsets - 1));
  p.partId = n["partId"].IntOf<uint32_t>();
  const Node slots = n["slots"];
  const size_t slotCount = slots.List(0, kMaxSlotsPerPart);
  for (size_t s = 0; s < slotCount; ++s) {
    const Node slot = slots[s];
    AttachSlot a;
    a.transform = slot["transform"].MatrixValue();
    a.chosen = slot["chosen"].Bool();
    a.child = static_cast<int32_t>(slot["child"].Int(-1, kMaxWeaponParts - 1));
    p.slots.push_back(a);
  }
  p.parentSlot = n["parentSlot"].IntOf<uint32_t>();
  p.parentIndex = n["parentIndex"].IntOf<uint32_t>();
  const int64_t lastShotType = static_cast<int64_t>(shotTypes.size()) - 1;
  p.supplyType = static_cast<int32_t>(n["supplyType"].Int(0, lastShotType));
  p.emitterType = static_cast<int32_t>(n["emitterType"].Int(0, lastShotType));
  p.fireInterval = n["fireInterval"].IntOf<int8_t>();
  p.markD = n["markD"].IntOf<uint8_t>();
  p.spareA = n["spareA"].IntOf<uint32_t>();
  p.spareB = n["spareB"].IntOf<uint32_t>();
  p.ammo = n["ammo"].IntOf<int32_t>();
  p.ammoLimit = n["ammoLimit"].IntOf<int32_t>();
  p.selected = n["selected"].Bool();
  p.hoverMark = n["hoverMark"].Bool();
  p.worldPos = n["worldPos"].Vector();
  return p;
}

Item ReadItem(const Node& n) {
  Item item;
  const Node kind = n["kind"];
  item.kind = kind.IntOf<int32_t>();
  bool known = false;
  for (int32_t k : kItemKinds) known = known || item.kind == k;
  if (!known) kind.Fail(std::to_string(item.kind) + " is not an item kind");
  item.value = n["value"].IntOf<int32_t>();
  item.name = n["name"].Text();
  item.description = n["description"].Text();
  item.rarity = static_cast<uint8_t>(n["rarity"].Int(0, 7));
  item.count = n["count"].IntOf<int32_t>();
  item.selected = n["selected"].Bool();
  item.isFree = n["isFree"].Bool();
  const Node part = n["part"];
  item.part = ReadPart(part);
  // The part an item carries is copied into the weapon as it is, so it hangs on nothing.
  for (size_t s = 0; s < item.part.slots.size(); ++s) {
    if (item.part.slots[s].child != -1)
      part["slots"][s]["child"].Fail("an item's part holds no other part");
  }
  item.weapon = n["weapon"].Bool() ? &playerWeapon : nullptr;
  item.modelSubset = static_cast<uint32_t>(n["modelSubset"].Int(0, kToolSubsets - 1));
  return item;
}

// An inventory's slots with their counts: items first, usedSlots matching, one selection at most.
std::vector<Item> ReadSlots(const Node& inventory, size_t slotCount, int32_t* usedSlots) {
  const Node slots = inventory["slots"];
  std::vector<Item> out;
  const size_t n = slots.List(slotCount, slotCount);
  int32_t used = 0, selected = 0;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(ReadItem(slots[i]));
    const Item& item = out.back();
    if (item.selected && ++selected > 1) slots[i]["selected"].Fail("a second selected slot");
    if (item.isFree) continue;
    if (used != static_cast<int32_t>(i)) slots[i]["isFree"].Fail("an item after a free slot");
    ++used;
  }
  const Node usedNode = inventory["usedSlots"];
  *usedSlots = static_cast<int32_t>(usedNode.Int(0, static_cast<int64_t>(slotCount)));
  if (n == slotCount && *usedSlots != used)
    usedNode.Fail(std::to_string(*usedSlots) + ", but " + std::to_string(used) +
                  " slots hold an item");
  return out;
}

void ReadWeapon(const Node& n, Weapon* w) {
  w->farDistance = n["farDistance"].Float();
  const Node selected = n["selectedPart"];
  w->selectedPart = selected.IntOf<uint32_t>();
  const Node channels = n["channels"];
  const size_t channelCount = channels.List(kChannelCount, kChannelCount);
  const int64_t lastShotType = static_cast<int64_t>(shotTypes.size()) - 1;
  for (size_t c = 0; c < channelCount; ++c) {
    const Node ch = channels[c];
    w->channelType[c] = static_cast<int32_t>(ch["type"].Int(0, lastShotType));
    w->interval[c] = ch["interval"].Float();
    w->cooldown[c] = ch["cooldown"].Float();
    for (int list = 0; list < 2; ++list) {
      const Node entries = ch[list == 0 ? "emitters" : "sources"];
      std::vector<uint8_t>& out = list == 0 ? w->channelEmitters[c] : w->channelSources[c];
      const size_t k = entries.List(0, kMaxWeaponParts);
      for (size_t e = 0; e < k; ++e)
        out.push_back(static_cast<uint8_t>(entries[e].Int(0, kMaxWeaponParts - 1)));
    }
  }
  const Node parts = n["parts"];
  const size_t partCount = parts.List(1, kMaxWeaponParts);
  for (size_t i = 0; i < partCount; ++i) w->parts.push_back(ReadPart(parts[i]));
  if (!partCount) return;

  // The tree: the root first and only there, every part on a slot of an earlier part, and every
  // occupied slot leading back to the part that names it.
  const auto count = static_cast<int64_t>(w->parts.size());
  for (int64_t i = 0; i < count; ++i) {
    const WeaponPart& p = w->parts[static_cast<size_t>(i)];
    const Node pn = parts[static_cast<size_t>(i)];
    if (p.isRoot != (i == 0))
      pn["isRoot"].Fail(i == 0 ? "the first part must be the root"
                               : "only the first part may be the root");
    if (i > 0) {
      if (static_cast<int64_t>(p.parentIndex) >= i) {
        pn["parentIndex"].Fail(std::to_string(p.parentIndex) + " is not an earlier part");
        continue;
      }
      const WeaponPart& parent = w->parts[p.parentIndex];
      if (p.parentSlot >= parent.slots.size()) {
        pn["parentSlot"].Fail(std::to_string(p.parentSlot) + " is not a slot of part " +
                              std::to_string(p.parentIndex));
      } else if (parent.slots[p.parentSlot].child != i) {
        pn["parentSlot"].Fail("slot " + std::to_string(p.parentSlot) + " of part " +
                              std::to_string(p.parentIndex) + " holds another part");
      }
    }
  }
  for (int64_t i = 0; i < count; ++i) {
    const WeaponPart& p = w->parts[static_cast<size_t>(i)];
    const Node pn = parts[static_cast<size_t>(i)];
    for (size_t s = 0; s < p.slots.size(); ++s) {
      const int32_t child = p.slots[s].child;
      if (child == -1) continue;
      const Node cn = pn["slots"][s]["child"];
      if (child <= i || child >= count) {
        cn.Fail(std::to_string(child) + " is not a later part");
      } else {
        const WeaponPart& c = w->parts[static_cast<size_t>(child)];
        if (c.parentIndex != static_cast<uint32_t>(i) || c.parentSlot != s)
          cn.Fail("part " + std::to_string(child) + " hangs elsewhere");
      }
    }
  }
  if (w->selectedPart >= w->parts.size()) {
    selected.Fail(std::to_string(w->selectedPart) + " is not a part");
  } else {
    for (size_t i = 0; i < w->parts.size(); ++i) {
      if (w->parts[i].selected != (i == w->selectedPart))
        parts[i]["selected"].Fail(w->parts[i].selected ? "a part other than selectedPart"
                                                       : "selectedPart is not selected");
    }
  }
  // Channel lists: ascending part indices of emitters (sources) of the channel's shot type.
  for (size_t c = 0; c < channelCount; ++c) {
    for (int list = 0; list < 2; ++list) {
      const std::vector<uint8_t>& entries =
          list == 0 ? w->channelEmitters[c] : w->channelSources[c];
      const Node en = channels[c][list == 0 ? "emitters" : "sources"];
      for (size_t k = 0; k < entries.size(); ++k) {
        const Node e = en[k];
        if (entries[k] >= count) {
          e.Fail(std::to_string(entries[k]) + " is not a part");
          continue;
        }
        if (k > 0 && entries[k - 1] >= entries[k]) e.Fail("the list is not ascending");
        const WeaponPart& p = w->parts[entries[k]];
        const bool fits = list == 0 ? p.kind == PartEmitter && p.emitterType == w->channelType[c]
                                    : p.kind == PartSource && p.supplyType == w->channelType[c];
        if (!fits)
          e.Fail("part " + std::to_string(entries[k]) + " is not " +
                 (list == 0 ? "an emitter" : "a source") + " of the channel's shot type");
      }
    }
  }
}

bool ReadDocument(const Json& doc, SavedGame* s, ReadContext* ctx) {
  const Node root(&doc, "", ctx);
  if (!doc.is_object()) return ctx->Fail("the document", "is not an object");
  const Node format = root["format"];
  if (format.Text() != kSaveFormatName && ctx->problem.empty())
    return format.Fail("not a Cinder Hollow save");
  const Node version = root["version"];
  const int64_t v = version.IntOf<int32_t>();
  if (ctx->problem.empty() && v != kSaveFormatVersion)
    return version.Fail("version " + std::to_string(v) + " is not the version " +
                        std::to_string(kSaveFormatVersion) + " this game reads");
  if (!ctx->problem.empty()) return false;

  s->gamePhase = static_cast<int32_t>(root["gamePhase"].Int(PhaseWorkshop, PhaseFiring));
  s->money = root["money"].IntOf<int32_t>();
  const Node player = root["player"];
  s->playerPosition = player["position"].Vector();
  s->playerHeading = player["heading"].Float();
  const Node camera = root["camera"];
  s->cameraYaw = camera["yaw"].Float();
  // The camera keeps the pitch strictly between straight down and straight up.
  s->cameraPitch =
      camera["pitch"].FloatIn(std::nextafter(0.0f, 1.0f), std::nextafter(maths::kPi, 0.0f));
  s->cameraZoom = camera["zoom"].FloatIn(kMinCameraZoom, kMaxCameraZoom);
  ReadWeapon(root["weapon"], &s->weapon);
  const Node workshop = root["workshop"];
  const Node selection = workshop["selection"];
  s->workshopSelection = selection.IntOf<int32_t>();
  if (ctx->problem.empty() && (s->workshopSelection < 0 ||
                               static_cast<size_t>(s->workshopSelection) >= s->weapon.parts.size()))
    selection.Fail(std::to_string(s->workshopSelection) + " is not a part");
  s->previewRotation = workshop["previewRotation"].Float();
  s->candidateCursor = workshop["candidateCursor"].IntOf<int8_t>();
  s->freeSlotCursor = workshop["freeSlotCursor"].IntOf<int8_t>();

  const Node inventory = root["playerInventory"];
  s->playerSlots = ReadSlots(inventory, kPlayerInventorySlots, &s->playerUsedSlots);
  const Node parts = inventory["partSlotIndices"];
  const size_t partCount = parts.List(0, kPlayerInventorySlots);
  for (size_t i = 0; i < partCount; ++i)
    s->partSlotIndices.push_back(static_cast<int32_t>(parts[i].Int(0, kPlayerInventorySlots - 1)));
  // The list names exactly the slots that hold weapon parts, in slot order.
  if (ctx->problem.empty()) {
    std::vector<int32_t> expected;
    for (size_t i = 0; i < s->playerSlots.size(); ++i)
      if (!s->playerSlots[i].isFree && s->playerSlots[i].kind == KindPart)
        expected.push_back(static_cast<int32_t>(i));
    if (expected != s->partSlotIndices) parts.Fail("does not name exactly the weapon-part slots");
  }
  s->chestSlots = ReadSlots(root["testChest"], kTestChestSlots, &s->chestUsedSlots);
  return ctx->problem.empty();
}

}  // namespace

std::string WriteSaveText() {
  OrderedJson doc;
  doc["format"] = kSaveFormatName;
  doc["version"] = kSaveFormatVersion;
  doc["gamePhase"] = GameState.gamePhase;
  doc["money"] = money;
  doc["player"] = {{"position", Vec3Json(playerPosition)}, {"heading", playerHeading}};
  doc["camera"] = {{"yaw", cameraYaw}, {"pitch", cameraPitch}, {"zoom", cameraZoom}};
  doc["weapon"] = WeaponJson(playerWeapon);
  doc["workshop"] = {{"selection", workshopSelection},
                     {"previewRotation", previewRotation},
                     {"candidateCursor", candidateCursor},
                     {"freeSlotCursor", freeSlotCursor}};
  doc["playerInventory"] = {{"usedSlots", PlayerInventory.usedSlots},
                            {"slots", SlotsJson(PlayerInventory.slots)},
                            {"partSlotIndices", partSlotIndices}};
  doc["testChest"] = {{"usedSlots", testChest.contents.usedSlots},
                      {"slots", SlotsJson(testChest.contents.slots)}};
  // Non-finite floats have no JSON form; they come out as null, which the reader refuses.
  return doc.dump() + "\n";
}

bool ReadSaveText(const std::string& text, SavedGame* out, std::string* problem) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    *problem = "broken JSON at byte " + std::to_string(e.byte);
    return false;
  } catch (const Json::exception&) {
    *problem = "broken JSON";
    return false;
  }
  ReadContext ctx;
  SavedGame saved;
  if (!ReadDocument(doc, &saved, &ctx)) {
    *problem = ctx.problem;
    return false;
  }
  *out = std::move(saved);
  return true;
}

void ApplySavedGame(const SavedGame& s) {
  Weapon& w = playerWeapon;
  w.farDistance = s.weapon.farDistance;
  w.channelEmitters = s.weapon.channelEmitters;
  w.channelSources = s.weapon.channelSources;
  w.channelType = s.weapon.channelType;
  w.cooldown = s.weapon.cooldown;
  w.interval = s.weapon.interval;
  w.parts = s.weapon.parts;
  w.selectedPart = s.weapon.selectedPart;
  // What the drawing rebuilds: the markers, the hover buffer (the weapon's placement is stored by
  // every drawing).
  w.markers.clear();
  w.markersValid = false;
  w.hoverA = w.hoverB = -1;
  freeSlotCursor = s.freeSlotCursor;
  SelectPart(w.selectedPart, -1);  // freeSlots, with the cursor wrapped into it

  workshopSelection = s.workshopSelection;
  previewRotation = s.previewRotation;
  candidateCursor = s.candidateCursor;

  PlayerInventory.slots = s.playerSlots;
  PlayerInventory.usedSlots = s.playerUsedSlots;
  PlayerInventory.layoutDirty = true;
  partSlotIndices = s.partSlotIndices;
  testChest.contents.slots = s.chestSlots;
  testChest.contents.usedSlots = s.chestUsedSlots;
  testChest.contents.layoutDirty = true;
  money = s.money;

  playerPosition = s.playerPosition;
  playerHeading = s.playerHeading;
  cameraYaw = s.cameraYaw;
  cameraPitch = s.cameraPitch;
  cameraZoom = s.cameraZoom;
  shots.clear();
  if (GameState.gamePhase != s.gamePhase) {
    EnterPhase(s.gamePhase);
  } else if (s.gamePhase == PhaseFiring) {
    PlaceFiringCamera();
  }
}

SaveOutcome SaveGame() {
  const std::string text = WriteSaveText();
  // What cannot be read back is not written: a save that would not load is no save.
  SavedGame check;
  std::string problem;
  if (!ReadSaveText(text, &check, &problem)) {
    std::fprintf(stderr, "%s: not saved: the game holds %s\n", PlatformPath(kSavePath).c_str(),
                 problem.c_str());
    return {SaveStatus::Failed, problem};
  }
  std::string error, warning;
  if (!WriteGameFileSafely(kSavePath, text, &error, &warning)) {
    std::fprintf(stderr, "%s: not saved: %s; the previous save and its backup are kept\n",
                 PlatformPath(kSavePath).c_str(), error.c_str());
    return {SaveStatus::Failed, error};
  }
  if (!warning.empty())
    std::fprintf(stderr, "%s: saved, but %s\n", PlatformPath(kSavePath).c_str(), warning.c_str());
  return {SaveStatus::Ok, {}};
}

SaveOutcome LoadGame() {
  std::string text, error;
  const ReadStatus status = ReadGameFile(kSavePath, kMaxSaveBytes, &text, &error);
  if (status == ReadStatus::Missing) return {SaveStatus::NoSave, {}};
  SavedGame saved;
  if (status == ReadStatus::Failed || !ReadSaveText(text, &saved, &error)) {
    std::fprintf(stderr, "%s: not loaded: %s; the game goes on unchanged\n",
                 PlatformPath(kSavePath).c_str(), error.c_str());
    return {SaveStatus::Failed, error};
  }
  ApplySavedGame(saved);
  return {SaveStatus::Ok, {}};
}
