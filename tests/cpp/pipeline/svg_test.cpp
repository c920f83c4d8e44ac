/*
 * Exercises the SVG writer on area trees built by hand, the SVG pipeline on document text, and the
 * choice of output format from a file name. The helpers add areas at the origin with a given size
 * and content and attach each one to its parent. They then run write_svg_document, which records a
 * failure and yields an empty string when it fails. Sizes are in thousandths of the SVG unit, so
 * 10000 prints as 10.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "layout/area_tree.hpp"
#include "pipeline/pipelines.hpp"

namespace tolvar::pipeline {
namespace {

using layout::Area;
using layout::AreaContent;
using layout::AreaId;
using layout::AreaKind;
using layout::AreaTree;

const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8"?>)";
const std::string kOpen =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")";

std::vector<std::uint8_t> fixture(const std::string& name) {
  std::ifstream f(std::string(TOLVAR_FIXTURES_DIR) + "/images/" + name, std::ios::binary);
  EXPECT_TRUE(f) << name;
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// An empty optional from append_child is expected; a root area is added without a parent.
AreaId add(AreaTree& t, AreaKind kind, std::optional<AreaId> parent, std::int32_t w,
           std::int32_t h, AreaContent content = {}) {
  Area a = Area::fresh(kind, 0, 0, w, h);
  a.content = std::move(content);
  const AreaId id = t.add_area(std::move(a));
  if (parent) {
    EXPECT_EQ(t.append_child(*parent, id), std::nullopt);
  }
  return id;
}

std::string run(const AreaTree& t) {
  auto r = write_svg_document(t);
  EXPECT_TRUE(r.has_value()) << r.error().to_string();
  return r.value_or("");
}

TEST(SvgDocument, ImagesAreInspectedOnAPageOrNot) {
  const std::vector<std::uint8_t> png = fixture("rgb8.png");
  AreaTree t;
  const AreaId page = add(t, AreaKind::Page, std::nullopt, 10000, 20000);
  add(t, AreaKind::Image, page, 3000, 4000, AreaContent::image(png));
  add(t, AreaKind::Image, page, 1000, 1000);  // no bytes: nothing to inspect or draw
  // A single page gives no page group. The page's size becomes the SVG size and viewBox, the image
  // is embedded as a base64 PNG data URI, and no newline follows the closing tag.
  EXPECT_EQ(run(t), kDecl + "\n" + kOpen + R"( width="10" height="20" viewBox="0 0 10 20">)" +
                        "\n  <image x=\"0\" y=\"0\" width=\"3\" height=\"4\" href=\"data:image/png;base64," +
                        base::base64_encode(png) + "\" />\n</svg>");

  // Bytes that are neither PNG nor JPEG fail the document, also in an area on no page.
  add(t, AreaKind::Image, std::nullopt, 1, 1, AreaContent::image(fixture("still.gif")));
  auto r = write_svg_document(t);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().to_string(), "Unknown image format");

  AreaTree jpeg_only;
  const AreaId p = add(jpeg_only, AreaKind::Page, std::nullopt, 1000, 1000);
  const std::vector<std::uint8_t> jpeg = fixture("gray.jpg");
  add(jpeg_only, AreaKind::Image, p, 1000, 1000, AreaContent::image(jpeg));
  // JPEG bytes are labelled image/jpeg.
  EXPECT_NE(run(jpeg_only).find("href=\"data:image/jpeg;base64," + base::base64_encode(jpeg) + "\""),
            std::string::npos);
}

TEST(SvgDocument, PagesOfSeveralLinesAndHeightsBeyondTheInt32Range) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  AreaTree t;
  // Heights are summed past the int32 range. kMax + kMax + 1 thousandths give 4294967.295, and the
  // third page starts at 2 × kMax = 4294967.294. The width is that of the widest page, 2.5; the
  // negative width does not count.
  const AreaId p1 = add(t, AreaKind::Page, std::nullopt, 1000, kMax);
  // A line ending in two carriage returns loses one at each of the two splits.
  add(t, AreaKind::Text, p1, 1, 1, AreaContent::text("x\r\r\ny\n\r\nz"));
  add(t, AreaKind::Page, std::nullopt, 2500, kMax);
  add(t, AreaKind::Page, std::nullopt, -7000, 1);
  // Several pages each get a group translated down by the heights before it. Text lines after the
  // first start with four spaces, and the document ends with a newline.
  EXPECT_EQ(run(t), kDecl + "\n" + kOpen +
                        R"~( width="2.5" height="4294967.295" viewBox="0 0 2.5 4294967.295">)~" "\n"
                        R"~(  <g id="page-1" transform="translate(0,0)">)~" "\n"
                        R"~(      <text x="0" y="12" font-size="12" fill="#000000">x)~" "\n"
                        "    y\n"
                        "    \n"
                        "    z</text>\n"
                        "  </g>\n"
                        R"~(  <g id="page-2" transform="translate(0,2147483.647)">)~" "\n"
                        "  </g>\n"
                        R"~(  <g id="page-3" transform="translate(0,4294967.294)">)~" "\n"
                        "  </g>\n"
                        "</svg>\n");
}

TEST(SvgDocument, FromTheDocumentText) {
  // Empty input gives a bare self-closing svg element with no size, directly after the
  // declaration.
  EXPECT_EQ(convert_fo_to_svg("").value(), kDecl + R"(<svg xmlns="http://www.w3.org/2000/svg"/>)");
  auto bad = convert_fo_to_svg("<a></b>");
  ASSERT_FALSE(bad.has_value());
  // Ill-formed XML keeps the reader's XmlParse error.
  EXPECT_TRUE(bad.error().is<model::TolvarError::XmlParse>());
}

TEST(OutputFormat, TheFinalNamesExtensionDecides) {
  // Only a lowercase .svg or .txt ending of the final name counts, after trailing slashes and "."
  // components are dropped. A name that is only ".svg" or ".txt" has no extension, and a final
  // ".." counts as a name without one; everything else falls back to PDF.
  const std::pair<const char*, OutputFormat> cases[] = {
      {"a.svg", OutputFormat::Svg},       {"archive.tar.svg", OutputFormat::Svg},
      {"..svg", OutputFormat::Svg},       {"x.svg/", OutputFormat::Svg},
      {"x.svg/.", OutputFormat::Svg},     {"d/x.svg//./", OutputFormat::Svg},
      {"/tmp/a.txt", OutputFormat::Text}, {"a.txt", OutputFormat::Text},
      {"a.pdf", OutputFormat::Pdf},       {"a.SVG", OutputFormat::Pdf},
      {"a.Txt", OutputFormat::Pdf},       {"a.svgz", OutputFormat::Pdf},
      {"a", OutputFormat::Pdf},           {".svg", OutputFormat::Pdf},
      {"d/.txt", OutputFormat::Pdf},      {"..", OutputFormat::Pdf},
      {"/", OutputFormat::Pdf},           {".", OutputFormat::Pdf},
      {"", OutputFormat::Pdf},            {"out.", OutputFormat::Pdf},
      {"x.svg/..", OutputFormat::Pdf},    {"d.svg/a", OutputFormat::Pdf},
  };
  for (const auto& [path, format] : cases) EXPECT_EQ(output_format(path), format) << path;
}

}  // namespace
}  // namespace tolvar::pipeline
