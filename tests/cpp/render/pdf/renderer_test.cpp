// The PDF renderer over hand-built area trees: what each kind of area draws, in which order,
// with which resources, and the whole file a reader sees.
#include "render/pdf/renderer.hpp"

#include "render/pdf/operators.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "../../image/image_fixtures.hpp"
#include "pdf_test_support.hpp"

namespace tolvar::render::pdf {
namespace {

using layout::AreaContent;
using layout::AreaId;
using layout::AreaKind;
using layout::AreaTraits;
using layout::AreaTree;

// Colour components run from 0 to 255 and are written as fractions, so 255 becomes "1.000".
constexpr Color kRed{255, 0, 0, 255};
// Lengths are in thousandths of a point: 595276 becomes the MediaBox width 595.276.
constexpr std::int32_t kA4W = 595276, kA4H = 841890;

// Builds area trees: every area added under a parent (or as a page without one).
struct Areas {
  AreaTree t;
  // Shares the traits into the tree, stores the content, and links the area under `parent`; a
  // truthy result from append_child fails the test.
  AreaId add(std::optional<AreaId> parent, AreaKind kind, std::int32_t x, std::int32_t y,
             std::int32_t w, std::int32_t h, const AreaTraits& traits = {},
             AreaContent content = {}) {
    const AreaId id = t.add_fresh(kind, x, y, w, h, t.share(traits));
    t.areas[id].content = std::move(content);
    // Areas added without a parent stay detached from every page, which lets tests put content in
    // the arena that no page draws.
    if (parent) EXPECT_FALSE(t.append_child(*parent, id));
    return id;
  }
  // A page is a root area at the origin, A4 unless sizes are given.
  AreaId page(std::int32_t w = kA4W, std::int32_t h = kA4H, const AreaTraits& traits = {}) {
    return add(std::nullopt, AreaKind::Page, 0, 0, w, h, traits);
  }
};

// On failure the error is recorded and an empty document is returned, so the checks that follow
// fail instead of crashing.
PdfDocument render(const AreaTree& t) {
  auto doc = PdfRenderer{}.render(t);
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().to_string());
  return doc ? std::move(*doc) : PdfDocument{};
}

std::string content_of(const AreaTree& t) {
  PdfDocument doc = render(t);
  // The "(no page)" marker never equals any expected stream, so a render that made no page fails
  // the comparison visibly.
  return doc.pages.empty() ? "(no page)" : doc.pages[0].content;
}

AreaContent text(const char* s) { return AreaContent::text(s); }

AreaTraits with_background(Color c) {
  AreaTraits t;
  t.background_color = c;
  return t;
}

TEST(PdfRenderer, EmptyDocumentsAndPages) {
  Areas none;
  PdfDocument doc = render(none.t);
  EXPECT_EQ(doc.version, "1.4");
  EXPECT_EQ(doc.title, "TOLVAR Generated PDF");
  EXPECT_TRUE(doc.pages.empty() && doc.images.empty() && doc.ext_g_states.empty());
  EXPECT_TRUE(doc.fonts.empty() && doc.used_chars.empty() && doc.named_destinations.empty());
  // Every optional part of the document stays unset when the tree asks for nothing.
  EXPECT_FALSE(doc.author || doc.outlines || doc.security || doc.file_id || doc.language);

  Areas one;
  one.page();
  one.page(612000, 792000);
  doc = render(one.t);
  ASSERT_EQ(doc.pages.size(), 2u);
  // An empty page has an empty content stream and no links, with its size kept in thousandths of a
  // point.
  EXPECT_EQ(doc.pages[0], (PdfPage{"", {}, kA4W, kA4H}));
  EXPECT_EQ(doc.pages[1], (PdfPage{"", {}, 612000, 792000}));

  // The whole file of one empty page: the file writer's frame with the renderer's title.
  Areas single;
  single.page();
  auto bytes = render(single.t).to_bytes();
  ASSERT_TRUE(bytes);
  // Object 3, Helvetica, is written even though nothing uses it. Object 1 starts at byte 15, after
  // the 9-byte version line and the 6-byte binary comment line. Object 5 starts at 360 and is 49
  // bytes long, so the table starts at 409.
  const std::string expected =
      "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
      "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n"
      "2 0 obj\n<<\n/Type /Pages\n/Kids [4 0 R ]\n/Count 1\n>>\nendobj\n"
      "3 0 obj\n<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n"
      "/Encoding /WinAnsiEncoding\n>>\nendobj\n"
      "4 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 595.276 841.89]\n"
      "/Resources <<\n  /Font <<\n    /F1 3 0 R\n  >>\n>>\n/Contents 5 0 R\n>>\nendobj\n"
      "5 0 obj\n<<\n/Length 0\n>>\nstream\n\nendstream\nendobj\n"
      "xref\n0 6\n"
      "0000000000 65535 f \n"
      "0000000015 00000 n \n"
      "0000000064 00000 n \n"
      "0000000122 00000 n \n"
      "0000000219 00000 n \n"
      "0000000360 00000 n \n"
      "trailer\n<<\n/Size 6\n/Root 1 0 R\n/Info <<\n  /Title (TOLVAR Generated PDF)\n>>\n>>\n"
      "startxref\n409\n%%EOF\n";
  EXPECT_EQ(*bytes, expected);
  // The whole 636-byte file pins every offset in the table.
  EXPECT_EQ(bytes->size(), 636u);
}

TEST(PdfRenderer, WhatEachAreaDraws) {
  // Each case builds children under a fresh page and names the exact content stream it expects.
  struct Case { const char* name; std::function<void(Areas&, AreaId)> build; std::string want; };
  AreaTraits spaced;
  spaced.letter_spacing = 500;
  AreaTraits styled;
  styled.font_size = 10000;
  styled.color = Color{0, 0, 255, 255};
  styled.font_family = "Arial";
  styled.word_spacing = 0;
  AreaTraits rule;
  rule.leader_pattern = "rule";
  AreaTraits dashed_rule = rule;
  dashed_rule.rule_style = "dashed";
  dashed_rule.rule_thickness = 2000;
  dashed_rule.color = kRed;
  AreaTraits dotted_rule = rule;
  dotted_rule.rule_style = "dotted";
  dotted_rule.rule_thickness = 0;
  AreaTraits dots;
  dots.leader_pattern = "dots";
  AreaTraits space;
  space.leader_pattern = "space";
  AreaTraits clipped = with_background(kRed);
  clipped.overflow = layout::kOverflowHidden;
  AreaTraits scrolled;
  scrolled.overflow = layout::kOverflowScroll;
  AreaTraits rounded = with_background(kRed);
  rounded.border_radius = Radii{0, 0, 0, 0};
  AreaTraits bordered;
  bordered.border_width = std::array<std::int32_t, 4>{1000, 0, 1000, 0};
  bordered.border_style = std::array<layout::BorderStyle, 4>{layout::BorderStyle::Solid, layout::BorderStyle::Solid,
                           layout::BorderStyle::Dashed, layout::BorderStyle::None};
  bordered.border_color = std::array<Color, 4>{kRed, kRed, kRed, kRed};
  AreaTraits widths_only;
  widths_only.border_width = std::array<std::int32_t, 4>{1000, 1000, 1000, 1000};

  // PDF y runs up from the bottom: a block at y 72000 with height 20000 on a page 841890 high gets
  // its bottom edge at 841.89 - 92 = 749.890.
  const Case cases[] = {
      {"red background",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Block, 72000, 72000, 100000, 20000, with_background(kRed)); },
       "1.000 0.000 0.000 rg\n72.000 749.890 100.000 20.000 re f\n"},
      {"text without traits",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Text, 72000, 100000, 50000, 12000, {}, text("Hello")); },
       "0.000 0.000 0.000 rg\nBT\n/F1 12 Tf\n72 729.89 Td\n(Hello) Tj\nET\n"},
      {"spacing lives between q and Q; the next run has none",
       [&](Areas& a, AreaId p) {
         // Letter spacing is the only state that needs restoring, so only that run is wrapped in
         // q/Q, and the second run starts without Tc.
         a.add(p, AreaKind::Text, 0, 0, 1000, 1000, spaced, text("a"));
         a.add(p, AreaKind::Text, 0, 0, 1000, 1000, {}, text("b"));
       },
       "q\n0.000 0.000 0.000 rg\nBT\n/F1 12 Tf\n0.5000 Tc\n0 829.89 Td\n(a) Tj\nET\nQ\n"
       "0.000 0.000 0.000 rg\nBT\n/F1 12 Tf\n0 829.89 Td\n(b) Tj\nET\n"},
      {"size, colour; an unknown family stays in the standard font",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Text, 1000, 2000, 1000, 1000, styled, text("x")); },
       "0.000 0.000 1.000 rg\nBT\n/F1 10 Tf\n1 829.89 Td\n(x) Tj\nET\n"},
      {"a text area without text draws nothing",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Text, 0, 0, 1000, 1000); }, ""},
      {"rule leader",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Leader, 0, 0, 100000, 12000, rule); },
       "0.000 0.000 0.000 RG\n0.500 w\n[] 0 d\n0.000 835.640 m 100.000 835.640 l S\n"},
      {"dashed and dotted rules, a rule in a text area",
       [&](Areas& a, AreaId p) {
         a.add(p, AreaKind::Leader, 10000, 0, 100000, 12000, dashed_rule);
         // A text area with a rule pattern draws only the rule, across its own width, and never
         // its text. Thickness 0 gives "0.000 w", and its line sits at 841.89 - 26 = 815.890.
         a.add(p, AreaKind::Text, 0, 20000, 1000, 12000, dotted_rule, text("never shown"));
       },
       "1.000 0.000 0.000 RG\n2.000 w\n[6 3] 0 d\n10.000 834.890 m 110.000 834.890 l S\n"
       "0.000 0.000 0.000 RG\n0.000 w\n[1 2] 0 d\n0.000 815.890 m 1.000 815.890 l S\n"},
      {"a dot leader is a text run",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Text, 0, 0, 25000, 12000, dots, text(".....")); },
       "0.000 0.000 0.000 rg\nBT\n/F1 12 Tf\n0 829.89 Td\n(.....) Tj\nET\n"},
      {"space leaders and text areas with other patterns draw nothing",
       [&](Areas& a, AreaId p) {
         // A space leader draws nothing, not even the children inside it.
         const AreaId l = a.add(p, AreaKind::Leader, 0, 0, 25000, 12000, space);
         a.add(l, AreaKind::Text, 0, 0, 1000, 1000, {}, text("inside"));
         a.add(p, AreaKind::Text, 0, 0, 25000, 12000, space, text("x"));
       },
       ""},
      {"a leader without pattern shows its children",
       [&](Areas& a, AreaId p) {
         const AreaId l = a.add(p, AreaKind::Leader, 1000, 2000, 25000, 12000);
         // Child positions are relative to the parent: the leader at (1000, 2000) plus the text's
         // x of 1000 gives Td at x 2, and y is 841.89 - 2 - 12 = 827.89.
         a.add(l, AreaKind::Text, 1000, 0, 1000, 1000, {}, text("in"));
       },
       "0.000 0.000 0.000 rg\nBT\n/F1 12 Tf\n2 827.89 Td\n(in) Tj\nET\n"},
      {"clip around the area and its children; scroll clips too",
       [&](Areas& a, AreaId p) {
         // Each clipping area opens its own q, clips to its rectangle, and closes with Q only
         // after its children, so the nested clip sits inside the outer one.
         const AreaId c = a.add(p, AreaKind::Block, 10000, 10000, 20000, 20000, clipped);
         const AreaId s = a.add(c, AreaKind::Block, 0, 0, 5000, 5000, scrolled);
         a.add(s, AreaKind::Block, 0, 0, 1000, 1000, with_background(Color{0, 0, 0, 255}));
       },
       "q\n10.000 811.890 20.000 20.000 re W n\n"
       "1.000 0.000 0.000 rg\n10.000 811.890 20.000 20.000 re f\n"
       "q\n10.000 826.890 5.000 5.000 re W n\n"
       "0.000 0.000 0.000 rg\n10.000 830.890 1.000 1.000 re f\nQ\nQ\n"},
      {"zero radii: a rounded path",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Block, 0, 841890 - 2000, 1000, 2000, rounded); },
       "1.000 0.000 0.000 rg\n0.000 0.000 m 1.000 0.000 l 1.000 2.000 l 0.000 2.000 l 0.000 0.000 l f\n"},
      {"borders: visible sides only",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Block, 0, 841890 - 2000, 1000, 2000, bordered); },
       "1.000 0.000 0.000 RG\n1.000 w\n[] 0.000 d\n0.000 2.000 m 1.000 2.000 l S\n[] 0.000 d\n"
       "1.000 0.000 0.000 RG\n1.000 w\n[6.000 3.000] 0.000 d\n0.000 0.000 m 1.000 0.000 l S\n"
       "[] 0.000 d\n"},
      {"borders need widths, styles and colours",
       [&](Areas& a, AreaId p) { a.add(p, AreaKind::Block, 0, 0, 1000, 2000, widths_only); }, ""},
      {"nested positions add up; y runs down from the page's top",
       [&](Areas& a, AreaId p) {
         const AreaId r = a.add(p, AreaKind::RegionBody, 72000, 72000, 400000, 600000);
         const AreaId b = a.add(r, AreaKind::Block, 10000, 5000, 300000, 12000);
         // 72 + 10 + 0.5 = 82.5 across; 72 + 5 down plus the 12-point baseline gives 841.89 - 89 =
         // 752.89.
         a.add(b, AreaKind::Text, 500, 0, 300000, 12000, {}, text("x"));
       },
       "0.000 0.000 0.000 rg\nBT\n/F1 12 Tf\n82.5 752.89 Td\n(x) Tj\nET\n"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags any failure with the case's name, since every case runs through the same
    // check.
    SCOPED_TRACE(c.name);
    Areas a;
    const AreaId p = a.page();
    c.build(a, p);
    EXPECT_EQ(content_of(a.t), c.want);
  }
}

