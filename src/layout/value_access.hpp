// Reading property values by kind, for the layout's trait and setting readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/properties/property_list.hpp"
#include "model/values.hpp"

namespace tolvar::layout {

// The property's value, or null when the lookup fails (the caller then uses its default). Read
// in place rather than copied: the layout makes several dozen lookups per formatting object.
// The value belongs to the list; use it before the list changes.
inline const model::PropertyValue* lookup(const model::PropertyList& list, model::PropertyId id) {
  return list.find(id);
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

}  // namespace tolvar::layout
