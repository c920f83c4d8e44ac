/*
 * Tests the whole-file PDF writer. PdfDocument::to_bytes lays out objects in the order given by
 * assign_object_numbers, writes an xref table with byte offsets, and ends with a trailer that may
 * carry an ID and an Info dictionary. Catalog 1, page tree 2 and Helvetica 3 appear in every file
 * shown. Pages, images, graphics states, links, named destinations, outlines, fonts, shadings and
 * conformance parts take numbers after those. Output is checked as exact text, through check_xref
 * and object_text, and with qpdf or pdfinfo where available. One test drives ObjectWriter's
 * encryption hook directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "render/pdf/document.hpp"
#include "render/pdf/object_writers.hpp"
#include "base/number_text.hpp"
#include "pdf_test_support.hpp"

namespace tolvar::render::pdf {
namespace {

using testing::check_xref;
using testing::object_text;
using testing::qpdf_clean;

// Page sizes are in thousandths of a point, so this is 595.276 by 841.89.
PdfDocument a4_document() {
  PdfDocument doc;
  doc.version = "1.4";
  doc.pages.push_back(PdfPage{"", {}, 595276, 841890});
  return doc;
}

// Records a failure and returns an empty string, so later text checks fail instead of crashing.
std::string bytes_of(const PdfDocument& doc) {
  auto r = doc.to_bytes();
  EXPECT_TRUE(r.has_value());
  return r ? *r : std::string();
}

// The version line, then a comment line of four bytes above 127.
const std::string kHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
const std::string kCatalog = "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n";
const std::string kHelvetica =
    "3 0 obj\n<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /Helvetica\n"
    "/Encoding /WinAnsiEncoding\n>>\nendobj\n";

// Offsets trace as follows: the header is 15 bytes, so object 1 starts at 15; the catalog is 49
// bytes, so object 2 starts at 64. startxref gives the offset of the "xref" keyword.
TEST(PdfWriter, OneEmptyPageWholeFile) {
  const std::string expected =
      kHeader + kCatalog +
      "2 0 obj\n<<\n/Type /Pages\n/Kids [4 0 R ]\n/Count 1\n>>\nendobj\n" + kHelvetica +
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
      "trailer\n<<\n/Size 6\n/Root 1 0 R\n>>\nstartxref\n409\n%%EOF\n";
  const std::string pdf = bytes_of(a4_document());
  EXPECT_EQ(pdf, expected);
  // Exact length guards against any byte-level drift not caught by the comparison message.
  EXPECT_EQ(pdf.size(), 592u);
  EXPECT_TRUE(check_xref(pdf));
}

TEST(PdfWriter, NoPages) {
  // Even with no pages the catalog, an empty page tree and Helvetica are written, so the xref has
  // four entries.
  PdfDocument doc;
  doc.version = "1.7";
  const std::string expected =
      "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n" + kCatalog +
      "2 0 obj\n<<\n/Type /Pages\n/Kids []\n/Count 0\n>>\nendobj\n" + kHelvetica +
      "xref\n0 4\n"
      "0000000000 65535 f \n"
      "0000000015 00000 n \n"
      "0000000064 00000 n \n"
      "0000000116 00000 n \n"
      "trailer\n<<\n/Size 4\n/Root 1 0 R\n>>\nstartxref\n213\n%%EOF\n";
  EXPECT_EQ(bytes_of(doc), expected);
}

// Trailing zeros are dropped, 1500 thousandths print as 1.5, and the int32 extremes print without
// overflow.
TEST(PdfWriter, MediaBoxNumbers) {
  struct Case { std::int32_t w, h; std::string box; };
  const Case cases[] = {
      {595276, 841890, "/MediaBox [0 0 595.276 841.89]\n"},
      {612000, 792000, "/MediaBox [0 0 612 792]\n"},
      {0, -1500, "/MediaBox [0 0 0 -1.5]\n"},
      {INT32_MIN, INT32_MAX, "/MediaBox [0 0 -2147483.648 2147483.647]\n"},
  };
  for (const Case& c : cases) {
    PdfDocument doc = a4_document();
    doc.pages[0].width = c.w;
    doc.pages[0].height = c.h;
    EXPECT_NE(bytes_of(doc).find(c.box), std::string::npos) << c.box;
  }
}

// Two pages with links, an image, a graphics state: resources on every page, annotation numbers
// continuing across pages, link forms.
TEST(PdfWriter, ResourcesLinksAndStates) {
  // Link kind 1 writes a /Dest string and other kinds a URI action. Rect values print with two
  // decimals, so 0.125 gives 0.12 and 0.375 gives 0.38.
  PdfDocument doc = a4_document();
  doc.pages[0].content = "q Q\n";
  doc.pages[0].links = {PdfLink{1, "a(b)c\\d", 72, 700.5, 144.25, 712},
                        PdfLink{0, "https://example.org/x?y=(1)", 0.125, 0.375, 1, 2}};
  doc.pages.push_back(PdfPage{"BT ET", {PdfLink{7, "line\nfeed", 0, 0, 10, 10}}, 612000, 792000});
  doc.images.push_back(PdfImage{"DeviceRGB", "FlateDecode", std::string("x\x9c\0\1", 4), 2, 3, 8});
  doc.ext_g_states.push_back(PdfExtGState{0.5, 0.5});
  const std::string pdf = bytes_of(doc);
  ASSERT_TRUE(check_xref(pdf));

  // 4 image, 5 graphics state, 6/7 and 8/9 pages, 10 to 12 annotations.
  EXPECT_EQ(object_text(pdf, 4),
            "4 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width 2\n/Height 3\n"
            "/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n/Filter /FlateDecode\n/Length 4\n>>\n"
            "stream\nx\x9c" + std::string("\0\1", 2) + "\nendstream\nendobj\n");
  EXPECT_EQ(object_text(pdf, 5),
            "5 0 obj\n<<\n/Type /ExtGState\n/ca 0.500\n/CA 0.500\n>>\nendobj\n");
  const std::string resources =
      "/Resources <<\n  /Font <<\n    /F1 3 0 R\n  >>\n  /XObject <<\n    /Im0 4 0 R\n  >>\n"
      "  /ExtGState <<\n    /GS0 5 0 R\n  >>\n>>\n";
  // Every page lists the same resources, whichever it draws.
  EXPECT_EQ(object_text(pdf, 6),
            "6 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 595.276 841.89]\n" +
                resources + "/Contents 7 0 R\n/Annots [10 0 R 11 0 R ]\n>>\nendobj\n");
  EXPECT_EQ(object_text(pdf, 8),
            "8 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 612 792]\n" + resources +
                "/Contents 9 0 R\n/Annots [12 0 R ]\n>>\nendobj\n");
  // The stream length counts only the content; a newline follows it before endstream.
  EXPECT_EQ(object_text(pdf, 7), "7 0 obj\n<<\n/Length 4\n>>\nstream\nq Q\n\nendstream\nendobj\n");
  // Page 0 has links 10 and 11 and page 1 continues with 12.
  EXPECT_EQ(object_text(pdf, 10),
            "10 0 obj\n<<\n/Type /Annot\n/Subtype /Link\n/Rect [72.00 700.50 144.25 712.00]\n"
            "/P 6 0 R\n/Border [0 0 0]\n/Dest (a\\(b\\)c\\\\d)\n>>\nendobj\n");
  EXPECT_EQ(object_text(pdf, 11),
            "11 0 obj\n<<\n/Type /Annot\n/Subtype /Link\n/Rect [0.12 0.38 1.00 2.00]\n"
            "/P 6 0 R\n/Border [0 0 0]\n/A <<\n  /S /URI\n  /URI (https://example.org/x?y=\\(1\\))\n"
            ">>\n>>\nendobj\n");
  // Any kind other than 1 is a URI.
  EXPECT_NE(object_text(pdf, 12).find("/P 8 0 R\n/Border [0 0 0]\n/A <<\n  /S /URI\n"
                                      "  /URI (line\\nfeed)\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("/Kids [6 0 R 8 0 R ]\n/Count 2\n"), std::string::npos);
  // Size is one more than the highest number, 12.
  EXPECT_NE(pdf.find("trailer\n<<\n/Size 13\n"), std::string::npos);
  EXPECT_TRUE(qpdf_clean(pdf, "links"));
}

// NaN prints as 0.00, infinity as 0.000 and -0.0004 as -0.000, so every field stays a number.
TEST(PdfWriter, NonFiniteNumbersStayValid) {
  PdfDocument doc = a4_document();
  doc.pages[0].links = {PdfLink{1, "x", std::nan(""), 1e308, -0.0, 0.005}};
  doc.ext_g_states.push_back(PdfExtGState{std::numeric_limits<double>::infinity(), -0.0004});
  const std::string pdf = bytes_of(doc);
  EXPECT_NE(pdf.find("/ca 0.000\n/CA -0.000\n"), std::string::npos);
  // 1e308 has over 300 digits in plain form; still one valid number.
  const std::string huge = base::fmt_fixed(1e308, 2);
  // 1e308 has 309 integer digits, plus the point and two decimals.
  EXPECT_EQ(huge.size(), 312u);
  EXPECT_NE(pdf.find("/Rect [0.00 " + huge + " -0.00 0.01]\n"), std::string::npos);
  EXPECT_TRUE(check_xref(pdf));
}

// ASCII title text stays a literal string with parentheses escaped. The non-ASCII author becomes
// BOM-prefixed UTF-16BE in hex. The empty subject is still written, and file_id appears in hex
// twice in /ID.
TEST(PdfWriter, TrailerInformationAndId) {
  PdfDocument doc = a4_document();
  doc.title = "A (draft)";
  doc.author = "\xC3\x89mile";  // É: not ASCII, so a UTF-16BE text string
  doc.subject = "";
  doc.creation_date = "D:20240102030405Z";
  doc.file_id = std::string("\x0A\xFF");
  const std::string pdf = bytes_of(doc);
  const std::size_t trailer = pdf.find("trailer\n");
  EXPECT_EQ(pdf.substr(trailer, pdf.find("startxref") - trailer),
            "trailer\n<<\n/Size 6\n/Root 1 0 R\n/ID [<0AFF> <0AFF>]\n/Info <<\n"
            "  /Title (A \\(draft\\))\n  /Author <FEFF00C9006D0069006C0065>\n  /Subject ()\n"
            "  /CreationDate (D:20240102030405Z)\n>>\n>>\n");
  EXPECT_TRUE(check_xref(pdf));
  EXPECT_TRUE(qpdf_clean(pdf, "info"));

  doc.file_id = std::string();
  doc.title.reset();
  doc.author.reset();
  doc.subject.reset();
  doc.creation_date = "x";
  // Unset optional fields are omitted, while an empty file_id still writes an empty /ID pair.
  const std::string only_date = bytes_of(doc);
  EXPECT_NE(only_date.find("/ID [<> <>]\n/Info <<\n  /CreationDate (x)\n>>\n>>\nstartxref"),
            std::string::npos);
}

TEST(PdfWriter, NamedDestinations) {
  PdfDocument doc = a4_document();
  doc.pages.push_back(PdfPage{"", {}, 612000, 792000});
  doc.named_destinations = {{"intro", 0}, {"ch(1)", 1}, {"\xC3\xA9t\xC3\xA9", 0}, {"gone", 2}};
  doc.pages[0].links = {PdfLink{1, "ch(1)", 0, 0, 10, 10}};
  const std::string pdf = bytes_of(doc);
  // Names are sorted by bytes ("ch(1)", "intro", then the UTF-8 name). Each target opens its page
  // at the top-left corner with /XYZ and the page height, and "gone" points past the two pages and
  // is dropped.
  EXPECT_EQ(object_text(pdf, 1),
            "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n/Names <<\n/Dests <<\n"
            "/Names [(ch\\(1\\)) [6 0 R /XYZ 0 792 0] (intro) [4 0 R /XYZ 0 841.89 0] "
            "(\xC3\xA9t\xC3\xA9) [4 0 R /XYZ 0 841.89 0]]\n>>\n>>\n>>\nendobj\n");
  EXPECT_TRUE(check_xref(pdf));
  EXPECT_TRUE(qpdf_clean(pdf, "dests"));
  if (testing::have_tool("pdfinfo -v")) {
    const testing::ToolRun r = testing::run_on_pdf(pdf, "dests-info", "pdfinfo -dests");
    EXPECT_NE(r.output.find("\"ch(1)\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"intro\""), std::string::npos) << r.output;
  }

  // Only destinations past the last page: no name tree at all.
  doc.named_destinations = {{"gone", 5}};
  // With nothing left to list, the catalog is identical to the plain one.
  EXPECT_EQ(object_text(bytes_of(doc), 1), kCatalog);
}

TEST(PdfWriter, NumberAssignment) {
  PdfDocument doc = a4_document();
  doc.outlines = std::vector<OutlineItem>{{"A", 0, {{"A1", {}, {}}}}, {"B", {}, {}}};
  doc.security = SecurityHandler{};
  doc.conformance = Conformance::PdfAUa;
  doc.fonts.resize(2);
  doc.images.resize(1);
  doc.shadings.resize(2);
  doc.ext_g_states.resize(3);
  doc.pages.resize(2);
  doc.pages[1].links.resize(2);
  // Numbering runs as follows: outline root 4 and items 5 to 7, encryption 8, metadata 9 to
  // structure root 12. Each font takes six numbers (13 to 24), with its Type0 font three past its
  // start (19 + 3 = 22). Then come image 25, shading pairs 26 to 29, states 30 to 32, page and
  // content pairs from 33, and annotations 37 and 38.
  const ObjectNumbers n = assign_object_numbers(doc);
  EXPECT_EQ(n.outline_root, 4u);
  EXPECT_EQ(n.first_outline_item, 5u);
  EXPECT_EQ(n.outline_items, 3u);
  EXPECT_EQ(n.encryption, 8u);
  EXPECT_EQ(n.metadata, 9u);
  EXPECT_EQ(n.output_intent, 10u);
  EXPECT_EQ(n.icc_profile, 11u);
  EXPECT_EQ(n.struct_tree_root, 12u);
  EXPECT_EQ(n.first_font, 13u);
  EXPECT_EQ(n.font_type0(1), 22u);
  EXPECT_EQ(n.first_image, 25u);
  EXPECT_EQ(n.shading_function(0), 26u);
  EXPECT_EQ(n.shading(1), 29u);
  EXPECT_EQ(n.first_ext_g_state, 30u);
  EXPECT_EQ(n.page_object(1), 35u);
  EXPECT_EQ(n.content(1), 36u);
  EXPECT_EQ(n.first_annotation, 37u);
  EXPECT_EQ(n.size, 39u);

  // Without outlines the first optional number is 4; PDF/UA alone takes no output intent.
  PdfDocument plain = a4_document();
  plain.conformance = Conformance::PdfUa;
  const ObjectNumbers m = assign_object_numbers(plain);
  EXPECT_EQ(m.metadata, 4u);
  // Zero marks a part that is not written.
  EXPECT_EQ(m.output_intent, 0u);
  EXPECT_EQ(m.struct_tree_root, 5u);
  EXPECT_EQ(m.first_page, 6u);
}

// Every string and stream of an object passes through the encryptor with that object's number.
TEST(PdfWriter, EncryptorSeesEveryStringAndStream) {
  ObjectWriter w(10);
  // The fake encryptor prefixes the object number, so the output shows which number each piece was
  // encrypted with.
  w.encrypt = [](std::uint64_t n, std::string_view plain) {
    return std::to_string(n) + ":" + std::string(plain);
  };
  w.begin_object(7);
  w.append_string("a(b");
  w.append(" ");
  w.append_text_string("\xC3\xA9");
  w.append(" ");
  w.append_text_string("ok");
  w.append("\n");
  w.append_stream("xyz", "/Length1 3\n");
  w.end_object();
  // When encrypting, every string, including ASCII text, is written as hex of the encrypted bytes.
  // The stream length is that of the encrypted data (5 for "7:xyz"), and extra entries follow
  // /Length.
  EXPECT_EQ(w.out,
            "7 0 obj\n<373A612862> <373AFEFF00E9> <373A6F6B>\n"
            "/Length 5\n/Length1 3\n>>\nstream\n7:xyz\nendstream\nendobj\n");
  // positions records each object's byte offset in out.
  EXPECT_EQ(w.positions[7], 0u);

  // In the clear: literal strings, UTF-16BE text as hex, the stream unchanged.
  ObjectWriter clear(10);
  clear.begin_object(2);
  clear.append_string("a(b");
  clear.append_text_string("\xC3\xA9");
  clear.append_stream("xyz");
  // No end_object call, so no endobj is written.
  EXPECT_EQ(clear.out,
            "2 0 obj\n(a\\(b)<FEFF00E9>/Length 3\n>>\nstream\nxyz\nendstream\n");
}

TEST(PdfWriter, FontResources) {
  PdfDocument doc = a4_document();
  doc.fonts.resize(2);
  doc.used_chars.resize(2);
  const ObjectNumbers n = assign_object_numbers(doc);
  // Loaded fonts are named F2 onward after Helvetica's F1; each resource points at the font's
  // Type0 number, its start plus 3 (7 and 13), and the page follows the fonts' twelve numbers.
  ASSERT_EQ(n.first_font, 4u);
  auto pdf = doc.to_bytes();
  ASSERT_TRUE(pdf.has_value());
  EXPECT_NE(object_text(*pdf, n.page_object(0))
                .find("/Resources <<\n  /Font <<\n    /F1 3 0 R\n    /F2 7 0 R\n"
                      "    /F3 13 0 R\n  >>\n>>\n/Contents 17 0 R\n"),
            std::string::npos);
}

// Every optional part the writer owns, in one file.
TEST(PdfWriter, EverythingTogether) {
  PdfDocument doc = a4_document();
  doc.title = "Kitchen \xE2\x80\x94 sink";
  doc.author = "A";
  doc.language = "en-GB";
  doc.file_id = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10");
  doc.conformance = Conformance::PdfAUa;
  doc.outlines = std::vector<OutlineItem>{{"A", 0, {{"A1", 1, {}}, {"A2", 0, {{"A2a", 1, {}}}}}},
                                          {"B", 1, {{"B1", {}, {}}}}};
  doc.pages[0].content = "q 0 0 10 10 re W n /Sh1 sh Q /GS0 gs q 2 0 0 3 0 0 cm /Im0 Do Q\n";
  doc.pages[0].links = {PdfLink{1, "sec-2", 10, 10, 50, 20},
                        PdfLink{0, "https://example.org/", 10, 30, 50, 40}};
  doc.pages.push_back(PdfPage{"BT /F1 12 Tf 72 720 Td (Hi) Tj ET\n",
                              {PdfLink{1, "top", 1, 2, 3, 4}, PdfLink{1, "sec-2", 5, 6, 7, 8}},
                              612000, 792000});
  doc.named_destinations = {{"sec-2", 1}, {"top", 0}};
  doc.images.push_back(PdfImage{"DeviceGray", "FlateDecode",
                                std::string("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10),
                                1, 1, 8});
  doc.images.push_back(doc.images.back());
  PdfShading lone;
  lone.stops = {model::ColorStop{0, model::Color{1, 2, 3, 255}}};
  PdfShading radial;
  radial.kind = 1;
  radial.cx = radial.cy = 5000;
  radial.radius = 0.05;
  radial.stops = {model::ColorStop{0, model::Color{255, 0, 0, 255}},
                  model::ColorStop{0.5, model::Color{0, 255, 0, 255}},
                  model::ColorStop{1, model::Color{0, 0, 255, 255}}};
  doc.shadings = {lone, radial};
  doc.ext_g_states = {PdfExtGState{0.5, 0.5}, PdfExtGState{0.25, 0.25}};

  const ObjectNumbers n = assign_object_numbers(doc);
  const std::string pdf = bytes_of(doc);
  ASSERT_TRUE(check_xref(pdf, {n.shading_function(0), n.shading(0)}));
  // The count is entry 0 with 1 to 3, the outline root, six items, four conformance objects, two
  // images, two shading pairs, two states, two page pairs and four links, for a total of 31.
  EXPECT_EQ(n.size, 4 + 1 + 6 + 4 + 2 + 4 + 2 + 4 + 4u);
  // Page 1's links take the last two numbers, 29 and 30.
  EXPECT_NE(object_text(pdf, n.page_object(1)).find("/Annots [29 0 R 30 0 R ]\n"),
            std::string::npos);
  // A second run must give identical bytes.
  EXPECT_EQ(bytes_of(doc), pdf);
  TOLVAR_REQUIRE_QPDF();
  EXPECT_TRUE(qpdf_clean(pdf, "everything"));
  const testing::ToolRun r =
      testing::run_on_pdf(pdf, "everything-json", "qpdf --json --json-key=outlines");
  // The deepest outline item reaches the file.
  EXPECT_NE(r.output.find("\"title\": \"A2a\""), std::string::npos) << r.output;
  if (testing::have_tool("pdfinfo -v")) {
    const testing::ToolRun info = testing::run_on_pdf(pdf, "everything-info", "pdfinfo");
    EXPECT_NE(info.output.find("Kitchen \xE2\x80\x94 sink"), std::string::npos) << info.output;
  }
}

TEST(PdfWriter, Deterministic) {
  PdfDocument doc = a4_document();
  doc.title = "T";
  doc.named_destinations = {{"b", 0}, {"a", 0}};
  doc.outlines = std::vector<OutlineItem>{{"x", 0, {}}};
  doc.conformance = Conformance::PdfAUa;
  // Two runs over the same document, with unsorted destinations and every optional part, must
  // match byte for byte.
  EXPECT_EQ(bytes_of(doc), bytes_of(doc));
}

}  // namespace
}  // namespace tolvar::render::pdf
