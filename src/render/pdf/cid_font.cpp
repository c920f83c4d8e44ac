/*
 * Turns each embedded font record into the six objects of a composite font. make_font_plans gives
 * each font a block of consecutive object numbers. For a font with used characters, it also parses
 * the font file to rebuild the glyph map, the width run and the CID-to-glyph bytes.
 * plan_embedded_fonts runs this up front, so a parse failure comes back before anything is
 * written. The writer it returns then emits each plan's objects in index order through
 * write_embedded_font_object, which refers to the other objects only by their planned numbers.
 */
#include "render/pdf/cid_font.hpp"

#include <algorithm>
#include <string_view>

#include "base/int_math.hpp"
#include "base/number_text.hpp"
#include "render/pdf/strings.hpp"
#include "render/pdf/truetype.hpp"

namespace tolvar::render::pdf {
namespace {

using base::append_uint;

constexpr char32_t kMaxScalar = 0x10FFFF;
// Widths are listed only when last_char - first_char stays below this. A wider span leaves widths
// empty, so no /W array is written and every glyph takes /DW.
constexpr std::uint32_t kMaxWidthSpan = 65536;   // codes from first to last, exclusive
// Used only for a record without a glyph map. Its first..last range becomes one bfchar line per
// code only when it spans fewer than this many codes; otherwise the map has no entries.
constexpr std::uint32_t kMaxRangeLines = 256;     // ToUnicode lines made from first..last
// Number of bfchar lines per beginbfchar block; 250 codes give blocks of 100, 100 and 50.
constexpr std::size_t kBfcharBlock = 100;
constexpr std::string_view kNineSpaces = "         ";

constexpr std::string_view kCmapHead =
    "/CIDInit /ProcSet findresource begin\n"
    "12 dict begin\n"
    "begincmap\n"
    "/CIDSystemInfo <<\n"
    "/Registry (Adobe)\n"
    "/Ordering (Identity)\n"
    "/Supplement 0\n"
    ">> def\n"
    "/CMapName /Adobe-Identity-UCS def\n"
    "/CMapType 2 def\n"
    "1 begincodespacerange\n"
    "<0000> <FFFF>\n"
    "endcodespacerange\n";
constexpr std::string_view kCmapTail =
    "endcmap\n"
    "CMapName currentdict /CMap defineresource pop\n"
    "end\n"
    "end\n";

// True for Unicode scalar values: at most U+10FFFF and outside the surrogate block D800 to DFFF.
// Other codes get no glyph lookup.
bool is_scalar(char32_t c) { return c <= kMaxScalar && !(c >= 0xD800 && c <= 0xDFFF); }

// Upper-case hexadecimal of at least four digits.
void append_code(std::string& out, std::uint32_t code) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Starts at four digits and widens one nibble at a time while higher bits remain. 0x41 gives
    // 0041, and 0x1F600 stops at shift 16 and gives 1F600; the most is eight digits.
    int shift = 12;
    while (shift < 28 && (code >> (shift + 4)) != 0) shift += 4;
    for (; shift >= 0; shift -= 4) out += kDigits[(code >> shift) & 0xF];
}

// Font i's plan from its used characters, which are not empty.
model::Result<CidFont> plan_used(const CidFont& font, const std::set<char32_t>& used) {
    auto face = FontFace::open(font.data);
    if (!face)
        return model::fail(
            model::TolvarError::generic("Failed to parse TTF for subsetting: " + face.error()));
    CidFont plan = font;
    plan.glyph_map.clear();
    plan.widths.clear();
    std::map<char32_t, std::uint16_t> glyph_of;  // every used scalar's glyph, 0 when unmapped
    for (char32_t c : used) {
        // Non-scalar codes and characters the font cannot map get no glyph_map entry. The set is
        // ascending, so each insert hints at the end.
        const std::optional<std::uint16_t> g =
            is_scalar(c) ? face->glyph_index(c) : std::nullopt;
        if (g) plan.glyph_map.emplace_hint(plan.glyph_map.end(), c, *g);
    }
    // used is not empty, so begin and rbegin give the lowest and highest codes.
    plan.first_char = *used.begin();
    plan.last_char = *used.rbegin();
    if (plan.last_char - plan.first_char < kMaxWidthSpan) {
        // Half an em in font units stands in for any code whose advance is unknown: not in the
        // set, not a scalar, or with no advance from the font.
        const auto fallback = static_cast<std::uint16_t>(font.units_per_em / 2);
        plan.widths.reserve(plan.last_char - plan.first_char + 1);
        auto next = used.begin();  // walks the set alongside the codes
        // One width per code from first to last. With used {65, 67}, code 66 is unused and gets
        // the fallback, giving three widths. The loop breaks on last_char instead of testing c <=
        // last_char, so a last_char of 0xFFFFFFFF cannot wrap the counter forever.
        for (std::uint32_t c = plan.first_char;; ++c) {
            std::uint16_t w = fallback;
            if (next != used.end() && *next == c) {
                ++next;
                if (is_scalar(c)) {
                    const auto g = plan.glyph_map.find(c);
                    // A used scalar the font cannot map takes glyph 0's advance.
                    const std::uint16_t glyph = g == plan.glyph_map.end() ? 0 : g->second;
                    w = face->advance(glyph).value_or(fallback);
                }
            }
            plan.widths.push_back(w);
            if (c == plan.last_char) break;
        }
    }
    return plan;
}

// 2 x (largest used character + 1) bytes, each mapped character's glyph at 2c, big-endian.
// Characters beyond U+10FFFF cannot be shown and do not stretch the map.
std::string cid_to_gid_bytes(const std::set<char32_t>& used, const CidFont& plan) {
    // With no used characters the result is two zero bytes, mapping CID 0 to glyph 0.
    if (used.empty()) return std::string(2, '\0');
    const char32_t largest = std::min(*used.rbegin(), kMaxScalar);
    // Two bytes per CID from 0 to the largest used code. A largest code of 67 gives 136 bytes, and
    // the glyph of code 65 lands at bytes 130 and 131, high byte first.
    std::string map(2 * (static_cast<std::size_t>(largest) + 1), '\0');
    for (const auto& [c, glyph] : plan.glyph_map) {
        // Codes above the cap or outside the used set leave their two bytes zero.
        if (c > largest || !used.contains(c)) continue;
        map[2 * c] = static_cast<char>(glyph >> 8);
        map[2 * c + 1] = static_cast<char>(glyph & 0xFF);
    }
    return map;
}

}  // namespace

