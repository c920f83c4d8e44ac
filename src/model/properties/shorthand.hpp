// Shorthand properties (margin, border, font, background, ...) set several properties at once.
// The shorthand itself is never stored; each expansion stores copies of the parsed value(s).
#pragma once

#include <optional>
#include <string_view>

#include "model/error.hpp"
#include "model/properties/property_id.hpp"
#include "model/properties/staged_values.hpp"
#include "model/values.hpp"

namespace tolvar::model {

// One of font, margin, padding, border, border-top/-right/-bottom/-left, border-width,
// border-color, border-style, background.
bool is_shorthand(PropertyId id);

// Each expansion gathers what it sets into `out`, in the order a list would be given it.

// Stores what the shorthand `id` with the parsed `value` sets. A shorthand never fails; the
// result type lets the caller pass an error on unchanged should one ever exist.
Result<void> expand_shorthand(StagedValues& out, PropertyId id, const PropertyValue& value);

// The CSS rule for four sides: one value for all, two for top/bottom and right/left, ...
Result<void> expand_four_sides(StagedValues& out, const PropertyValue& value, PropertyId top,
                               PropertyId right, PropertyId bottom, PropertyId left);

// A Length sets the width, a Color the colour, a String or Enum the style; a List sorts its
// items the same way; any other single value goes to all three.
Result<void> expand_border_side(StagedValues& out, const PropertyValue& value, PropertyId width,
                                PropertyId style, PropertyId color);

// The font shorthand for a value as parse_property made it: a String is read by expand_font, a
// List is joined back into text first, Inherit goes to all six properties.
Result<void> expand_font_value(StagedValues& out, const PropertyValue& value);

// "[style] [variant] [weight] size[/line-height] [family, ...]".
Result<void> expand_font(StagedValues& out, std::string_view text);

// The size part of the font shorthand: a keyword, a percentage or a length.
std::optional<PropertyValue> parse_font_size_token(std::string_view text);

Result<void> expand_background(StagedValues& out, const PropertyValue& value);
bool is_background_repeat(std::string_view s);
bool is_background_position(std::string_view s);

}  // namespace tolvar::model
