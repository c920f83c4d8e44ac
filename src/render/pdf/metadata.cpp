// PDF/A-1b and PDF/UA-1 identification: catalog entries, the XMP metadata stream, the sRGB
// output intent with its ICC profile, and an empty structure tree root.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/xml_text.hpp"
#include "render/pdf/object_writers.hpp"

namespace tolvar::render::pdf {

namespace {

// Total profile length. The last tag, the 14-byte curve at 460, ends at 474, and the two bytes
// after it stay zero.
constexpr std::size_t kIccSize = 476;

// An ICC 2.1 display profile of sRGB: header, nine tags (desc, cprt, wtpt, the three colorants
// and three tone curves sharing one gamma-2.2 curve).
class IccBuilder {
 public:
  std::array<char, kIccSize> bytes{};

  // Big-endian, as ICC requires: the most significant byte is written first.
  constexpr void u32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
  }
  constexpr void u16(std::size_t at, std::uint16_t v) {
    bytes[at] = char(v >> 8);
    bytes[at + 1] = char(v & 0xFF);
  }
  constexpr void text(std::size_t at, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) bytes[at + i] = s[i];
  }
  // s15Fixed16Number, nearest.
  static constexpr std::uint32_t s15(double v) { return std::uint32_t(v * 65536.0 + 0.5); }
  // An XYZType tag: signature, four reserved zero bytes, then three s15Fixed16 values at +8, +12
  // and +16, making 20 bytes. s15(0.9642) gives 0x0000F6D6, the same word as the header's first
  // illuminant value.
  constexpr void xyz(std::size_t at, double x, double y, double z) {
    text(at, "XYZ ");
    u32(at + 8, s15(x));
    u32(at + 12, s15(y));
    u32(at + 16, s15(z));
  }
};

// Runs at compile time. The array starts zeroed, so every byte not written here, reserved fields
// included, is zero.
constexpr std::array<char, kIccSize> make_srgb_profile() {
  IccBuilder p;
  p.u32(0, kIccSize);
  p.u32(8, 0x02100000);  // version 2.1
  p.text(12, "mntr");
  p.text(16, "RGB ");
  p.text(20, "XYZ ");
  p.text(36, "acsp");
  p.text(40, "MSFT");
  p.text(48, "IEC ");
  p.text(52, "sRGB");
  p.u32(68, 0x0000F6D6);  // D50 illuminant
  p.u32(72, 0x00010000);
  p.u32(76, 0x0000D32D);
  p.text(80, "HP  ");

  struct Tag { std::string_view sig; std::uint32_t offset, size; };
  constexpr Tag tags[] = {{"desc", 240, 108}, {"cprt", 348, 32},  {"wtpt", 380, 20},
                          {"rXYZ", 400, 20},  {"gXYZ", 420, 20},  {"bXYZ", 440, 20},
                          {"rTRC", 460, 14},  {"gTRC", 460, 14},  {"bTRC", 460, 14}};
  // The tag count sits at 128, with 12-byte entries from 132, so nine entries end at 240 where
  // desc starts. Each offset plus size gives the next: 240+108=348, 348+32=380, then 20 each up to
  // 460.
  p.u32(128, 9);
  for (std::size_t i = 0; i < 9; ++i) {
    p.text(132 + 12 * i, tags[i].sig);
    p.u32(136 + 12 * i, tags[i].offset);
    p.u32(140 + 12 * i, tags[i].size);
  }
  // textDescriptionType: ASCII count and text with its NUL; empty Unicode and ScriptCode parts.
  p.text(240, "desc");
  // 18 is the 17 characters of the description plus its NUL.
  p.u32(248, 18);
  p.text(252, "sRGB IEC61966-2-1");
  p.text(348, "text");
  p.text(356, "Public domain sRGB v2.1");  // 23 characters and the NUL fill the 24 bytes
  p.xyz(380, 0.9642, 1.0, 0.8249);
  p.xyz(400, 0.4361, 0.2225, 0.0139);
  p.xyz(420, 0.3851, 0.7169, 0.0971);
  p.xyz(440, 0.1431, 0.0606, 0.7141);
  p.text(460, "curv");
  // A curve with a single entry holds a gamma value rather than a table.
  p.u32(468, 1);
  p.u16(472, 0x0233);  // gamma 2.2 as u8Fixed8
  return p.bytes;
}

constexpr std::array<char, kIccSize> kSrgbProfile = make_srgb_profile();

std::uint8_t conformance_code(const PdfDocument& doc) {
  return static_cast<std::uint8_t>(doc.conformance);
}
bool wants_pdfa(std::uint8_t c) { return c == 1 || c == 3; }
bool wants_pdfua(std::uint8_t c) { return c == 2 || c == 3; }

// XML text: the five markup characters as entities; characters XML 1.0 forbids, and invalid
// UTF-8, as U+FFFD.
std::string escape_xmp_text(std::string_view text) { return base::escape_xml(text); }

}  // namespace

