#include "saves/save_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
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

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

OrderedJson Vec3Json(const Vec3& v) {
  return OrderedJson::array({v.x, v.y, v.z});
}

OrderedJson MatrixJson(const Matrix& m) {
  OrderedJson a = OrderedJson::array();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a.push_back(m.m[r][c]);
  return a;
}

// The visitor that writes a record's saved fields into a JSON object, in the list's order.
class Writer {
 public:
  explicit Writer(OrderedJson* object) : objects_{object} {}

  template <class T, class... Rules>
  void operator()(const char* key, T& field, const Rules&...) {
    (*objects_.back())[key] = Value(field);
  }
  fields::Scope<Writer> Nest(const char* key) {
    OrderedJson& inner = (*objects_.back())[key];
    if (!inner.is_object()) inner = OrderedJson::object();
    objects_.push_back(&inner);
    return fields::Scope<Writer>(this);
  }
  fields::Scope<Writer> Row(const char* key, size_t index, size_t) {
    OrderedJson& rows = (*objects_.back())[key];
    if (index == 0) rows = OrderedJson::array();
    rows.push_back(OrderedJson::object());
    objects_.push_back(&rows.back());
    return fields::Scope<Writer>(this);
  }
  void Close() { objects_.pop_back(); }
  template <class... T>
  void NotSaved(T&...) {}

 private:
  template <class T>
  static OrderedJson Value(T& field) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      return field;
    } else if constexpr (std::is_pointer_v<T>) {
      return field != nullptr;
    } else if constexpr (std::is_same_v<T, std::string>) {
      return GameTextToUtf8(field);
    } else if constexpr (std::is_same_v<T, Vec3>) {
      return Vec3Json(field);
    } else if constexpr (std::is_same_v<T, Matrix>) {
      return MatrixJson(field);
    } else if constexpr (IsVector<T>::value) {
      OrderedJson list = OrderedJson::array();
      for (auto& entry : field) list.push_back(Value(entry));
      return list;
    } else {
      OrderedJson record = OrderedJson::object();
      VisitFields(field, Writer(&record));
      return record;
    }
  }

  std::vector<OrderedJson*> objects_;
};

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

  // False only when this is an object without the key (anything else is read, and faults, as
  // operator[] says).
  bool Has(const char* key) const {
    return !json_ || !json_->is_object() || json_->find(key) != json_->end();
  }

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

// The visitor that reads a record's saved fields from the document, each checked by the rules
// of its type and of its list, into a record of the SavedGame.
class Reader {
 public:
  explicit Reader(Node node) : nodes_{std::move(node)} {}

  template <class T, class... Rules>
  void operator()(const char* key, T& field, const Rules&... rules) {
    Read(nodes_.back()[key], field, rules...);
  }
  template <class T, class U, class... Rules>
  void operator()(const char* key, T& field, const fields::Optional<U>& missing,
                  const Rules&... rules) {
    if (!nodes_.back().Has(key)) {
      field = static_cast<T>(missing.value);
      return;
    }
    Read(nodes_.back()[key], field, rules...);
  }
  fields::Scope<Reader> Nest(const char* key) {
    nodes_.push_back(nodes_.back()[key]);
    return fields::Scope<Reader>(this);
  }
  // After a list of the wrong length its entries are absent and read as nothing.
  fields::Scope<Reader> Row(const char* key, size_t index, size_t count) {
    const Node rows = nodes_.back()[key];
    if (index == 0) rows.List(count, count);
    nodes_.push_back(rows[index]);
    return fields::Scope<Reader>(this);
  }
  void Close() { nodes_.pop_back(); }
  template <class... T>
  void NotSaved(T&...) {}

