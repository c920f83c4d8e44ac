// Property validation: the one place where a document's property values are judged. Parsing never
// fails; here the first value that breaks a rule ends the reading with a PropertyValidation error
// that names the property, quotes the value and says what was expected.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "model/error.hpp"
#include "model/properties/property_id.hpp"
#include "model/properties/property_list.hpp"
#include "model/values.hpp"

namespace tolvar::model {

struct ValidationRule {
  struct Range {  // inclusive bounds
    double lower;
    double upper;
  };
  struct Keywords {  // allowed texts, in the order the messages list them
    std::span<const std::string_view> words;
  };
  struct EnumCodes {  // allowed Enum codes
    std::span<const std::uint16_t> codes;
  };
  std::variant<Range, Keywords, EnumCodes> rule;
};

// The fixed rule table, the same for every element.
struct ValidationRules {
  // The rules of `id`, in the order they apply; empty for a property without rules.
  static std::span<const ValidationRule> of(PropertyId id);
};

// A broken rule before it becomes an error.
struct ValidationFailure {
  PropertyId property;
  std::string message;
  std::optional<std::string> suggestion;
};

// PropertyValidation with the property's kebab-case name, the value's text form, and the message
// followed by " Suggestion: ..." when there is one.
TolvarError validation_error(const ValidationFailure& failure, const PropertyValue& value);

Result<void> validate_range(PropertyId id, const PropertyValue& value, double lower, double upper);
Result<void> validate_keywords(PropertyId id, const PropertyValue& value,
                               std::span<const std::string_view> keywords);
Result<void> validate_enum(PropertyId id, const PropertyValue& value,
                           std::span<const std::uint16_t> codes);

// Checks the explicit values in ascending id order and gives the first failure. Auto, None and
// Inherit are never judged.
Result<void> validate_properties(std::span<const PropertyList::Entry> slots);
inline Result<void> validate_properties(const PropertyList& list) {
  return validate_properties(list.explicit_values());
}

}  // namespace tolvar::model