std::int64_t glyph_space(std::int64_t value, std::uint16_t units_per_em) {
    // With 0 units per em the value passes through unscaled instead of dividing by zero. With 2048
    // units, 1024 becomes 500.
    if (units_per_em == 0) return value;
    return base::round_sat_i64(static_cast<double>(value) * 1000.0 / units_per_em);
}

model::Result<std::vector<EmbeddedFontPlan>> make_font_plans(const PdfDocument& doc,
                                                             std::uint64_t first_object) {
    std::vector<EmbeddedFontPlan> plans;
    plans.reserve(doc.fonts.size());
    for (std::size_t i = 0; i < doc.fonts.size(); ++i) {
        EmbeddedFontPlan plan;
        for (std::size_t k = 0; k < kObjectsPerFont; ++k)
            plan.objects[k] = first_object + kObjectsPerFont * i + k;
        const CidFont& font = doc.fonts[i];
        // used_chars may be shorter than fonts; a missing or empty set keeps the record unchanged.
        const bool has_used = i < doc.used_chars.size() && !doc.used_chars[i].empty();
        if (has_used) {
            auto planned = plan_used(font, doc.used_chars[i]);
            if (!planned) return model::fail(std::move(planned.error()));
            plan.font = std::move(*planned);
            plan.cid_to_gid = cid_to_gid_bytes(doc.used_chars[i], plan.font);
        } else {
            plan.font = font;
            // Two zero bytes serve as the CID-to-glyph stream of an unplanned font.
            plan.cid_to_gid = std::string(2, '\0');
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

std::string to_unicode_cmap(const CidFont& font) {
    std::vector<std::uint32_t> codes;
    // A planned record's glyph_map holds exactly the used characters that have glyphs, so their
    // codes become the entries. A record without one falls back to its first..last range.
    if (!font.glyph_map.empty()) {
        codes.reserve(font.glyph_map.size());
        for (const auto& entry : font.glyph_map) codes.push_back(entry.first);
    } else if (font.last_char - font.first_char < kMaxRangeLines) {
        for (std::uint32_t c = font.first_char;; ++c) {
            codes.push_back(c);
            if (c == font.last_char) break;
        }
    }
    std::string out(kCmapHead);
    // An empty code list writes only the head and tail.
    for (std::size_t start = 0; start < codes.size(); start += kBfcharBlock) {
        const std::size_t end = std::min(codes.size(), start + kBfcharBlock);
        append_uint(out, end - start);
        out += " beginbfchar\n";
        // Each line maps a code to the same hex value, so the Unicode text is the code itself.
        // Codes above FFFF come out with five or six digits.
        for (std::size_t j = start; j < end; ++j) {
            out += '<';
            append_code(out, codes[j]);
            out += "> <";
            append_code(out, codes[j]);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += kCmapTail;
    return out;
}

void write_embedded_font_object(ObjectWriter& w, const EmbeddedFontPlan& plan, std::size_t which) {
    const CidFont& f = plan.font;
    const std::uint16_t upm = f.units_per_em;
    w.begin_object(plan.objects[which]);
    // Indices follow EmbeddedFontPlan::objects. Every reference is a planned number, so an object
    // can point at one not yet written.
    switch (which) {
    case 0:
        w.append("<<\n/Type /FontDescriptor\n/FontName /");
        w.append(escape_pdf_name(f.name));
        w.append("\n/Flags ");
        w.append_uint(f.flags);
        w.append("\n/FontBBox [");
        for (std::size_t j = 0; j < f.bbox.size(); ++j) {
            if (j != 0) w.append(" ");
            w.append_int(glyph_space(f.bbox[j], upm));
        }
        w.append("]\n/ItalicAngle ");
        w.append_int(f.italic_angle);
        w.append("\n/Ascent ");
        w.append_int(glyph_space(f.ascent, upm));
        w.append("\n/Descent ");
        w.append_int(glyph_space(f.descent, upm));
        w.append("\n/CapHeight ");
        w.append_int(glyph_space(f.cap_height, upm));
        w.append("\n/StemV ");
        w.append_uint(f.stem_v);
        w.append("\n/FontFile2 ");
        w.append_ref(plan.objects[1]);
        w.append("\n>>\n");
        break;
    case 1: {
        // /Length1 is the length of the font program itself, before any encryption.
        std::string length1 = "/Length1 ";
        append_uint(length1, f.data.size());
        length1 += '\n';
        w.append("<<\n");
        w.append_stream(f.data, length1);
        break;
    }
    case 2:
        w.append("<<\n/Type /Font\n/Subtype /CIDFontType2\n/BaseFont /");
        w.append(escape_pdf_name(f.name));
        w.append("\n/CIDSystemInfo <<\n/Registry ");
        w.append_string("Adobe");
        w.append("\n/Ordering ");
        w.append_string("Identity");
        w.append("\n/Supplement 0\n>>\n/FontDescriptor ");
        w.append_ref(plan.objects[0]);
        w.append("\n/DW ");
        // /DW is half an em in glyph space: 500 for either 1000 or 2048 units per em.
        w.append_int(glyph_space(upm / 2, upm));
        w.append("\n");
        // /W takes one run starting at first_char, with the widths in order. Without widths it is
        // left out and every CID falls back to /DW.
        if (!f.widths.empty()) {
            w.append("/W [");
            w.append_uint(f.first_char);
            w.append(" [");
            for (std::size_t j = 0; j < f.widths.size(); ++j) {
                if (j != 0) w.append(" ");
                w.append_int(glyph_space(f.widths[j], upm));
            }
            w.append("]]\n");
            w.append(kNineSpaces);
        }
        w.append("/CIDToGIDMap ");
        w.append_ref(plan.objects[5]);
        w.append("\n>>\n");
        break;
    case 3:
        w.append("<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /");
        w.append(escape_pdf_name(f.name));
        w.append("\n/Encoding /Identity-H\n/DescendantFonts [");
        w.append_ref(plan.objects[2]);
        w.append("]\n/ToUnicode ");
        w.append_ref(plan.objects[4]);
        w.append("\n");
        w.append(kNineSpaces);
        w.append(">>\n");
        break;
    case 4:
        w.append("<<\n");
        w.append_stream(to_unicode_cmap(f));
        break;
    // Index 5, and any larger index, writes the CID-to-glyph bytes.
    default:
        w.append("<<\n");
        w.append_stream(plan.cid_to_gid);
        break;
    }
    w.end_object();
}

model::Result<FontObjectsWriter> plan_embedded_fonts(const PdfDocument& doc,
                                                     const ObjectNumbers& numbers) {
    auto plans = make_font_plans(doc, numbers.first_font);
    if (!plans) return model::fail(std::move(plans.error()));
    // The plans move into the writer, so it no longer needs doc when it runs. All fonts were
    // planned above, so a parse failure returns here with nothing written.
    return FontObjectsWriter([plans = std::move(*plans)](ObjectWriter& w) {
        for (const EmbeddedFontPlan& plan : plans)
            for (std::size_t which = 0; which < kObjectsPerFont; ++which)
                write_embedded_font_object(w, plan, which);
    });
}

}  // namespace tolvar::render::pdf
