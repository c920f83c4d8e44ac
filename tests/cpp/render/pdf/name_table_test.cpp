/*
 * Tests postscript_name on name tables built by test_fonts::name_table, where each record gives
 * platform, encoding, name ID and text. Only the first record with name ID 6 counts. Text from
 * platform 3 with encoding 0 or 1, or from platform 0, is decoded from UTF-16BE to UTF-8. Any
 * other platform or encoding, malformed UTF-16, or a bound that runs past the table gives
 * "CustomFont".
 */
#include "render/pdf/name_table.hpp"

#include "font_builder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvar::render::pdf {
namespace {

using test_fonts::name_table;
using test_fonts::utf16be;

TEST(NameTable, PostScriptNameFromTheFirstRecordWithNameIdSix) {
    const std::string bold = utf16be(u"MySans-Bold");
    struct Case { const char* what; std::string table; std::string want; };
    // Decoding is strict: an odd byte count or an unpaired surrogate rejects the name, while the
    // pair D83D DE00 becomes the four UTF-8 bytes F0 9F 98 80. Empty text gives an empty name, not
    // the fallback.
    const Case cases[] = {
        {"windows unicode", name_table({{3, 1, 6, bold}}), "MySans-Bold"},
        {"windows symbol", name_table({{3, 0, 6, bold}}), "MySans-Bold"},
        {"unicode platform", name_table({{0, 3, 6, bold}}), "MySans-Bold"},
        {"other ids first", name_table({{3, 1, 1, utf16be(u"Fam")}, {3, 1, 6, bold}}),
         "MySans-Bold"},
        {"first id 6 decides", name_table({{3, 1, 6, bold}, {3, 1, 6, utf16be(u"Other")}}),
         "MySans-Bold"},
        {"mac record first", name_table({{1, 0, 6, "MySans-Bold"}, {3, 1, 6, bold}}),
         "CustomFont"},
        {"windows encoding 10", name_table({{3, 10, 6, bold}}), "CustomFont"},
        {"no id 6", name_table({{3, 1, 4, bold}}), "CustomFont"},
        {"no records", name_table({}), "CustomFont"},
        {"odd length", name_table({{3, 1, 6, bold + "x"}}), "CustomFont"},
        {"lone low surrogate", name_table({{3, 1, 6, utf16be(u"a\xDC00")}}), "CustomFont"},
        {"high surrogate at end", name_table({{3, 1, 6, utf16be(u"a\xD800")}}), "CustomFont"},
        {"surrogate pair", name_table({{3, 1, 6, utf16be(u"\xD83D\xDE00x")}}),
         "\xF0\x9F\x98\x80x"},
        {"non-ASCII", name_table({{3, 1, 6, utf16be(u"Caf\u00E9")}}), "Caf\xC3\xA9"},
        {"empty text", name_table({{3, 1, 6, ""}}), ""},
        {"empty table", "", "CustomFont"},
        {"short header", std::string("\0\0\0", 3), "CustomFont"},
        // A record whose text lies outside the table stops the walk, even before the name.
        {"text outside", name_table({{3, 1, 1, "", std::pair{60000, 10}}, {3, 1, 6, bold}}),
         "CustomFont"},
        {"text one byte past the end",
         name_table({{3, 1, 6, "", std::pair{0, 2}}}), "CustomFont"},
    };
    for (const Case& c : cases) EXPECT_EQ(postscript_name(c.table), c.want) << c.what;

    // More records announced than the table holds.
    std::string truncated = name_table({{3, 1, 1, "ab"}});
    // Byte 3 is the low byte of the header's record count, so the header now claims five records
    // where only one was written.
    truncated[3] = 5;
    EXPECT_EQ(postscript_name(truncated), "CustomFont");
    // A storage offset beyond the table.
    std::string far = name_table({{3, 1, 6, bold}});
    // Bytes 4 and 5 hold the storage offset. Setting its high byte to 0xFF puts the offset at
    // 65280 or more, far past this small table.
    far[4] = static_cast<char>(0xFF);
    EXPECT_EQ(postscript_name(far), "CustomFont");
}

}  // namespace
}  // namespace tolvar::render::pdf
