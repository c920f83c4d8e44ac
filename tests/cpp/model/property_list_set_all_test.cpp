// PropertyList::set_all against set() one entry at a time: the reader stores every element's
// values through set_all, so the two must never give different lists.
#include "model/properties/property_list.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tolvar::model {
namespace {

using PV = PropertyValue;
using Entries = std::vector<PropertyList::Entry>;

// Text form of the explicit entries in the list's own iteration order, so equal dumps mean the
// same ids, the same values and the same order.
std::string dump(const PropertyList& list) {
  std::string out;
  for (const auto& [id, value] : list.explicit_values())
    out += std::to_string(id.value) + "=" + value.to_string() + "; ";
  return out;
}

// Builds the same entries twice, since set_all moves the values out.
Entries random_entries(std::mt19937& rng, std::size_t n) {
  std::uniform_int_distribution<int> id(0, 300);  // 0 and above 295 are not properties
  std::uniform_int_distribution<int> few(1, 6);   // often the same ids again
  std::uniform_int_distribution<int> kind(0, 3);
  Entries entries;
  for (std::size_t i = 0; i < n; ++i) {
    // Lists longer than 8 draw ids from the wide range, invalid ones included; shorter lists reuse
    // ids 1 to 6, so repeated ids are frequent.
    const auto v = static_cast<std::uint16_t>(n > 8 ? id(rng) : few(rng));
    PV value;
    // Four value kinds, Inherit and a nested list among them, so set_all is compared with set() on
    // each kind it must store.
    switch (kind(rng)) {
      case 0: value = Length{static_cast<std::int32_t>(i)}; break;
      case 1: value = PV::string("a fairly long string value number " + std::to_string(i)); break;
      case 2: value = PV::List{PV::integer(static_cast<std::int32_t>(i)), PV::Auto{}}; break;
      default: value = PV::Inherit{}; break;
    }
    entries.push_back({PropertyId{v}, std::move(value)});
  }
  return entries;
}

TEST(PropertyListSetAll, SameAsSettingEachEntryInTurn) {
  std::mt19937 rng(42);
  // Sizes run from empty to 300, with 63, 64 and 65 placed either side of 64.
  for (const std::size_t n : {0u, 1u, 2u, 5u, 8u, 20u, 63u, 64u, 65u, 300u}) {
    for (int round = 0; round < 20; ++round) {
      const Entries entries = random_entries(rng, n);
      for (const bool prefilled : {false, true}) {
        PropertyList one_by_one, at_once;
        // Prefilled lists check that set_all merges into existing entries and replaces only the
        // ids it sets, as repeated set() calls do.
        if (prefilled) {
          for (PropertyList* l : {&one_by_one, &at_once}) {
            l->set(PropertyId::FontSize, Length{1});
            l->set(PropertyId{3}, PV::string("kept unless replaced"));
          }
        }
        for (const auto& e : entries) one_by_one.set(e.id, e.value);
        // set_all empties the vector it is given, so it gets a copy and entries stays intact for
        // the comparison.
        Entries staged = entries;
        at_once.set_all(staged);
        EXPECT_TRUE(staged.empty());
        ASSERT_EQ(dump(at_once), dump(one_by_one)) << "n=" << n << " prefilled=" << prefilled;
      }
    }
  }
}

// A repeated id keeps its last value and an invalid id is dropped, leaving two entries.
TEST(PropertyListSetAll, LastValueOfAnIdWinsAndLookupsWork) {
  PropertyList list;
  Entries entries;
  entries.push_back({PropertyId::Width, Length{1000}});
  entries.push_back({PropertyId::FontSize, Length{2000}});
  entries.push_back({PropertyId::Width, PV::Auto{}});
  entries.push_back({PropertyId{}, Length{3000}});
  list.set_all(entries);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(*list.explicit_value(PropertyId::Width), PV(PV::Auto{}));
  EXPECT_EQ(list.get(PropertyId::FontSize), PV(Length{2000}));
}

}  // namespace
}  // namespace tolvar::model
