// Reading property values by kind, for the layout's trait and setting readers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/properties/property_list.hpp"
#include "model/values.hpp"

namespace tolvar::layout {

// Many lookups in one list. A block reads some forty properties, nearly all of them ones it does
// not set, so the list's own values are spread once into a table by id and each lookup becomes an
// index instead of a search. Answers exactly as `PropertyList::find`: a list with a parent (whose
// lookups go up the chain) is simply asked. Borrows the list, which must not change meanwhile.
class PropertyReader {
 public:
  explicit PropertyReader(const model::PropertyList& list)
      : list_(list), initial_(model::stored_initial_values()) {
    const auto own = list.explicit_values();
    if (list.parent() != nullptr || own.size() > kMaxIndexed) return;
    for (std::size_t i = 0; i < own.size(); ++i)
      slot_[own[i].id.value] = static_cast<std::uint8_t>(i + 1);
    indexed_ = true;
  }

  const model::PropertyList& list() const { return list_; }

  const model::PropertyValue* find(model::PropertyId id) const {
    if (indexed_ && id.is_valid()) {
      // Without a parent: the list's own value, else the initial value. An explicit Inherit
      // (rare) is left to the list.
      const std::uint8_t slot = slot_[id.value];
      if (slot == 0) return &initial_[id.value];
      const model::PropertyValue& own = list_.explicit_values()[slot - 1].value;
      if (!own.is<model::PropertyValue::Inherit>()) return &own;
    }
    return list_.find(id);
  }

 private:
  static constexpr std::size_t kMaxIndexed = 255;  // slots are bytes; 0 means "not set"
  const model::PropertyList& list_;
  std::span<const model::PropertyValue, model::PropertyId::count + 1> initial_;
  bool indexed_ = false;
  std::array<std::uint8_t, model::PropertyId::count + 1> slot_{};
};

// The property's value, or null when the lookup fails (the caller then uses its default). Read
// in place rather than copied; the value belongs to the list: use it before the list changes.
inline const model::PropertyValue* lookup(const model::PropertyList& list, model::PropertyId id) {
  return list.find(id);
}
inline const model::PropertyValue* lookup(const PropertyReader& props, model::PropertyId id) {
  return props.find(id);
}

inline std::optional<std::int32_t> as_length(const model::PropertyValue& v) {
  if (auto* p = v.get_if<model::Length>()) return p->millipoints;
  return std::nullopt;
}
inline std::optional<model::Color> as_color(const model::PropertyValue& v) {
  if (auto* p = v.get_if<model::Color>()) return *p;
  return std::nullopt;
}
inline std::optional<std::string_view> as_string(const model::PropertyValue& v) {
  if (auto* p = v.get_if<model::PropertyValue::String>()) return std::string_view(*p);
  return std::nullopt;
}
inline std::optional<std::uint16_t> as_enum(const model::PropertyValue& v) {
  if (auto* p = v.get_if<model::PropertyValue::Enum>()) return p->code;
  return std::nullopt;
}
inline std::optional<std::int32_t> as_integer(const model::PropertyValue& v) {
  if (auto* p = v.get_if<model::PropertyValue::Integer>()) return p->value;
  return std::nullopt;
}
inline std::optional<double> as_number(const model::PropertyValue& v) {
  if (auto* p = v.get_if<model::PropertyValue::Number>()) return p->value;
  return std::nullopt;
}
inline std::optional<double> as_percentage(const model::PropertyValue& v) {
  if (auto* p = v.get_if<model::Percentage>()) return p->fraction;
  return std::nullopt;
}
inline std::optional<model::RelativeFontSize> as_relative_font_size(
    const model::PropertyValue& v) {
  if (auto* p = v.get_if<model::RelativeFontSize>()) return *p;
  return std::nullopt;
}
inline bool is_none(const model::PropertyValue& v) { return v.is<model::PropertyValue::None>(); }
inline const model::PropertyList* parent_of(const model::PropertyList& list) {
  return list.parent();
}

// Typed readers of one property of a list (`Props` is a PropertyList or a PropertyReader). A
// failed lookup and a value of another kind both give none, so that every caller falls back to
// its own default.

// The value if it is of kind T, else null.
template <class T, class Props>
const T* value_of(const Props& props, model::PropertyId id) {
  const model::PropertyValue* v = lookup(props, id);
  return v ? v->get_if<T>() : nullptr;
}
// Where many lengths are read, `value_of<model::Length>` and `length_or` are preferred to
// `get_length`: GCC returns an optional<int32_t> through memory in a way that stalls the load of
// the result, which showed in the layout's time.
template <class Props>
std::int32_t length_or(const Props& props, model::PropertyId id, std::int32_t fallback) {
  const model::Length* len = value_of<model::Length>(props, id);
  return len ? len->millipoints : fallback;
}
template <class Props>
std::optional<std::int32_t> get_length(const Props& props, model::PropertyId id) {
  const model::Length* len = value_of<model::Length>(props, id);
  return len ? std::optional(len->millipoints) : std::nullopt;
}
// A view of the list's own text: use it before the list changes.
template <class Props>
std::optional<std::string_view> get_string(const Props& props, model::PropertyId id) {
  const auto* text = value_of<model::PropertyValue::String>(props, id);
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}
template <class Props>
std::optional<model::Color> get_color(const Props& props, model::PropertyId id) {
  const model::Color* c = value_of<model::Color>(props, id);
  return c ? std::optional(*c) : std::nullopt;
}
template <class Props>
std::optional<std::int32_t> get_integer(const Props& props, model::PropertyId id) {
  const auto* i = value_of<model::PropertyValue::Integer>(props, id);
  return i ? std::optional(i->value) : std::nullopt;
}
// A background colour: a colour whose alpha is not 0.
template <class Props>
std::optional<model::Color> get_background(const Props& props, model::PropertyId id) {
  const model::Color* c = value_of<model::Color>(props, id);
  return c && c->a != 0 ? std::optional(*c) : std::nullopt;
}

}  // namespace tolvar::layout
