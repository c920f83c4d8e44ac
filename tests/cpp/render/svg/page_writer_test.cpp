/*
 * Tests for the SVG page writer, which turns an area tree into one SVG element string per drawn
 * area. Each test builds a tree by hand with `Trees`, then renders the children of one area into
 * an `ElementList` and compares the elements with the expected lines, in tree order. Integer
 * coordinates and sizes come out divided by 1000, so 72000 is written "72" and -1500 is written
 * "-1.5". A child's position is relative to its parent, so the writer adds the positions along the
 * path to each area.
 */
#include "render/svg/page_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tolvar::render::svg {
namespace {

using layout::Area;
using layout::AreaContent;
using layout::AreaId;
using layout::AreaKind;
using layout::AreaTraits;
using layout::AreaTree;
using layout::BorderStyle;
using model::Color;

// Colours are red, green, blue and alpha; only the first three are written, as "#rrggbb".
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

// Builds area trees by hand: each call adds an area and appends it to `parent`.
struct Trees {
  // The area carries whatever `tree.share` returns for `traits`. The id comes from `add_area`, so
  // areas are numbered in the order they are added. The tests rely on this: the page is 0 and the
  // first child is 1.
  AreaId add(AreaKind kind, std::optional<AreaId> parent, std::int32_t x, std::int32_t y,
             std::int32_t w, std::int32_t h, const AreaTraits& traits = {},
             AreaContent content = {}) {
    Area a(kind, x, y, w, h, tree.share(traits));
    a.content = std::move(content);
    const AreaId id = tree.add_area(std::move(a));
    if (parent) {
      // `append_child` reports a failure as a value rather than throwing, so any failure to link
      // fails the test here.
      EXPECT_EQ(tree.append_child(*parent, id), std::nullopt);
    }
    return id;
  }
  AreaId page() { return add(AreaKind::Page, std::nullopt, 0, 0, 595276, 841890); }

  // Only the descendants of `area` are drawn. The area's own position is not added, only `ox` and
  // `oy`. Each element is copied out as a string so the tests can compare whole vectors.
  std::vector<std::string> render(AreaId area, std::int32_t ox = 0, std::int32_t oy = 0) const {
    ElementList list;
    render_svg_children(tree, area, list, ox, oy, uris);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list[i]);
    return out;
  }

  AreaTree tree;
  // Image URIs keyed by area id. The writer looks them up at render time, so a test may fill this
  // map after building the tree.
  ImageUris uris;
};

using Lines = std::vector<std::string>;

AreaTraits with_background(Color c) {
  AreaTraits t;
  t.background_color = c;
  return t;
}

// The four entries are per side, in the order top, right, bottom, left, as the border test below
// shows.
AreaTraits solid_border(std::int32_t width, Color c) {
  AreaTraits t;
  t.border_width = {width, width, width, width};
  t.border_color = {c, c, c, c};
  t.border_style = {BorderStyle::Solid, BorderStyle::Solid, BorderStyle::Solid, BorderStyle::Solid};
  return t;
}

// The constructor's text is a prefix that `text()` writes first. `empty()` and `size()` count only
// elements. `text()` indents each element by two spaces and ends it with a line feed, even when
// the element is empty or holds its own line feed.
TEST(SvgElementList, KeepsEachElementAsALineOfThePageText) {
  ElementList list("<svg>\n");
  EXPECT_TRUE(list.empty());
  list.push_back("<a/>");
  // `begin_element` gives a string to append to, and `end_element` closes it as one element.
  list.begin_element() += "<b>x\ny</b>";
  list.end_element();
  list.push_back("");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], "<a/>");
  EXPECT_EQ(list[1], "<b>x\ny</b>");
  EXPECT_EQ(list[2], "");
  EXPECT_EQ(list.text(), "<svg>\n  <a/>\n  <b>x\ny</b>\n  \n");
}

