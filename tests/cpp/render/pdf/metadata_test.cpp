/*
 * Checks what a one-page document writes for each conformance setting: the XMP packet from
 * xmp_packet, the catalog lines, the metadata, output-intent, ICC and structure objects, and the
 * byte layout of the embedded sRGB profile. Expected packets are built from the shared fragments
 * below, so a change to one fragment shows up in every case. one_page casts a raw number to
 * Conformance, and the cases show that 0 adds none of these extras, 1 the PDF/A parts, 2 the
 * PDF/UA parts and 3 both. The last test passes the output to qpdf, and to pdfinfo and xmllint
 * when have_tool finds them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/base64.hpp"
#include "pdf_test_support.hpp"
#include "render/pdf/document.hpp"
#include "render/pdf/object_writers.hpp"

namespace tolvar::render::pdf {
namespace {

using testing::check_xref;
using testing::object_text;

// Builds a document with one empty page. The conformance is cast straight from its number so that
// tests can loop over 0 to 3.
PdfDocument one_page(std::uint8_t conformance) {
  PdfDocument doc;
  doc.version = "1.4";
  doc.pages.push_back(PdfPage{"", {}, 595276, 841890});
  doc.conformance = static_cast<Conformance>(conformance);
  return doc;
}

// The catalog is object 1, so its whole text can be compared at once.
std::string catalog_of(const PdfDocument& doc) { return object_text(*doc.to_bytes(), 1); }

// The packet is split around the title text. The pieces join as head, title, middle, then the
// PDF/A block, then the PDF/UA block in that order, then the tail.
const std::string kPacketHead =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about=\"\"\n"
    "     xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "     xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
    "   <dc:title>\n"
    "    <rdf:Alt>\n"
    "     <rdf:li xml:lang=\"x-default\">";
const std::string kPacketMiddle =
    "</rdf:li>\n"
    "    </rdf:Alt>\n"
    "   </dc:title>\n"
    "   <dc:format>application/pdf</dc:format>\n"
    "   <xmp:CreatorTool>tolvarx 0.1.0</xmp:CreatorTool>\n"
    "  </rdf:Description>\n";
const std::string kPdfaBlock =
    "  <rdf:Description rdf:about=\"\"\n"
    "     xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
    "   <pdfaid:part>1</pdfaid:part>\n"
    "   <pdfaid:conformance>B</pdfaid:conformance>\n"
    "  </rdf:Description>\n";
const std::string kPdfuaBlock =
    "  <rdf:Description rdf:about=\"\"\n"
    "     xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\">\n"
    "   <pdfuaid:part>1</pdfuaid:part>\n"
    "  </rdf:Description>\n";
const std::string kPacketTail = "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";

TEST(PdfConformance, Packets) {
  PdfDocument doc = one_page(3);
  // Each of the five XML special characters in the title must come out as its entity.
  doc.title = "R&D <plan> \"q\" 'a'";
  EXPECT_EQ(xmp_packet(doc), kPacketHead + "R&amp;D &lt;plan&gt; &quot;q&quot; &apos;a&apos;" +
                                 kPacketMiddle + kPdfaBlock + kPdfuaBlock + kPacketTail);
  // With no title the packet falls back to "Untitled". With a single standard, the other
  // standard's identification block is dropped.
  doc.title.reset();
  doc.conformance = Conformance::PdfA;
  EXPECT_EQ(xmp_packet(doc), kPacketHead + "Untitled" + kPacketMiddle + kPdfaBlock + kPacketTail);
  doc.conformance = Conformance::PdfUa;
  EXPECT_EQ(xmp_packet(doc), kPacketHead + "Untitled" + kPacketMiddle + kPdfuaBlock + kPacketTail);
  // Characters XML cannot hold, and broken UTF-8, become U+FFFD; other text stays.
  doc.title = std::string("a\x01\xFF\xC3\xA9", 5);
  EXPECT_EQ(xmp_packet(doc), kPacketHead + "a\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA9" + kPacketMiddle +
                                 kPdfuaBlock + kPacketTail);
}

// Each case fixes the exact catalog lines after /Pages, so the test checks both whether they
// appear and their order.
TEST(PdfConformance, CatalogLines) {
  struct Case {
    std::uint8_t conformance;
    std::optional<std::string> language;
    std::string lines;  // between "/Pages 2 0 R\n" and the closing ">>\n"
  };
  // In these cases a missing language becomes en-US only when PDF/UA is on, and is left out
  // otherwise. ASCII languages are literal strings with parentheses escaped; others are UTF-16BE
  // hex with the FEFF mark, as é gives <FEFF00E9>. The structure root moves from 5 to 7 when the
  // PDF/A output intent and profile take 5 and 6.
  const Case cases[] = {
      {0, std::nullopt, ""},
      {0, "de", "/Lang (de)\n"},
      {0, "x(y)", "/Lang (x\\(y\\))\n"},
      {0, "\xC3\xA9", "/Lang <FEFF00E9>\n"},
      {1, std::nullopt, "/Metadata 4 0 R\n/OutputIntents [5 0 R]\n"},
      {1, "fr", "/Metadata 4 0 R\n/OutputIntents [5 0 R]\n/Lang (fr)\n"},
      {2, std::nullopt,
       "/Metadata 4 0 R\n/MarkInfo <<\n/Marked true\n>>\n/Lang (en-US)\n/StructTreeRoot 5 0 R\n"
       "/ViewerPreferences <<\n/DisplayDocTitle true\n>>\n"},
      {3, "de",
       "/Metadata 4 0 R\n/OutputIntents [5 0 R]\n/MarkInfo <<\n/Marked true\n>>\n/Lang (de)\n"
       "/StructTreeRoot 7 0 R\n/ViewerPreferences <<\n/DisplayDocTitle true\n>>\n"},
  };
  for (const Case& c : cases) {
    PdfDocument doc = one_page(c.conformance);
    doc.language = c.language;
    // Case has no label, so the conformance number is streamed to name a failing case.
    EXPECT_EQ(catalog_of(doc),
              "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n" + c.lines + ">>\nendobj\n")
        << int(c.conformance);
  }
}

// With both standards, objects 4 to 7 are the metadata, output intent, ICC profile and structure
// root.
TEST(PdfConformance, Objects) {
  PdfDocument doc = one_page(3);
  doc.title = "Report";
  const std::string pdf = *doc.to_bytes();
  ASSERT_TRUE(check_xref(pdf));
  const std::string packet = xmp_packet(doc);
  // The packet is stored unfiltered, so /Length is its byte size and its bytes appear verbatim
  // between stream and endstream.
  EXPECT_EQ(object_text(pdf, 4), "4 0 obj\n<<\n/Type /Metadata\n/Subtype /XML\n/Length " +
                                     std::to_string(packet.size()) + "\n>>\nstream\n" + packet +
                                     "\nendstream\nendobj\n");
  EXPECT_EQ(object_text(pdf, 5),
            "5 0 obj\n<<\n/Type /OutputIntent\n/S /GTS_PDFA1\n/OutputConditionIdentifier (sRGB)\n"
            "/RegistryName (http://www.color.org)\n/DestOutputProfile 6 0 R\n>>\nendobj\n");
  EXPECT_EQ(object_text(pdf, 6), "6 0 obj\n<<\n/N 3\n/Length 476\n>>\nstream\n" +
                                     std::string(srgb_icc_profile()) + "\nendstream\nendobj\n");
  EXPECT_EQ(object_text(pdf, 7), "7 0 obj\n<<\n/Type /StructTreeRoot\n>>\nendobj\n");
  // The page comes after every conformance object, so with both standards it is 8.
  EXPECT_NE(pdf.find("/Kids [8 0 R ]"), std::string::npos);

  // PDF/A alone takes three numbers, PDF/UA alone two; no conformance none.
  EXPECT_NE(one_page(1).to_bytes()->find("/Kids [7 0 R ]"), std::string::npos);
  EXPECT_NE(one_page(2).to_bytes()->find("/Kids [6 0 R ]"), std::string::npos);
  EXPECT_NE(one_page(0).to_bytes()->find("/Kids [4 0 R ]"), std::string::npos);
}

// Reads a big-endian 32-bit value. Each char is cast to uint8_t first, so that bytes of 0x80 and
// above do not sign-extend into the high bits.
std::uint32_t be32(std::string_view s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Walks the profile by fixed offsets. Its declared size must equal its real 476 bytes, and at
// offset 128 the tag table holds a count followed by 12-byte entries of signature, offset and
// size.
TEST(PdfConformance, IccProfile) {
  const std::string_view icc = srgb_icc_profile();
  ASSERT_EQ(icc.size(), 476u);
  EXPECT_EQ(be32(icc, 0), 476u);
  EXPECT_EQ(be32(icc, 8), 0x02100000u);
  EXPECT_EQ(icc.substr(12, 12), "mntrRGB XYZ ");
  EXPECT_EQ(icc.substr(36, 8), "acspMSFT");
  EXPECT_EQ(icc.substr(48, 8), "IEC sRGB");
  EXPECT_EQ(icc.substr(80, 4), "HP  ");
  EXPECT_EQ(be32(icc, 68), 0xF6D6u);
  EXPECT_EQ(be32(icc, 72), 0x10000u);
  EXPECT_EQ(be32(icc, 76), 0xD32Du);
  ASSERT_EQ(be32(icc, 128), 9u);
  std::string signatures;
  for (std::size_t i = 0; i < 9; ++i) {
    // Entry i starts at 132 + 12 * i, so nine entries end at 132 + 108 = 240. Each tag's data must
    // start at or after 240, be 4-byte aligned and end inside the profile.
    const std::size_t entry = 132 + 12 * i;
    signatures += icc.substr(entry, 4);
    const std::uint32_t offset = be32(icc, entry + 4), size = be32(icc, entry + 8);
    EXPECT_EQ(offset % 4, 0u);
    EXPECT_LE(offset + size, 476u);
    EXPECT_GE(offset, 240u);
  }
  EXPECT_EQ(signatures, "desccprtwtptrXYZgXYZbXYZrTRCgTRCbTRC");
  EXPECT_EQ(icc.substr(240, 4), "desc");
  EXPECT_EQ(be32(icc, 248), 18u);
  // The length of 18 includes the terminating NUL, so the expected string is built with an
  // explicit length.
  EXPECT_EQ(icc.substr(252, 18), std::string("sRGB IEC61966-2-1\0", 18));
  EXPECT_EQ(icc.substr(348, 4), "text");
  EXPECT_EQ(icc[379], '\0');
  EXPECT_EQ(icc.substr(400, 4), "XYZ ");
  EXPECT_EQ(be32(icc, 408), 28580u);  // rXYZ X = 0.4361
  EXPECT_EQ(icc.substr(460, 4), "curv");
  EXPECT_EQ(be32(icc, 468), 1u);
  EXPECT_EQ(icc.substr(472, 2), "\x02\x33");
}

// Every conformance setting must pass qpdf's checks. Settings that write metadata must also have
// the stream data, as qpdf decodes it, match xmp_packet byte for byte.
TEST(PdfConformance, ReadersAcceptEveryForm) {
  TOLVAR_REQUIRE_QPDF();
  for (std::uint8_t c = 0; c <= 3; ++c) {
    PdfDocument doc = one_page(c);
    doc.title = "T\xC3\xAFtle & <more>";
    doc.language = "de-CH";
    const std::string pdf = *doc.to_bytes();
    ASSERT_TRUE(check_xref(pdf));
    EXPECT_TRUE(testing::qpdf_clean(pdf, "conformance" + std::to_string(c)));
    // Conformance 0 writes no metadata stream, so there is nothing to read back.
    if (c == 0) continue;
    // The packet is the metadata stream's data as qpdf reads it.
    const testing::ToolRun json = testing::run_on_pdf(
        pdf, "conformance-json", "qpdf --json --json-key=qpdf --json-stream-data=inline");
    ASSERT_EQ(json.status, 0) << json.output;
    EXPECT_NE(json.output.find("\"/Metadata\": \"4 0 R\""), std::string::npos);
    // qpdf prints inline stream data as base64, so the expected packet is encoded the same way
    // before the search.
    EXPECT_NE(json.output.find("\"data\": \"" + base::base64_encode(xmp_packet(doc)) + "\""),
              std::string::npos);
    // When pdfinfo is present it must see the escaped title in the metadata; when xmllint is
    // present it must parse the packet as well-formed XML.
    if (testing::have_tool("pdfinfo -v")) {
      const testing::ToolRun meta = testing::run_on_pdf(pdf, "conformance-meta", "pdfinfo -meta");
      EXPECT_NE(meta.output.find("<rdf:li xml:lang=\"x-default\">T\xC3\xAFtle &amp; &lt;more&gt;"),
                std::string::npos)
          << meta.output;
    }
    if (testing::have_tool("xmllint --version")) {
      const testing::ToolRun lint =
          testing::run_on_pdf(xmp_packet(doc), "packet", "xmllint --noout");
      EXPECT_EQ(lint.status, 0) << lint.output;
    }
  }
}

}  // namespace
}  // namespace tolvar::render::pdf
