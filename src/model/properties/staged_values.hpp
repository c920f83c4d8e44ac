// Values in the order they are set, gathered before they go into a PropertyList at once
// (PropertyList::set_all). The attribute parser and the shorthands write here: a list that grew
// one entry at a time would move its values about on every insertion and reallocation.
#pragma once

#include <utility>
#include <vector>

#include "model/properties/property_id.hpp"
#include "model/properties/property_list.hpp"
#include "model/values.hpp"

namespace tolvar::model {

struct StagedValues {
  std::vector<PropertyList::Entry> entries;

  void set(PropertyId id, PropertyValue&& value) { entries.emplace_back(id, std::move(value)); }
  void set(PropertyId id, const PropertyValue& value) { entries.emplace_back(id, value); }
};

}  // namespace tolvar::model
