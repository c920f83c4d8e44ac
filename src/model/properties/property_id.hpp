// Property identifiers: the fixed table of the 295 properties with their names, inherited flags
// and initial values (rows in property_table.def).
//
// Naming scheme: every property has a constant on PropertyId named by its CamelCase name, so code
// writes `PropertyId::FontSize`, `PropertyId::XBorderRadius`, `PropertyId::Opacity`. Constants are
// constexpr, so they also work as case labels through `.value`:
//   switch (id.value) { case PropertyId::FontSize.value: ... }
// Id 0 (`PropertyId{}`) is not a property; it is what `from_name` gives for an unknown name.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "model/values.hpp"

namespace tolvar::model {

struct PropertyId {
  std::uint16_t value = 0;

  static constexpr std::uint16_t count = 295;  // ids run from 1 to count, without gaps

  // The id of a kebab-case name, byte for byte ("xml:lang" is a second name of xml-lang);
  // 0 for anything else.
  static PropertyId from_name(std::string_view name);

  // Whether this is one of the 295 properties (1 to 295).
  constexpr bool is_valid() const { return value >= 1 && value <= count; }

  // The CamelCase name, the id's own text form ("FontSize"); empty for an id outside the table.
  std::string_view variant_name() const;

  friend constexpr auto operator<=>(PropertyId, PropertyId) = default;

#define TOLVAR_PROPERTY(id, camel, kebab, inherited, initial) static const PropertyId camel;
#include "model/properties/property_table.def"
#undef TOLVAR_PROPERTY
};

#define TOLVAR_PROPERTY(id, camel, kebab, inherited, initial) \
  inline constexpr PropertyId PropertyId::camel{id};
#include "model/properties/property_table.def"
#undef TOLVAR_PROPERTY

// The kebab-case name of a property ("font-size"); empty for an id outside the table.
std::string_view property_name(PropertyId id);

// True for the fourteen inherited properties (color, direction, font-family, font-size,
// font-style, font-weight, letter-spacing, line-height, text-align, text-indent, visibility,
// white-space, word-spacing, writing-mode).
bool is_inherited(PropertyId id);

// A new copy of the property's initial value. String initial values are short enough to live
// inside std::string itself, so this does not allocate. An id outside the table gives None.
PropertyValue initial_value(PropertyId id);

}  // namespace tolvar::model

template <>
struct std::hash<tolvar::model::PropertyId> {
  std::size_t operator()(tolvar::model::PropertyId id) const noexcept { return id.value; }
};
