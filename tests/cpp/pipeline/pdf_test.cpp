// The PDF pipeline end to end: files a real reader accepts, with the document's text, page
// sizes and resolving internal links; errors and nothing else for bad input.
#include <gtest/gtest.h>

#include <string>

#include "../render/pdf/pdf_test_support.hpp"
#include "pipeline/pipelines.hpp"

namespace tolvar::pipeline {
namespace {

using render::pdf::testing::check_xref;
using render::pdf::testing::have_tool;
using render::pdf::testing::qpdf_clean;
using render::pdf::testing::run_on_pdf;

// Wraps a flow in a document with one page master. page_size is spliced in as raw attribute text,
// so an empty string leaves the master without a page size.
std::string document(const std::string& page_size, const std::string& flow) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <fo:layout-master-set>
    <fo:simple-page-master master-name="p" )" + page_size + R"( margin="20mm">
      <fo:region-body/>
    </fo:simple-page-master>
  </fo:layout-master-set>
  <fo:page-sequence master-reference="p" background-color="#fff8e0">
    <fo:flow flow-name="xsl-region-body">)" + flow + R"(</fo:flow>
  </fo:page-sequence>
</fo:root>)";
}

// A bit of everything the writer draws.
const std::string kFlow = R"(
      <fo:block id="top" background-color="#eeeeee" border="1pt solid #333333" x-border-radius="3pt"
                opacity="0.5">Gr&#xFC;&#xDF;e aus K&#xF6;ln &#x20AC; 5 &#x4E2D;</fo:block>
      <fo:block border-bottom="2pt dashed red" overflow="hidden" letter-spacing="1pt">Line (two)</fo:block>
      <fo:block>Chapter<fo:leader leader-pattern="dots"/>7</fo:block>
      <fo:block><fo:leader leader-pattern="rule" rule-style="dotted"/></fo:block>
      <fo:block><fo:basic-link internal-destination="top">back to the top</fo:basic-link>
        and <fo:basic-link external-destination="https://example.org/">the web</fo:basic-link></fo:block>
)";

TEST(ConvertFoToPdf, AFileReadersAccept) {
  const std::string fo = document(R"(page-width="8.5in" page-height="11in")", kFlow);
  auto pdf = convert_fo_to_pdf(fo);
  ASSERT_TRUE(pdf) << pdf.error().to_string();
  // Converting the same input twice must give byte-equal files, so nothing in the output may vary
  // between runs.
  auto again = convert_fo_to_pdf(fo);
  ASSERT_TRUE(again);
  EXPECT_EQ(*pdf, *again);
  EXPECT_TRUE(check_xref(*pdf));
  // The internal destination "top" is a named destination on page object 5 at y 792, the top of an
  // 11-inch page (11 × 72 pt).
  EXPECT_NE(pdf->find("/Names <<\n/Dests <<\n/Names [(top) [5 0 R /XYZ 0 792 0]]\n"),
            std::string::npos);
  EXPECT_NE(pdf->find("/Dest (top)\n"), std::string::npos);
  EXPECT_NE(pdf->find("/URI (https://example.org/)\n"), std::string::npos);
  // Opacity 0.5 is written as the fill alpha with three decimals.
  EXPECT_NE(pdf->find("/ca 0.500\n"), std::string::npos);
  // Text is drawn in single-byte codes. The German letters keep their one-byte codes, the euro
  // sign becomes 0x80, and the CJK character, which has no code, becomes "?".
  EXPECT_NE(pdf->find("(Gr\xFC\xDF" "e aus K\xF6ln \x80 5 ?) Tj"), std::string::npos);

  TOLVAR_REQUIRE_QPDF();
  EXPECT_TRUE(qpdf_clean(*pdf, "pipeline"));
  // From here on external tools read the file; without pdftotext the test is skipped, not failed.
  if (!have_tool("pdftotext -v")) GTEST_SKIP() << "poppler-utils is not installed";
  const auto text = run_on_pdf(*pdf, "text", "sh -c 'pdftotext -enc UTF-8 -q \"$0\" -'");
  // Extracted as UTF-8, the same words come back, with the CJK character still shown as "?".
  EXPECT_NE(text.output.find("Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x82\xAC 5 ?"),
            std::string::npos) << text.output;
  EXPECT_NE(text.output.find("Line (two)"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("Chapter"), std::string::npos) << text.output;
  // The dot leader shows up as a run of periods.
  EXPECT_NE(text.output.find("....."), std::string::npos) << text.output;
  const auto info = run_on_pdf(*pdf, "info", "pdfinfo");
  // 8.5 × 11 inches is 612 × 792 points.
  EXPECT_NE(info.output.find("Page size:       612 x 792 pts (letter)"), std::string::npos)
      << info.output;
  EXPECT_NE(info.output.find("Title:           TOLVAR Generated PDF"), std::string::npos);
  // The internal link's name is a destination a viewer finds.
  const auto dests = run_on_pdf(*pdf, "dests", "pdfinfo -dests");
  EXPECT_NE(dests.output.find("\"top\""), std::string::npos) << dests.output;
}

TEST(ConvertFoToPdf, PagesTakeTheirOwnSize) {
  auto pdf = convert_fo_to_pdf(document(R"(page-width="100mm" page-height="50mm")",
                                        "<fo:block>x</fo:block>"));
  ASSERT_TRUE(pdf);
  // 100 mm and 50 mm at 72/25.4 points per millimetre give 283.465 and 141.732 points, written
  // with three decimals.
  EXPECT_NE(pdf->find("/MediaBox [0 0 283.465 141.732]\n"), std::string::npos);
  EXPECT_NE(pdf->find("/Kids [4 0 R ]\n/Count 1\n"), std::string::npos);
  // No page at all: a file without pages.
  auto empty = convert_fo_to_pdf("");
  ASSERT_TRUE(empty);
  EXPECT_NE(empty->find("/Kids []\n/Count 0\n"), std::string::npos);
  EXPECT_TRUE(check_xref(*empty));
}

TEST(ConvertFoToPdf, ReadErrorsEndTheConversion) {
  // An unknown FO element stops the conversion with the reader's error, and no PDF is returned.
  auto r = convert_fo_to_pdf(document("", "<fo:bogus/>"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Invalid element: Unknown FO element: bogus");
}

}  // namespace
}  // namespace tolvar::pipeline