TEST(PdfRenderer, PageBackgroundUnderEverything) {
  Areas a;
  // The page's own background fills the whole MediaBox before any child is drawn; green 128 is
  // written as 128/255 = 0.502.
  const AreaId p = a.page(200000, 100000, with_background(Color{0, 128, 0, 255}));
  a.add(p, AreaKind::Block, 0, 0, 1000, 1000, with_background(kRed));
  EXPECT_EQ(content_of(a.t),
            "0.000 0.502 0.000 rg\n0.000 0.000 200.000 100.000 re f\n"
            "1.000 0.000 0.000 rg\n0.000 99.000 1.000 1.000 re f\n");
}

TEST(PdfRenderer, OpacityStates) {
  AreaTraits half = with_background(kRed);
  half.opacity = 0.5;
  AreaTraits almost_half = half;
  almost_half.opacity = 0.5 + 0x1p-54;  // within epsilon: the same state
  AreaTraits quarter = with_background(kRed);
  quarter.opacity = 0.25;
  quarter.border_width = std::array<std::int32_t, 4>{1000, 1000, 1000, 1000};
  quarter.border_style = std::array<layout::BorderStyle, 4>{layout::BorderStyle::Solid, layout::BorderStyle::None,
                          layout::BorderStyle::None, layout::BorderStyle::None};
  quarter.border_color = std::array<Color, 4>{kRed, kRed, kRed, kRed};
  AreaTraits invisible_box;  // opacity, borders of width 0, no background: no "gs" at all
  invisible_box.opacity = 0.75;
  invisible_box.border_width = std::array<std::int32_t, 4>{0, 0, 0, 0};
  invisible_box.border_style = std::array<layout::BorderStyle, 4>{layout::BorderStyle::Solid, layout::BorderStyle::Solid,
                                layout::BorderStyle::Solid, layout::BorderStyle::Solid};
  invisible_box.border_color = std::array<Color, 4>{kRed, kRed, kRed, kRed};
  AreaTraits opaque = with_background(kRed);
  opaque.opacity = 1.0;
  AreaTraits text_half;
  text_half.opacity = 0.5;

  // Opacity 0.5 becomes /GS0 and 0.25 becomes /GS1, and 0.5 + 2^-54 reuses /GS0. The invisible box
  // adds a 0.75 state but draws nothing, so no gs is written for it. Opacity 1.0 gets no state and
  // no q/Q.
  Areas a;
  const AreaId p = a.page();
  a.add(p, AreaKind::Block, 0, 0, 1000, 1000, half);
  a.add(p, AreaKind::Block, 0, 0, 1000, 1000, quarter);
  a.add(p, AreaKind::Block, 0, 0, 1000, 1000, almost_half);
  a.add(p, AreaKind::Block, 0, 0, 1000, 1000, invisible_box);
  a.add(p, AreaKind::Block, 0, 0, 1000, 1000, opaque);
  a.add(p, AreaKind::Text, 0, 0, 1000, 1000, text_half, text("t"));
  const PdfDocument doc = render(a.t);
  ASSERT_EQ(doc.ext_g_states.size(), 3u);
  EXPECT_EQ(doc.ext_g_states[0], (PdfExtGState{0.5, 0.5}));
  EXPECT_EQ(doc.ext_g_states[1], (PdfExtGState{0.25, 0.25}));
  EXPECT_EQ(doc.ext_g_states[2], (PdfExtGState{0.75, 0.75}));
  const std::string bg = "1.000 0.000 0.000 rg\n0.000 840.890 1.000 1.000 re f\n";
  // An area with both a background and a border wraps each in its own q, /GS1 gs and Q.
  EXPECT_EQ(doc.pages[0].content,
            "q\n/GS0 gs\n" + bg + "Q\n" +
            "q\n/GS1 gs\n" + bg + "Q\n" +
            "q\n/GS1 gs\n1.000 0.000 0.000 RG\n1.000 w\n[] 0.000 d\n"
            "0.000 841.890 m 1.000 841.890 l S\n[] 0.000 d\nQ\n" +
            "q\n/GS0 gs\n" + bg + "Q\n" +
            bg +
            // the state applies to backgrounds and borders only, never to text
            "0.000 0.000 0.000 rg\nBT\n/F1 12 Tf\n0 829.89 Td\n(t) Tj\nET\n");

  // Opacity is gathered from the whole arena, pages or not; NaN makes no state.
  Areas b;
  AreaTraits nan;
  nan.opacity = std::numeric_limits<double>::quiet_NaN();
  b.add(std::nullopt, AreaKind::Block, 0, 0, 1, 1, nan);
  b.add(std::nullopt, AreaKind::Block, 0, 0, 1, 1, quarter);
  // States are gathered from detached areas too, and NaN is skipped, which leaves only 0.25.
  EXPECT_EQ(render(b.t).ext_g_states, (std::vector<PdfExtGState>{{0.25, 0.25}}));

  // An infinite opacity equals no state, not even its own: one state each, found quickly.
  Areas c;
  AreaTraits infinite;
  infinite.opacity = std::numeric_limits<double>::infinity();
  // Twenty thousand infinite opacities give twenty thousand states, and the two quarters add one
  // more, shared between them: 20001 in all.
  for (int i = 0; i < 20000; ++i) c.add(std::nullopt, AreaKind::Block, 0, 0, 1, 1, infinite);
  c.add(std::nullopt, AreaKind::Block, 0, 0, 1, 1, quarter);
  c.add(std::nullopt, AreaKind::Block, 0, 0, 1, 1, quarter);
  const PdfDocument many = render(c.t);
  ASSERT_EQ(many.ext_g_states.size(), 20001u);
  EXPECT_EQ(many.ext_g_states.back(), (PdfExtGState{0.25, 0.25}));
}