// A view over the static array, valid for the whole program.
std::string_view srgb_icc_profile() { return {kSrgbProfile.data(), kSrgbProfile.size()}; }

std::string xmp_packet(const PdfDocument& doc) {
  const std::uint8_t c = conformance_code(doc);
  std::string p;
  p += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  p += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
  p += " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
  p += "  <rdf:Description rdf:about=\"\"\n";
  p += "     xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
  p += "     xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
  p += "   <dc:title>\n";
  p += "    <rdf:Alt>\n";
  p += "     <rdf:li xml:lang=\"x-default\">";
  // A missing title is written as Untitled. The text is escaped so markup in it cannot break the
  // packet.
  p += escape_xmp_text(doc.title ? std::string_view(*doc.title) : std::string_view("Untitled"));
  p += "</rdf:li>\n";
  p += "    </rdf:Alt>\n";
  p += "   </dc:title>\n";
  p += "   <dc:format>application/pdf</dc:format>\n";
  p += "   <xmp:CreatorTool>tolvarx 0.1.0</xmp:CreatorTool>\n";
  p += "  </rdf:Description>\n";
  // Each identification goes in its own rdf:Description and is added only for the matching
  // conformance.
  if (wants_pdfa(c)) {
    p += "  <rdf:Description rdf:about=\"\"\n";
    p += "     xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n";
    p += "   <pdfaid:part>1</pdfaid:part>\n";
    p += "   <pdfaid:conformance>B</pdfaid:conformance>\n";
    p += "  </rdf:Description>\n";
  }
  if (wants_pdfua(c)) {
    p += "  <rdf:Description rdf:about=\"\"\n";
    p += "     xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\">\n";
    p += "   <pdfuaid:part>1</pdfuaid:part>\n";
    p += "  </rdf:Description>\n";
  }
  p += "</rdf:RDF>\n";
  p += "</x:xmpmeta>\n";
  p += "<?xpacket end=\"w\"?>";
  return p;
}

// Must be called with the same doc and numbers as write_conformance_objects. Each reference
// written here points at an object that function writes only under the same condition.
void append_conformance_catalog_lines(ObjectWriter& w, const PdfDocument& doc,
                                      const ObjectNumbers& numbers) {
  const std::uint8_t c = conformance_code(doc);
  if (c != 0) {
    w.append("/Metadata ");
    w.append_ref(numbers.metadata);
    w.append("\n");
  }
  if (wants_pdfa(c)) {
    w.append("/OutputIntents [");
    w.append_ref(numbers.output_intent);
    w.append("]\n");
  }
  if (wants_pdfua(c)) {
    w.append("/MarkInfo <<\n/Marked true\n>>\n/Lang ");
    // PDF/UA always gets a /Lang, en-US when the document has none.
    w.append_text_string(doc.language ? std::string_view(*doc.language) : "en-US");
    w.append("\n/StructTreeRoot ");
    w.append_ref(numbers.struct_tree_root);
    w.append("\n/ViewerPreferences <<\n/DisplayDocTitle true\n>>\n");
  } else if (doc.language) {
    // The language reaches the catalog without any conformance too.
    w.append("/Lang ");
    w.append_text_string(*doc.language);
    w.append("\n");
  }
}

void write_conformance_objects(ObjectWriter& w, const PdfDocument& doc,
                               const ObjectNumbers& numbers) {
  const std::uint8_t c = conformance_code(doc);
  // The metadata stream is written for any nonzero code, matching the catalog's /Metadata entry.
  if (c != 0) {
    w.begin_object(numbers.metadata);
    w.append("<<\n/Type /Metadata\n/Subtype /XML\n");
    w.append_stream(xmp_packet(doc));
    w.end_object();
  }
  if (wants_pdfa(c)) {
    w.begin_object(numbers.output_intent);
    w.append("<<\n/Type /OutputIntent\n/S /GTS_PDFA1\n/OutputConditionIdentifier ");
    w.append_string("sRGB");
    w.append("\n/RegistryName ");
    w.append_string("http://www.color.org");
    w.append("\n/DestOutputProfile ");
    w.append_ref(numbers.icc_profile);
    w.append("\n>>\n");
    w.end_object();

    // The profile stream declares three components for RGB and is the output intent's destination
    // profile.
    w.begin_object(numbers.icc_profile);
    w.append("<<\n/N 3\n");
    w.append_stream(srgb_icc_profile());
    w.end_object();
  }
  if (wants_pdfua(c)) {
    // An empty structure tree root, written only so the PDF/UA catalog reference resolves.
    w.begin_object(numbers.struct_tree_root);
    w.append("<<\n/Type /StructTreeRoot\n>>\n");
    w.end_object();
  }
}

}  // namespace tolvar::render::pdf
