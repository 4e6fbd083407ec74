// Field lists of the game's records. Each record that is reset, saved or loaded as a whole has a
// function next to it,
//
//   template <class Visitor> void VisitFields(Record& r, Visitor&& v);
//
// that opens the record with a structured binding naming every field (so a field added to the
// record does not compile until the list names it too) and hands each field to the visitor:
//
//   v("key", field)           a saved field under its key in the save document, checked by the
//   v("key", field, rule...)  rules its type gives (a whole number within its type, a finite
//                             float, three floats for a Vec3 ...) and by the rules named;
//                             fields::Optional{value} first lets a save without the key load
//                             the field as that value (fields added after saves were made)
//   auto s = v.Nest("key");   the fields listed while s lives go into the object "key"
//   auto s = v.Row("key", i, n);
//                             ... into entry i of the list "key" of n objects (the weapon's
//                             channels: one object per channel across parallel arrays)
//   v.NotSaved(fields...)     fields the save deliberately leaves out (what the drawing rebuilds,
//                             hover state, caches)
//
// (Nest and Row are scopes rather than lambdas so that no lambda captures a structured binding.)
// The save's writer, its reader with its checks and the loading of a read save all walk the same
// list (saves/save_game.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace fields {

// A whole number within lo..hi.
struct Within {
  int64_t lo, hi;
};
// A float within lo..hi (besides being finite).
struct FloatWithin {
  float lo, hi;
};
// The index of an entry of shotTypes.
struct ShotTypeIndex {};
// A list of lo..hi entries; a rule after it applies to each entry.
struct Entries {
  size_t lo, hi;
};
// A whole number that is one of values; the fault says "N is not <what>".
struct OneOf {
  std::span<const int32_t> values;
  const char* what;
};
// A field that older saves lack: a save without its key loads it as value; the rules after it
// check it where it is there. Always the first rule of its field.
template <class T>
struct Optional {
  T value;
};
// A pointer saved as a flag: true for target, false for null.
template <class T>
struct FlagFor {
  T* target;
};

// What Nest and Row return: closes the object when it goes out of scope.
template <class Visitor>
class [[nodiscard]] Scope {
 public:
  explicit Scope(Visitor* visitor) : visitor_(visitor) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  ~Scope() { visitor_->Close(); }

 private:
  Visitor* visitor_;
};

// The base of a visitor that takes the fields one after another: the document's objects and
// rows and the fields not saved mean nothing to it.
template <class Derived>
struct FlatVisitor {
  Scope<Derived> Nest(const char*) { return Scope<Derived>(static_cast<Derived*>(this)); }
  Scope<Derived> Row(const char*, size_t, size_t) {
    return Scope<Derived>(static_cast<Derived*>(this));
  }
  void Close() {}
  template <class... T>
  void NotSaved(T&...) {}
};

}  // namespace fields