 private:
  template <class T>
  static void Read(const Node& n, T& field) {
    if constexpr (std::is_same_v<T, bool>) {
      field = n.Bool();
    } else if constexpr (std::is_integral_v<T>) {
      field = n.IntOf<T>();
    } else if constexpr (std::is_same_v<T, float>) {
      field = n.Float();
    } else if constexpr (std::is_same_v<T, std::string>) {
      field = n.Text();
    } else if constexpr (std::is_same_v<T, Vec3>) {
      field = n.Vector();
    } else if constexpr (std::is_same_v<T, Matrix>) {
      field = n.MatrixValue();
    } else {
      static_assert(!IsVector<T>::value, "a list is saved with its Entries");
      VisitFields(field, Reader(n));
    }
  }
  template <class T>
  static void Read(const Node& n, T& field, fields::Within w) {
    field = static_cast<T>(n.Int(w.lo, w.hi));
  }
  static void Read(const Node& n, float& field, fields::FloatWithin w) {
    field = n.FloatIn(w.lo, w.hi);
  }
  static void Read(const Node& n, int32_t& field, fields::ShotTypeIndex) {
    field = static_cast<int32_t>(n.Int(0, static_cast<int64_t>(shotTypes.size()) - 1));
  }
  static void Read(const Node& n, int32_t& field, fields::OneOf rule) {
    field = n.IntOf<int32_t>();
    if (std::find(rule.values.begin(), rule.values.end(), field) == rule.values.end())
      n.Fail(std::to_string(field) + " is not " + rule.what);
  }
  template <class T>
  static void Read(const Node& n, T*& field, fields::FlagFor<T> rule) {
    field = n.Bool() ? rule.target : nullptr;
  }
  template <class T, class... EntryRules>
  static void Read(const Node& n, std::vector<T>& field, fields::Entries e,
                   const EntryRules&... rules) {
    const size_t count = n.List(e.lo, e.hi);
    field.clear();
    for (size_t i = 0; i < count; ++i) Read(n[i], field.emplace_back(), rules...);
  }

  std::vector<Node> nodes_;
};

// --- Before the tree: how deep the document nests and how many values it holds. A save nests eight
// levels (an inventory's slot, its part, the part's slot and its transform); the tree of a document
// nested a million levels deep takes some eighty times its size, so such a document is refused
// before any tree is built, by a pass that holds nothing but the depth. ---

constexpr int kMaxSaveDepth = 16;

// The most values (numbers, texts, lists and objects) a save can hold, with room to spare: every
// part of the weapon and of every item with the most slots, each slot a transform and two fields,
// each part or item under forty values besides its slots. A document of more (5.6 million empty
// lists fit in 16 MiB, and their tree takes twenty-four times the file) is refused unbuilt.
constexpr size_t kSlotValues = 2 + 16 + 2;
constexpr size_t kMaxSaveValues = (kMaxWeaponParts + kPlayerInventorySlots + kTestChestSlots) *
                                      (40 + kMaxSlotsPerPart * kSlotValues) +
                                  1000;

class DepthCheck : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    problem = "broken JSON at byte " + std::to_string(position);
    return false;
  }

  std::string problem;

 private:
  bool Value() {
    if (first_) rootIsObject_ = false;
    first_ = false;
    return Count();
  }
  bool Open(bool object) {
    if (first_) rootIsObject_ = object;
    first_ = false;
    if (!Count()) return false;
    if (++depth_ <= kMaxSaveDepth) return true;
    problem = rootIsObject_
                  ? "the document nests deeper than " + std::to_string(kMaxSaveDepth) + " levels"
                  : "the document: is not an object";
    return false;
  }

  bool Count() {
    if (++values_ <= kMaxSaveValues) return true;
    problem =
        "the document holds more than the " + std::to_string(kMaxSaveValues) + " values a save can";
    return false;
  }

  int depth_ = 0;
  size_t values_ = 0;
  bool first_ = true, rootIsObject_ = true;
};

// --- The checks that span fields: run once every field has been read without a fault. ---

// An inventory's slots: items first, usedSlots matching, one selection at most; the part an item
// carries is copied into the weapon as it is, so it hangs on nothing.
void CheckSlots(const Node& inventory, const Inventory& read) {
  const Node slots = inventory["slots"];
  int32_t used = 0, selected = 0;
  for (size_t i = 0; i < read.slots.size(); ++i) {
    const Item& item = read.slots[i];
    for (size_t s = 0; s < item.part.slots.size(); ++s) {
      if (item.part.slots[s].child != -1)
        slots[i]["part"]["slots"][s]["child"].Fail("an item's part holds no other part");
    }
    if (item.selected && ++selected > 1) slots[i]["selected"].Fail("a second selected slot");
    if (item.isFree) continue;
    if (used != static_cast<int32_t>(i)) slots[i]["isFree"].Fail("an item after a free slot");
    ++used;
  }
  if (read.usedSlots != used)
    inventory["usedSlots"].Fail(std::to_string(read.usedSlots) + ", but " + std::to_string(used) +
                                " slots hold an item");
}

