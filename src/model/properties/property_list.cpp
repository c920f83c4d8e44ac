#include "model/properties/property_list.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/number_text.hpp"

namespace tolvar::model {

namespace {

using Entries = std::vector<PropertyList::Entry>;

Entries::const_iterator find_slot(const Entries& entries, PropertyId id) {
  return std::lower_bound(entries.begin(), entries.end(), id,
                          [](const PropertyList::Entry& e, PropertyId i) { return e.id < i; });
}

Entries::iterator find_slot(Entries& entries, PropertyId id) {
  return std::lower_bound(entries.begin(), entries.end(), id,
                          [](const PropertyList::Entry& e, PropertyId i) { return e.id < i; });
}

// Stores into the sorted vector, replacing an entry with the same id. An element has a handful
// of entries, so inserting in place is cheap; growth is 1.5x (2, 5, 9, 15, ...) rather than
// doubling, which keeps the spare capacity of a typical list small.
void put(Entries& entries, PropertyId id, PropertyValue value) {
  auto it = find_slot(entries, id);
  if (it != entries.end() && it->id == id) {
    it->value = std::move(value);
    return;
  }
  if (entries.size() == entries.capacity()) {
    const auto at = it - entries.begin();
    entries.reserve(entries.capacity() + entries.capacity() / 2 + 2);
    it = entries.begin() + at;
  }
  entries.insert(it, PropertyList::Entry{id, std::move(value)});
}

}  // namespace

void PropertyList::set(PropertyId id, PropertyValue value) {
  if (!id.is_valid()) return;
  put(slots_, id, std::move(value));
  auto cached = find_slot(cache_, id);
  if (cached != cache_.end() && cached->id == id) cache_.erase(cached);
}

void PropertyList::set_all(std::vector<Entry>& entries) {
  if (!slots_.empty() || !cache_.empty() || entries.size() > UINT32_MAX) {
    for (Entry& e : entries) set(e.id, std::move(e.value));
    entries.clear();
    return;
  }
  // Sort the positions by id, equal ids in the order they were set, and keep the last of each;
  // then every value moves once, into a vector of exactly the size needed.
  constexpr std::size_t kLocal = 64;
  std::uint64_t local[kLocal];
  std::unique_ptr<std::uint64_t[]> heap;
  std::uint64_t* keys = local;
  if (entries.size() > kLocal) {
    heap = std::make_unique<std::uint64_t[]>(entries.size());
    keys = heap.get();
  }
  std::size_t n = 0;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].id.is_valid()) keys[n++] = (std::uint64_t{entries[i].id.value} << 32) | i;
  std::sort(keys, keys + n);
  std::size_t kept = 0;
  for (std::size_t k = 0; k < n; ++k)
    if (k + 1 == n || (keys[k] >> 32) != (keys[k + 1] >> 32)) keys[kept++] = keys[k];
  slots_.reserve(kept);
  for (std::size_t k = 0; k < kept; ++k) {
    Entry& e = entries[static_cast<std::size_t>(keys[k] & 0xFFFFFFFFu)];
    slots_.emplace_back(e.id, std::move(e.value));
  }
  entries.clear();
}

const PropertyValue* PropertyList::explicit_value(PropertyId id) const {
  auto it = find_slot(slots_, id);
  return it != slots_.end() && it->id == id ? &it->value : nullptr;
}

std::span<const PropertyValue, PropertyId::count + 1> stored_initial_values() {
  static const std::vector<PropertyValue> table = [] {
    std::vector<PropertyValue> t(PropertyId::count + 1);
    for (std::uint16_t i = 1; i <= PropertyId::count; ++i) t[i] = initial_value(PropertyId{i});
    return t;
  }();
  return std::span<const PropertyValue, PropertyId::count + 1>(table.data(), table.size());
}

const PropertyValue* PropertyList::find(PropertyId id) const {
  if (!id.is_valid()) return nullptr;
  // The same rule as `get`, which also answers a remembered parent value from its cache.
  auto cached = find_slot(cache_, id);
  if (cached != cache_.end() && cached->id == id) return &cached->value;

  const PropertyValue* own = explicit_value(id);
  if (own != nullptr && !own->is<PropertyValue::Inherit>()) return own;
  const bool from_parent = own != nullptr || is_inherited(id);
  if (from_parent && parent_ != nullptr) return parent_->find(id);
  return &stored_initial_values()[id.value];
}

Result<PropertyValue> PropertyList::get(PropertyId id) const {
  if (!id.is_valid()) {
    // No CamelCase name exists outside the table; the number is the most useful stand-in.
    return fail(TolvarError::UnknownProperty{base::fmt_int(id.value)});
  }

  auto cached = find_slot(cache_, id);
  if (cached != cache_.end() && cached->id == id) return cached->value;

  const PropertyValue* own = explicit_value(id);
  bool from_parent;
  if (own == nullptr)
    from_parent = is_inherited(id);
  else if (own->is<PropertyValue::Inherit>())
    from_parent = true;
  else
    return *own;

  if (from_parent && parent_ != nullptr) {
    // The parent's lookup runs to its end before this cache is touched again.
    Result<PropertyValue> inherited = parent_->get(id);
    if (inherited) {
      put(cache_, id, *inherited);
      return inherited;
    }
  }
  return initial_value(id);
}

}  // namespace tolvar::model