TEST(PdfRenderer, LinksAndNamedDestinations) {
  auto link_to = [](const char* destination) {
    AreaTraits t;
    t.link_destination = destination;
    return t;
  };
  const AreaTraits https = link_to("https://example.org/a"), capitals = link_to("HTTP://EXAMPLE.ORG"),
                   mail = link_to("mailto:x@example.org"), unknown = link_to("nowhere"),
                   late = link_to("late");
  AreaTraits internal = link_to("chapter1");
  internal.font_size = 20000;

  Areas a;
  const AreaId p1 = a.page();
  a.add(p1, AreaKind::Text, 72000, 100000, 50000, 12000, https, text("web"));
  a.add(p1, AreaKind::Text, 0, 0, 1000, 30000, internal, text("ch"));
  a.add(p1, AreaKind::Leader, 1000, 2000, 3000, 4000, capitals);
  const AreaId p2 = a.page();
  a.add(p2, AreaKind::Text, 0, 0, 1000, 12000, mail, text("m"));
  a.add(p2, AreaKind::Text, 0, 0, 1000, 12000, unknown, text("n"));
  a.add(p2, AreaKind::Text, 0, 0, 1000, 12000, late, text("l"));
  a.add(p2, AreaKind::Text, 0, 0, 1000, 12000, internal, text("again"));
  // id_pages gives page numbers counted from 1, while named_destinations holds page indices
  // counted from 0.
  a.t.id_pages = {{"chapter1", 2}, {"HTTP://EXAMPLE.ORG", 1}, {"late", 5}, {"unused", 1}};

  const PdfDocument doc = render(a.t);
  ASSERT_EQ(doc.pages.size(), 2u);
  // Link rectangles are in points with y measured up. The text link spans its width and one font
  // size below its top, so size 20 at y 0 gives 821.89 to 841.89 although the area is 30 points
  // high. The leader link uses its full box: 841.89 - 6 = 835.89 to 839.89.
  EXPECT_EQ(doc.pages[0].links,
            (std::vector<PdfLink>{{0, "https://example.org/a", 72, 729.89, 122, 741.89},
                                  {1, "chapter1", 0, 821.89, 1, 841.89},
                                  {1, "HTTP://EXAMPLE.ORG", 1, 835.89, 4, 839.89}}));
  EXPECT_EQ(doc.pages[1].links.size(), 4u);
  // A mailto target is kind 0 like the web link, while the unregistered "nowhere" is kind 1 like
  // the registered ids.
  EXPECT_EQ(doc.pages[1].links[0].kind, 0u);
  EXPECT_EQ(doc.pages[1].links[1].kind, 1u);
  // Only registered ids that a link names; the number past the last page is kept here and left
  // out by the file writer.
  EXPECT_EQ(doc.named_destinations,
            (std::map<std::string, std::size_t>{{"HTTP://EXAMPLE.ORG", 0}, {"chapter1", 1},
                                                {"late", 4}}));
}

