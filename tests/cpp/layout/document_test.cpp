// Whole documents read from XSL-FO text and laid out: the rules seen through real attribute
// values (units, shorthands, keywords as the reader gives them).
#include <gtest/gtest.h>

#include <string>

#include "fo_builder.hpp"

namespace tolvar::layout {
namespace {

using testing::dump_pages;
using testing::lay_fo;

// Reads the FO body text, lays it out and returns the page dump; a reading or layout error throws
// from lay_fo.
std::string lay(const std::string& body) { return dump_pages(lay_fo(body)); }

// One page 400pt x 300pt without margins, flow attributes and content given.
std::string page(const std::string& flow_attrs, const std::string& content) {
  // flow_attrs is pasted right after the flow-name attribute, whose text already ends in a space,
  // so it may be empty or a list of attributes; content goes between the flow tags.
  return R"(<fo:layout-master-set><fo:simple-page-master master-name="p" page-width="400pt" )"
         R"(page-height="300pt"><fo:region-body/></fo:simple-page-master></fo:layout-master-set>)"
         R"(<fo:page-sequence master-reference="p"><fo:flow flow-name="xsl-region-body" )" +
         flow_attrs + ">" + content + "</fo:flow></fo:page-sequence>";
}

// Keeps the dump from the line after the first RegionBody line, so the expected text starts with
// the body's children, indented by four spaces.
std::string inside_body(const std::string& dump) {
  return dump.substr(dump.find('\n', dump.find("RegionBody")) + 1);
}

// 20mm is 56693 thousandths of a point, so the body starts at 56693 on both axes and is 595276 −
// 2×56693 = 481890 wide and 841890 − 113386 = 728504 high.
TEST(Document, PageGeometry) {
  EXPECT_EQ(lay(R"(<fo:layout-master-set><fo:simple-page-master master-name="a4" page-width="210mm"
                   page-height="297mm" margin="20mm"><fo:region-body/></fo:simple-page-master>
                   </fo:layout-master-set><fo:page-sequence master-reference="a4">
                   <fo:flow flow-name="xsl-region-body"/></fo:page-sequence>)"),
            "Page 0 0 595276 841890\n"
            "  RegionBody 56693 56693 481890 728504\n");
  // The first body sits 72000 (1in) in from the left and 108000 from the top, spanning 595276 −
  // 72000 = 523276 by 841890 − 108000 = 733890; the second sequence names an undeclared master,
  // and its body gets 72000 on all four sides, 451276 by 697890.
  EXPECT_EQ(lay(R"(<fo:layout-master-set><fo:simple-page-master master-name="m" margin-top="auto">
                   <fo:region-body margin-left="1in"/><fo:region-before extent="36pt"/>
                   </fo:simple-page-master></fo:layout-master-set>
                   <fo:page-sequence master-reference="m"><fo:flow flow-name="x"/></fo:page-sequence>
                   <fo:page-sequence master-reference="unknown"><fo:flow flow-name="x"/>
                   </fo:page-sequence>)"),
            "Page 0 0 595276 841890\n"
            "  RegionBody 72000 108000 523276 733890\n"
            "Page 0 0 595276 841890\n"
            "  RegionBody 72000 72000 451276 697890\n");
}

// With two 200pt columns the first two 40pt blocks stack in column one, break-before="page" sends
// the third block to the top of column two on the same page, and 2.5 × 100pt gives the last block
// a 250000 line.
TEST(Document, BlocksColumnsAndFloats) {
  EXPECT_EQ(inside_body(lay(page(R"(column-count="2" column-gap="0pt")",
                                 R"(<fo:block line-height="40pt"/><fo:block line-height="40pt"/>
                                    <fo:block line-height="40pt" break-before="page"/>
                                    <fo:block line-height="2.5" font-size="100pt"/>)"))),
            "    Block 0 0 200000 40000\n"
            "    Block 0 40000 200000 40000\n"
            "    Block 200000 0 200000 40000\n"
            "    Block 200000 40000 200000 250000\n");
  // The left float takes 100pt × 50pt, so the next block starts beside it at 100000 + 20000 =
  // 120000, is 400000 − 120000 − 10000 = 270000 wide and is lowered by its 6pt space-before; only
  // its first line moves 5pt for text-indent. clear="both" puts the next block at y 50000, and a
  // float on no side is laid out as a plain block beneath it.
  EXPECT_EQ(inside_body(lay(page("",
                                 R"(<fo:float float="left"><fo:block width="100pt" line-height="50pt"/>
                                    </fo:float><fo:block space-before="6pt" start-indent="20pt"
                                    end-indent="10pt" text-indent="5pt">Hello <fo:inline
                                    color="red">world</fo:inline></fo:block>
                                    <fo:block clear="both">below</fo:block>
                                    <fo:float float="none"><fo:block>spliced</fo:block></fo:float>)"))),
            "    Float 0 0 100000 50000\n"
            "      Block 0 0 100000 50000\n"
            "    Block 120000 6000 270000 12000\n"
            "      Text 5000 0 265000 12000 'Hello'\n"
            "      Text 0 0 270000 12000 'world'\n"
            "    Block 0 50000 400000 12000\n"
            "      Text 0 0 400000 12000 'below'\n"
            "    Block 0 62000 400000 12000\n"
            "      Text 0 0 400000 12000 'spliced'\n");
}

TEST(Document, InlineContent) {
  std::string d = inside_body(lay(page("", R"(
      <fo:block id="b1" start-indent="300pt">A<fo:leader leader-pattern="dots"/></fo:block>
      <fo:block><fo:basic-link internal-destination="b1" external-destination="http://x">go
        </fo:basic-link> <fo:page-number/> <fo:page-number-citation ref-id="b2"/>
        <fo:page-number-citation ref-id="nope"/></fo:block>
      <fo:block id="b2"/>)")));
  // The 300pt start-indent leaves 100pt, which the dot leader fills with twenty dots. The page
  // number and the citation of b2 both read 1, the citation of an unknown id reads as two question
  // marks, written '?\?' so that it is not parsed as a trigraph, and the empty block b2 still
  // takes a 12000 line.
  EXPECT_EQ(d,
            "    Block 300000 0 100000 12000\n"
            "      Text 0 0 100000 12000 'A'\n"
            "      Text 0 0 100000 12000 '....................'\n"
            "    Block 0 12000 400000 12000\n"
            "      Text 0 0 400000 12000 'go'\n"
            "      Text 0 0 400000 12000 '1'\n"
            "      Text 0 0 400000 12000 '1'\n"
            "      Text 0 0 400000 12000 '?\?'\n"
            "    Block 0 24000 400000 12000\n");
}

// Nested elements at the reader's limit of 1000 levels.
std::string nested(int levels, const char* open, const char* close, const std::string& inner) {
  // Writes `levels` copies of open, then inner, then as many copies of close; the result is well
  // formed only when close matches open.
  std::string s;
  for (int i = 0; i < levels; ++i) s += open;
  s += inner;
  for (int i = 0; i < levels; ++i) s += close;
  return s;
}

// Each document reaches exactly the reader's depth limit and must still lay out; finding the
// innermost text or block in the dump shows the deepest content was placed.
TEST(Document, ReadersNestingLimitLaysOutWithinTheStack) {
  // root + 996 block-containers + page-sequence + flow + block = 1000 levels.
  std::string seq = R"(<fo:page-sequence master-reference="x"><fo:flow flow-name="b">)"
                    R"(<fo:block>deep</fo:block></fo:flow></fo:page-sequence>)";
  std::string d = lay(nested(996, "<fo:block-container>", "</fo:block-container>", seq));
  EXPECT_NE(d.find("'deep'"), std::string::npos);
  // root + page-sequence + flow + block + 996 inlines = 1000 levels.
  std::string inl = nested(996, "<fo:inline>", "</fo:inline>", "deep");
  d = lay(R"(<fo:page-sequence master-reference="x"><fo:flow flow-name="b"><fo:block>)" + inl +
          "</fo:block></fo:flow></fo:page-sequence>");
  EXPECT_NE(d.find("'deep'"), std::string::npos);
  // root + page-sequence + flow + 996 floats on no side + block = 1000 levels.
  std::string fl = nested(996, "<fo:float>", "</fo:float>", "<fo:block/>");
  d = lay(R"(<fo:page-sequence master-reference="x"><fo:flow flow-name="b">)" + fl +
          "</fo:flow></fo:page-sequence>");
  // Master "x" is not declared, so the page gets 72000 margins on all sides and the block is
  // 451276 wide at the top of the body.
  EXPECT_NE(d.find("    Block 0 0 451276 12000"), std::string::npos);
}

// Lists and tables read from text: percentages fall back to the defaults, "2" and "2.0" both
// span, proportional-column-width() makes no column, and the keywords choose the layouts.
TEST(Document, ListsAndTables) {
  // The 10% label separation falls back to 6pt, so the label is 50000 − 6000 = 44000 wide while
  // the body starts at 50000. The item's 1pt space-before puts both at y 1000, and with 2pt after,
  // the list is 1000 + 12000 + 2000 = 15000 high. The cell spanning two columns takes the row's
  // width, the cell past them is dropped, the cell spanning "2.0" rows is 60000 high, and each
  // table adds 100000, so 'after' sits at 215000.
  EXPECT_EQ(inside_body(lay(page("", R"fo(
      <fo:list-block provisional-distance-between-starts="50pt"
                     provisional-label-separation="10%" space-after="2pt">
        <fo:list-item space-before="1pt"><fo:list-item-label><fo:block>1.</fo:block>
        </fo:list-item-label><fo:list-item-body><fo:block>x</fo:block></fo:list-item-body>
        </fo:list-item></fo:list-block>
      <fo:table table-layout="fixed" border-collapse="collapse" border-spacing="5pt">
        <fo:table-column column-width="100pt"/>
        <fo:table-column column-width="proportional-column-width(1)"/><fo:table-column/>
        <fo:table-body>
          <fo:table-row><fo:table-cell number-columns-spanned="2"><fo:block>a</fo:block>
            </fo:table-cell><fo:table-cell><fo:block>dropped</fo:block></fo:table-cell>
          </fo:table-row>
          <fo:table-row><fo:table-cell number-rows-spanned="2.0"/><fo:table-cell/></fo:table-row>
        </fo:table-body></fo:table>
      <fo:table><fo:table-column column-width="auto"/><fo:table-column/><fo:table-body>
        <fo:table-row><fo:table-cell/><fo:table-cell><fo:block>b</fo:block></fo:table-cell>
        </fo:table-row></fo:table-body></fo:table>
      <fo:block>after</fo:block>)fo"))),
            "    Block 0 0 400000 15000\n"
            "      Block 0 1000 44000 12000\n"
            "        Block 0 0 44000 12000\n"
            "          Text 0 0 44000 12000 '1.'\n"
            "      Block 50000 1000 350000 12000\n"
            "        Block 0 0 350000 12000\n"
            "          Text 0 0 350000 12000 'x'\n"
            "    Block 0 15000 451276 100000\n"
            "      Block 0 0 451276 30000\n"
            "        Block 0 0 451276 30000\n"
            "          Block 0 0 451276 12000\n"
            "            Text 0 0 451276 12000 'a'\n"
            "      Block 0 30000 451276 30000\n"
            "        Block 0 0 100000 60000\n"
            "        Block 100000 0 351276 30000\n"
            "    Block 0 115000 451276 100000\n"
            "      Block 0 0 200000 30000\n"
            "        Block 0 0 0 30000\n"
            "        Block 0 0 200000 30000\n"
            "          Block 0 0 200000 12000\n"
            "            Text 0 0 200000 12000 'b'\n"
            "    Block 0 215000 400000 12000\n"
            "      Text 0 0 400000 12000 'after'\n");
}

// A graphic (here a missing file: an empty 50 mm square) stacks in a list body and stays at the
// top of a table cell.
TEST(Document, GraphicsInListsAndTables) {
  // The missing image becomes a 141732-square (50mm). In the list body the next block starts below
  // it, making the item 141732 + 12000 = 153732 high, beside an 18000 label and a body from 24000
  // that is 376000 wide. In the table cell, block 't' also starts at y 0, so the row keeps its
  // 30000 and 'after' lands at 153732 + 100000.
  EXPECT_EQ(inside_body(lay(page("", R"fo(
      <fo:list-block><fo:list-item><fo:list-item-label/><fo:list-item-body>
        <fo:external-graphic src="no-such-file.png"/><fo:block>x</fo:block>
      </fo:list-item-body></fo:list-item></fo:list-block>
      <fo:table><fo:table-column column-width="100pt"/><fo:table-body><fo:table-row>
        <fo:table-cell><fo:external-graphic src="no-such-file.png"/><fo:block>t</fo:block>
        </fo:table-cell></fo:table-row></fo:table-body></fo:table>
      <fo:block>after</fo:block>)fo"))),
            "    Block 0 0 400000 153732\n"
            "      Block 0 0 18000 153732\n"
            "      Block 24000 0 376000 153732\n"
            "        Block 0 0 141732 141732\n"
            "        Block 0 141732 376000 12000\n"
            "          Text 0 0 376000 12000 'x'\n"
            "    Block 0 153732 451276 100000\n"
            "      Block 0 0 100000 30000\n"
            "        Block 0 0 100000 30000\n"
            "          Block 0 0 141732 141732\n"
            "          Block 0 0 100000 12000\n"
            "            Text 0 0 100000 12000 't'\n"
            "    Block 0 253732 400000 12000\n"
            "      Text 0 0 400000 12000 'after'\n");
}

}  // namespace
}  // namespace tolvar::layout
