// The properties of one formatting object: the values the document gave, and the lookup rule
// that falls back to the parent list or to the initial value.
//
// Conceptually a list has one slot per property id (1 to 295). Most elements set only a handful,
// so the explicit values are kept sparsely: a vector of (id, value) entries sorted by id.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "model/error.hpp"
#include "model/properties/property_id.hpp"
#include "model/values.hpp"

namespace tolvar::model {

// The initial values (`initial_value`) of all properties, indexed by id, kept once for the whole
// program so that lookups can hand out addresses; entry 0 is None.
std::span<const PropertyValue, PropertyId::count + 1> stored_initial_values();

class PropertyList {
 public:
  struct Entry {
    PropertyId id;
    PropertyValue value;
  };

  PropertyList() = default;

  // Stores `value` in the slot of `id`, replacing what the slot held, and forgets any cached
  // lookup of `id`. An id outside 1..295 is ignored.
  void set(PropertyId id, PropertyValue value);

  // The same as set() for each entry in turn, so a later entry for an id wins. The values are
  // moved out and `entries` is left empty with its capacity, so that a reader can gather each
  // element's values in one reused vector; into an empty list they go in one allocation.
  void set_all(std::vector<Entry>& entries);

  // A copy of the property's value:
  //  - an explicit value is returned as it is (Auto and None included);
  //  - an explicit Inherit, and an empty slot of an inherited property, take the parent list's
  //    value when a parent is linked, else the initial value (a failed parent lookup also gives
  //    the initial value);
  //  - any other empty slot gives the initial value.
  // Fails only for an id outside 1..295, with UnknownProperty (message: the CamelCase name).
  Result<PropertyValue> get(PropertyId id) const;

  // The value `get` would give, by address instead of as a copy; null where `get` fails. For
  // readers that look up many properties of many lists, where a copy per lookup would dominate.
  // The address stays valid while this list, its parent chain and their caches are unchanged
  // (another `get` may move cached values); initial values live in static storage.
  const PropertyValue* find(PropertyId id) const;

  // The explicit value of `id` without the lookup rule (no parent, no initial value), or null.
  const PropertyValue* explicit_value(PropertyId id) const;

  // The explicit values in ascending id order.
  std::span<const Entry> explicit_values() const { return slots_; }

  bool empty() const { return slots_.empty(); }
  std::size_t size() const { return slots_.size(); }

  // Links the list that inheritance reads from. Not owned: the parent must outlive this list
  // and stay where it is while linked. Nothing in the tree builder links parents; this exists
  // for code that wants real inheritance. Pass null to unlink. Values remembered from the
  // previous parent are forgotten.
  void set_parent(const PropertyList* parent) {
    parent_ = parent;
    cache_.clear();
  }
  const PropertyList* parent() const { return parent_; }

 private:
  std::vector<Entry> slots_;  // sorted by id, at most one entry per id
  const PropertyList* parent_ = nullptr;
  // Values taken from the parent list, by id, sorted. Explicit and initial values are not kept
  // here: a copy of them would always equal what a fresh lookup gives (set() forgets the entry
  // of the id it changes), so only parent results, which can go stale, need remembering.
  mutable std::vector<Entry> cache_;
};

}  // namespace tolvar::model
