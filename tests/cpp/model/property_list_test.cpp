/*
 * Exercises how a property list answers lookups: its own explicit value first, then the parent's
 * answer for inherited properties or an explicit Inherit, and otherwise the property's initial
 * value. A list remembers what it took from a parent, and the tests pin when that memory goes
 * stale and when set and set_parent drop it. Other cases check that find agrees with get for every
 * id, that get returns independent copies, and that explicit values iterate in ascending id order
 * with the last set winning.
 */
#include "model/properties/property_list.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tolvar::model {
namespace {

using PV = PropertyValue;
using Id = PropertyId;

// Unwraps a lookup, recording a failure under the property's variant name and returning a default
// value so the test can go on.
PV got(const PropertyList& list, PropertyId id) {
  Result<PV> r = list.get(id);
  EXPECT_TRUE(r.has_value()) << id.variant_name();
  return r ? *r : PV();
}

TEST(PropertyList, NewListGivesInitialValues) {
  const PropertyList list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(got(list, Id::FontSize), PV(Length{12000}));
  EXPECT_EQ(got(list, Id::TableLayout), PV::enumeration(9));
  EXPECT_EQ(got(list, Id::BackgroundColor), PV(Color::transparent()));
  EXPECT_EQ(got(list, Id::Opacity), PV::number(1.0));
  // Asking twice gives the same answer.
  EXPECT_EQ(got(list, Id::FontSize), PV(Length{12000}));
  // With no parent and no explicit values, every valid id resolves to its initial value.
  for (std::uint16_t v = 1; v <= PropertyId::count; ++v)
    EXPECT_EQ(got(list, Id{v}), initial_value(Id{v}));
}

TEST(PropertyList, ExplicitValuesWinAndTheLastSetWins) {
  PropertyList list;
  list.set(Id::FontSize, Length{10000});
  EXPECT_EQ(got(list, Id::FontSize), PV(Length{10000}));
  list.set(Id::FontSize, Length{8000});  // replaces the value already looked up
  EXPECT_EQ(got(list, Id::FontSize), PV(Length{8000}));

  list.set(Id::Width, PV::Auto{});
  list.set(Id::Height, PV::None{});
  list.set(Id::Opacity, PV::number(0.5));
  EXPECT_EQ(got(list, Id::Width), PV(PV::Auto{}));    // explicit, not replaced by the initial
  EXPECT_EQ(got(list, Id::Height), PV(PV::None{}));
  EXPECT_EQ(got(list, Id::Opacity), PV::number(0.5));
}

// Ids outside the table are dropped by set, leaving the list empty, and get reports them as an
// UnknownProperty error whose text names the raw number.
TEST(PropertyList, UnknownIdsAreIgnoredBySetAndFailInGet) {
  PropertyList list;
  list.set(Id{0}, Length{1});
  list.set(Id{296}, Length{1});
  EXPECT_TRUE(list.empty());
  for (std::uint16_t v : {0, 296}) {
    Result<PV> r = list.get(Id{v});
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().is<TolvarError::UnknownProperty>());
  }
  EXPECT_EQ(list.get(Id{296}).error().to_string(), "Unknown property: 296");
}

