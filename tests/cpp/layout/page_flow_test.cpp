// Page geometry, flows, columns and floats, checked as dumps of the laid-out pages.
#include <gtest/gtest.h>

#include "fo_builder.hpp"
#include "layout/flow.hpp"
#include "layout/page.hpp"

namespace tolvar::layout {
namespace {

using namespace testing;
using P = PropertyId;
using T = FoNodeKind;

// Each case builds a document with one master and checks the geometry that from_master derives for
// the name "m". An outer region a case leaves as nullopt is not compared. Lengths are in
// millipoints, so pt(36) is 36000.
TEST(PageGeometry, FromMaster) {
  struct Case {
    const char* name;
    N master;
    Rect body;
    std::optional<Rect> before = std::nullopt, after = std::nullopt, start = std::nullopt,
                        end = std::nullopt;
    // The expected page size; the default matches the size the test passes to from_master.
    std::int32_t w = 595276, h = 841890;
  };
  // 56693 millipoints is 20mm.
  const PropertyValue mm20 = model::Length{56693};
  // A4 case: the body is 595276 − 2 × 56693 = 481890 wide and 841890 − 113386 = 728504 high.
  // Unmatched reference: all four margins take the 1in default, giving 595276 − 144000 = 451276 by
  // 841890 − 144000 = 697890, and each outer region is an empty Rect. Last case: only the second
  // RegionBody's margins count. The content runs from x 10000 to 400000, so the body is 10000 +
  // 40000 = 50000 in and 390000 − 40000 − 50000 − 7000 = 293000 wide. It sits 20000 + 5000 down
  // and is 300000 − 20000 − 30000 − 5000 = 245000 high.
  const Case cases[] = {
      {"A4 with 20mm margins",
       master("m", {{P::PageWidth, model::Length{595276}}, {P::PageHeight, model::Length{841890}},
                    {P::MarginTop, mm20}, {P::MarginBottom, mm20}, {P::MarginLeft, mm20},
                    {P::MarginRight, mm20}},
              {el(T::RegionBody)}),
       {56693, 56693, 481890, 728504}},
      {"no margins given: they are 0", master("m", {}, {el(T::RegionBody)}),
       {0, 0, 595276, 841890}},
      {"a margin that is not a length is 1in",
       master("m", {{P::MarginTop, model::PropertyValue::Auto{}}}), {0, 72000, 595276, 769890}},
      {"unmatched reference", master("other"), {72000, 72000, 451276, 697890}, Rect{}, Rect{},
       Rect{}, Rect{}},
      {"before region 36pt",
       master("m", {}, {el(T::RegionBefore, {{P::Extent, pt(36)}}), el(T::RegionBody)}),
       {0, 36000, 595276, 805890}, Rect{0, 0, 595276, 36000}, Rect{0, 841890, 595276, 0},
       Rect{0, 36000, 0, 805890}, Rect{595276, 36000, 0, 805890}},
      {"four regions and body margins, last region of a kind counts",
       master("m", {{P::PageWidth, pt(400)}, {P::PageHeight, pt(300)}, {P::MarginLeft, pt(10)}},
              {el(T::RegionBody, {{P::MarginTop, pt(99)}}),
               el(T::RegionBody, {{P::MarginTop, pt(5)}, {P::MarginRight, pt(7)}}),
               el(T::RegionBefore, {{P::Extent, pt(20)}}), el(T::RegionAfter, {{P::Extent, pt(30)}}),
               el(T::RegionStart, {{P::Extent, pt(40)}}), el(T::RegionEnd, {{P::Extent, pt(50)}})}),
       {50000, 25000, 293000, 245000}, Rect{10000, 0, 390000, 20000},
       Rect{10000, 270000, 390000, 30000}, Rect{10000, 20000, 40000, 250000},
       Rect{350000, 20000, 50000, 250000}, 400000, 300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::FoTree tree = build(root({masters({c.master})}));
    // The last two arguments are the width and height the cases expect when the master sets none;
    // the default page for an unmatched name has this size too.
    PageGeometry g = PageGeometry::from_master("m", tree, 595276, 841890);
    EXPECT_EQ(g.body, c.body);
    if (c.before) { EXPECT_EQ(g.before, *c.before); }
    if (c.after) { EXPECT_EQ(g.after, *c.after); }
    if (c.start) { EXPECT_EQ(g.start, *c.start); }
    if (c.end) { EXPECT_EQ(g.end, *c.end); }
    EXPECT_EQ(g.page_width, c.w);
    EXPECT_EQ(g.page_height, c.h);
  }
}

TEST(PageGeometry, ExtremeLengthsWrapWithoutFault) {
  model::FoTree tree = build(root({masters({master(
      "m", {{P::PageWidth, model::Length{INT32_MAX}}, {P::MarginLeft, model::Length{INT32_MIN}},
            {P::MarginRight, model::Length{INT32_MIN}}})})}));
  PageGeometry g = PageGeometry::from_master("m", tree, 595276, 841890);
  // 2147483647 + 2^31 + 2^31 wraps to 2147483647.
  EXPECT_EQ(g.body.width, INT32_MAX);
  // The body starts at the left margin, so x is INT32_MIN unchanged.
  EXPECT_EQ(g.body.x, INT32_MIN);
  // The end region sits at the content's right edge. INT32_MAX − INT32_MIN wraps to −1, the same
  // as body.x + body.width.
  EXPECT_EQ(g.end.x, -1);
}

// One sequence holds two flows, and only the last is laid out even though its flow-name "anything"
// names no region. The flow's colour shows on the RegionBody area and the sequence's background on
// the page. The second sequence names no master, so it gets a default-size page with no children.
TEST(PageSequence, PagesRegionsAndFlowChoice) {
  AreaTree t = run(root(
      {masters({master("m", {{P::PageWidth, pt(200)}, {P::PageHeight, pt(100)}},
                       {el(T::RegionBody, {{P::MarginTop, pt(10)}})})}),
       sequence("m",
                {flow({block({}, {text("first flow")})}, {}, "xsl-region-body"),
                 flow({block({}, {text("second flow")})}, {{P::Color, model::Color{255, 0, 0, 255}}},
                      "anything")},
                {{P::BackgroundColor, model::Color{0, 0, 255, 255}}}),
       sequence("nothing", {})}));
  // The 10pt body margin-top gives the region y 10000 and height 100000 − 10000. The 12000 block
  // height is one line with no line-height set.
  EXPECT_EQ(dump_pages(t),
            "Page 0 0 200000 100000\n"
            "  RegionBody 0 10000 200000 90000\n"
            "    Block 0 0 200000 12000\n"
            "      Text 0 0 200000 12000 'second flow'\n"
            "Page 0 0 595276 841890\n");
  const auto ps = pages(t);
  EXPECT_EQ(t.areas[ps[0]].traits.background_color, (model::Color{0, 0, 255, 255}));
  // The page's first child is the RegionBody, which carries the flow's colour.
  EXPECT_EQ(t.areas[*t.areas[ps[0]].first_child].traits.color, (model::Color{255, 0, 0, 255}));
  EXPECT_FALSE(t.areas[ps[1]].traits.background_color);
  EXPECT_FALSE(t.areas[ps[1]].first_child);
}

// Node ids count in document order with the sequence at 0, so its children are 1 to 10. The last
// static content of each region name wins, so before is 4 rather than 1. A name that differs only
// in case (9) or names no region (7) is ignored. The last flow (5) is chosen whatever its name.
TEST(PageSequence, ChoosesTheLastFlowAndTheLastStaticContentOfEachRegion) {
  auto sc = [](std::string name) {
    N n = el(T::StaticContent);
    // The flow name is stored in the node's fields, not as a property.
    n.fields = model::FlowNameFields{std::move(name)};
    return n;
  };
  model::FoTree tree = build(sequence(
      "m", {sc("xsl-region-before"), flow({}), sc("xsl-region-after"), sc("xsl-region-before"),
            flow({}, {}, "other"), sc("xsl-region-start"), sc("header"), sc("xsl-region-end"),
            sc("Xsl-region-end"), block()}));
  PageContent pc = PageContent::choose(tree, 0);
  EXPECT_EQ(pc.before, 4u);
  EXPECT_EQ(pc.after, 3u);
  EXPECT_EQ(pc.start, 6u);
  EXPECT_EQ(pc.end, 8u);
  EXPECT_EQ(pc.flow, 5u);
  // A sequence with no children yields no flow and no region content.
  PageContent none = PageContent::choose(build(sequence("m", {})), 0);
  EXPECT_FALSE(none.flow || none.before || none.after || none.start || none.end);
}

// The default page: body (72000, 72000, 451276, 697890).
N default_page(std::vector<N> content, Props flow_props = {}) {
  return root({sequence("none", {flow(std::move(content), std::move(flow_props))})});
}

// The master has no margins and one RegionBody, so the body covers the whole page.
N sized_page(std::int32_t width_pt, std::int32_t height_pt, std::vector<N> content,
             Props flow_props = {}) {
  return root({masters({master("m", {{P::PageWidth, pt(width_pt)}, {P::PageHeight, pt(height_pt)}},
                               {el(T::RegionBody)})}),
               sequence("m", {flow(std::move(content), std::move(flow_props))})});
}

N high(double line_pt, Props more = {}) {
  // The line-height is placed after the caller's properties.
  more.emplace_back(P::LineHeight, pt(line_pt));
  return block(std::move(more));
}

// A 50pt space-after does not push the next block down. The second block's 6pt space-before puts
// it at 12000 + 6000. Wrapper and bare text children of the flow make no area, so the third block
// sits at 18000 + 18000.
TEST(Flow, SingleColumnStacksBlocksIgnoringSpaceAfter) {
  AreaTree t = run(default_page({block({{P::SpaceAfter, pt(50)}}),
                                 block({{P::SpaceBefore, pt(6)}, {P::LineHeight, pt(18)}}),
                                 el(T::Wrapper), text("dropped"), block()}));
  EXPECT_EQ(dump_pages(t),
            "Page 0 0 595276 841890\n"
            "  RegionBody 72000 72000 451276 697890\n"
            "    Block 0 0 451276 12000\n"
            "    Block 0 18000 451276 18000\n"
            "    Block 0 36000 451276 12000\n");
}

// Each case dumps the page and compares only the lines below the RegionBody line.
TEST(Flow, Columns) {
  struct Case { const char* name; N doc; const char* want; };
  // Three columns in the 451276 body are (451276 − 2 × 12000) / 3 = 142425 after truncation, so
  // they start at 0, 154425 and 308850.
  const Props three = {{P::ColumnCount, integer(3)}, {P::ColumnGap, pt(12)}};
  // Two gapless columns on a 200pt page are 100000 each. "full column": two 40pt blocks fill 80pt
  // of the 100pt column and a third would reach 120pt, so it moves on; the last column takes 120pt
  // anyway. "space-before": 40 + 40 + 2 × 15 = 110 > 100 moves the block, which lands at 0 in the
  // new column. "space-after": the candidate's own 19pt counts, and 40 + 40 + 19 = 99 fits; the
  // first block's 30pt plays no part.
  const Props two = {{P::ColumnCount, integer(2)}, {P::ColumnGap, pt(0)}};
  // A 'column' break stays in the column, while 'page' and 'always' move to the next one; in the
  // last column a break only stacks. The third block's 5pt start-indent puts it at 154425 + 5000
  // and narrows it to 137425. A block taller than the column moves to the next column at once.
  const Case cases[] = {
      {"three columns of 142425", default_page({block(), block({{P::BreakBefore, str("column")}}),
                                                block({{P::StartIndent, pt(5)},
                                                       {P::BreakBefore, str("page")}}),
                                                block({{P::BreakBefore, str("always")}}),
                                                block({{P::BreakBefore, str("always")}})},
                                               three),
       "    Block 0 0 142425 12000\n"
       "    Block 0 12000 142425 12000\n"
       "    Block 159425 0 137425 12000\n"
       "    Block 308850 0 142425 12000\n"
       "    Block 308850 12000 142425 12000\n"},
      {"page and odd-page breaks move on, column does not",
       sized_page(200, 100, {block(), block({{P::BreakBefore, str("column")}}),
                             block({{P::BreakBefore, str("odd-page")}}),
                             block({{P::BreakBefore, str("even-page")}})}, two),
       "    Block 0 0 100000 12000\n"
       "    Block 0 12000 100000 12000\n"
       "    Block 100000 0 100000 12000\n"
       "    Block 100000 12000 100000 12000\n"},
      {"full column moves on; the last column keeps stacking",
       sized_page(200, 100, {high(40), high(40), high(40), high(40), high(40)}, two),
       "    Block 0 0 100000 40000\n"
       "    Block 0 40000 100000 40000\n"
       "    Block 100000 0 100000 40000\n"
       "    Block 100000 40000 100000 40000\n"
       "    Block 100000 80000 100000 40000\n"},
      {"a block taller than the column jumps at once",
       sized_page(200, 100, {high(150), high(10)}, two),
       "    Block 100000 0 100000 150000\n"
       "    Block 100000 150000 100000 10000\n"},
      {"space-before counts twice in the fit test",
       sized_page(200, 100, {high(40), high(40, {{P::SpaceBefore, pt(15)}})}, two),
       "    Block 0 0 100000 40000\n"
       "    Block 100000 0 100000 40000\n"},
      {"space-after counts in the fit test but never moves blocks",
       sized_page(200, 100, {high(40, {{P::SpaceAfter, pt(30)}}), high(40, {{P::SpaceAfter, pt(19)}})},
                  two),
       "    Block 0 0 100000 40000\n"
       "    Block 0 40000 100000 40000\n"},
      {"floats make nothing in columns",
       default_page({el(T::Float, {{P::Float, str("left")}}, {block()}), block()}, three),
       "    Block 0 0 142425 12000\n"},
      {"column-count that is not an integer gives one column",
       default_page({block()}, {{P::ColumnCount, PropertyValue::number(2.0)}}),
       "    Block 0 0 451276 12000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string d = dump_pages(run(c.doc));
    // Skips past the end of the RegionBody line, so only the areas inside the body remain.
    d = d.substr(d.find('\n', d.find("RegionBody")) + 1);
    EXPECT_EQ(d, c.want);
  }
}

// A gap of INT32_MAX makes the column arithmetic wrap; the test asserts only that blocks are still
// laid out.
TEST(Flow, ExtremeColumnGapWraps) {
  AreaTree t = run(default_page({block(), block({{P::BreakBefore, str("page")}})},
                                {{P::ColumnCount, integer(3)}, {P::ColumnGap, model::Length{INT32_MAX}}}));
  std::string d = dump_pages(t);
  EXPECT_NE(d.find("Block"), std::string::npos);
}

// A float 100pt wide whose content is one block `h` points high.
N float_of(const char* side, double h = 50, Props extra = {}) {
  Props props = {{P::Float, str(side)}};
  // Extra properties follow Float in the list.
  for (auto& p : extra) props.push_back(p);
  return el(T::Float, props, {high(h, {{P::Width, pt(100)}})});
}

// Pages are 400pt square with no margins. A left float narrows blocks whose top lies above its
// bottom: the blocks at y 0 and 30000 start at 100000 (plus the 5pt indent), and the one at 50000
// is full width. Start stacks beside left and end beside right. The block between them gets a
// zero-width gap at 200000.
TEST(Flow, Floats) {
  struct Case { const char* name; N doc; const char* want; };
  // Clearing moves a block to the float's 50000 plus its 5pt space-before. A float with no width
  // or content is a third of 451276 (150425) wide and 50000 high. A Width of 0 is passed over for
  // the later child's 60pt. On the first, odd page inside is left and outside right. A float whose
  // side is none, or that has no float property, lays out its children in the flow, so 12000,
  // 20000, 30000, 10000 and 12000 stack.
  const Case cases[] = {
      {"a left float narrows the blocks beside it",
       sized_page(400, 400, {float_of("left"), high(30, {{P::StartIndent, pt(5)}}), high(20), block()}),
       "    Float 0 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"
       "    Block 105000 0 295000 30000\n"
       "    Block 100000 30000 300000 20000\n"
       "    Block 0 50000 400000 12000\n"},
      {"two left floats side by side, then two right floats",
       sized_page(400, 400, {float_of("left"), float_of("start"), float_of("right"), float_of("end"),
                             block()}),
       "    Float 0 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"
       "    Float 100000 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"
       "    Float 300000 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"
       "    Float 200000 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"
       "    Block 200000 0 0 12000\n"},
      {"clear both goes below the float",
       sized_page(400, 400, {float_of("right"), block({{P::Clear, str("both")}, {P::SpaceBefore, pt(5)}})}),
       "    Float 300000 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"
       "    Block 0 55000 400000 12000\n"},
      {"clear left ignores a right float",
       sized_page(400, 400, {float_of("right"), block({{P::Clear, str("left")}})}),
       "    Float 300000 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"
       "    Block 0 0 300000 12000\n"},
      {"default width and height",
       default_page({el(T::Float, {{P::Float, str("left")}}), block()}),
       "    Float 0 0 150425 50000\n"
       "    Block 150425 0 300851 12000\n"},
      {"width from inline-progression-dimension of a later child",
       sized_page(400, 400, {el(T::Float, {{P::Float, str("left")}},
                                {block({{P::Width, pt(0)}}),
                                 block({{P::InlineProgressionDimension, pt(60)}})})}),
       "    Float 0 0 60000 24000\n"
       "      Block 0 0 60000 12000\n"
       "      Block 0 12000 60000 12000\n"},
      {"inside is left on an odd page",
       sized_page(400, 400, {float_of("inside"), float_of("outside")}),
       "    Float 0 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"
       "    Float 300000 0 100000 50000\n"
       "      Block 0 0 100000 50000\n"},
      {"a float on no side stands for its blocks",
       sized_page(400, 400, {block(), el(T::Float, {{P::Float, PropertyValue::None{}}},
                                         {high(20), el(T::Float, {}, {high(30)}), high(10)}),
                             block()}),
       "    Block 0 0 400000 12000\n"
       "    Block 0 12000 400000 20000\n"
       "    Block 0 32000 400000 30000\n"
       "    Block 0 62000 400000 10000\n"
       "    Block 0 72000 400000 12000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string d = dump_pages(run(c.doc));
    d = d.substr(d.find('\n', d.find("RegionBody")) + 1);
    EXPECT_EQ(d, c.want);
  }
}

// Each sequence makes one page. On the second, even page inside goes right at 400000 − 100000 and
// outside goes left.
TEST(Flow, InsideAndOutsideFollowThePageParity) {
  N doc = root({masters({master("m", {{P::PageWidth, pt(400)}}, {el(T::RegionBody)})}),
                sequence("m", {flow({float_of("inside")})}),
                sequence("m", {flow({float_of("inside"), float_of("outside")})})});
  AreaTree t = run(doc);
  auto ps = pages(t);
  ASSERT_EQ(ps.size(), 2u);
  std::string second;
  // dump_area appends the second page's subtree to the string, starting at depth 0.
  dump_area(t, ps[1], 0, second);
  EXPECT_NE(second.find("    Float 300000 0 100000 50000\n"), std::string::npos);
  EXPECT_NE(second.find("    Float 0 0 100000 50000\n"), std::string::npos);
}

TEST(Flow, OutsideAPageSequence) {
  // A flow under root lays out into an unlinked body region of the default page; floats under
  // root take the default width and stay unlinked; neither is shown on a page.
  model::FoTree tree =
      build(root({flow({block({}, {text("x")})}), el(T::Float, {{P::Float, str("left")}}, {block()}),
                  el(T::Float, {{P::Float, str("none")}}, {block()})}));
  // layout is called directly, so unlinked areas appear in the result even though no page holds
  // them.
  auto r = layout(LayoutContext::make(), tree);
  ASSERT_TRUE(r);
  const AreaTree& t = *r;
  ASSERT_EQ(t.areas.size(), 5u);
  EXPECT_EQ(t.areas[0].kind, AreaKind::RegionBody);
  EXPECT_EQ((std::array{t.areas[0].x, t.areas[0].y, t.areas[0].width, t.areas[0].height}),
            (std::array{72000, 72000, 451276, 697890}));
  EXPECT_FALSE(t.areas[0].parent);
  EXPECT_EQ(t.areas[3].kind, AreaKind::Float);
  // 150425 is a third of the 451276 body width; the height is that of its one 12pt block.
  EXPECT_EQ((std::array{t.areas[3].x, t.areas[3].y, t.areas[3].width, t.areas[3].height}),
            (std::array{0, 0, 150425, 12000}));
  EXPECT_FALSE(t.areas[3].parent);
  EXPECT_TRUE(pages(t).empty());
}

// clear_floats returns the greater of the given position and the bottom of the floats on the
// cleared side. Left and start read the left list, end reads the right list, both takes the
// larger, and none returns the position unchanged.
TEST(Flow, ClearFloatsAndFloatWidthDirectly) {
  FloatLists lists;
  lists.left.push_back({0, 0, 50000, 10});
  lists.right.push_back({0, 0, 80000, 10});
  EXPECT_EQ(clear_floats(lists, ClearValue::Left, 0), 50000);
  // 60000 is already below the left float's 50000, so it is returned unchanged.
  EXPECT_EQ(clear_floats(lists, ClearValue::Start, 60000), 60000);
  EXPECT_EQ(clear_floats(lists, ClearValue::End, 0), 80000);
  EXPECT_EQ(clear_floats(lists, ClearValue::Both, 0), 80000);
  EXPECT_EQ(clear_floats(lists, ClearValue::None, 0), 0);

  N graphic = el(T::ExternalGraphic, {{P::ContentWidth, pt(70)}});
  model::FoTree tree = build(el(T::Float, {}, {text("t"), graphic}));
  // The graphic's 70pt content-width sets the width; the text before it does not.
  EXPECT_EQ(float_width(tree, 0, 300000), 70000);
  model::FoTree none = build(el(T::Float, {}, {block({{P::Width, pt(-5)}})}));
  // A negative width is passed over, and the float takes a third of the room: 300001 / 3 truncates
  // to 100000.
  EXPECT_EQ(float_width(none, 0, 300001), 100000);
}

}  // namespace
}  // namespace tolvar::layout
