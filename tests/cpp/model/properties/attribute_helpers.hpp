// Test helpers: read attributes into a fresh property list and show its explicit values.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/properties/property_list.hpp"
#include "model/properties/value_parser.hpp"

namespace tolvar::model::testing {

struct Attribute {
  std::string name;
  std::string value;
};

inline PropertyList read_attributes(const std::vector<Attribute>& attributes) {
  PropertyList list;
  EXPECT_TRUE(parse_properties(list, attributes));
  return list;
}

// The list that values gathered by `stage` (a callable taking StagedValues&) make, as the
// reader stores them; the stage's result must be success.
template <class Stage>
PropertyList staged_list(Stage&& stage) {
  StagedValues staged;
  EXPECT_TRUE(stage(staged));
  PropertyList list;
  list.set_all(staged.entries);
  return list;
}

// "margin-top=Length(Length(1pt)); ..." in id order.
inline std::string dump(const PropertyList& list) {
  std::string out;
  for (const auto& entry : list.explicit_values()) {
    if (!out.empty()) out += "; ";
    out += property_name(entry.id);
    out += '=';
    out += entry.value.to_string();
  }
  return out;
}

inline std::string dump_attributes(const std::vector<Attribute>& attributes) {
  return dump(read_attributes(attributes));
}

}  // namespace tolvar::model::testing
