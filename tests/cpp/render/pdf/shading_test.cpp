/*
 * Checks the PDF text written for colour gradients. Two stops become one type 2 function, and more
 * stops become a type 3 stitching function of type 2 pieces. write_shading puts the function at
 * the number it is given and the shading object at the next number. A shading with fewer than two
 * stops writes nothing, and a document leaves its two numbers free. The last test renders a
 * gradient with pdftoppm and reads pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf_test_support.hpp"
#include "render/pdf/document.hpp"
#include "render/pdf/object_writers.hpp"

namespace tolvar::render::pdf {
namespace {

using model::Color;
using model::ColorStop;
using testing::check_xref;
using testing::object_text;

// Builds an opaque stop, since alpha is always 255 here.
ColorStop stop(double offset, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return ColorStop{offset, Color{r, g, b, 255}};
}

// Writes the function as object 12 and returns the writer's text, so each test compares the whole
// object.
std::string function_text(const std::vector<ColorStop>& stops) {
  ObjectWriter w(20);
  write_shading_function(w, 12, stops);
  return w.out;
}

TEST(PdfShadings, TwoStopFunction) {
  // Each channel is divided by 255 and printed with three decimals, so 0 gives 0.000 and 255 gives
  // 1.000.
  EXPECT_EQ(function_text({stop(0, 0, 0, 0), stop(1, 255, 255, 255)}),
            "12 0 obj\n<<\n/FunctionType 2\n/Domain [0 1]\n/N 1\n/C0 [0.000 0.000 0.000]\n"
            "/C1 [1.000 1.000 1.000]\n>>\nendobj\n");
  // Channel 128 is 0.502; alpha is ignored.
  EXPECT_NE(function_text({ColorStop{0, Color{128, 1, 254, 0}}, stop(1, 0, 0, 0)})
                .find("/C0 [0.502 0.004 0.996]\n"),
            std::string::npos);
}

TEST(PdfShadings, StitchedFunction) {
  // Three stops make two pieces: each piece runs from one stop's colour to the next, Bounds holds
  // the inner offset 0.25, and Encode holds one "0 1" pair per piece.
  EXPECT_EQ(function_text({stop(0, 255, 0, 0), stop(0.25, 0, 255, 0), stop(1, 0, 0, 255)}),
            "12 0 obj\n<<\n/FunctionType 3\n/Domain [0 1]\n/Bounds [0.250 ]\n"
            "/Encode [0 1 0 1 ]\n/Functions [\n"
            "  <<\n    /FunctionType 2\n    /Domain [0 1]\n    /N 1\n"
            "    /C0 [1.000 0.000 0.000]\n    /C1 [0.000 1.000 0.000]\n  >>\n"
            "  <<\n    /FunctionType 2\n    /Domain [0 1]\n    /N 1\n"
            "    /C0 [0.000 1.000 0.000]\n    /C1 [0.000 0.000 1.000]\n  >>\n"
            "]\n>>\nendobj\n");
  // Offsets are written as held: unsorted, out of range, not finite.
  const std::string f = function_text({stop(0, 0, 0, 0), stop(0.9, 0, 0, 0), stop(-2, 0, 0, 0),
                                       stop(std::nan(""), 0, 0, 0), stop(1, 0, 0, 0)});
  // Five stops give four pieces and three inner bounds; the NaN offset prints as 0.000.
  EXPECT_NE(f.find("/Bounds [0.900 -2.000 0.000 ]\n/Encode [0 1 0 1 0 1 0 1 ]\n"),
            std::string::npos);
}

TEST(PdfShadings, ShadingObjects) {
  PdfShading axial;
  // Coordinates are divided by 1000, so 100000 prints as 100.000.
  axial.x1 = 100000;
  axial.stops = {stop(0, 0, 0, 0), stop(1, 255, 255, 255)};
  ObjectWriter w(20);
  // Given 10, the function lands at 10 and the shading at 11, which the shading refers to as "10 0
  // R".
  write_shading(w, 10, axial);
  EXPECT_EQ(object_text(w.out, 11),
            "11 0 obj\n<<\n/ShadingType 2\n/ColorSpace /DeviceRGB\n"
            "/Coords [0.000 0.000 100.000 0.000]\n/Function 10 0 R\n/Extend [true true]\n>>\n"
            "endobj\n");

  PdfShading radial;
  // Kind 1 selects a radial shading (type 3); the inner circle has radius 0 and shares the outer
  // circle's centre.
  radial.kind = 1;
  radial.cx = 50000;
  radial.cy = 50000;
  // With these values the radius 0.5 prints as 50.000.
  radial.radius = 0.5;
  radial.stops = axial.stops;
  ObjectWriter r(20);
  write_shading(r, 10, radial);
  EXPECT_EQ(object_text(r.out, 11),
            "11 0 obj\n<<\n/ShadingType 3\n/ColorSpace /DeviceRGB\n"
            "/Coords [50.000 50.000 0 50.000 50.000 50.000]\n/Function 10 0 R\n"
            "/Extend [true true]\n>>\nendobj\n");

  // Fewer than two stops: nothing at all.
  PdfShading lone = axial;
  lone.stops.resize(1);
  ObjectWriter none(20);
  write_shading(none, 10, lone);
  // Not even the function object is written.
  EXPECT_EQ(none.out, "");
}

// A one-stop shading keeps its two numbers as free entries; pages still list it.
TEST(PdfShadings, SkippedShadingLeavesFreeEntries) {
  PdfDocument doc;
  doc.version = "1.4";
  doc.pages.push_back(PdfPage{"", {}, 100000, 100000});
  doc.images.assign(6, PdfImage{"DeviceGray", "FlateDecode", "", 1, 1, 8});  // numbers 4 to 9
  PdfShading a;
  a.stops = {stop(0, 1, 2, 3)};
  PdfShading b;
  b.stops = {stop(0, 0, 0, 0), stop(1, 255, 0, 0)};
  doc.shadings = {a, b};
  const std::string pdf = *doc.to_bytes();
  // Objects 10 and 11 belong to the one-stop shading a, so they must appear as free xref entries.
  EXPECT_TRUE(check_xref(pdf, {10, 11}));
  EXPECT_EQ(object_text(pdf, 10), "");
  // Shading b still takes the next pair, with its function at 12 and its shading at 13, so numbers
  // keep their index order.
  EXPECT_NE(object_text(pdf, 12).find("/FunctionType 2\n"), std::string::npos);
  EXPECT_NE(object_text(pdf, 13).find("/Function 12 0 R\n"), std::string::npos);
  // Resource names follow the shading index, so Sh0 still refers to the unwritten object 11.
  EXPECT_NE(object_text(pdf, 14).find("  /Shading <<\n    /Sh0 11 0 R\n    /Sh1 13 0 R\n  >>\n"),
            std::string::npos);
}

// Paints an axial black-to-white shading over a whole page and reads two pixels back.
TEST(PdfShadings, RenderedGradient) {
  PdfDocument doc;
  doc.version = "1.4";
  // The page is 100 by 100 points; the content clips to the whole page and paints Sh0 over it.
  doc.pages.push_back(PdfPage{"q 0 0 100 100 re W n /Sh0 sh Q\n", {}, 100000, 100000});
  PdfShading axial;
  axial.x1 = 100000;
  // The axis runs from x 0 to x 100 points along y 0, with mid-grey at the centre.
  axial.stops = {stop(0, 0, 0, 0), stop(0.5, 128, 128, 128), stop(1, 255, 255, 255)};
  doc.shadings = {axial};
  const std::string pdf = *doc.to_bytes();
  ASSERT_TRUE(check_xref(pdf));
  TOLVAR_REQUIRE_QPDF();
  EXPECT_TRUE(testing::qpdf_clean(pdf, "shading"));
  if (!testing::have_tool("pdftoppm -v")) GTEST_SKIP() << "pdftoppm is not installed";
  const auto prefix = testing::scratch_dir() / "shading-pixels";
  // At 72 dpi one point is one pixel, so the output is 100 by 100 grey pixels written to the
  // prefix plus ".pgm".
  const testing::ToolRun r = testing::run_on_pdf(
      pdf, "shading-render", "sh -c 'pdftoppm -r 72 -gray -singlefile \"$0\" " + prefix.string() +
                                 "'");
  ASSERT_EQ(r.status, 0) << r.output;
  const auto pgm_path = prefix.string() + ".pgm";
  std::ifstream in(pgm_path, std::ios::binary);
  const std::string pgm((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(pgm_path);
  std::filesystem::remove(testing::scratch_dir());
  // A binary PGM header of exactly 15 bytes is required before the pixel offsets below are valid.
  ASSERT_EQ(pgm.substr(0, 15), "P5\n100 100\n255\n");
  const auto pixel = [&](int x, int y) {
    // Pixels follow the header row by row, one byte each, so pixel (x, y) is at 15 + y * 100 + x.
    return static_cast<unsigned char>(pgm[15 + std::size_t(y) * 100 + std::size_t(x)]);
  };
  // Column 1 lies near offset 0 (black), column 50 near the 128 stop, and column 98 near white.
  EXPECT_LT(pixel(1, 50), 20);
  EXPECT_NEAR(pixel(50, 50), 128, 12);
  EXPECT_GT(pixel(98, 50), 235);
}

}  // namespace
}  // namespace tolvar::render::pdf
