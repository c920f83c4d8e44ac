/*
 * Checks the layout context's built-in font table: the page size, the fourteen font keys and their
 * order, styled variants that resolve to their regular face's metrics, exact-match lookup, and
 * per-character widths with their gaps. A context from make(), a default-constructed one and a
 * constexpr one agree on page size, and a copied FontMetrics still answers width queries. Sizes
 * are in thousandths of a point, so 595276 x 841890 is the 210mm x 297mm page that document_test
 * reads from text.
 */
#include "layout/context.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tolvar::layout {
namespace {

// Making a context must cost nothing: it is a constant that points at static tables.
constexpr LayoutContext constant_context{};
// These checks stop compiling if either type gains a member with a non-trivial copy, which keeps
// contexts and metrics cheap to pass and copy by value.
static_assert(std::is_trivially_copyable_v<LayoutContext>);
static_assert(std::is_trivially_copyable_v<FontMetrics>);

TEST(LayoutContext, PageSizeAndKeys) {
    const LayoutContext ctx = LayoutContext::make();
    EXPECT_EQ(ctx.page_width, 595276);
    EXPECT_EQ(ctx.page_height, 841890);
    EXPECT_EQ(constant_context.page_width, 595276);
    // There are exactly fourteen entries, and the keys come back in ascending byte order, so
    // Courier-Bold sorts before Courier-BoldOblique and Symbol before the Times faces.
    ASSERT_EQ(ctx.fonts.size(), 14u);

    std::vector<std::string> keys;
    for (const FontEntry& e : ctx.fonts) keys.emplace_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
                        "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique",
                        "Helvetica-Oblique", "Symbol", "Times-Bold", "Times-BoldItalic",
                        "Times-Italic", "Times-Roman", "ZapfDingbats"}));
}

TEST(LayoutContext, VariantsCarryTheRegularFace) {
    // A default-constructed context is used from here on; the page-size test shows that one built
    // this way reports the same page width as make().
    const LayoutContext ctx;
    struct Row {
        const char* key;
        const char* name;
        uint16_t default_width, cap_height, x_height, ascender;
        int16_t descender;
    };
    // Every bold, oblique and italic key resolves to metrics named after the family's regular
    // face, with that face's default width and vertical metrics; descender is the only signed
    // field because it lies below the baseline.
    const Row rows[] = {
        {"Helvetica", "Helvetica", 500, 718, 523, 718, -207},
        {"Helvetica-Bold", "Helvetica", 500, 718, 523, 718, -207},
        {"Helvetica-Oblique", "Helvetica", 500, 718, 523, 718, -207},
        {"Helvetica-BoldOblique", "Helvetica", 500, 718, 523, 718, -207},
        {"Times-Roman", "Times-Roman", 444, 662, 450, 683, -217},
        {"Times-Bold", "Times-Roman", 444, 662, 450, 683, -217},
        {"Times-Italic", "Times-Roman", 444, 662, 450, 683, -217},
        {"Times-BoldItalic", "Times-Roman", 444, 662, 450, 683, -217},
        {"Courier", "Courier", 600, 562, 426, 629, -157},
        {"Courier-Bold", "Courier", 600, 562, 426, 629, -157},
        {"Courier-Oblique", "Courier", 600, 562, 426, 629, -157},
        {"Courier-BoldOblique", "Courier", 600, 562, 426, 629, -157},
        {"Symbol", "Symbol", 549, 673, 500, 673, -207},
        {"ZapfDingbats", "ZapfDingbats", 788, 718, 500, 718, -207},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const FontMetrics* m = ctx.fonts.find(r.key);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, r.name);
        EXPECT_EQ(m->default_width, r.default_width);
        EXPECT_EQ(m->cap_height, r.cap_height);
        EXPECT_EQ(m->x_height, r.x_height);
        EXPECT_EQ(m->ascender, r.ascender);
        EXPECT_EQ(m->descender, r.descender);
    }
    // Width lookups also work through a variant key, not only through the regular one.
    EXPECT_EQ(ctx.fonts.find("Helvetica-Bold")->width(U'a'), 556);
}

TEST(LayoutContext, UnknownNamesAndOtherCase) {
    const LayoutContext ctx;
    // Lookup is exact and case-sensitive: lower- and upper-case spellings, a bare family, a
    // trailing space, a truncated or unlisted style and the empty string all miss, and find and
    // contains agree on each of them.
    for (const char* name : {"", "helvetica", "HELVETICA", "Times", "Arial", "Symbol ",
                             "ZapfDingbat", "Courier-Italic", "Zapfdingbats"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ctx.fonts.find(name), nullptr);
        EXPECT_FALSE(ctx.fonts.contains(name));
    }
}