TEST(PdfRenderer, Images) {
  const test::ByteVec png = test::read_image_fixture("rgba8-2x1.png");
  const test::ByteVec jpeg = test::read_image_fixture("gray.jpg");
  Areas a;
  const AreaId p = a.page();
  const AreaId img = a.add(p, AreaKind::Image, 72000, 100000, 144000, 72000, {},
                           AreaContent::image(png));
  a.add(img, AreaKind::Text, 0, 0, 1000, 12000, {}, text("in"));
  // Bytes are judged by format: PNG data is written as FlateDecode and JPEG as DCTDecode. The
  // detached JPEG image is listed, and the block holding JPEG bytes is not, which makes two
  // images.
  a.add(p, AreaKind::Image, 0, 0, 1000, 1000);  // no bytes: no image, nothing drawn
  a.add(std::nullopt, AreaKind::Image, 0, 0, 1000, 1000, {}, AreaContent::image(jpeg));  // off page
  a.add(p, AreaKind::Block, 0, 0, 1000, 1000, {}, AreaContent::image(jpeg));  // not an image area
  const PdfDocument doc = render(a.t);
  ASSERT_EQ(doc.images.size(), 2u);
  EXPECT_EQ(doc.images[0].filter, "FlateDecode");
  EXPECT_EQ(doc.images[1].filter, "DCTDecode");
  // The image is drawn by scaling the unit square to 144 by 72 points with its bottom at 841.89 -
  // 100 - 72 = 669.890, and its children follow after Q.
  EXPECT_EQ(doc.pages[0].content,
            "q\n144.000 0 0 72.000 72.000 669.890 cm\n/Im0 Do\nQ\n"
            "0.000 0.000 0.000 rg\nBT\n/F1 12 Tf\n72 729.89 Td\n(in) Tj\nET\n");

  // One unusable image anywhere in the arena ends the render.
  Areas bad;
  bad.page();
  bad.add(std::nullopt, AreaKind::Image, 0, 0, 1, 1, {},
          AreaContent::image(test::read_image_fixture("still.gif")));
  // The GIF area is detached from every page, yet its format error still fails the whole render.
  auto r = PdfRenderer{}.render(bad.t);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), model::TolvarError::generic("Unknown image format"));
}

