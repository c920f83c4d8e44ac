// Static content in the four outer regions, and markers of the flow retrieved into it, checked
// as dumps of documents read from XSL-FO text.
#include <gtest/gtest.h>

#include <string>

#include "fo_builder.hpp"
#include "layout/static_content.hpp"

namespace tolvar::layout {
namespace {

using testing::dump_pages;
using testing::lay_fo;

// A page 400pt x 300pt without margins: before 20pt, after 30pt, start 40pt and end 50pt high
// or wide, so the regions are before (0, 0, 400000, 20000), after (0, 270000, 400000, 30000),
// start (0, 20000, 40000, 250000), end (350000, 20000, 50000, 250000) and the body
// (40000, 20000, 310000, 250000).
constexpr const char* kMasters =
    R"(<fo:layout-master-set><fo:simple-page-master master-name="p" page-width="400pt")"
    R"( page-height="300pt"><fo:region-body/><fo:region-before extent="20pt"/>)"
    R"(<fo:region-after extent="30pt"/><fo:region-start extent="40pt"/>)"
    R"(<fo:region-end extent="50pt"/></fo:simple-page-master></fo:layout-master-set>)";

std::string statics(const std::string& name, const std::string& content,
                    const std::string& attrs = "") {
  return R"(<fo:static-content flow-name=")" + name + "\" " + attrs + ">" + content +
         "</fo:static-content>";
}

std::string sequence(const std::string& content, const std::string& attrs = "") {
  return R"(<fo:page-sequence master-reference="p" )" + attrs + ">" + content +
         "</fo:page-sequence>";
}

std::string flow(const std::string& content) {
  return R"(<fo:flow flow-name="xsl-region-body">)" + content + "</fo:flow>";
}

std::string lay(const std::string& sequences) {
  return dump_pages(lay_fo(kMasters + sequences));
}

// The lines of the dump below the first area of the given kind that stands directly on a page.
std::string region(const std::string& dump, const std::string& kind) {
  std::size_t at = dump.find("\n  " + kind + " ");
  if (at == std::string::npos) return "(no " + kind + ")";
  at = dump.find('\n', at + 1) + 1;
  std::size_t end = at;
  while (end < dump.size() && dump.compare(end, 4, "    ") == 0) end = dump.find('\n', end) + 1;
  return dump.substr(at, end - at);
}

TEST(StaticContent, EveryRegionInItsRectangleInAFixedOrder) {
  // Written end first; the regions still come before, after, start, end, then the body. The
  // last static content of a name counts, and one of any other name is ignored.
  EXPECT_EQ(lay(sequence(
                statics("xsl-region-end", "<fo:block>End</fo:block>") +
                statics("xsl-region-start", "<fo:block>Start</fo:block>") +
                statics("xsl-region-after", "<fo:block>Foot</fo:block>") +
                statics("xsl-region-before", "<fo:block>Old</fo:block>") +
                statics("xsl-region-before",
                        R"(<fo:block line-height="15pt">Head</fo:block>)"
                        R"(<fo:block space-before="3pt" start-indent="10pt">Sub</fo:block>)") +
                statics("xsl-region-other", "<fo:block>Other</fo:block>") +
                flow("<fo:block>Body</fo:block>"))),
            "Page 0 0 400000 300000\n"
            "  RegionBefore 0 0 400000 20000\n"
            "    Block 0 0 400000 15000\n"
            "      Text 0 0 400000 15000 'Head'\n"
            "    Block 10000 18000 390000 12000\n"
            "      Text 0 0 390000 12000 'Sub'\n"
            "  RegionAfter 0 270000 400000 30000\n"
            "    Block 0 0 400000 12000\n"
            "      Text 0 0 400000 12000 'Foot'\n"
            "  RegionStart 0 20000 40000 250000\n"
            "    Block 0 0 40000 12000\n"
            "      Text 0 0 40000 12000 'Start'\n"
            "  RegionEnd 350000 20000 50000 250000\n"
            "    Block 0 0 50000 12000\n"
            "      Text 0 0 50000 12000 'End'\n"
            "  RegionBody 40000 20000 310000 250000\n"
            "    Block 0 0 310000 12000\n"
            "      Text 0 0 310000 12000 'Body'\n");
}

TEST(StaticContent, RegionsWithoutContentAndPagesWithoutFlow) {
  // A region whose static content is absent gets no area; a page-sequence without a flow still
  // shows its regions; an empty static content gives an empty region.
  EXPECT_EQ(lay(sequence(statics("xsl-region-after", ""))),
            "Page 0 0 400000 300000\n"
            "  RegionAfter 0 270000 400000 30000\n");
}

TEST(StaticContent, RegionTraitsAndPageNumbers) {
  AreaTree t = lay_fo(
      kMasters +
      sequence(statics("xsl-region-before", "<fo:block>A</fo:block>") + flow("")) +
      sequence(statics("xsl-region-before", "", R"(color="red" background-color="yellow")") +
                   statics("xsl-region-after", "<fo:block>Page <fo:page-number/></fo:block>",
                           R"(background-color="transparent")") +
                   flow(""),
               R"(background-color="#eeeeee")"));
  const auto pages = testing::pages(t);
  ASSERT_EQ(pages.size(), 2u);
  const auto second = t.children(pages[1]);
  ASSERT_EQ(second.size(), 3u);
  const AreaTraits& before = t.areas[second[0]].traits;
  EXPECT_EQ(before.color, (model::Color{255, 0, 0, 255}));
  EXPECT_EQ(before.background_color, (model::Color{255, 255, 0, 255}));
  // Nothing else of the static content's properties: no borders, no font.
  EXPECT_FALSE(before.border_width.has_value());
  EXPECT_FALSE(before.font_size.has_value());
  EXPECT_EQ(t.areas[pages[1]].traits.background_color, (model::Color{0xee, 0xee, 0xee, 255}));
  // A transparent background is none; the colour is the initial black.
  AreaTraits plain;
  plain.color = model::Color::black();
  EXPECT_EQ(t.areas[second[1]].traits, plain);
  EXPECT_EQ(region(dump_pages(t), "RegionAfter"),
            "    Block 0 0 400000 12000\n"
            "      Text 0 0 400000 12000 'Page'\n"
            "      Text 0 0 400000 12000 '2'\n");
}

// Two markers of class "c" holding A and B (the second nested two levels down), and a marker
// "two" holding two blocks.
const std::string kMarkedFlow = flow(
    R"(<fo:block><fo:marker marker-class-name="c"><fo:block>A</fo:block></fo:marker>one</fo:block>)"
    R"(<fo:block-container><fo:block><fo:marker marker-class-name="c"><fo:block>B</fo:block>)"
    R"(</fo:marker>two</fo:block></fo:block-container>)"
    R"(<fo:marker marker-class-name="two"><fo:block line-height="10pt">X</fo:block>)"
    R"(<fo:block>Y</fo:block></fo:marker>)");

// A block of the header region: "Block 0 y 400000 h" with its one run.
std::string head_block(std::int32_t y, std::int32_t h, const std::string& text) {
  return "    Block 0 " + std::to_string(y) + " 400000 " + std::to_string(h) +
         "\n      Text 0 0 400000 " + std::to_string(h) + " '" + text + "'\n";
}

TEST(Markers, RetrievedByPosition) {
  const std::string A = head_block(0, 12000, "A"), B = head_block(0, 12000, "B");
  const std::string after_12 = head_block(12000, 12000, "after");
  struct Case {
    const char* name;
    const char* retrieve;
    std::string header;
  };
  const Case cases[] = {
      {"default position", R"(<fo:retrieve-marker retrieve-class-name="c"/>)", A + after_12},
      {"first-starting-within-page",
       R"(<fo:retrieve-marker retrieve-class-name="c" retrieve-position="first-starting-within-page"/>)",
       A + after_12},
      {"first-including-carryover",
       R"(<fo:retrieve-marker retrieve-class-name="c" retrieve-position="first-including-carryover"/>)",
       A + after_12},
      {"last-starting-within-page",
       R"(<fo:retrieve-marker retrieve-class-name="c" retrieve-position="last-starting-within-page"/>)",
       B + after_12},
      {"last-ending-within-page",
       R"(<fo:retrieve-marker retrieve-class-name="c" retrieve-position="last-ending-within-page"/>)",
       B + after_12},
      {"unknown class: nothing, and what follows starts at the top",
       R"(<fo:retrieve-marker retrieve-class-name="zz"/>)", head_block(0, 12000, "after")},
      {"two blocks stack, what follows goes below them",
       R"(<fo:retrieve-marker retrieve-class-name="two"/>)",
       head_block(0, 10000, "X") + head_block(10000, 12000, "Y") +
           head_block(22000, 12000, "after")},
      {"a retrieve-marker inside a block is dropped",
       R"(<fo:block><fo:retrieve-marker retrieve-class-name="c"/>in</fo:block>)",
       head_block(0, 12000, "in") + after_12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dump = lay(sequence(
        statics("xsl-region-before", c.retrieve + std::string("<fo:block>after</fo:block>")) +
        kMarkedFlow));
    EXPECT_EQ(region(dump, "RegionBefore"), c.header);
    // The flow never shows a marker's content itself (the block-container is one line of
    // its own, in which the nested block makes nothing).
    EXPECT_EQ(region(dump, "RegionBody"),
              "    Block 0 0 310000 12000\n      Text 0 0 310000 12000 'one'\n"
              "    Block 0 12000 310000 12000\n");
  }
}

TEST(Markers, OnlyThePagesOwnFlowWhateverTheBoundary) {
  // Every page-sequence makes one page and sees only its own flow's markers: a document
  // boundary does not reach back to an earlier page-sequence.
  for (const char* boundary : {"page", "page-sequence", "document"}) {
    SCOPED_TRACE(boundary);
    const std::string retrieve = std::string(R"(<fo:retrieve-marker retrieve-class-name="c" )") +
                                 R"(retrieve-position="last-ending-within-page" retrieve-boundary=")" +
                                 boundary + R"("/><fo:block>after</fo:block>)";
    const std::string dump =
        lay(sequence(flow(R"(<fo:marker marker-class-name="c"><fo:block>A</fo:block></fo:marker>)")) +
            sequence(statics("xsl-region-before", retrieve) + flow("<fo:block>plain</fo:block>")) +
            sequence(statics("xsl-region-before", retrieve) +
                     flow(R"(<fo:marker marker-class-name="c"><fo:block>C</fo:block></fo:marker>)")));
    const std::size_t third = dump.find("Page", dump.find("Page", 1) + 1);
    EXPECT_EQ(region(dump, "RegionBefore"), head_block(0, 12000, "after"));
    EXPECT_EQ(region(dump.substr(third - 1), "RegionBefore"),
              head_block(0, 12000, "C") + head_block(12000, 12000, "after"));
  }
}

TEST(Markers, RetrievedContentIsLaidOutAtEachRetrieval) {
  // Header and footer retrieve the same marker: its footnote is made twice, and the id of its
  // block is registered with the page it is retrieved into, which a citation before it shows.
  const std::string marker =
      R"(<fo:marker marker-class-name="c"><fo:block id="m">M<fo:footnote><fo:inline>*</fo:inline>)"
      R"(<fo:footnote-body><fo:block>note</fo:block></fo:footnote-body></fo:footnote></fo:block></fo:marker>)";
  const std::string retrieve = R"(<fo:retrieve-marker retrieve-class-name="c"/>)";
  AreaTree t = lay_fo(
      kMasters +
      sequence(flow(R"(<fo:block><fo:page-number-citation ref-id="m"/></fo:block>)")) +
      sequence(statics("xsl-region-before", retrieve) + statics("xsl-region-after", retrieve) +
               flow(marker)));
  const auto pages = testing::pages(t);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_FALSE(t.footnotes.contains(pages[0]));
  ASSERT_TRUE(t.footnotes.contains(pages[1]));
  EXPECT_EQ(t.footnotes.at(pages[1]).size(), 2u);
  EXPECT_EQ(t.id_pages.at("m"), 2u);
  EXPECT_NE(region(dump_pages(t), "RegionBody").find("'2'"), std::string::npos);
}

TEST(Markers, RetrievedIntoAnyRegion) {
  // Only the end region retrieves; the markers are still collected for it.
  const std::string dump = lay(sequence(
      statics("xsl-region-before", "<fo:block>plain</fo:block>") +
      statics("xsl-region-end", R"(<fo:retrieve-marker retrieve-class-name="c"/>)") +
      flow(R"(<fo:marker marker-class-name="c"><fo:block>E</fo:block></fo:marker>)")));
  EXPECT_EQ(region(dump, "RegionEnd"),
            "    Block 0 0 50000 12000\n      Text 0 0 50000 12000 'E'\n");
}

TEST(Markers, ChoiceReadsTheWithinPageFlags) {
  // The collector marks every marker as starting and ending on its page; the choice itself
  // honours the flags.
  using RP = model::RetrievePosition;
  const std::vector<MarkerEntry> entries = {
      {1, false, true}, {2, true, false}, {3, true, false}, {4, false, true}, {5, false, false}};
  EXPECT_EQ(choose_marker(entries, RP::FirstStartingWithinPage)->marker, 2u);
  EXPECT_EQ(choose_marker(entries, RP::FirstIncludingCarryover)->marker, 1u);
  EXPECT_EQ(choose_marker(entries, RP::LastStartingWithinPage)->marker, 3u);
  EXPECT_EQ(choose_marker(entries, RP::LastEndingWithinPage)->marker, 4u);
  const std::vector<MarkerEntry> none_within = {{7, false, false}};
  for (RP p : {RP::FirstStartingWithinPage, RP::LastStartingWithinPage, RP::LastEndingWithinPage})
    EXPECT_EQ(choose_marker(none_within, p), nullptr);
  EXPECT_EQ(choose_marker(none_within, RP::FirstIncludingCarryover)->marker, 7u);
  EXPECT_EQ(choose_marker({}, RP::FirstIncludingCarryover), nullptr);
}

TEST(Markers, CollectedInDocumentOrderByClass) {
  model::FoTree tree = testing::read_fo(
      R"(<fo:page-sequence master-reference="p"><fo:flow flow-name="b">)"
      R"(<fo:block><fo:marker marker-class-name="x"/><fo:marker marker-class-name="y"/></fo:block>)"
      R"(<fo:marker marker-class-name="x"/></fo:flow></fo:page-sequence>)");
  MarkerMap markers;
  collect_markers(tree, 0, markers);
  collect_markers(tree, 999, markers);  // outside the tree: nothing
  ASSERT_EQ(markers.size(), 2u);
  ASSERT_EQ(markers["x"].size(), 2u);
  EXPECT_LT(markers["x"][0].marker, markers["x"][1].marker);
  EXPECT_EQ(markers["y"].size(), 1u);
  EXPECT_TRUE(markers["x"][1].starts_within_page && markers["x"][1].ends_within_page);
}

}  // namespace
}  // namespace tolvar::layout