// partSlotIndices names exactly the slots that hold weapon parts, in slot order.
void CheckPartSlots(const Node& list, const PlayerItemsData& read) {
  std::vector<int32_t> expected;
  const std::vector<Item>& slots = read.PlayerInventory.slots;
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i].isFree && slots[i].kind == KindPart) expected.push_back(static_cast<int32_t>(i));
  if (expected != read.partSlotIndices) list.Fail("does not name exactly the weapon-part slots");
}

// The tree: the root first and only there, every part on a slot of an earlier part, and every
// occupied slot leading back to the part that names it; the selection; the channel lists.
void CheckWeapon(const Node& n, const Weapon* w) {
  const Node parts = n["parts"], channels = n["channels"];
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
    n["selectedPart"].Fail(std::to_string(w->selectedPart) + " is not a part");
  } else {
    for (size_t i = 0; i < w->parts.size(); ++i) {
      if (w->parts[i].selected != (i == w->selectedPart))
        parts[i]["selected"].Fail(w->parts[i].selected ? "a part other than selectedPart"
                                                       : "selectedPart is not selected");
    }
  }
  // Channel lists: ascending part indices of emitters (sources) of the channel's shot type, and
  // of the barrels put on the channel's button.
  for (size_t c = 0; c < kChannelCount; ++c) {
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
        // A barrel put on a button by hand belongs to that button's channel whatever its type.
        const bool byType = p.fireButton == kFireButtonByType;
        const bool fits =
            list == 0 ? p.kind == PartEmitter && (byType ? p.emitterType == w->channelType[c]
                                                         : p.fireButton == static_cast<int8_t>(c))
                      : p.kind == PartSource && p.supplyType == w->channelType[c];
        if (!fits)
          e.Fail("part " + std::to_string(entries[k]) + " is not " +
                 (list == 0 ? "an emitter of the channel's shot type or button"
                            : "a source of the channel's shot type"));
      }
    }
  }
}

// The members of the document in their order; the records' lists fill them in.
constexpr const char* kDocumentOrder[] = {"gamePhase",       "money",     "player",
                                          "camera",          "weapon",    "workshop",
                                          "playerInventory", "testChest", "roundBest"};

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

  EachSavedRecord(*s, [&](auto& record) { VisitFields(record, Reader(root)); });
  if (!ctx->problem.empty()) return false;

  CheckWeapon(root["weapon"], &s->playerWeapon);
  const Node selection = root["workshop"]["selection"];
  const int32_t selected = s->Workshop.workshopSelection;
  if (ctx->problem.empty() &&
      (selected < 0 || static_cast<size_t>(selected) >= s->playerWeapon.parts.size()))
    selection.Fail(std::to_string(selected) + " is not a part");
  CheckSlots(root["playerInventory"], s->PlayerItems.PlayerInventory);
  if (ctx->problem.empty())
    CheckPartSlots(root["playerInventory"]["partSlotIndices"], s->PlayerItems);
  CheckSlots(root["testChest"], s->testChest.contents);
  // Where the slots place each part: the drawing multiplies these by the weapon's placement and
  // saves the origins it gets, which must stay finite for the game to be saved again.
  for (size_t i = 0; ctx->problem.empty() && i < s->playerWeapon.parts.size(); ++i) {
    const Matrix chain = PartChainMatrix(s->playerWeapon, static_cast<uint32_t>(i));
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (!(std::fabs(chain.m[r][c]) <= kMaxPartReach))
          return root["weapon"]["parts"][i].Fail(
              "its slots place it further out than the game can draw and save");
  }
  return ctx->problem.empty();
}

// Loading: the saved fields of the saved records, collected in the lists' order, then assigned
// to the running game's records walked in the same order (the same lists give the same fields
// of the same types).
class FieldCollector : public fields::FlatVisitor<FieldCollector> {
 public:
  template <class T, class... Rules>
  void operator()(const char*, T& field, const Rules&...) {
    addresses.push_back(&field);
  }

  std::vector<const void*> addresses;
};

class FieldAssigner : public fields::FlatVisitor<FieldAssigner> {
 public:
  explicit FieldAssigner(const std::vector<const void*>& from) : from_(from) {}
  template <class T, class... Rules>
  void operator()(const char*, T& field, const Rules&...) {
    field = *static_cast<const T*>(from_[next_++]);
  }

 private:
  const std::vector<const void*>& from_;
  size_t next_ = 0;
};

