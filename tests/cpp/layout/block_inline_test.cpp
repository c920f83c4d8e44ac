// Blocks, inline content, links, page numbers, citations and leaders.
#include <gtest/gtest.h>

#include "fo_builder.hpp"
#include "layout/inline.hpp"

namespace tolvar::layout {
namespace {

using namespace testing;
using P = PropertyId;
using T = FoNodeKind;

// A page 400pt wide without margins.
N page400(std::vector<N> content) {
  // One page master named m, 400pt wide with a body region only, and one page sequence that flows
  // the content into it.
  return root({masters({master("m", {{P::PageWidth, pt(400)}}, {el(T::RegionBody)})}),
               sequence("m", {flow(std::move(content))})});
}

// The dump of everything inside the body region.
std::string body_dump(const N& doc) {
  // Keeps everything after the end of the first line that contains RegionBody.
  std::string d = dump_pages(run(doc));
  return d.substr(d.find('\n', d.find("RegionBody")) + 1);
}

// Counts only areas of the given kind, in arena order, so n is zero-based within that kind; it
// throws when there are too few.
const Area& nth(const AreaTree& t, AreaKind kind, int n) {
  for (const Area& a : t.areas)
    if (a.kind == kind && n-- == 0) return a;
  throw std::runtime_error("no such area");
}

// Dumped lengths are in thousandths of a point, so 400pt prints as 400000. Each line gives kind,
// x, y, width and height, and a text run adds its text.
TEST(Block, Geometry) {
  struct Case { const char* name; N doc; const char* want; };
  // In the first case the second block sits at y 16000, the first block's 10000 plus 6000 of
  // space-before, and is 400 - 20 - 10 = 370pt wide at the 12pt default line height. The third
  // case gives a width of 400 - 300 - 200 = -100pt.
  const Case cases[] = {
      {"space-before and indents",
       page400({block({{P::LineHeight, pt(10)}}),
                block({{P::SpaceBefore, pt(6)}, {P::StartIndent, pt(20)}, {P::EndIndent, pt(10)}})}),
       "    Block 0 0 400000 10000\n"
       "    Block 20000 16000 370000 12000\n"},
      {"line height is the height whatever the font size",
       page400({block({{P::FontSize, pt(30)}}, {text("big")}),
                block({{P::FontSize, pt(30)}, {P::LineHeight, pt(18)}})}),
       "    Block 0 0 400000 12000\n"
       "      Text 0 0 400000 12000 'big'\n"
       "    Block 0 12000 400000 18000\n"},
      {"indents larger than the width are not clamped",
       page400({block({{P::StartIndent, pt(300)}, {P::EndIndent, pt(200)}})}),
       "    Block 300000 0 -100000 12000\n"},
      {"nested blocks make nothing inside a block",
       page400({block({}, {block({}, {text("inner")}), el(T::ListBlock), el(T::Table), text("outer")})}),
       "    Block 0 0 400000 12000\n"
       "      Text 0 0 400000 12000 'outer'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the content inside the body region is compared, so the page and region lines stay out
    // of the expectations.
    EXPECT_EQ(body_dump(c.doc), c.want);
  }
}

TEST(Block, TextIndentGoesToTheFirstChildThatMakesSomething) {
  const Props ti = {{P::TextIndent, pt(15)}};
  struct Case { const char* name; std::vector<N> children; const char* want; };
  // With a 15pt text-indent, an indented run starts at 15000 and is 385000 wide. A nested block or
  // an empty inline placed first makes nothing and passes the indent on, while a leader or a page
  // number takes it. A footnote placed first makes nothing, yet the 'a' after it still gets no
  // indent.
  const Case cases[] = {
      {"text, then an inline with text", {text("a"), el(T::Inline, {}, {text("b")})},
       "      Text 15000 0 385000 12000 'a'\n"
       "      Text 0 0 400000 12000 'b'\n"},
      {"a nested block first", {block({}, {text("x")}), text("a")},
       "      Text 15000 0 385000 12000 'a'\n"},
      {"an empty inline first", {el(T::Inline), el(T::BasicLink), text("a")},
       "      Text 15000 0 385000 12000 'a'\n"},
      {"a leader uses up the indent", {el(T::Leader), text("a")},
       "      Leader 0 0 400000 12000\n"
       "      Text 0 0 400000 12000 'a'\n"},
      {"only the first child of an inline gets it",
       {el(T::Inline, {}, {text("a"), text("b")}), text("c")},
       "      Text 15000 0 385000 12000 'a'\n"
       "      Text 0 0 400000 12000 'b'\n"
       "      Text 0 0 400000 12000 'c'\n"},
      {"an inline inside an inline passes it on",
       {el(T::Inline, {}, {el(T::Inline, {}, {text("a"), text("b")})})},
       "      Text 15000 0 385000 12000 'a'\n"
       "      Text 15000 0 385000 12000 'b'\n"},
      {"a page number first", {el(T::PageNumber), text("a")},
       "      Text 15000 0 385000 12000 '1'\n"
       "      Text 0 0 400000 12000 'a'\n"},
      {"a footnote first", {el(T::Footnote), text("a")},
       "      Text 0 0 400000 12000 'a'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case expects one 400pt by 12pt block at the top, followed by its runs.
    EXPECT_EQ(body_dump(page400({block(ti, c.children)})),
              std::string("    Block 0 0 400000 12000\n") + c.want);
  }
}

TEST(Block, RecordsAndAlignment) {
  // Block 0 sets keep, break, widow, orphan and alignment properties; block 1 sets start alignment
  // and an auto keep-together.
  AreaTree t = run(page400(
      {block({{P::TextAlign, str("center")}, {P::KeepWithNext, str("always")},
              {P::BreakBefore, str("page")}, {P::BreakAfter, str("odd-page")},
              {P::Widows, integer(4)}, {P::Orphans, integer(5)}},
             {text("a"), el(T::Leader)}),
       block({{P::TextAlign, str("start")}, {P::KeepTogether, str("auto")}}, {text("b")})}));
  const Area& b0 = nth(t, AreaKind::Block, 0);
  ASSERT_TRUE(b0.keeps);
  EXPECT_EQ(b0.keeps->keep_with_next.kind, KeepKind::Always);
  EXPECT_EQ(b0.break_before, BreakValue::Page);
  EXPECT_EQ(b0.break_after, BreakValue::OddPage);
  EXPECT_EQ(b0.widows, 4);
  EXPECT_EQ(b0.orphans, 5);
  EXPECT_EQ(b0.traits.text_align, kAlignCenter);
  EXPECT_EQ(nth(t, AreaKind::Text, 0).traits.text_align, kAlignCenter);
  const Area& b1 = nth(t, AreaKind::Block, 1);
  // An auto keep-together on its own creates no keeps record.
  EXPECT_FALSE(b1.keeps);
  EXPECT_EQ(b1.break_before, BreakValue::Auto);
  // Start alignment leaves the block with kAlignOther, while its text run gets kAlignLeft.
  EXPECT_EQ(b1.traits.text_align, kAlignOther);
  EXPECT_EQ(nth(t, AreaKind::Text, 1).traits.text_align, kAlignLeft);
  // The leader keeps the block's own alignment code.
  EXPECT_EQ(nth(t, AreaKind::Leader, 0).traits.text_align, kAlignCenter);
}

TEST(Inline, TraitsOfRuns) {
  const model::Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // The block sets a 20pt font size and blue; the runs below are checked in the order nth finds
  // them.
  AreaTree t = run(page400({block(
      {{P::FontSize, pt(20)}, {P::Color, blue}},
      {text("plain"),
       el(T::Inline, {{P::FontWeight, integer(700)}}, {text("own")}),
       link("inner", "http://x", {text("linked"), el(T::Inline, {{P::Color, red}, {P::FontSize, pt(5)}},
                                                   {text("red link")})}),
       link(std::nullopt, "http://x", {text("external")}),
       link(std::nullopt, std::nullopt, {text("nowhere")}),
       el(T::Inline, {}, {el(T::PageNumber), el(T::BasicLink, {}, {text("no")}), el(T::Leader),
                          block({}, {text("no")})})})}));
  // Text placed straight in the block takes the block's 20pt size and its colour.
  EXPECT_EQ(nth(t, AreaKind::Text, 0).traits.font_size, 20000);
  EXPECT_EQ(nth(t, AreaKind::Text, 0).traits.color, blue);
  // An inline directly in a block takes nothing from the block.
  EXPECT_EQ(nth(t, AreaKind::Text, 1).traits.font_size, 12000);
  EXPECT_EQ(nth(t, AreaKind::Text, 1).traits.color, model::Color::black());
  EXPECT_EQ(nth(t, AreaKind::Text, 1).traits.font_weight, 700);
  EXPECT_EQ(nth(t, AreaKind::Text, 2).traits.link_destination, "inner");
  // An inline inside a link keeps the link's traits and changes only the colour.
  EXPECT_EQ(nth(t, AreaKind::Text, 3).traits.link_destination, "inner");
  EXPECT_EQ(nth(t, AreaKind::Text, 3).traits.color, red);
  // The inline's 5pt font size is dropped, leaving 12000.
  EXPECT_EQ(nth(t, AreaKind::Text, 3).traits.font_size, 12000);
  // With no internal destination the external one becomes the destination, and with neither there
  // is none.
  EXPECT_EQ(nth(t, AreaKind::Text, 4).traits.link_destination, "http://x");
  EXPECT_FALSE(nth(t, AreaKind::Text, 5).traits.link_destination);
  // Page numbers, links, leaders and blocks inside an inline make nothing.
  size_t runs = 0;
  for (const Area& a : t.areas) runs += a.kind == AreaKind::Text || a.kind == AreaKind::Leader;
  // The six runs are plain, own, linked, red link, external and nowhere; the last inline adds
  // nothing.
  EXPECT_EQ(runs, 6u);
}

TEST(Inline, RunsAndLeadersLeaveTheBlockBoxOut) {
  // The block draws its own box; runs copied from it must not draw it again, while an inline's
  // own box stays with its runs.
  const model::Color red{255, 0, 0, 255}, green{0, 128, 0, 255};
  const Props box = {{P::BackgroundColor, red},       {P::BorderTopWidth, pt(2)},
                     {P::BorderTopStyle, str("dashed")}, {P::XBorderRadius, pt(3)},
                     {P::Overflow, str("hidden")},    {P::Opacity, model::PropertyValue::number(0.5)},
                     {P::Color, green}};
  AreaTree t = run(page400({block(
      box, {text("run"), el(T::Leader, {{P::LeaderPattern, str("rule")}}),
            el(T::Leader, {{P::LeaderPattern, str("dots")}}),
            el(T::Inline, {{P::BackgroundColor, red}}, {text("own")})})}));
  const Area& b = nth(t, AreaKind::Block, 0);
  // The block itself carries all of its box properties.
  ASSERT_TRUE(b.traits.background_color && b.traits.border_width && b.traits.border_radius &&
              b.traits.opacity);
  EXPECT_EQ(b.traits.overflow, kOverflowHidden);
  for (const Area* a : {&nth(t, AreaKind::Text, 0), &nth(t, AreaKind::Leader, 0),
                        &nth(t, AreaKind::Text, 1)}) {
    EXPECT_FALSE(a->traits.background_color);
    EXPECT_FALSE(a->traits.border_width || a->traits.border_style || a->traits.border_color);
    EXPECT_FALSE(a->traits.border_radius);
    EXPECT_EQ(a->traits.overflow, kOverflowOther);
    EXPECT_FALSE(a->traits.opacity);
    EXPECT_EQ(a->traits.color, green);  // everything else is the block's
  }
  // An inline's own background colour stays on its own run.
  EXPECT_EQ(nth(t, AreaKind::Text, 2).traits.background_color, red);
}

TEST(Inline, PageNumbersAndCitations) {
  // No sequence has a master defined in the document, yet the page numbers below count 2 and 3 for
  // the second and third sequences.
  auto seq = [](std::vector<N> content) { return sequence("none", {flow(std::move(content))}); };
  N doc = root({seq({block({}, {citation("later"), citation("s3"), citation("inl"),
                               citation("nowhere"), citation("bc"), citation("")})}).with_id("s1"),
                seq({block({}, {el(T::PageNumber, {{P::Color, model::Color{0, 128, 0, 255}}})})}),
                seq({block({}, {el(T::PageNumber)}).with_id("later"),
                     block({}, {el(T::Inline, {}, {text("i")}).with_id("inl")}),
                     el(T::BlockContainer, {}, {}).with_id("bc")})
                    .with_id("s3")});
  AreaTree t = run(doc);
  std::vector<std::string> texts;
  for (const Area& a : t.areas)
    if (const std::string* s = a.content.as_text()) texts.push_back(*s);
  EXPECT_EQ(texts, (std::vector<std::string>{"3", "3", "??", "??", "3", "??", "2", "3", "i"}));
  EXPECT_EQ(nth(t, AreaKind::Text, 6).traits.color, (model::Color{0, 128, 0, 255}));
  // id_pages records ids on sequences, blocks and the block container, but not the id on the
  // inline.
  EXPECT_EQ(t.id_pages, (std::map<std::string, std::uint64_t>{
                            {"s1", 1}, {"s3", 3}, {"later", 3}, {"bc", 3}}));
}

TEST(Inline, DotCount) {
  // dot_count(cw, pw) counts whole patterns of width pw that fit in cw.
  struct Case { std::int32_t cw, pw; std::uint32_t dots; };
  // Traced: 100000 / 5000 = 20, and 12000 / 5000 = 2.4 gives 2. A result below 1 becomes 1 and one
  // above 10000 becomes 10000. A zero or negative pattern width acts as 5000 here, so 100000 still
  // gives 20.
  const Case cases[] = {
      {100000, 5000, 20}, {12000, 5000, 2}, {3000, 5000, 1},   {0, 5000, 1},
      {-50000, 5000, 1},  {100000, 0, 20},  {100000, -5000, 20}, {100000, 1, 10000},
      {300, 100, 2},  // 0.3 / 0.1 is just below 3
      {INT32_MAX, 1, 10000}, {INT32_MIN, INT32_MAX, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(dot_count(c.cw, c.pw), c.dots) << c.cw << " / " << c.pw;
}

TEST(Inline, Leaders) {
  struct Case { const char* name; std::int32_t width_pt; Props leader; const char* want; };
  // Dots default to 5pt apart: 100pt gives 20, 12pt gives 2, and 3pt gives 0, which is raised to
  // 1. A 3pt pattern in 10pt gives 3.
  const Case cases[] = {
      {"dots in 100pt", 100, {{P::LeaderPattern, str("dots")}},
       "      Text 0 0 100000 12000 '....................'\n"},
      {"dots in 12pt", 12, {{P::LeaderPattern, str("dots")}}, "      Text 0 0 12000 12000 '..'\n"},
      {"dots in 3pt", 3, {{P::LeaderPattern, str("dots")}}, "      Text 0 0 3000 12000 '.'\n"},
      {"zero pattern width", 10, {{P::LeaderPattern, str("dots")}, {P::LeaderPatternWidth, pt(0)}},
       "      Text 0 0 10000 12000 '..'\n"},
      {"negative pattern width", 10, {{P::LeaderPattern, str("dots")}, {P::LeaderPatternWidth, pt(-5)}},
       "      Text 0 0 10000 12000 '..'\n"},
      {"wider pattern", 10, {{P::LeaderPattern, str("dots")}, {P::LeaderPatternWidth, pt(3)}},
       "      Text 0 0 10000 12000 '...'\n"},
      {"rule", 10, {{P::LeaderPattern, str("rule")}}, "      Leader 0 0 10000 12000\n"},
      {"space", 10, {}, "      Leader 0 0 10000 12000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start-indent leaves width_pt of the 400pt line, and the 7pt text-indent must not change
    // the leader's width.
    N doc = page400({block({{P::StartIndent, pt(400 - c.width_pt)}, {P::TextIndent, pt(7)}},
                           {el(T::Leader, c.leader)})});
    std::string d = body_dump(doc);
    // Drops the block's own line, leaving the single line of the leader.
    EXPECT_EQ(d.substr(d.find('\n') + 1), c.want);
  }

  // Four leaders in one 400pt block coloured 1, 2, 3.
  AreaTree t = run(page400({block(
      {{P::Color, model::Color{1, 2, 3, 255}}},
      {el(T::Leader, {{P::LeaderPattern, str("rule")}}),
       el(T::Leader, {{P::LeaderPattern, str("rule")}, {P::RuleStyle, str("dashed")},
                      {P::RuleThickness, pt(3)}}),
       el(T::Leader, {{P::LeaderPattern, str("space")}, {P::RuleStyle, str("dashed")}}),
       el(T::Leader, {{P::LeaderPattern, str("dots")}, {P::LeaderPatternWidth, pt(0.001)}})})}));
  const Area& plain = nth(t, AreaKind::Leader, 0);
  EXPECT_EQ(plain.traits.leader_pattern, "rule");
  // A rule given no thickness gets 1000, which is 1pt, and no style.
  EXPECT_EQ(plain.traits.rule_thickness, 1000);
  EXPECT_FALSE(plain.traits.rule_style);
  EXPECT_EQ(plain.traits.color, (model::Color{1, 2, 3, 255}));  // the block's traits
  const Area& dashed = nth(t, AreaKind::Leader, 1);
  EXPECT_EQ(dashed.traits.rule_style, "dashed");
  EXPECT_EQ(dashed.traits.rule_thickness, 3000);
  const Area& space = nth(t, AreaKind::Leader, 2);
  EXPECT_EQ(space.traits.leader_pattern, "space");
  // A space leader drops the rule style and thickness even when they are given.
  EXPECT_FALSE(space.traits.rule_style || space.traits.rule_thickness);
  const Area& dots = nth(t, AreaKind::Text, 0);
  // A 0.001pt pattern is one unit wide, so 400000 dots would fit in 400pt; the count stops at
  // 10000.
  EXPECT_EQ(dots.content.as_text()->size(), 10000u);
  EXPECT_EQ(dots.traits.leader_pattern, "dots");
}

}  // namespace
}  // namespace tolvar::layout
