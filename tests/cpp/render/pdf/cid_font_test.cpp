/*
 * Tests embedding TrueType fonts as CID-keyed fonts in a PDF. A document holds fonts and a
 * parallel list of used-character sets. make_font_plans gives each font a plan with six object
 * numbers counted up from a given first number. write_embedded_font_object writes one of those
 * objects: 0 the descriptor, 1 the font file, 2 the CIDFontType2 font, 3 the Type0 font, 4 the
 * ToUnicode CMap and 5 the CIDToGIDMap. The plan's font carries the character range, widths and
 * glyph map.
 */
#include "render/pdf/cid_font.hpp"

#include <gtest/gtest.h>

#include <string>

#include "font_builder.hpp"
#include "render/pdf/security.hpp"
#include "render/pdf/strings.hpp"
#include "render/pdf/truetype.hpp"

namespace tolvar::render::pdf {
namespace {

using test_fonts::FontParts;
using test_fonts::make_font;

// A document with one font made from `parts` and the given used characters.
PdfDocument one_font(const FontParts& parts, std::set<char32_t> used) {
    // When the font fails to load, a default CidFont is stored so that the document still has one
    // entry, and the failed expectation is recorded.
    PdfDocument doc;
    auto font = load_truetype_font(make_font(parts));
    EXPECT_TRUE(font.has_value());
    doc.fonts.push_back(font.value_or(CidFont{}));
    doc.used_chars.push_back(std::move(used));
    return doc;
}

EmbeddedFontPlan plan_one(const PdfDocument& doc, std::uint64_t first = 10) {
    auto plans = make_font_plans(doc, first);
    EXPECT_TRUE(plans.has_value());
    EXPECT_EQ(plans.value_or(std::vector<EmbeddedFontPlan>{}).size(), 1u);
    // An empty plan is returned when planning fails; the expectations above have already recorded
    // the failure.
    return plans ? plans->front() : EmbeddedFontPlan{};
}

// Object `which` of the plan as written, without its header line.
std::string embedded_font_object(const EmbeddedFontPlan& plan, std::size_t which,
                                 const Encryptor* encrypt) {
    ObjectWriter w(100);
    if (encrypt != nullptr) w.encrypt = *encrypt;
    write_embedded_font_object(w, plan, which);
    const std::string header = std::to_string(plan.objects[which]) + " 0 obj\n";
    // The writer starts empty, so the object header is its first bytes and the object's recorded
    // position is 0.
    EXPECT_EQ(w.out.substr(0, header.size()), header);
    EXPECT_EQ(w.positions[plan.objects[which]], 0u);
    return w.out.substr(header.size());
}

std::string stream_data(const std::string& object) {
    // 7 is the length of "stream\n"; the data ends at the last "\nendstream\n".
    const auto start = object.find("stream\n") + 7;
    const auto end = object.rfind("\nendstream\n");
    return object.substr(start, end - start);
}

std::size_t count(const std::string& s, std::string_view what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(CidFonts, UsedCharactersGiveWidthsMapsAndToUnicode) {
    const PdfDocument doc = one_font(FontParts{}, {U'A', U'C'});
    const EmbeddedFontPlan plan = plan_one(doc);
    // With a first number of 10, the six objects are numbered 10 to 15.
    EXPECT_EQ(plan.objects, (std::array<std::uint64_t, 6>{10, 11, 12, 13, 14, 15}));
    // The range runs from the lowest to the highest used code, A (65) to C (67), so the unused B
    // lies inside it.
    EXPECT_EQ(plan.font.first_char, 65u);
    EXPECT_EQ(plan.font.last_char, 67u);
    EXPECT_EQ(plan.font.data, doc.fonts[0].data);  // embedded whole

    EXPECT_EQ(embedded_font_object(plan, 0, nullptr),
              "<<\n/Type /FontDescriptor\n/FontName /MySans-Bold\n/Flags 32\n"
              "/FontBBox [-49 -212 977 905]\n/ItalicAngle 0\n/Ascent 905\n/Descent -212\n"
              "/CapHeight 633\n/StemV 20\n/FontFile2 11 0 R\n>>\nendobj\n");
    // Advances 1139 and 1200 of glyphs 1 and 2; code 66 is not used and gets half an em.
    EXPECT_EQ(embedded_font_object(plan, 2, nullptr),
              "<<\n/Type /Font\n/Subtype /CIDFontType2\n/BaseFont /MySans-Bold\n"
              "/CIDSystemInfo <<\n/Registry (Adobe)\n/Ordering (Identity)\n/Supplement 0\n>>\n"
              "/FontDescriptor 10 0 R\n/DW 500\n/W [65 [556 500 586]]\n         "
              "/CIDToGIDMap 15 0 R\n>>\nendobj\n");
    // The Type0 font points to the CID font (object 12) and the ToUnicode CMap (object 14).
    EXPECT_EQ(embedded_font_object(plan, 3, nullptr),
              "<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /MySans-Bold\n/Encoding /Identity-H\n"
              "/DescendantFonts [12 0 R]\n/ToUnicode 14 0 R\n         >>\nendobj\n");
    const std::string file = embedded_font_object(plan, 1, nullptr);
    const std::string n = std::to_string(doc.fonts[0].data.size());
    // Unencrypted, /Length and /Length1 are both the font's byte count.
    EXPECT_EQ(file, "<<\n/Length " + n + "\n/Length1 " + n + "\n>>\nstream\n" +
                        doc.fonts[0].data + "\nendstream\nendobj\n");

    const std::string cmap = embedded_font_object(plan, 4, nullptr);
    const std::string text = stream_data(cmap);
    EXPECT_EQ(cmap.substr(0, cmap.find("stream\n")),
              "<<\n/Length " + std::to_string(text.size()) + "\n>>\n");
    // The CMap body has a fixed 243-byte head and a 62-byte tail. Between them, one block maps
    // each used and mapped code to itself.
    EXPECT_EQ(text.substr(243, text.size() - 243 - 62),
              "2 beginbfchar\n<0041> <0041>\n<0043> <0043>\nendbfchar\n");
    EXPECT_EQ(text.substr(0, 243),
              "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
              "/CIDSystemInfo <<\n/Registry (Adobe)\n/Ordering (Identity)\n/Supplement 0\n"
              ">> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
              "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    EXPECT_EQ(text.substr(text.size() - 62),
              "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");

    const std::string map = stream_data(embedded_font_object(plan, 5, nullptr));
    // The map has two bytes per code from 0 to the last used code, so 68 codes give 136 bytes.
    std::string want(136, '\0');
    want[131] = 1;  // "A" -> glyph 1 at offset 130, big-endian
    want[135] = 2;  // "C" -> glyph 2 at offset 134
    EXPECT_EQ(map, want);
    EXPECT_EQ(embedded_font_object(plan, 5, nullptr).substr(0, 20), "<<\n/Length 136\n>>\nst");
}

TEST(CidFonts, FontWithoutUsedCharactersIsWrittenFromItsRecord) {
    for (const bool with_set : {true, false}) {
        PdfDocument doc = one_font(FontParts{}, {});
        if (!with_set) doc.used_chars.clear();
        // Junk data shows that the font is not parsed: the plan's font equals the record.
        doc.fonts[0].data = "not parsed when nothing is used";
        const EmbeddedFontPlan plan = plan_one(doc, 4);
        EXPECT_EQ(plan.font, doc.fonts[0]);
        const std::string cid = embedded_font_object(plan, 2, nullptr);
        EXPECT_NE(cid.find("/W [32 [488 488 "), std::string::npos);
        EXPECT_NE(cid.find(" 488 556 488 586 488 "), std::string::npos);  // "@", "A", "B", "C"
        const std::string text = stream_data(embedded_font_object(plan, 4, nullptr));
        EXPECT_EQ(count(text, "beginbfchar"), 1u);
        // The default range is 0x20 to 0x7E, 95 codes, written in one block.
        EXPECT_NE(text.find("95 beginbfchar\n<0020> <0020>\n"), std::string::npos);
        EXPECT_NE(text.find("<007E> <007E>\nendbfchar\n"), std::string::npos);
        EXPECT_EQ(stream_data(embedded_font_object(plan, 5, nullptr)), std::string(2, '\0'));
    }
}

TEST(CidFonts, UnmappedAndManyCharacters) {
    // "B" is not mapped: it counts for the range and the map's length, takes glyph 0's advance,
    // and has neither a ToUnicode line nor a map entry.
    const EmbeddedFontPlan plan = plan_one(one_font(FontParts{}, {U'A', U'B'}));
    // Widths stay in glyph units here: 1139 for A, and 1000, glyph 0's advance, for B.
    EXPECT_EQ(plan.font.widths, (std::vector<std::uint16_t>{1139, 1000}));
    EXPECT_EQ(plan.font.glyph_map.size(), 1u);
    const std::string text = stream_data(embedded_font_object(plan, 4, nullptr));
    EXPECT_EQ(count(text, "<0042>"), 0u);
    // 134 bytes cover codes 0 to 66; the last four bytes map A to glyph 1 and B to glyph 0.
    EXPECT_EQ(plan.cid_to_gid.size(), 134u);
    EXPECT_EQ(plan.cid_to_gid.substr(130), std::string("\0\1\0\0", 4));

    // 150 mapped characters make two blocks.
    FontParts many;
    many.cmap.clear();
    // 151 advances cover glyph 0 and the 150 glyphs, 1 to 150, that the codes from 0x400 map to.
    many.advances.assign(151, 600);
    std::set<char32_t> used;
    for (char16_t c = 0x400; c < 0x400 + 150; ++c) {
        many.cmap[c] = static_cast<std::uint16_t>(c - 0x400 + 1);
        used.insert(c);
    }
    const EmbeddedFontPlan big = plan_one(one_font(many, used));
    const std::string cmap = stream_data(embedded_font_object(big, 4, nullptr));
    // The first block takes 100 entries and the second takes the remaining 50, starting at 0x464.
    EXPECT_NE(cmap.find("100 beginbfchar\n<0400> <0400>\n"), std::string::npos);
    EXPECT_NE(cmap.find("endbfchar\n50 beginbfchar\n<0464> <0464>\n"), std::string::npos);
    EXPECT_EQ(count(cmap, "endbfchar"), 2u);
    // The map covers codes 0 to 0x400 + 149, two bytes each.
    EXPECT_EQ(big.cid_to_gid.size(), 2u * (0x400 + 150));
}

TEST(CidFonts, WideRangesAndCodesBeyondTheBmp) {
    // A span of 65536 codes or more gives no /W entry at all.
    const EmbeddedFontPlan plan = plan_one(one_font(FontParts{}, {U'A', U'A' + 65536}));
    EXPECT_TRUE(plan.font.widths.empty());
    EXPECT_NE(embedded_font_object(plan, 2, nullptr).find("/DW 500\n/CIDToGIDMap 15 0 R\n"),
              std::string::npos);
    EXPECT_EQ(plan.cid_to_gid.size(), 2u * (U'A' + 65537));
    // ToUnicode from the glyph map only; a code above FFFF would have more hex digits.
    CidFont f;
    f.glyph_map = {{U'\U0001F600', 3}, {U'a', 1}};
    // The glyph numbers are not written: each code maps to itself, in code order.
    EXPECT_NE(to_unicode_cmap(f).find("2 beginbfchar\n<0061> <0061>\n<1F600> <1F600>\n"),
              std::string::npos);
    // Codes a caller puts beyond Unicode neither crash nor stretch the map past U+10FFFF.
    const EmbeddedFontPlan odd = plan_one(one_font(FontParts{}, {U'A', char32_t{0xFFFFFFFF}}));
    // The map stops at 0x110000 codes, the size of the Unicode range.
    EXPECT_EQ(odd.cid_to_gid.size(), 2u * 0x110000);
    EXPECT_TRUE(odd.font.widths.empty());
    // Surrogate codes are not characters: half an em, no glyph.
    const EmbeddedFontPlan sur = plan_one(one_font(FontParts{}, {0xD800, 0xD801}));
    // Each width is 1024, half of the 2048 units per em, in glyph units.
    EXPECT_EQ(sur.font.widths, (std::vector<std::uint16_t>{1024, 1024}));
    EXPECT_TRUE(sur.font.glyph_map.empty());
}

TEST(CidFonts, GlyphSpaceRoundingAndOddRecords) {
    struct Case { std::int64_t v; std::uint16_t upm; std::int64_t want; };
    // The value is scaled to thousandths of an em and rounded half away from zero. At 2000 units
    // per em, 1 gives 0.5, rounded to 1; -1 gives -1; and 3 gives 1.5, rounded to 2. With 0 units
    // per em, the value is returned unchanged.
    for (const Case c : {Case{1139, 2048, 556}, Case{1024, 2048, 500}, Case{1, 2000, 1},
                         Case{-1, 2000, -1}, Case{3, 2000, 2}, Case{-32768, 1, -32768000},
                         Case{700, 0, 700}}) {
        EXPECT_EQ(glyph_space(c.v, c.upm), c.want) << c.v << " " << c.upm;
    }
    PdfDocument doc;
    CidFont f;
    // A space and parentheses are not allowed raw in a PDF name, so they are written as #20, #28
    // and #29.
    f.name = "My Font(1)";
    f.units_per_em = 0;
    // A record whose widths are already set is written from them as /W [32 [100]], and the default
    // width is 0 when units per em is 0.
    f.widths = {100};
    f.first_char = 32;
    f.last_char = 32;
    doc.fonts.push_back(f);
    const EmbeddedFontPlan plan = plan_one(doc);
    EXPECT_NE(embedded_font_object(plan, 0, nullptr).find("/FontName /My#20Font#281#29\n"),
              std::string::npos);
    EXPECT_NE(embedded_font_object(plan, 2, nullptr).find("/DW 0\n/W [32 [100]]\n"),
              std::string::npos);
    EXPECT_NE(embedded_font_object(plan, 3, nullptr).find("/BaseFont /My#20Font#281#29\n"),
              std::string::npos);
}

TEST(CidFonts, FontsThatDoNotParseFailPlanning) {
    PdfDocument doc = one_font(FontParts{}, {U'A'});
    // The second font is a copy with junk data; one font that fails to parse fails the whole
    // planning.
    doc.fonts.push_back(doc.fonts[0]);
    doc.fonts[1].data = "junk";
    doc.used_chars.push_back({U'A'});
    auto plans = make_font_plans(doc, 4);
    ASSERT_FALSE(plans.has_value());
    EXPECT_EQ(plans.error().to_string(), "Failed to parse TTF for subsetting: unknown file format");
    EXPECT_TRUE(plans.error().is<model::TolvarError::Generic>());
    // A truncated font fails as well.
    doc.fonts[1].data = doc.fonts[0].data.substr(0, 100);
    EXPECT_FALSE(make_font_plans(doc, 4).has_value());
}

TEST(CidFonts, EncryptedStringsAndStreams) {
    const PdfDocument doc = one_font(FontParts{}, {U'A', U'C'});
    const EmbeddedFontPlan plan = plan_one(doc);
    SecurityHandler handler;
    // AES-256 with a 32-byte key. The test builds its own cipher with the same key to compute the
    // expected bytes.
    handler.aes256 = true;
    handler.encryption_key = std::string(32, 'k');
    auto encryptor = make_encryptor(handler);
    ASSERT_TRUE(encryptor.has_value());
    auto cipher = ObjectCipher::make(CipherKind::Aes256, handler.encryption_key);
    ASSERT_TRUE(cipher.has_value());
    // The two strings of the CID font are its items 0 and 1.
    const std::string cid = embedded_font_object(plan, 2, &*encryptor);
    // Each string is encrypted with its object number and its item index, then written as
    // uppercase hex.
    EXPECT_NE(cid.find("/Registry <" + hex_upper(cipher->encrypt(12, 0, "Adobe")) +
                       ">\n/Ordering <" + hex_upper(cipher->encrypt(12, 1, "Identity")) +
                       ">\n"),
              std::string::npos);
    const std::string data = doc.fonts[0].data;
    const std::string enc = cipher->encrypt(11, 0, data);
    // /Length is the encrypted size, while /Length1 stays the font's own size.
    EXPECT_EQ(embedded_font_object(plan, 1, &*encryptor),
              "<<\n/Length " + std::to_string(enc.size()) + "\n/Length1 " +
                  std::to_string(data.size()) + "\n>>\nstream\n" + enc +
                  "\nendstream\nendobj\n");
    EXPECT_EQ(stream_data(embedded_font_object(plan, 5, &*encryptor)),
              cipher->encrypt(15, 0, plan.cid_to_gid));
    EXPECT_EQ(stream_data(embedded_font_object(plan, 4, &*encryptor)),
              cipher->encrypt(14, 0, to_unicode_cmap(plan.font)));
}

}  // namespace
}  // namespace tolvar::render::pdf
