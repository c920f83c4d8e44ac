#include "layout/value_access.hpp"

#include <gtest/gtest.h>

namespace tolvar::layout {
namespace {

using model::Length;
using model::PropertyId;
using model::PropertyList;
using model::PropertyValue;

// The indexed reader answers what the list answers, for every id: own values, Inherit, the
// initial values, and lists with a parent (which it leaves to the list).
TEST(PropertyReader, AnswersAsTheListDoes) {
  PropertyList parent, alone, child, many;
  parent.set(PropertyId::FontSize, Length{9000});
  parent.set(PropertyId::Width, Length{1000});
  for (PropertyList* l : {&alone, &child}) {
    l->set(PropertyId::Width, PropertyValue::Inherit{});
    l->set(PropertyId::Color, model::Color{0, 0, 255, 255});
    l->set(PropertyId::FontFamily, PropertyValue::string("Helvetica"));
    l->set(PropertyId::MarginTop, Length{5000});
  }
  child.set_parent(&parent);
  // More values than a byte can index: the reader falls back to the list's own lookup.
  for (std::uint16_t v = 1; v <= PropertyId::count; ++v) many.set(PropertyId{v}, Length{v});

  for (const PropertyList* list : {&parent, &alone, &child, &many}) {
    const PropertyReader reader(*list);
    for (std::uint16_t v = 0; v <= PropertyId::count + 1; ++v) {
      const PropertyValue* want = list->find(PropertyId{v});
      const PropertyValue* got = reader.find(PropertyId{v});
      ASSERT_EQ(got != nullptr, want != nullptr) << v;
      if (got) EXPECT_EQ(*got, *want) << PropertyId{v}.variant_name();
    }
  }
  EXPECT_EQ(*PropertyReader(alone).find(PropertyId::Width), PropertyValue::Auto{});
  EXPECT_EQ(*PropertyReader(child).find(PropertyId::Width), Length{1000});
  EXPECT_EQ(*PropertyReader(child).find(PropertyId::FontSize), Length{9000});
}

}  // namespace
}  // namespace tolvar::layout