// A background becomes one filled rect. A fill alpha of 128 is not turned into opacity; only the
// `opacity` trait is written. An opacity equal to 1 is left out. `rx` takes only the first corner
// radius and appears only when that radius is nonzero: {4500,...} gives rx="4.5" and {0,...} gives
// none. A zero height is still drawn.
TEST(SvgPageWriter, Backgrounds) {
  Trees t;
  const AreaId page = t.page();
  t.add(AreaKind::Block, page, 72000, 72000, 100000, 20000, with_background(kRed));
  AreaTraits transparent;  // a transparent background-color leaves the trait absent
  t.add(AreaKind::Block, page, 0, 0, 10000, 10000, transparent);
  AreaTraits half = with_background(Color{1, 2, 254, 128});  // alpha is never written
  half.opacity = 0.5;
  half.border_radius = {{4500, 9000, 0, 0}};
  t.add(AreaKind::Block, page, -1500, 250, 3, 0, half);
  AreaTraits opaque = with_background(kBlue);
  opaque.opacity = 1.0 + 1e-16;  // within the double's epsilon of 1
  opaque.border_radius = {{0, 5000, 5000, 5000}};  // only the first radius counts
  t.add(AreaKind::Block, page, 0, 0, 1000, 1000, opaque);
  EXPECT_EQ(t.render(page),
            (Lines{R"(<rect x="72" y="72" width="100" height="20" fill="#ff0000" />)",
                   R"(<rect x="-1.5" y="0.25" width="0.003" height="0" fill="#0102fe" opacity="0.5" rx="4.5" />)",
                   R"(<rect x="0" y="0" width="1" height="1" fill="#0000ff" />)"}));
}

// Each side becomes a filled rect inside the box. For the box at 10,20 sized 100 by 50, the right
// side with width 2 sits at x = 10+100-2 = 108, and the bottom sits at y = 20+50-2 = 68.
TEST(SvgPageWriter, BorderRectanglesLieInsideTheBox) {
  Trees t;
  const AreaId page = t.page();
  AreaTraits b = solid_border(2000, kRed);
  (*b.border_color)[1] = kBlue;
  (*b.border_width)[3] = 500;
  b.opacity = 0.25;
  t.add(AreaKind::Block, page, 10000, 20000, 100000, 50000, b);
  EXPECT_EQ(t.render(page),
            (Lines{
                R"(<rect x="10" y="20" width="100" height="2" fill="#ff0000" stroke="none" opacity="0.25" />)",
                R"(<rect x="108" y="20" width="2" height="50" fill="#0000ff" stroke="none" opacity="0.25" />)",
                R"(<rect x="10" y="68" width="100" height="2" fill="#ff0000" stroke="none" opacity="0.25" />)",
                R"(<rect x="10" y="20" width="0.5" height="50" fill="#ff0000" stroke="none" opacity="0.25" />)",
            }));

  // A side of width 0, of style None or Hidden, gives no rectangle; a missing trait no border.
  Trees u;
  // A Dotted side is drawn the same way as Solid, as a plain filled rect.
  const AreaId p2 = u.page();
  AreaTraits some = solid_border(1000, kRed);
  (*some.border_width)[0] = 0;
  (*some.border_style)[1] = BorderStyle::None;
  (*some.border_style)[2] = BorderStyle::Hidden;
  (*some.border_style)[3] = BorderStyle::Dotted;
  u.add(AreaKind::Block, p2, 0, 0, 5000, 5000, some);
  AreaTraits no_colour = solid_border(1000, kRed);
  no_colour.border_color.reset();
  // Without `border_color` this area draws no border rects even though widths and styles are set.
  u.add(AreaKind::Block, p2, 0, 0, 5000, 5000, no_colour);
  EXPECT_EQ(u.render(p2),
            (Lines{R"(<rect x="0" y="0" width="1" height="5" fill="#ff0000" stroke="none" />)"}));
}

// The baseline is the area's top plus the font size: 7 + 12 = 19, and with 9500 it is 0 + 9.5.
TEST(SvgPageWriter, TextElements) {
  Trees t;
  const AreaId page = t.page();
  // No traits: 12 points, black, baseline 12 points below the top.
  t.add(AreaKind::Text, page, 5000, 7000, 1, 1, {}, AreaContent::text("a<b & 'c' \"d\""));
  // `font_style` 2 and 1 both give italic. `TextDecoration` fields map in order to underline,
  // overline and line-through.
  AreaTraits full;
  full.font_size = 9500;
  full.color = kBlue;
  full.font_family = "Times <Roman> & \"Co\"";
  full.font_weight = 700;
  full.font_style = 2;
  full.text_decoration = layout::TextDecoration{true, false, true};
  t.add(AreaKind::Text, page, 0, 0, 1, 1, full, AreaContent::text("x"));
  // A family of "", weight 400, style 0 or no decoration adds no attribute. An empty run still
  // writes its `<text>` element.
  AreaTraits plain;
  plain.font_family = "";
  plain.font_weight = 400;
  plain.font_style = 0;
  plain.text_decoration = layout::TextDecoration{};
  t.add(AreaKind::Text, page, 0, 0, 1, 1, plain, AreaContent::text(""));
  AreaTraits over;
  over.font_style = 1;
  over.text_decoration = layout::TextDecoration{false, true, false};
  t.add(AreaKind::Text, page, 0, 0, 1, 1, over, AreaContent::text("o"));
  t.add(AreaKind::Text, page, 0, 0, 1, 1);  // no content: nothing
  EXPECT_EQ(
      t.render(page),
      (Lines{
          R"(<text x="5" y="19" font-size="12" fill="#000000">a&lt;b &amp; &apos;c&apos; &quot;d&quot;</text>)",
          R"(<text x="0" y="9.5" font-size="9.5" fill="#0000ff" font-family="Times &lt;Roman&gt; &amp; &quot;Co&quot;" font-weight="700" font-style="italic" text-decoration="underline line-through">x</text>)",
          R"(<text x="0" y="12" font-size="12" fill="#000000"></text>)",
          R"(<text x="0" y="12" font-size="12" fill="#000000" font-style="italic" text-decoration="overline">o</text>)",
      }));
}

// Each byte of a control character, U+FFFE or U+FFFF, a cut-off sequence or an encoded surrogate
// becomes U+FFFD. The surrogate's three bytes give three of them. Tab, line feed, carriage return
// and 0x7F pass unchanged, as do valid two- and four-byte sequences and an existing U+FFFD.
TEST(SvgPageWriter, CharactersXmlForbidsBecomeReplacementCharacters) {
  Trees t;
  const AreaId page = t.page();
  AreaTraits f;
  f.font_family = std::string("F\x01\xC3", 3);  // a control character and a cut-off sequence
  t.add(AreaKind::Text, page, 0, 0, 1, 1, f,
        AreaContent::text(std::string("\0\t\n\r\x0b\x1f\x7f \xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD "
                                      "\xED\xA0\x80 \xC3\xA9\xF0\x9F\x98\x80",
                                      28)));
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(t.render(page),
            (Lines{"<text x=\"0\" y=\"12\" font-size=\"12\" fill=\"#000000\" font-family=\"F" + r + r +
                   "\">" + r + "\t\n\r" + r + r + "\x7f " + r + r + r + " " + r + r + r +
                   " \xC3\xA9\xF0\x9F\x98\x80</text>"}));
  EXPECT_EQ(escape_xml("plain text, no change"), "plain text, no change");
}

// A "rule" pattern draws a horizontal line across the area's width. Its y is top + thickness/2 +
// (height - thickness)/2 in integer division, and the default thickness is 500. The style "dashed"
// adds dasharray 5,5, "dotted" adds 2,2, and any other style adds none.
TEST(SvgPageWriter, LeadersAndRules) {
  Trees t;
  const AreaId page = t.page();
  AreaTraits rule;
  rule.leader_pattern = "rule";
  t.add(AreaKind::Leader, page, 10000, 20000, 30000, 12000, rule);  // ym = 20 + 0.25 + 5.75
  AreaTraits dashed = rule;
  dashed.rule_style = "dashed";
  dashed.rule_thickness = 1000;
  dashed.color = kRed;
  t.add(AreaKind::Leader, page, 0, 0, 1000, 3001, dashed);  // 0.5 + 1.0 (2001 / 2 truncated)
  AreaTraits dotted = rule;
  dotted.rule_style = "dotted";
  dotted.rule_thickness = 3;
  // The `leader_pattern` trait decides the drawing, not the area kind, so this Text area becomes a
  // line.
  t.add(AreaKind::Text, page, 0, 0, 1000, 0, dotted);  // 1 + (-3 / 2 = -1)
  AreaTraits other_style = rule;
  other_style.rule_style = "double";
  t.add(AreaKind::Leader, page, 0, 0, 0, 500, other_style);
  AreaTraits space;
  space.leader_pattern = "space";
  const AreaId sp = t.add(AreaKind::Leader, page, 0, 0, 1000, 1000, space);
  t.add(AreaKind::Block, sp, 0, 0, 1, 1, with_background(kRed));  // not drawn: no recursion
  AreaTraits dots;
  dots.leader_pattern = "dots";
  // A "dots" leader is written as ordinary text; only its run and position matter.
  t.add(AreaKind::Text, page, 1000, 0, 1, 1, dots, AreaContent::text("....."));
  t.add(AreaKind::Text, page, 0, 0, 1, 1, space, AreaContent::text("not drawn"));
  // A leader with no pattern acts like a container. Its child "in" lands at 1 + 0.5 = 1.5 and at 2
  // + 0.5 + 12 = 14.5.
  const AreaId bare = t.add(AreaKind::Leader, page, 1000, 2000, 1, 1);  // no pattern: children
  t.add(AreaKind::Text, bare, 500, 500, 1, 1, {}, AreaContent::text("in"));
  EXPECT_EQ(
      t.render(page),
      (Lines{
          R"(<line x1="10" y1="26" x2="40" y2="26" stroke="#000000" stroke-width="0.5" />)",
          R"(<line x1="0" y1="1.5" x2="1" y2="1.5" stroke="#ff0000" stroke-width="1" stroke-dasharray="5,5" />)",
          R"(<line x1="0" y1="0" x2="1" y2="0" stroke="#000000" stroke-width="0.003" stroke-dasharray="2,2" />)",
          R"(<line x1="0" y1="0.25" x2="0" y2="0.25" stroke="#000000" stroke-width="0.5" />)",
          R"(<text x="1" y="12" font-size="12" fill="#000000">.....</text>)",
          R"(<text x="1.5" y="14.5" font-size="12" fill="#000000">in</text>)",
      }));
}

// Hidden and scroll overflow open a `<g>` clipped to the area's box before the area's own
// elements, and close it after its descendants. The clip id is "clip-", the absolute x and y, and
// the area id. Auto overflow adds no group.
TEST(SvgPageWriter, ClipGroupsWrapTheAreaAndItsDescendants) {
  Trees t;
  const AreaId page = t.page();
  AreaTraits hidden = with_background(kRed);
  hidden.overflow = layout::kOverflowHidden;
  const AreaId outer = t.add(AreaKind::Block, page, 10000, 10000, 50000, 40000, hidden);
  AreaTraits scroll;
  scroll.overflow = layout::kOverflowScroll;
  // At the same absolute position as its parent: the number keeps the two ids apart.
  const AreaId inner = t.add(AreaKind::Float, outer, 0, 0, 50000, 40000, scroll);
  // Absolute position: 10 + 0 + 1 = 11, and the baseline 10 + 0 + 0 + 12 = 22.
  t.add(AreaKind::Text, inner, 1000, 0, 1, 1, {}, AreaContent::text("t"));
  AreaTraits autoflow;
  autoflow.overflow = layout::kOverflowAuto;
  t.add(AreaKind::Block, page, 0, 0, 1, 1, autoflow);
  AreaTraits leaf = scroll;
  leaf.leader_pattern = "space";
  // Even with nothing to draw inside, the clipped leader writes its group. A negative x gives the
  // double dash in "clip--2-0-".
  const AreaId empty = t.add(AreaKind::Leader, page, -2000, 0, 1000, 1000, leaf);
  EXPECT_EQ(
      t.render(page),
      (Lines{
          R"~(<g clip-path="url(#clip-10-10-1)"><defs><clipPath id="clip-10-10-1"><rect x="10" y="10" width="50" height="40"/></clipPath></defs>)~",
          R"(<rect x="10" y="10" width="50" height="40" fill="#ff0000" />)",
          R"~(<g clip-path="url(#clip-10-10-2)"><defs><clipPath id="clip-10-10-2"><rect x="10" y="10" width="50" height="40"/></clipPath></defs>)~",
          R"(<text x="11" y="22" font-size="12" fill="#000000">t</text>)",
          "</g>",
          "</g>",
          "<g clip-path=\"url(#clip--2-0-" + std::to_string(empty) + ")\"><defs><clipPath id=\"clip--2-0-" +
              std::to_string(empty) + R"~("><rect x="-2" y="0" width="1" height="1"/></clipPath></defs>)~",
          "</g>",
      }));
}

// An image area is drawn only when `uris` has an entry for its id. Its children are drawn after
// it, at 1 + 0 = 1 and at 2 + 0 + 12 = 14.
TEST(SvgPageWriter, ImagesByAreaNumber) {
  Trees t;
  const AreaId page = t.page();
  const AreaId with_uri = t.add(AreaKind::Image, page, 1000, 2000, 3000, 4000, {},
                                AreaContent::image({1, 2, 3}));
  t.add(AreaKind::Text, with_uri, 0, 0, 1, 1, {}, AreaContent::text("child"));
  t.add(AreaKind::Image, page, 0, 0, 1, 1, {}, AreaContent::image({4}));  // no URI: nothing
  t.uris[with_uri] = "data:image/png;base64,AAEC";
  EXPECT_EQ(t.render(page),
            (Lines{R"(<image x="1" y="2" width="3" height="4" href="data:image/png;base64,AAEC" />)",
                   R"(<text x="1" y="14" font-size="12" fill="#000000">child</text>)"}));
}

// The offset starts the position sum: x = 100 + 20 + 1 + 0.5 = 121.5, and y = -50 + 30 + 2 + 0 +
// 12 = -6.
TEST(SvgPageWriter, OffsetsNestingAndBrokenLinks) {
  Trees t;
  const AreaId page = t.page();
  const AreaId region = t.add(AreaKind::RegionBody, page, 20000, 30000, 1, 1);
  const AreaId block = t.add(AreaKind::Block, region, 1000, 2000, 1, 1);
  t.add(AreaKind::Text, block, 500, 0, 1, 1, {}, AreaContent::text("deep"));
  EXPECT_EQ(t.render(page, 100000, -50000),
            (Lines{R"(<text x="121.5" y="-6" font-size="12" fill="#000000">deep</text>)"}));
  // The region itself is not drawn when rendering from it.
  EXPECT_EQ(t.render(region), (Lines{R"(<text x="1.5" y="14" font-size="12" fill="#000000">deep</text>)"}));
  // An id outside the tree renders nothing.
  EXPECT_EQ(t.render(999), Lines{});
  EXPECT_EQ(t.render(block + 1), Lines{});  // a text area has no children

  // A link out of the arena ends the list; a cycle ends once every area has been visited.
  t.add(AreaKind::Block, region, 0, 0, 1, 1, with_background(kRed));  // then behind the link
  // With the block's sibling link outside the arena, the later red block is never reached, so only
  // "deep" is left.
  t.tree.areas[block].next_sibling = 12345;
  EXPECT_EQ(t.render(page).size(), 1u);
  // A self-loop must still end; the writer visits no more areas than the tree holds.
  t.tree.areas[block].next_sibling = block;
  EXPECT_LE(t.render(page).size(), t.tree.areas.size());
}

// `render_svg_page` draws the page's background at 0,0 with the page's own size, ignoring the
// page's x and y, then draws its children. A default `ElementList` has no prefix, so the text
// starts with the first indented element.
TEST(SvgPageWriter, PageBackgroundCoversThePage) {
  Trees t;
  AreaTraits bg = with_background(Color{0x12, 0xab, 0xef, 255});
  bg.overflow = layout::kOverflowHidden;  // a page is never clipped or bordered
  bg.border_width = {1000, 1000, 1000, 1000};
  const AreaId page = t.add(AreaKind::Page, std::nullopt, 7000, 9000, 200000, 100000, bg);
  t.add(AreaKind::Block, page, 0, 0, 1000, 1000, with_background(kRed));
  ElementList list;
  render_svg_page(t.tree, page, list, t.uris);
  EXPECT_EQ(list.text(),
            "  <rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#12abef\" />\n"
            "  <rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\" />\n");
  // Without a background a page writes nothing of its own.
  ElementList bare;
  render_svg_page(t.tree, t.page(), bare, t.uris);
  EXPECT_TRUE(bare.empty());
}

// Extreme int32 positions, sizes and offsets, a `kMin` rule thickness and infinite opacity must
// still give a finished list. The list must end with the clip group's `</g>`, and "inf" must
// appear nowhere.
TEST(SvgPageWriter, GeometryWrapsInsteadOfOverflowing) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  Trees t;
  const AreaId page = t.page();
  AreaTraits all = solid_border(kMax, kRed);
  all.background_color = kBlue;
  all.leader_pattern = "rule";
  all.rule_thickness = kMin;
  all.overflow = layout::kOverflowHidden;
  all.opacity = std::numeric_limits<double>::infinity();
  all.font_size = kMax;
  const AreaId a = t.add(AreaKind::Block, page, kMax, kMax, kMax, kMin, all);
  const AreaId b = t.add(AreaKind::Leader, a, kMax, kMin, kMin, kMax, all);
  AreaTraits text = all;
  text.leader_pattern.reset();
  t.add(AreaKind::Text, b, kMax, kMax, 1, 1, text, AreaContent::text("x"));
  t.add(AreaKind::Text, a, kMax, kMax, 1, 1, text, AreaContent::text("x"));
  const Lines lines = t.render(page, kMin, kMax);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "</g>");
  for (const std::string& line : lines) EXPECT_EQ(line.find("inf"), std::string::npos) << line;
  // The second line is the outer area's background rect, written just after its clip group opens.
  // Infinite opacity must come out as "0".
  EXPECT_NE(lines[1].find(R"( opacity="0")"), std::string::npos);
}

}  // namespace
}  // namespace tolvar::render::svg
