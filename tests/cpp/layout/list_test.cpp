// Lists: label and body areas side by side, stacked item by item, with what they hold.
#include <gtest/gtest.h>

#include "fo_builder.hpp"
#include "layout/list.hpp"

namespace tolvar::layout {
namespace {

using namespace testing;
using P = PropertyId;
using T = FoNodeKind;

N list(Props props, std::vector<N> items) { return el(T::ListBlock, std::move(props), std::move(items)); }
N item(std::vector<N> label, std::vector<N> body, Props props = {}) {
  return el(T::ListItem, std::move(props),
            {el(T::ListItemLabel, {}, std::move(label)), el(T::ListItemBody, {}, std::move(body))});
}
N line(const char* s, double height_pt = 0) {
  Props p;
  if (height_pt > 0) p.emplace_back(P::LineHeight, pt(height_pt));
  return block(std::move(p), {text(s)});
}

TEST(List, Geometry) {
  struct Case { const char* name; std::vector<N> content; const char* want; };
  const Case cases[] = {
      {"defaults: a short label beside a taller body, between two blocks",
       {line("before"), list({}, {item({line("1.")}, {line("a"), line("b"), line("c")})}),
        line("after")},
       "Block 0 0 400000 12000\n"
       "  Text 0 0 400000 12000 'before'\n"
       "Block 0 12000 400000 36000\n"
       "  Block 0 0 18000 36000\n"
       "    Block 0 0 18000 12000\n"
       "      Text 0 0 18000 12000 '1.'\n"
       "  Block 24000 0 376000 36000\n"
       "    Block 0 0 376000 12000\n"
       "      Text 0 0 376000 12000 'a'\n"
       "    Block 0 12000 376000 12000\n"
       "      Text 0 0 376000 12000 'b'\n"
       "    Block 0 24000 376000 12000\n"
       "      Text 0 0 376000 12000 'c'\n"
       "Block 0 48000 400000 12000\n"
       "  Text 0 0 400000 12000 'after'\n"},
      // Label 100pt − 20pt = 80pt wide, body from 100pt, 300pt wide. Item 1: its label of two
      // 20pt lines is the taller, 2pt above, 3pt below; item 2 is empty; the list ends 5pt lower.
      {"a taller label, item spaces and the list's space-after",
       {list({{P::ProvisionalDistanceBetweenStarts, pt(100)},
              {P::ProvisionalLabelSeparation, pt(20)},
              {P::SpaceAfter, pt(5)}},
             {item({line("x", 20), line("y", 20)}, {line("z")},
                   {{P::SpaceBefore, pt(2)}, {P::SpaceAfter, pt(3)}}),
              block({}, {text("not an item")}),
              el(T::ListItem, {{P::SpaceBefore, pt(2)}, {P::SpaceAfter, pt(3)}})})},
       "Block 0 0 400000 67000\n"
       "  Block 0 2000 80000 40000\n"
       "    Block 0 0 80000 20000\n"
       "      Text 0 0 80000 20000 'x'\n"
       "    Block 0 20000 80000 20000\n"
       "      Text 0 0 80000 20000 'y'\n"
       "  Block 100000 2000 300000 40000\n"
       "    Block 0 0 300000 12000\n"
       "      Text 0 0 300000 12000 'z'\n"
       "  Block 0 47000 80000 12000\n"
       "  Block 100000 47000 300000 12000\n"},
      // The label is 395 − 400 = −5pt wide and kept; the body starts 5pt from the edge and is
      // raised to 10pt. A list inside the label finds no usable width and takes 451276.
      {"a negative label width, a raised body width, a list in the label",
       {list({{P::ProvisionalDistanceBetweenStarts, pt(395)}, {P::ProvisionalLabelSeparation, pt(400)}},
             {item({list({}, {})}, {})})},
       "Block 0 0 400000 12000\n"
       "  Block 0 0 -5000 12000\n"
       "    Block 0 0 451276 10000\n"
       "  Block 395000 0 10000 12000\n"},
      {"an empty list is 10pt high", {list({}, {}), line("after")},
       "Block 0 0 400000 10000\n"
       "Block 0 10000 400000 12000\n"
       "  Text 0 0 400000 12000 'after'\n"},
      {"an empty list with a larger space-after", {list({{P::SpaceAfter, pt(20)}}, {})},
       "Block 0 0 400000 20000\n"},
      // A second body starts again at the top and its height replaces the first's.
      {"a second body in one item",
       {list({}, {el(T::ListItem, {},
                     {el(T::ListItemBody, {}, {line("a", 30)}),
                      el(T::ListItemBody, {}, {line("b")})})})},
       "Block 0 0 400000 12000\n"
       "  Block 0 0 18000 12000\n"
       "  Block 24000 0 376000 12000\n"
       "    Block 0 0 376000 30000\n"
       "      Text 0 0 376000 30000 'a'\n"
       "    Block 0 0 376000 12000\n"
       "      Text 0 0 376000 12000 'b'\n"},
      // The nested list takes the body's width and stacks between the body's blocks.
      {"a list nested in a body",
       {list({}, {item({}, {line("x"), list({}, {item({line("-")}, {line("in")})}), line("y")})})},
       "Block 0 0 400000 36000\n"
       "  Block 0 0 18000 36000\n"
       "  Block 24000 0 376000 36000\n"
       "    Block 0 0 376000 12000\n"
       "      Text 0 0 376000 12000 'x'\n"
       "    Block 0 12000 376000 12000\n"
       "      Block 0 0 18000 12000\n"
       "        Block 0 0 18000 12000\n"
       "          Text 0 0 18000 12000 '-'\n"
       "      Block 24000 0 352000 12000\n"
       "        Block 0 0 352000 12000\n"
       "          Text 0 0 352000 12000 'in'\n"
       "    Block 0 24000 376000 12000\n"
       "      Text 0 0 376000 12000 'y'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(region_dump(c.content), c.want);
  }
}

TEST(List, ColoursButNoBorders) {
  const model::Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  AreaTree t = run(one_page({list({{P::Color, red}, {P::BackgroundColor, blue},
                                   {P::BorderTopWidth, pt(3)}, {P::BorderTopStyle, str("solid")}},
                                  {item({}, {}, {{P::BackgroundColor, red}})}),
                             list({{P::BackgroundColor, model::Color{0, 0, 255, 0}}}, {})}));
  const AreaId region = *t.areas[pages(t).at(0)].first_child;
  const std::vector<AreaId> lists = t.children(region);
  ASSERT_EQ(lists.size(), 2u);
  const AreaTraits& first = t.areas[lists[0]].traits;
  EXPECT_EQ(first.color, red);
  EXPECT_EQ(first.background_color, blue);
  EXPECT_FALSE(first.border_width);
  EXPECT_FALSE(first.border_style);
  // Label and body read nothing of the item.
  for (AreaId part : t.children(lists[0])) EXPECT_EQ(t.areas[part].traits, AreaTraits{});
  EXPECT_FALSE(t.areas[lists[1]].traits.background_color);  // a transparent colour
}

TEST(List, WithoutParentOrWithABadOne) {
  model::FoTree tree = build(list({}, {item({line("1")}, {})}));
  const LayoutContext context = LayoutContext::make();
  AreaTree areas;
  LayoutState state;
  MarkerMap markers;
  auto r = layout_list_block(context, tree, 0, areas, std::nullopt, state, markers);
  ASSERT_TRUE(r);
  const Area& a = areas.areas[*r];
  EXPECT_FALSE(a.parent);
  EXPECT_EQ(a.width, 451276);
  EXPECT_EQ(a.height, 12000);

  auto bad = layout_list_block(context, tree, 0, areas, AreaId{99}, state, markers);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "Parent area 99 does not exist");
  auto missing = layout_list_block(context, tree, 7, areas, std::nullopt, state, markers);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "Node Node(7) not found");
}

// The list's y is 32-bit and wraps (about 179,000 plain items would do it), without fault.
TEST(List, YWrapsWithoutFault) {
  const Props far = {{P::SpaceBefore, model::Length{1000000000}}};
  model::FoTree tree = build(list({}, {item({}, {}, far), item({}, {}, far), item({}, {}, far)}));
  AreaTree areas;
  LayoutState state;
  MarkerMap markers;
  auto r = layout_list_block(LayoutContext::make(), tree, 0, areas, std::nullopt, state, markers);
  ASSERT_TRUE(r);
  EXPECT_EQ(areas.areas[*r].height, 10000);  // the wrapped end is below 10000
  EXPECT_EQ(areas.areas.back().y, static_cast<std::int32_t>(3000024000u));
}

}  // namespace
}  // namespace tolvar::layout
