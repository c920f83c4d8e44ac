// Attribute text to property values. The parser is lenient: whatever it cannot read as a length,
// percentage, colour, gradient, number or calc() expression stays a String, and only the
// validation judges values.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/error.hpp"
#include "model/properties/property_id.hpp"
#include "model/properties/property_list.hpp"
#include "model/properties/staged_values.hpp"
#include "model/values.hpp"

namespace tolvar::model {

// One attribute of an element into `list`: element attributes (id, src, ...) and unknown names
// are skipped, keywords converted, several words made a List, shorthands expanded.
Result<void> parse_property(PropertyList& list, std::string_view name, std::string_view value);
Result<void> parse_property(StagedValues& out, std::string_view name, std::string_view value);

// The attributes of one document's elements on their way into their PropertyLists. Documents
// repeat the same attributes over and over (font-size="10pt" on every block, often the same set
// of attributes on every paragraph), and reading depends on nothing but the attributes' names
// and values. So a reading remembers the lists of recent attribute sets and the readings of
// recent single attributes, and copies them instead of reading the text again. The reader makes
// one for each document, so nothing is kept from one document to the next.
class PropertyReading {
 public:
  // `remember` false reads every attribute afresh and keeps nothing (for a one-off element).
  explicit PropertyReading(bool remember = true);
  ~PropertyReading();
  PropertyReading(const PropertyReading&) = delete;
  PropertyReading& operator=(const PropertyReading&) = delete;

  // Starts the next element, forgetting what was noted for the previous one.
  void begin_element();

  // Notes the next attribute of the element for recall(); called for every attribute first.
  void note(std::string_view name, std::string_view value);

  // Copies into the empty `list` what an element with the noted attributes gave before; false
  // when no such element is remembered.
  bool recall(PropertyList& list);

  // As parse_property for the element's next attribute.
  Result<void> add(std::string_view name, std::string_view value);

  // Stores the element's values into `list` (as set() one after another), remembers the list
  // for the noted attributes when reading succeeded, and empties the reading.
  void finish(PropertyList& list, bool succeeded);

 private:
  struct Memo;
  StagedValues staged_;
  static constexpr std::size_t kMaxKeyBytes = 512;
  std::string_view key() const { return {key_.data(), key_size_}; }
  // The noted attributes, each name and value after their lengths; key_ok_ is false when they
  // grew too long to be worth remembering.
  std::array<char, kMaxKeyBytes> key_;
  std::size_t key_size_ = 0;
  bool key_ok_ = true;
  bool remember_;
  std::size_t elements_ = 0;
  std::unique_ptr<Memo> memo_;  // none until remembering starts
};

// Every attribute in document order; `attributes` is any range of records with `name` and
// `value` (the element's XmlAttribute list). A later attribute that sets the same property wins.
// `reading` carries what earlier elements of the same document gave.
template <class Attributes>
Result<void> parse_properties(PropertyReading& reading, PropertyList& list,
                              const Attributes& attributes) {
  reading.begin_element();
  if (list.empty()) {
    for (const auto& attribute : attributes) reading.note(attribute.name, attribute.value);
    if (reading.recall(list)) return {};
  }
  Result<void> result;
  for (const auto& attribute : attributes)
    if (result = reading.add(attribute.name, attribute.value); !result) break;
  reading.finish(list, result.has_value());
  return result;
}

// The same for a single element, read afresh.
template <class Attributes>
Result<void> parse_properties(PropertyList& list, const Attributes& attributes) {
  PropertyReading reading(false);
  return parse_properties(reading, list, attributes);
}

// One text (a trimmed attribute value or one word of it) to one value. Never fails.
PropertyValue parse_value(std::string_view text);

// parse_value in two halves. parse_common_value reads the forms that documents write most, fast:
// a word of ASCII letters and hyphens, "[+-]digits[.digits]" (at most 15 digits) alone or with a
// unit or "%", and "#" colours. It gives nothing for any other text, and for the texts it reads
// exactly what parse_value_general gives, the reading that covers every form.
std::optional<PropertyValue> parse_common_value(std::string_view text);
PropertyValue parse_value_general(std::string_view text);

// "#RRGGBB", "#RRGGBBAA" (each pair two hex digits, or "+" and one) or a colour name in any case.
std::optional<Color> parse_color(std::string_view text);

// Units that parse_dimension may accept, as a bit set.
enum DimensionUnits : unsigned {
  kUnitPt = 1u << 0,
  kUnitPx = 1u << 1,
  kUnitMm = 1u << 2,
  kUnitCm = 1u << 3,
  kUnitIn = 1u << 4,
  kUnitEx = 1u << 5,
  kUnitEm = 1u << 6,
};

// Number text followed by a two-letter unit from `units`: a Length rounded to millipoints, or
// for "em" the Percentage n (1.5em is 150% of the font size). Nothing otherwise.
std::optional<PropertyValue> parse_dimension(std::string_view text, unsigned units);

// The font-size keywords ("larger", "xx-small", ...), compared byte for byte.
std::optional<RelativeFontSize> font_size_keyword(std::string_view text);

// `text` split at every ",", each part trimmed; empty parts are kept.
std::vector<std::string_view> split_commas(std::string_view text);

}  // namespace tolvar::model