TEST(FontMetrics, WidthsByCharacter) {
    const LayoutContext ctx;
    struct Row {
        const char* key;
        char32_t ch;
        std::optional<uint16_t> width;
    };
    // A row with nullopt expects width() to report the character as absent rather than as zero
    // wide; Helvetica has no entry for 0x1F, 0x7F or 0xE9 because they lie outside U+0020..U+007E.
    const Row rows[] = {
        // Text faces: the ASCII quote and grave, not the typographic quotes.
        {"Helvetica", U' ', 278}, {"Helvetica", U'@', 1015}, {"Helvetica", U'i', 222},
        {"Helvetica", U'{', 334}, {"Helvetica", U'\'', 191}, {"Helvetica", U'`', 333},
        {"Helvetica", U'~', 584}, {"Helvetica", 0x1F, std::nullopt},
        {"Helvetica", 0x7F, std::nullopt}, {"Helvetica", 0xE9, std::nullopt},
        {"Times-Roman", U' ', 250}, {"Times-Roman", U'@', 921}, {"Times-Roman", U'J', 389},
        {"Times-Roman", U'~', 541}, {"Times-Roman", U'\'', 180}, {"Times-Roman", U'`', 333},
        {"Times-Bold", U'@', 921},
        // Symbol: ASCII punctuation by the font's own codes, the rest by glyph.
        {"Symbol", U' ', 250}, {"Symbol", U'"', 713}, {"Symbol", U'$', 549},
        {"Symbol", U'\'', 439}, {"Symbol", U'*', 500}, {"Symbol", U'-', 549},
        {"Symbol", U'@', 549}, {"Symbol", U'[', 333}, {"Symbol", U']', 333},
        {"Symbol", U'A', std::nullopt}, {"Symbol", U'\\', std::nullopt},
        {"Symbol", 0x0391, 722}, {"Symbol", 0x03A2, std::nullopt}, {"Symbol", 0x03A9, 768},
        {"Symbol", 0x03B8, 521}, {"Symbol", 0x03C6, 521}, {"Symbol", 0x03C2, std::nullopt},
        {"Symbol", 0x03C9, 686}, {"Symbol", 0x2200, 713}, {"Symbol", 0x2205, 549},
        {"Symbol", 0x2206, 612}, {"Symbol", 0x21D4, 1042}, {"Symbol", 0x2201, std::nullopt},
        // Dingbats.
        {"ZapfDingbats", U' ', 278}, {"ZapfDingbats", 0x2701, 974},
        {"ZapfDingbats", 0x2705, std::nullopt}, {"ZapfDingbats", 0x2706, 719},
        {"ZapfDingbats", 0x270C, 690}, {"ZapfDingbats", 0x2605, 790},
        {"ZapfDingbats", 0x2728, std::nullopt}, {"ZapfDingbats", 0x274B, 713},
        {"ZapfDingbats", 0x25A9, 138}, {"ZapfDingbats", 0x25D5, 317},
        {"ZapfDingbats", 0x2460, 974}, {"ZapfDingbats", 0x2469, 974},
        {"ZapfDingbats", U'A', std::nullopt},
    };
    for (const Row& r : rows) {
        // The trace names the key and the code point in hex, so a failing row identifies itself.
        SCOPED_TRACE(testing::Message() << r.key << " U+" << std::hex << uint32_t(r.ch));
        const FontMetrics* m = ctx.fonts.find(r.key);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->width(r.ch), r.width);
    }
}

TEST(FontMetrics, CharacterSets) {
    const LayoutContext ctx;
    auto count = [&](const char* key) { return ctx.fonts.find(key)->widths.size(); };
    // 95 is U+0020..U+007E inclusive (0x7E − 0x20 + 1); Symbol and ZapfDingbats carry their own,
    // larger sets.
    EXPECT_EQ(count("Helvetica-BoldOblique"), 95u);
    EXPECT_EQ(count("Times-Italic"), 95u);
    EXPECT_EQ(count("Symbol"), 131u);
    EXPECT_EQ(count("ZapfDingbats"), 110u);

    // Courier: exactly U+0020..U+007E, all 600.
    const FontMetrics* courier = ctx.fonts.find("Courier-Oblique");
    ASSERT_EQ(courier->widths.size(), 95u);
    // Entries are stored in ascending code-point order with no gaps, so the loop expects 0x20,
    // 0x21 and so on, with 600 for each.
    char32_t expected = 0x20;
    for (const CharWidth& w : courier->widths) {
        EXPECT_EQ(w.ch, expected++);
        EXPECT_EQ(w.width, 600);
    }
    // Past the end of its table even a monospaced face returns nullopt rather than its fixed
    // width.
    EXPECT_EQ(courier->width(0xE9), std::nullopt);

    // The text faces list exactly the printable ASCII characters.
    for (const char* key : {"Helvetica", "Times-Roman"}) {
        const FontMetrics* m = ctx.fonts.find(key);
        // Starting at the space and ending at the tilde, together with the count of 95, means the
        // table holds the whole printable ASCII range.
        EXPECT_EQ(m->widths.front().ch, U' ');
        EXPECT_EQ(m->widths.back().ch, U'~');
    }
}

TEST(FontMetrics, CopyIsWhole) {
    const LayoutContext ctx;
    // A by-value copy keeps the regular-face name, the width lookup and the 95-entry table, so it
    // answers exactly as the entry in the context does.
    const FontMetrics copy = *ctx.fonts.find("Times-BoldItalic");
    EXPECT_EQ(copy.name, "Times-Roman");
    EXPECT_EQ(copy.width(U'@'), 921);
    EXPECT_EQ(copy.widths.size(), 95u);
}

}  // namespace
}  // namespace tolvar::layout
