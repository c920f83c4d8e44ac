/*
 * Exercises AreaTree, which stores every Area in its areas vector and addresses each one by index,
 * the AreaId that add_area or add_fresh returns. Tree structure lives in links inside the areas:
 * append_child sets the child's parent and puts the child at the end of the parent's first_child
 * and next_sibling chain, and children walks that chain. The tree also keeps footnote
 * registrations per key, interns equal AreaTraits through share so that areas refer to one stored
 * copy, and lists its page areas. A failed append returns a message and leaves every link as it
 * was.
 */
#include "layout/area_tree.hpp"

#include <gtest/gtest.h>

namespace tolvar::layout {
namespace {

// A 10 by 10 block at the origin, with every other field at its default.
Area block() { return Area::fresh(AreaKind::Block, 0, 0, 10, 10); }

TEST(AreaTree, AddReturnsConsecutiveIdsAndFreshAreasHaveDefaults) {
  AreaTree t;
  EXPECT_TRUE(t.areas.empty());
  // Ids are positions in areas, starting at 0.
  EXPECT_EQ(t.add_area(block()), 0u);
  EXPECT_EQ(t.add_area(block()), 1u);
  EXPECT_EQ(t.add_area(block()), 2u);
  const Area& a = t.areas[0];
  // Fresh areas get 2 widows and 2 orphans, no keeps record, auto breaks, no content, no links and
  // default traits.
  EXPECT_EQ(a.widows, 2);
  EXPECT_EQ(a.orphans, 2);
  EXPECT_FALSE(a.keeps);
  EXPECT_EQ(a.break_before, BreakValue::Auto);
  EXPECT_EQ(a.break_after, BreakValue::Auto);
  EXPECT_TRUE(a.content.is_none());
  EXPECT_FALSE(a.parent || a.first_child || a.next_sibling);
  EXPECT_EQ(a.traits, AreaTraits{});
}

TEST(AreaTree, AppendBuildsTheSiblingChainInOrder) {
  AreaTree t;
  for (int i = 0; i < 5; ++i) t.add_area(block());
  // append_child returns nullopt on success and an error text otherwise.
  for (AreaId c : {1u, 2u, 3u}) EXPECT_EQ(t.append_child(0, c), std::nullopt);
  EXPECT_EQ(t.areas[0].first_child, 1u);
  EXPECT_EQ(t.areas[1].next_sibling, 2u);
  EXPECT_EQ(t.areas[2].next_sibling, 3u);
  EXPECT_FALSE(t.areas[3].next_sibling);
  for (AreaId c : {1u, 2u, 3u}) EXPECT_EQ(t.areas[c].parent, 0u);
  EXPECT_EQ(t.children(0), (std::vector<AreaId>{1, 2, 3}));
  // A grandchild does not disturb the parent's chain.
  EXPECT_EQ(t.append_child(1, 4), std::nullopt);
  EXPECT_EQ(t.children(1), (std::vector<AreaId>{4}));
  EXPECT_EQ(t.children(0), (std::vector<AreaId>{1, 2, 3}));
}

TEST(AreaTree, AppendAfterAChainStoredWithLinks) {
  // An area stored with its links already set: appending still goes to the chain's end.
  AreaTree t;
  Area p = block();
  p.first_child = 1;
  t.add_area(p);
  Area c1 = block();
  c1.parent = 0;
  c1.next_sibling = 2;
  t.add_area(c1);
  Area c2 = block();
  c2.parent = 0;
  t.add_area(c2);
  t.add_area(block());
  // Area 2 ends the chain only through the links stored with the areas, so append_child has to
  // follow those links to find the end.
  EXPECT_EQ(t.append_child(0, 3), std::nullopt);
  EXPECT_EQ(t.children(0), (std::vector<AreaId>{1, 2, 3}));
}

// In case {9, 7} both ids are invalid and the child is reported, so the child is checked first.
// 18446744073709551615 is the largest 64-bit value and is printed in full.
TEST(AreaTree, FailedAppendsNameTheChildFirstAndChangeNothing) {
  struct Case { AreaId parent, child; const char* message; };
  const Case cases[] = {
      {0, 7, "Child area 7 does not exist"},
      {9, 7, "Child area 7 does not exist"},
      {5, 1, "Parent area 5 does not exist"},
      {18446744073709551615ull, 1, "Parent area 18446744073709551615 does not exist"},
  };
  for (const Case& c : cases) {
    AreaTree t;
    for (int i = 0; i < 5; ++i) t.add_area(block());
    ASSERT_EQ(t.append_child(0, 2), std::nullopt);
    // A copy of the areas taken before the failing call; afterwards only the three link fields are
    // compared.
    const std::vector<Area> before = t.areas;
    EXPECT_EQ(t.append_child(c.parent, c.child), std::optional<std::string>(c.message));
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(t.areas[i].parent, before[i].parent);
      EXPECT_EQ(t.areas[i].first_child, before[i].first_child);
      EXPECT_EQ(t.areas[i].next_sibling, before[i].next_sibling);
    }
  }
}

// Each call appends to the list under its key, so a repeated footnote appears twice and a key that
// was never registered is absent.
TEST(AreaTree, FootnotesKeepRegistrationOrderAndRepeats) {
  AreaTree t;
  t.register_footnote(0, 4);
  t.register_footnote(0, 4);
  t.register_footnote(0, 2);
  EXPECT_EQ(t.footnotes.at(0), (std::vector<AreaId>{4, 4, 2}));
  EXPECT_FALSE(t.footnotes.contains(1));
}

TEST(AreaTree, ContentVariants) {
  EXPECT_TRUE(AreaContent().is_none());
  // Built with an explicit length so the inner zero byte stays; as_text and as_image each give a
  // pointer only for their own variant.
  AreaContent text = AreaContent::text(std::string("a\0b", 3));
  ASSERT_TRUE(text.as_text());
  EXPECT_EQ(text.as_text()->size(), 3u);
  EXPECT_FALSE(text.as_image());
  AreaContent image = AreaContent::image({0x89, 0x50});
  ASSERT_TRUE(image.as_image());
  EXPECT_EQ(image.as_image()->size(), 2u);
}

// Equal traits are stored once per tree and outlive the moves of the tree; any differing field
// (a -0 opacity is equal to 0) gives traits of their own.
TEST(AreaTree, SharedTraitsAreStoredOncePerValue) {
  AreaTree t;
  AreaTraits red;
  red.color = model::Color{255, 0, 0, 255};
  red.font_family = "a family name longer than a short string";
  red.opacity = 0.0;
  AreaTraits red_again = red;
  red_again.opacity = -0.0;
  AreaTraits linked = red;
  linked.link_destination = "x";

  const SharedTraits a = t.share(red);
  // Equal traits give back the very same stored object, so their addresses match; -0.0 compares
  // equal to 0.0 as a double.
  EXPECT_EQ(&t.share(red_again).get(), &a.get());
  EXPECT_NE(&t.share(linked).get(), &a.get());
  EXPECT_EQ(t.share(linked).get(), linked);
  // A default SharedTraits refers to the static default_traits rather than to any tree's storage.
  EXPECT_EQ(&SharedTraits().get(), &SharedTraits::default_traits());
  EXPECT_EQ(SharedTraits().get(), AreaTraits{});

  const AreaId id = t.add_fresh(AreaKind::Text, 1, 2, 3, 4, a);
  // A thousand more areas grow the areas vector, and then the whole tree is moved; the first
  // area's traits must still be the object that share returned.
  for (int i = 0; i < 1000; ++i) t.add_fresh(AreaKind::Block, 0, 0, 0, 0, t.share(linked));
  AreaTree moved = std::move(t);
  EXPECT_EQ(&moved.areas[id].traits, &a.get());
  EXPECT_EQ(moved.areas[id].traits, red);
  EXPECT_EQ(moved.areas[id].x, 1);
  EXPECT_EQ(moved.areas[id].height, 4);
}

TEST(AreaTree, PageIdsInArenaOrder) {
  AreaTree t;
  EXPECT_TRUE(t.page_ids().empty());
  // Page areas count whether they were added through add_area or add_fresh, and page_ids returns
  // them in id order.
  t.add_area(Area::fresh(AreaKind::Page, 0, 0, 1, 1));
  t.add_fresh(AreaKind::Block, 0, 0, 1, 1);
  t.add_fresh(AreaKind::Page, 0, 0, 1, 1);
  t.add_area(block());
  t.add_area(Area::fresh(AreaKind::Page, 0, 0, 1, 1));
  EXPECT_EQ(t.page_ids(), (std::vector<AreaId>{0, 2, 4}));
}

TEST(AreaTree, KindCodes) {
  const std::pair<AreaKind, int> codes[] = {
      {AreaKind::Page, 0},    {AreaKind::RegionBody, 1}, {AreaKind::RegionBefore, 2},
      {AreaKind::RegionAfter, 3}, {AreaKind::Block, 4},  {AreaKind::Leader, 6},
      {AreaKind::Text, 7},    {AreaKind::Image, 9},      {AreaKind::Footnote, 10},
      {AreaKind::FootnoteSeparator, 11}, {AreaKind::Float, 13}, {AreaKind::RegionStart, 14},
      {AreaKind::RegionEnd, 15}};
  // Each kind must cast to its fixed integer code; the codes 5, 8 and 12 are not in the table.
  for (auto [k, code] : codes) EXPECT_EQ(static_cast<int>(k), code);
}

}  // namespace
}  // namespace tolvar::layout