// Compares the same own slot with and without a parent. An empty slot looks to the parent only for
// inherited properties, while an explicit Inherit does so for any property. With no parent, or a
// parent that has no value of its own, both end at the initial value.
TEST(PropertyList, LookupRulesWithAndWithoutParent) {
  PropertyList parent;
  parent.set(Id::FontSize, Length{9000});
  parent.set(Id::MarginTop, Length{5000});
  parent.set(Id::Color, Color{255, 0, 0, 255});
  parent.set(Id::Width, Length{70000});

  struct Case {
    const char* what;
    PropertyId id;
    std::optional<PV> own;   // the child's slot
    PV without_parent, with_parent;
  };
  // In the margin-top case the parent holds 5000, yet both columns give the initial 0, because the
  // property is not inherited and the child's slot is empty.
  const Case cases[] = {
      {"inherited, empty slot", Id::FontSize, std::nullopt, Length{12000}, Length{9000}},
      {"inherited, parent empty too", Id::FontFamily, std::nullopt, PV::string("serif"),
       PV::string("serif")},
      {"not inherited, empty slot", Id::MarginTop, std::nullopt, Length{0}, Length{0}},
      {"explicit Inherit, inherited", Id::FontSize, PV::Inherit{}, Length{12000}, Length{9000}},
      {"explicit Inherit, not inherited", Id::Width, PV::Inherit{}, PV::Auto{}, Length{70000}},
      {"explicit Inherit, parent empty", Id::MarginLeft, PV::Inherit{}, Length{0}, Length{0}},
      {"explicit value", Id::Color, Color{0, 0, 255, 255}, Color{0, 0, 255, 255},
       Color{0, 0, 255, 255}},
      {"inherited colour", Id::Color, std::nullopt, Color::black(), Color{255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    // Both lists get the same own value and only child is linked, so the two expected columns
    // differ only by the parent.
    PropertyList alone, child;
    if (c.own) {
      alone.set(c.id, *c.own);
      child.set(c.id, *c.own);
    }
    child.set_parent(&parent);
    EXPECT_EQ(got(alone, c.id), c.without_parent) << c.what;
    EXPECT_EQ(got(child, c.id), c.with_parent) << c.what;
  }
}

TEST(PropertyList, InheritanceRunsThroughSeveralLevels) {
  PropertyList root, middle, leaf;
  root.set(Id::FontWeight, PV::string("bold"));
  root.set(Id::Width, Length{1000});
  // Middle's own Inherit is what lets leaf's Inherit reach the root's 1000; a concrete value here
  // would stop the chain at middle.
  middle.set(Id::Width, PV::Inherit{});
  middle.set_parent(&root);
  leaf.set(Id::Width, PV::Inherit{});
  leaf.set_parent(&middle);
  EXPECT_EQ(got(leaf, Id::FontWeight), PV::string("bold"));  // empty slots all the way up
  EXPECT_EQ(got(leaf, Id::Width), PV(Length{1000}));        // Inherit chained twice
  EXPECT_EQ(got(leaf, Id::Height), PV(PV::Auto{}));          // not inherited: initial
}

TEST(PropertyList, CachedResultsAndStaleInheritance) {
  PropertyList parent, child;
  parent.set(Id::FontSize, Length{9000});
  child.set_parent(&parent);
  EXPECT_EQ(got(child, Id::FontSize), PV(Length{9000}));

  // The child remembers what it took from the parent; only the parent's own entry is dropped.
  parent.set(Id::FontSize, Length{7000});
  EXPECT_EQ(got(parent, Id::FontSize), PV(Length{7000}));
  // Still 9000: a change on the parent does not reach a child that has already looked the value
  // up.
  EXPECT_EQ(got(child, Id::FontSize), PV(Length{9000}));

  // Relinking starts afresh: the remembered value belonged to the old link.
  child.set_parent(nullptr);
  // With the link gone and the remembered value dropped, font-size falls back to its initial 12pt.
  EXPECT_EQ(got(child, Id::FontSize), PV(Length{12000}));
  child.set_parent(&parent);
  EXPECT_EQ(got(child, Id::FontSize), PV(Length{7000}));

  // Setting the child's own slot forgets its cached entry.
  child.set(Id::FontSize, Length{3000});
  EXPECT_EQ(got(child, Id::FontSize), PV(Length{3000}));
  child.set(Id::FontSize, PV::Inherit{});
  // Inherit looks up the parent afresh after the own slot changed, so it now sees 7000.
  EXPECT_EQ(got(child, Id::FontSize), PV(Length{7000}));
}

// `find` answers what `get` answers, for every id, through parents, Inherit and a stale cache.
TEST(PropertyList, FindGivesTheValueOfGetInPlace) {
  // Three linked levels plus an unlinked copy of leaf cover explicit values, Inherit on inherited
  // and non-inherited properties, parent lookups and the fallback to initial values.
  PropertyList root, middle, leaf;
  root.set(Id::FontSize, Length{9000});
  root.set(Id::Width, Length{1000});
  root.set(Id::FontFamily, PV::string("a family name too long for a short string"));
  middle.set(Id::Width, PV::Inherit{});
  middle.set(Id::MarginTop, Length{5000});
  middle.set_parent(&root);
  leaf.set(Id::Width, PV::Inherit{});
  leaf.set(Id::Height, PV::Inherit{});
  leaf.set(Id::Color, Color{0, 0, 255, 255});
  leaf.set_parent(&middle);
  // The copy takes leaf's explicit values; unlinking it makes each Inherit resolve to the initial
  // value.
  PropertyList alone = leaf;
  alone.set_parent(nullptr);
  (void)leaf.get(Id::FontSize);  // remembered from the parent ...
  root.set(Id::FontSize, Length{7000});  // ... and now stale: both lookups keep the old value

  for (const PropertyList* list : {&root, &middle, &leaf, &alone}) {
    // Runs from 0 to count + 1, so at both invalid ends find must return null exactly where get
    // fails.
    for (std::uint16_t v = 0; v <= PropertyId::count + 1; ++v) {
      const Result<PV> copy = list->get(Id{v});
      const PV* in_place = list->find(Id{v});
      ASSERT_EQ(in_place != nullptr, copy.has_value()) << v;
      if (in_place) EXPECT_EQ(*in_place, *copy) << Id{v}.variant_name();
    }
  }
  EXPECT_EQ(*leaf.find(Id::FontSize), PV(Length{9000}));
  EXPECT_EQ(*alone.find(Id::Width), PV(PV::Auto{}));  // Inherit without a parent: initial
  // Pointer equality shows that find returns the stored explicit value itself rather than a copy.
  EXPECT_EQ(leaf.find(Id::Color), leaf.explicit_value(Id::Color));  // the list's own value
}

// Changing values returned by get, for an explicit, an inherited and an initial value, must leave
// later lookups unchanged.
TEST(PropertyList, ReturnedValuesAreCopies) {
  PropertyList parent, list;
  list.set(Id::FontFamily, PV::List{PV::string("Helvetica"), PV::string("sans-serif")});
  parent.set(Id::FontWeight, PV::string("bold"));
  list.set_parent(&parent);
  for (PropertyId id : {Id::FontFamily, Id::FontWeight, Id::TextAlign}) {
    const PV first = got(list, id);
    PV changed = got(list, id);
    changed = PV::string("changed");
    EXPECT_EQ(got(list, id), first);
  }
  PV list_value = got(list, Id::FontFamily);
  // Clearing the returned list must not empty the stored one, which keeps both elements.
  list_value.get_if<PV::List>()->clear();
  EXPECT_EQ(list.explicit_value(Id::FontFamily)->get_if<PV::List>()->size(), 2u);
}

TEST(PropertyList, ExplicitValuesInIdOrder) {
  PropertyList list;
  const PropertyId order[] = {Id::Opacity, Id::Color, Id::AbsolutePosition, Id::FontSize,
                              Id::Color, Id::XLayer};
  // Each id is set to its own number, with Color set twice here and replaced once more below.
  for (PropertyId id : order) list.set(id, PV::integer(id.value));
  list.set(Id::Color, PV::string("last"));

  std::vector<std::uint16_t> ids;
  for (const PropertyList::Entry& e : list.explicit_values()) ids.push_back(e.id.value);
  // Iteration follows ascending id whatever the insertion order, and the repeated Color counts as
  // one entry.
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 72, 103, 290, 295}));
  EXPECT_EQ(*list.explicit_value(Id::Color), PV::string("last"));
  EXPECT_EQ(list.explicit_value(Id::Width), nullptr);
  EXPECT_EQ(list.size(), 5u);
}

}  // namespace
}  // namespace tolvar::model
