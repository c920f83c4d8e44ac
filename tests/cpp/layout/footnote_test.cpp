// Footnotes: the mark in its block, the notes stacked at the foot of the body region under the
// separator, and which page a note is registered with.
#include <gtest/gtest.h>

#include <string>

#include "fo_builder.hpp"
#include "layout/footnote.hpp"

namespace tolvar::layout {
namespace {

using testing::dump_pages;
using testing::lay_fo;

// One page-sequence on a page 400pt x 300pt whose body fills it, unless `regions` adds some.
std::string page(const std::string& content, const std::string& regions = "") {
  return R"(<fo:layout-master-set><fo:simple-page-master master-name="p" page-width="400pt")"
         R"( page-height="300pt"><fo:region-body/>)" + regions +
         R"(</fo:simple-page-master></fo:layout-master-set><fo:page-sequence master-reference="p">)" +
         content + "</fo:page-sequence>";
}

std::string flow(const std::string& content) {
  return R"(<fo:flow flow-name="xsl-region-body">)" + content + "</fo:flow>";
}

std::string note(const std::string& mark, const std::string& body) {
  return "<fo:footnote>" + (mark.empty() ? "" : "<fo:inline>" + mark + "</fo:inline>") + body +
         "</fo:footnote>";
}

std::string body(const std::string& blocks) {
  return "<fo:footnote-body>" + blocks + "</fo:footnote-body>";
}

TEST(Footnotes, OneNoteOnTheDefaultPage) {
  // No master: the body is (72000, 72000, 451276, 697890). total = 7000 + 12000, so the rule
  // stands at 72000 + 697890 - 19000 and the note ends at the body's bottom, 769890.
  AreaTree t = lay_fo(R"(<fo:page-sequence master-reference="none">)" +
                      flow("<fo:block>Text" + note("1", body("<fo:block>Note</fo:block>")) +
                           "</fo:block>") +
                      "</fo:page-sequence>");
  EXPECT_EQ(dump_pages(t),
            "Page 0 0 595276 841890\n"
            "  RegionBody 72000 72000 451276 697890\n"
            "    Block 0 0 451276 12000\n"
            "      Text 0 0 451276 12000 'Text'\n"
            "      Text 0 0 451276 12000 '1'\n"
            "  FootnoteSeparator 72000 750890 150425 1000\n"
            "  Footnote 72000 757890 451276 12000\n"
            "    Block 0 0 451276 12000\n"
            "      Text 0 0 451276 12000 'Note'\n");
  const auto children = t.children(0);
  ASSERT_EQ(children.size(), 3u);
  // The rule: a 1pt solid black top border and nothing else.
  const AreaTraits& rule = t.areas[children[1]].traits;
  EXPECT_EQ(rule.border_width, (std::array<std::int32_t, 4>{1000, 0, 0, 0}));
  EXPECT_EQ(rule.border_style, (std::array<BorderStyle, 4>{BorderStyle::Solid, BorderStyle::None,
                                                           BorderStyle::None, BorderStyle::None}));
  const model::Color k = model::Color::black();
  EXPECT_EQ(rule.border_color, (std::array<model::Color, 4>{k, k, k, k}));
  AreaTraits only_borders = rule;
  only_borders.border_width.reset();
  only_borders.border_style.reset();
  only_borders.border_color.reset();
  EXPECT_EQ(only_borders, AreaTraits{});
  // The note has default traits and was made before the rule, during the flow.
  EXPECT_EQ(t.areas[children[2]].traits, AreaTraits{});
  EXPECT_LT(children[2], children[1]);
  EXPECT_EQ(t.footnotes.at(0), std::vector<AreaId>{children[2]});
}

TEST(Footnotes, SeveralOnOnePageInElementOrder) {
  // Notes 20000 (first block), 10000 (empty body, in a float), 24000 (two blocks, the second
  // with 2pt before it) and 12000 high; none for a footnote without a body. total = 73000, so
  // the rule stands at 300000 - 73000 and the notes from 234000 down to 300000. A note keeps
  // the width its blocks were laid out in (the block's content width).
  const std::string doc = page(flow(
      "<fo:block>a" + note("1", body(R"(<fo:block line-height="20pt">N1</fo:block>)")) +
      "</fo:block>" + R"(<fo:float float="left"><fo:block width="100pt">f)" +
      note("2", body("")) + "</fo:block></fo:float><fo:block>b" +
      note("3", body(R"(<fo:block line-height="10pt">N3a</fo:block>)"
                     R"(<fo:block space-before="2pt">N3b</fo:block>)")) +
      note("4", "") + note("", body("<fo:block>N5</fo:block>")) + "</fo:block>"));
  EXPECT_EQ(dump_pages(lay_fo(doc)),
            "Page 0 0 400000 300000\n"
            "  RegionBody 0 0 400000 300000\n"
            "    Block 0 0 400000 12000\n"
            "      Text 0 0 400000 12000 'a'\n"
            "      Text 0 0 400000 12000 '1'\n"
            "    Float 0 12000 100000 12000\n"
            "      Block 0 0 100000 12000\n"
            "        Text 0 0 100000 12000 'f'\n"
            "        Text 0 0 100000 12000 '2'\n"
            "    Block 100000 12000 300000 12000\n"
            "      Text 0 0 300000 12000 'b'\n"
            "      Text 0 0 300000 12000 '3'\n"
            "      Text 0 0 300000 12000 '4'\n"
            "  FootnoteSeparator 0 227000 133333 1000\n"
            "  Footnote 0 234000 400000 20000\n"
            "    Block 0 0 400000 20000\n"
            "      Text 0 0 400000 20000 'N1'\n"
            "  Footnote 0 254000 400000 10000\n"
            "  Footnote 0 264000 400000 24000\n"
            "    Block 0 0 300000 10000\n"
            "      Text 0 0 300000 10000 'N3a'\n"
            "    Block 0 12000 300000 12000\n"
            "      Text 0 0 300000 12000 'N3b'\n"
            "  Footnote 0 288000 400000 12000\n"
            "    Block 0 0 300000 12000\n"
            "      Text 0 0 300000 12000 'N5'\n");
}

TEST(Footnotes, TheMarkTakesTheBlocksTextTraitsAndTheIndent) {
  // Every run of the mark gets the text-indent, and the run after the footnote none. The mark
  // starts from the block's traits without the box (the block draws that), with the inline's
  // colour (its initial black when it names none); the alignment is the block's own.
  AreaTree t = lay_fo(page(flow(
      R"(<fo:block text-indent="10pt" color="blue" background-color="yellow" font-size="9pt")"
      R"( border="1pt solid red" x-border-radius="2pt" overflow="hidden" text-align="end">)" +
      note(R"(<fo:inline color="red">1</fo:inline>2)", body("")) + "after</fo:block>")));
  const std::string dump = dump_pages(t);
  EXPECT_NE(dump.find("    Block 0 0 400000 12000\n"
                      "      Text 10000 0 390000 12000 '1'\n"
                      "      Text 10000 0 390000 12000 '2'\n"
                      "      Text 0 0 400000 12000 'after'\n"),
            std::string::npos)
      << dump;
  const AreaId block = t.children(t.children(0)[0])[0];
  const auto runs = t.children(block);
  ASSERT_EQ(runs.size(), 3u);
  const AreaTraits& box = t.areas[block].traits;
  const AreaTraits& one = t.areas[runs[0]].traits;
  const AreaTraits& two = t.areas[runs[1]].traits;
  ASSERT_TRUE(box.background_color && box.border_width && box.border_radius);
  for (const AreaTraits* mark : {&one, &two}) {
    EXPECT_FALSE(mark->background_color);
    EXPECT_FALSE(mark->border_width || mark->border_style || mark->border_color);
    EXPECT_FALSE(mark->border_radius);
    EXPECT_EQ(mark->overflow, kOverflowOther);
    EXPECT_EQ(mark->font_size, 9000);
    EXPECT_EQ(mark->text_align, kAlignOther);
  }
  EXPECT_EQ(one.color, (model::Color{255, 0, 0, 255}));
  // The outer inline's colour is its initial black, not the block's blue.
  EXPECT_EQ(two.color, model::Color::black());
  // The note of an empty body is 10000 high.
  EXPECT_NE(dump.find("  Footnote 0 290000 400000 10000\n"), std::string::npos) << dump;
}

TEST(Footnotes, LastInlineAndLastBodyCount) {
  AreaTree t = lay_fo(page(flow(
      "<fo:block><fo:footnote><fo:inline>a</fo:inline><fo:inline>b</fo:inline>" +
      body("<fo:block>first</fo:block>") + body("<fo:block>second</fo:block>") +
      "</fo:footnote></fo:block>")));
  EXPECT_EQ(dump_pages(t),
            "Page 0 0 400000 300000\n"
            "  RegionBody 0 0 400000 300000\n"
            "    Block 0 0 400000 12000\n"
            "      Text 0 0 400000 12000 'b'\n"
            "  FootnoteSeparator 0 281000 133333 1000\n"
            "  Footnote 0 288000 400000 12000\n"
            "    Block 0 0 400000 12000\n"
            "      Text 0 0 400000 12000 'second'\n");
}

TEST(Footnotes, RegisteredWithThePageTheBlockStandsOn) {
  // A note of the header is placed at the foot of the body like one of the flow; a note inside
  // a note, or in a flow on no page, is never placed.
  const std::string header =
      R"(<fo:static-content flow-name="xsl-region-before"><fo:block>H)" +
      note("h", body("<fo:block>from the header" +
                     note("i", body("<fo:block>inner</fo:block>")) + "</fo:block>")) +
      "</fo:block></fo:static-content>";
  AreaTree t = lay_fo(page(header + flow("<fo:block>x</fo:block>"),
                           R"(<fo:region-before extent="20pt"/>)") +
                      flow("<fo:block>y" + note("o", body("<fo:block>off</fo:block>")) +
                           "</fo:block>"));
  // The body is (0, 20000, 400000, 280000): total 19000, so the rule at 281000.
  EXPECT_EQ(dump_pages(t),
            "Page 0 0 400000 300000\n"
            "  RegionBefore 0 0 400000 20000\n"
            "    Block 0 0 400000 12000\n"
            "      Text 0 0 400000 12000 'H'\n"
            "      Text 0 0 400000 12000 'h'\n"
            "  RegionBody 0 20000 400000 280000\n"
            "    Block 0 0 400000 12000\n"
            "      Text 0 0 400000 12000 'x'\n"
            "  FootnoteSeparator 0 281000 133333 1000\n"
            "  Footnote 0 288000 400000 12000\n"
            "    Block 0 0 400000 12000\n"
            "      Text 0 0 400000 12000 'from the header'\n"
            "      Text 0 0 400000 12000 'i'\n");
  ASSERT_EQ(t.footnotes.size(), 1u);
  EXPECT_EQ(t.footnotes.begin()->second.size(), 1u);
}

TEST(Footnotes, PlacingWrapsAtTheLimits) {
  // Two notes of the largest height: 7000 + 2 x 2147483647 wraps to 6998, and the second note's
  // top wraps below zero; nothing is corrected and nothing faults.
  const std::string huge = body(R"(<fo:block line-height="3000000000pt"/>)");
  const std::string dump = dump_pages(
      lay_fo(page(flow("<fo:block>" + note("1", huge) + note("2", huge) + "</fo:block>"))));
  EXPECT_NE(dump.find("  FootnoteSeparator 0 293002 133333 1000\n"
                      "  Footnote 0 300002 400000 2147483647\n"
                      "    Block 0 0 400000 2147483647\n"
                      "  Footnote 0 -2147183647 400000 2147483647\n"),
            std::string::npos)
      << dump;
}

TEST(Footnotes, PlaceFootnotesOnItsOwn) {
  AreaTree t;
  const AreaId p = t.add_fresh(AreaKind::Page, 0, 0, 100000, 100000);
  // Nothing registered: no separator.
  ASSERT_TRUE(place_footnotes(t, p, Rect{0, 0, 100000, 100000}));
  EXPECT_FALSE(t.areas[p].first_child);
  // An id outside the arena counts nothing and is skipped.
  const AreaId n = t.add_fresh(AreaKind::Footnote, 0, 0, 10, 5000);
  t.register_footnote(p, 99);
  t.register_footnote(p, n);
  ASSERT_TRUE(place_footnotes(t, p, Rect{10, 20, 3001, 50000}));
  EXPECT_EQ(dump_pages(t),
            "Page 0 0 100000 100000\n"
            "  FootnoteSeparator 10 38020 1000 1000\n"
            "  Footnote 10 45020 3001 5000\n");
  // A page outside the arena is no parent.
  t.register_footnote(42, n);
  auto r = place_footnotes(t, 42, Rect{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Parent area 42 does not exist");
}

}  // namespace
}  // namespace tolvar::layout