TEST(PdfRenderer, BrokenLinksEndTheChildList) {
  Areas a;
  const AreaId p = a.page();
  const AreaId b = a.add(p, AreaKind::Block, 0, 0, 1000, 1000, with_background(kRed));
  // A sibling index past the end of the arena ends the walk, so only the block's own background is
  // drawn.
  a.t.areas[b].next_sibling = 999;
  a.t.areas[p].first_child = b;
  EXPECT_EQ(content_of(a.t), "1.000 0.000 0.000 rg\n0.000 840.890 1.000 1.000 re f\n");
}

TEST(PdfRenderer, ExtremeGeometryGivesAValidFile) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  AreaTraits everything = with_background(kRed);
  everything.border_width = std::array<std::int32_t, 4>{kMax, kMax, kMax, kMax};
  everything.border_style = std::array<layout::BorderStyle, 4>{layout::BorderStyle::Dotted, layout::BorderStyle::Dotted,
                             layout::BorderStyle::Dotted, layout::BorderStyle::Dotted};
  everything.border_color = std::array<Color, 4>{kRed, kRed, kRed, kRed};
  everything.border_radius = Radii{-5000, kMax, 0, 1};
  everything.overflow = layout::kOverflowHidden;
  AreaTraits rule;
  rule.leader_pattern = "rule";
  rule.rule_thickness = std::numeric_limits<std::int32_t>::min();
  Areas a;
  // Sizes at the int32 limits, negative widths, radii and thickness, and a zero-sized page test
  // only that the file still parses, not what it draws.
  const AreaId p = a.page(0, 0);
  const AreaId outer = a.add(p, AreaKind::Block, kMax, kMax, -kMax, kMax, everything);
  const AreaId inner = a.add(outer, AreaKind::Block, kMax, kMax, kMax, -1, everything);
  a.add(inner, AreaKind::Leader, kMax, kMax, kMax, kMax, rule);
  a.add(inner, AreaKind::Text, kMax, kMax, kMax, kMax, {}, text("x"));
  auto bytes = render(a.t).to_bytes();
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(testing::check_xref(*bytes));
  // The cross-reference check runs even where qpdf is missing, because the skip comes after it.
  TOLVAR_REQUIRE_QPDF();
  EXPECT_TRUE(testing::qpdf_clean(*bytes, "extreme"));
}

}  // namespace
}  // namespace tolvar::render::pdf