template <class Records>
std::string WriteSaveTextOf(Records& records) {
  OrderedJson doc;
  doc["format"] = kSaveFormatName;
  doc["version"] = kSaveFormatVersion;
  for (const char* key : kDocumentOrder) doc[key] = nullptr;
  EachSavedRecord(records, [&](auto& record) { VisitFields(record, Writer(&doc)); });
  // Non-finite floats have no JSON form; they come out as null, which the reader refuses.
  return doc.dump() + "\n";
}

}  // namespace

std::string WriteSaveText() {
  LiveRecords live;
  return WriteSaveTextOf(live);
}

bool ReadSaveText(const std::string& text, SavedGame* out, std::string* problem) {
  SavedGame saved;
  {
    DepthCheck depth;
    if (!Json::sax_parse(text, &depth)) {
      *problem = depth.problem.empty() ? "broken JSON" : depth.problem;
      return false;
    }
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
    if (!ReadDocument(doc, &saved, &ctx)) {
      *problem = ctx.problem;
      return false;
    }
  }
  // The game this save holds must be one the game can save again: written as it will be written
  // (with room for the fields the frames rewrite), it stays within the size a save may have.
  const size_t written = WriteSaveTextOf(saved).size();
  if (written > kMaxSaveBytes - kSaveRewriteRoom) {
    *problem = "the game it holds would be saved as " + std::to_string(written) +
               " bytes, more than the " + std::to_string(kMaxSaveBytes - kSaveRewriteRoom) +
               " a save may hold";
    return false;
  }
  *out = std::move(saved);
  return true;
}

void ApplySavedGame(const SavedGame& s) {
  const int32_t phaseBefore = GameState.gamePhase;
  FieldCollector saved;
  // The collector only takes the fields' addresses.
  EachSavedRecord(const_cast<SavedGame&>(s), [&](auto& record) { VisitFields(record, saved); });
  LiveRecords live;
  FieldAssigner assign(saved.addresses);
  EachSavedRecord(live, [&](auto& record) { VisitFields(record, assign); });

  // The angles any number of turns away come back within half a turn of zero once, here: the
  // walk and the camera then never meet an angle so far out that a turn no longer changes it.
  for (float* angle : {&Camera.playerHeading, &Camera.cameraYaw})
    if (std::fabs(*angle) > maths::kPi) *angle = std::remainder(*angle, 2 * maths::kPi);

  // Names keep what the name buffer holds, as a given item's do.
  for (Inventory* inventory : {&PlayerItems.PlayerInventory, &testChest.contents})
    for (Item& item : inventory->slots) item.name = ItemNameOf(std::move(item.name));

  // What the drawing rebuilds: the markers, the hover buffer (the weapon's placement is stored by
  // every drawing).
  Weapon& w = playerWeapon;
  w.markers.clear();
  w.markersValid = false;
  w.hoverA = w.hoverB = -1;
  SelectPart(w.selectedPart, -1);  // freeSlots, with the cursor wrapped into it
  PlayerItems.PlayerInventory.layoutDirty = true;
  testChest.contents.layoutDirty = true;
  Shots.shots.clear();
  if (GameState.gamePhase != phaseBefore) {
    EnterPhase(GameState.gamePhase);
  } else if (GameState.gamePhase == PhaseFiring) {
    PlaceFiringCamera();
  }
}

namespace {
// The old save becomes the backup only when it loads: the backup is always the last good save.
bool SaveLoads(const std::string& bytes) {
  SavedGame ignored;
  std::string problem;
  return ReadSaveText(bytes, &ignored, &problem);
}
}  // namespace

SaveOutcome SaveGame() {
  const std::string text = WriteSaveText();
  // What cannot be read back is not written: a save that would not load is no save.
  SavedGame check;
  std::string problem;
  if (text.size() > kMaxSaveBytes)
    problem = "the game would be saved as " + std::to_string(text.size()) +
              " bytes, more than the " + std::to_string(kMaxSaveBytes) + " a save may hold";
  if (!problem.empty() || !ReadSaveText(text, &check, &problem)) {
    std::fprintf(stderr, "%s: not saved: the game holds %s\n", PlatformPath(kSavePath).c_str(),
                 problem.c_str());
    return {SaveStatus::Failed, problem};
  }
  std::string error, warning;
  if (!WriteGameFileSafely(kSavePath, text, {kMaxSaveBytes, SaveLoads}, &error, &warning)) {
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
