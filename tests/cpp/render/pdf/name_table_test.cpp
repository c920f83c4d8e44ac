#include "render/pdf/name_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolvar::render::pdf {
namespace {

struct Record {
    std::uint16_t platform, encoding, name_id;
    std::string text;  // raw bytes as stored
    // When set, the record's offset and length as written, instead of the text's own.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> forced = std::nullopt;
};

void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

std::string utf16be(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) put16(out, c);
    return out;
}

// A raw `name` table of format 0 holding `records` in the given order.
std::string name_table(const std::vector<Record>& records) {
    std::string t, storage;
    put16(t, 0);
    put16(t, static_cast<std::uint32_t>(records.size()));
    put16(t, static_cast<std::uint32_t>(6 + 12 * records.size()));
    for (const Record& r : records) {
        put16(t, r.platform);
        put16(t, r.encoding);
        put16(t, 0x409);
        put16(t, r.name_id);
        if (r.forced) {
            put16(t, r.forced->second);
            put16(t, r.forced->first);
        } else {
            put16(t, static_cast<std::uint32_t>(r.text.size()));
            put16(t, static_cast<std::uint32_t>(storage.size()));
        }
        storage += r.text;
    }
    return t + storage;
}

TEST(NameTable, PostScriptNameFromTheFirstRecordWithNameIdSix) {
    const std::string bold = utf16be(u"MySans-Bold");
    struct Case { const char* what; std::string table; std::string want; };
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
    truncated[3] = 5;
    EXPECT_EQ(postscript_name(truncated), "CustomFont");
    // A storage offset beyond the table.
    std::string far = name_table({{3, 1, 6, bold}});
    far[4] = static_cast<char>(0xFF);
    EXPECT_EQ(postscript_name(far), "CustomFont");
}

}  // namespace
}  // namespace tolvar::render::pdf
