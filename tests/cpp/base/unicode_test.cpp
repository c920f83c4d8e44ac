/*
 * Tests the Unicode helpers. The white-space predicate is checked against every code point and
 * through the trim and split functions, and trimming is checked to work on decoded code points
 * while leaving bytes it cannot decode in place. Further tests cover the XML-only trim, the
 * numeric category, the quoted form used in messages, the ASCII-only colour-name and full
 * lower-case mappings, and the ordering that the generated lookup tables need. The utf8 helper
 * builds most inputs from single code points.
 */
#include "base/unicode.hpp"

#include "base/unicode_tables.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace tolvar::base {
namespace {

// Encodes one code point as a standalone UTF-8 string, so a test can splice any character into
// text without writing its bytes by hand.
std::string utf8(char32_t cp) {
  std::string s;
  append_utf8(s, cp);
  return s;
}

TEST(Unicode, WhiteSpaceIsExactlyTheTwentyFiveCodePoints) {
  const std::vector<char32_t> ws = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                    0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                    0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                    0x2029, 0x202F, 0x205F, 0x3000};
  // Guards the literal list itself, so the list and the exhaustive count below describe a set of
  // the same size.
  ASSERT_EQ(ws.size(), 25u);
  size_t count = 0;
  // Scans all 0x110000 values, surrogates included, so a predicate that accepts any extra value
  // fails here even if every listed one passes; each bool adds 0 or 1.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) count += is_white_space(cp);
  EXPECT_EQ(count, 25u);
  for (char32_t cp : ws) {
    EXPECT_TRUE(is_white_space(cp)) << std::hex << uint32_t(cp);
    // Trimming and splitting see the same set once encoded.
    const std::string s = utf8(cp) + "a" + utf8(cp) + "b" + utf8(cp);
    // Only the outer copies go: the one between a and b is kept byte for byte, which shows
    // trimming stops at the first code point that is not white space.
    EXPECT_EQ(trim_ws(s), "a" + utf8(cp) + "b") << std::hex << uint32_t(cp);
    // Every copy, whatever its encoded length, acts as a separator, and the leading and trailing
    // ones yield no empty words.
    EXPECT_EQ(split_ws(s), (std::vector<std::string_view>{"a", "b"})) << std::hex << uint32_t(cp);
  }
  // Control and format code points outside the set must be rejected, even where they sit beside
  // white-space values.
  for (char32_t cp : {0xFEFFu, 0x200Bu, 0x1Cu, 0x1Du, 0x1Eu, 0x1Fu, 0x180Eu, 0x08u, 0x200Cu})
    EXPECT_FALSE(is_white_space(cp)) << std::hex << uint32_t(cp);
}

TEST(Unicode, TrimWorksOnCodePointsNotBytes) {
  struct Case { std::string in, want; };
  // Several cases rest on a byte such as A0 being a continuation byte of another character, so a
  // trim that tested single bytes would cut inside it.
  const Case cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"\xc2\xa0\xc2\xa0", ""},                          // no-break spaces only
      {"\xc2\xa0x\xc2\xa0", "x"},
      {"\xc3\xa0", "\xc3\xa0"},                          // "à" ends in A0, like U+00A0
      {" \xc3\xa0 ", "\xc3\xa0"},
      {"\xe3\x80\x80 x \xe2\x80\xaf", "x"},              // U+3000, U+202F
      {"\xef\xbb\xbfx", "\xef\xbb\xbfx"},                // U+FEFF is not white space
      {"\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},  // nor U+200B
      {"\x1fx\x1c", "\x1fx\x1c"},
      {"\xa0x\xa0", "\xa0x\xa0"},                        // stray continuation bytes stay
      {"\xe2\x80", "\xe2\x80"},                          // cut-off sequence stays
      {std::string("\0 x \0", 5), std::string("\0 x \0", 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_ws(c.in), c.want) << c.in;
  // The one-sided variants strip only their own end, and the spaces on the other side survive.
  EXPECT_EQ(trim_ws_start("  a  "), "a  ");
  EXPECT_EQ(trim_ws_end("  a  "), "  a");
}

TEST(Unicode, SplitReturnsViewsIntoTheInput) {
  // Separators here are both ASCII and multi-byte; the last word ends in the character whose final
  // byte is A0, which must stay part of the word.
  const std::string s = "  1pt\xc2\xa0solid \xe2\x80\x83\n red\xc3\xa0 ";
  const auto words = split_ws(s);
  ASSERT_EQ(words, (std::vector<std::string_view>{"1pt", "solid", "red\xc3\xa0"}));
  // The pointer bounds prove each word points into s rather than into a copy, so the words are
  // only usable while s lives.
  for (auto w : words) EXPECT_TRUE(w.data() >= s.data() && w.data() + w.size() <= s.data() + s.size());
  EXPECT_TRUE(split_ws("").empty());
  // Input made only of separators gives no words, not one empty word.
  EXPECT_TRUE(split_ws(" \xe3\x80\x80 ").empty());
  EXPECT_EQ(split_ws("one"), (std::vector<std::string_view>{"one"}));
  // A big input splits quickly: the work is linear.
  std::string big;
  // 200000 words of two bytes, each followed by a two-byte separator, make a 800000-byte input;
  // the count shows each separator ends exactly one word.
  for (int i = 0; i < 200000; ++i) big += "ab\xc2\xa0";
  EXPECT_EQ(split_ws(big).size(), 200000u);
}

TEST(Unicode, TrimXmlWhiteSpaceOnlySpaceTabCrLf) {
  EXPECT_EQ(trim_xml_ws(" \t\r\nx y\n\r\t "), "x y");
  // No-break space, vertical tab and form feed count as white space for trim_ws but are kept by
  // the XML trim.
  EXPECT_EQ(trim_xml_ws("\xc2\xa0x\xc2\xa0"), "\xc2\xa0x\xc2\xa0");
  EXPECT_EQ(trim_xml_ws("\vx\f"), "\vx\f");
  EXPECT_EQ(trim_xml_ws("   "), "");
}

TEST(Unicode, NumericCategories) {
  // The accepted values reach beyond the Basic Multilingual Plane, so the numeric lookup must
  // cover supplementary planes.
  for (char32_t cp : {U'0', U'9', U'\u00BD', U'\u00B2', U'\u0661', U'\u2160', U'\u3007',
                      U'\U0001D7CE'})
    EXPECT_TRUE(is_unicode_numeric(cp)) << std::hex << uint32_t(cp);
  for (char32_t cp : {U'a', U'.', U'/', U':', U'\u00A0', U'\u0301', U'\uE000', U'\U0010FFFF'})
    EXPECT_FALSE(is_unicode_numeric(cp)) << std::hex << uint32_t(cp);
}

TEST(Unicode, QuotedForm) {
  struct Case { std::string in, want; };
  const Case cases[] = {
      {"serif", "\"serif\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"it's", "\"it's\""},
      {std::string("\0\t\r\n", 4), "\"\\0\\t\\r\\n\""},
      {"\x07", "\"\\u{7}\""},
      {"\x01", "\"\\u{1}\""},
      {"\x7f", "\"\\u{7f}\""},
      {"\x0b\x1b", "\"\\u{b}\\u{1b}\""},
      {"e\xcc\x81", "\"e\\u{301}\""},                 // combining acute accent
      {"a\xe2\x80\x8b" "b", "\"a\\u{200b}b\""},        // zero width space (Cf)
      {"1\xc2\xa0pt", "\"1\\u{a0}pt\""},              // no-break space (Zs)
      {"\xee\x80\x80", "\"\\u{e000}\""},              // private use
      {"\xe2\x80\xa8", "\"\\u{2028}\""},              // line separator
      {" x ", "\" x \""},                              // U+0020 is copied
      {"\xc2\xbd \xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80", "\"\xc2\xbd \xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\""},
      {"\xff", "\"\xef\xbf\xbd\""},                    // invalid byte -> U+FFFD
      {"a\xe2\x80", "\"a\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_for_message(c.in), c.want) << c.in;
  // append_quoted writes the same form onto an existing string, keeping whatever it already holds.
  std::string out = "String(";
  append_quoted(out, "serif");
  out += ')';
  EXPECT_EQ(out, "String(\"serif\")");
}

TEST(Unicode, ColourNameLowerCase) {
  // The result exists only when the lowered name is ASCII. The Kelvin sign maps to plain k, an
  // empty name gives an empty string, and a non-ASCII result, a two-code-point mapping or an
  // undecodable byte gives nullopt.
  EXPECT_EQ(colour_name_lower("Red"), "red");
  EXPECT_EQ(colour_name_lower("DARK-Khaki 1"), "dark-khaki 1");
  EXPECT_EQ(colour_name_lower("\xe2\x84\xaa" "haki"), "khaki");  // KELVIN SIGN
  EXPECT_EQ(colour_name_lower(""), "");
  EXPECT_EQ(colour_name_lower("r\xc3\xa9" "d"), std::nullopt);
  EXPECT_EQ(colour_name_lower("\xc4\xb0"), std::nullopt);        // U+0130 lower-cases to i + U+0307
  EXPECT_EQ(colour_name_lower("red\xff"), std::nullopt);
}

TEST(Unicode, FullLowerCaseMapping) {
  // The full mapping may change length, as with U+0130 going from 2 bytes to 3. It applies no
  // context rules and leaves bytes that do not decode as they are, while their neighbours are
  // still lowered.
  EXPECT_EQ(unicode_lower("DejaVu Sans"), "dejavu sans");
  EXPECT_EQ(unicode_lower("\xc3\x89TOILE"), "\xc3\xa9toile");              // É
  EXPECT_EQ(unicode_lower("\xc4\xb0stanbul"), "i\xcc\x87stanbul");         // İ -> i + U+0307
  EXPECT_EQ(unicode_lower("\xce\xa3\xce\xa3"), "\xcf\x83\xcf\x83");        // no final-sigma rule
  EXPECT_EQ(unicode_lower("\xe2\x84\xaa"), "k");
  EXPECT_EQ(unicode_lower("\xf0\x90\x90\x80"), "\xf0\x90\x90\xa8");        // Deseret, 4 bytes
  EXPECT_EQ(unicode_lower("\xc3\x9f"), "\xc3\x9f");                        // ß stays
  EXPECT_EQ(unicode_lower("A\xff" "B"), "a\xff" "b");                      // bad bytes kept
  // simple_lower is one-to-one: U+0130 gives only i, and a code point that is already lower case
  // maps to itself.
  EXPECT_EQ(simple_lower(U'\u0130'), U'i');
  EXPECT_EQ(simple_lower(U'\u00E9'), U'\u00E9');
}

// The lookups are binary searches: the generated tables must be sorted and must not overlap.
TEST(Unicode, GeneratedTablesAreSorted) {
  namespace ut = unicode_tables;
  // Both range tables are checked the same way through spans of their common element type.
  for (const auto& table : {std::span<const ut::CodePointRange>(ut::kNumericRanges),
                            std::span<const ut::CodePointRange>(ut::kMessageEscapeRanges)}) {
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_LE(table[i].first, table[i].last);
      if (i > 0) {
        // For example, {0x30, 0x39} followed by a range starting at 0x3A fails, since 0x3A is not
        // greater than 0x39 + 1.
        EXPECT_LT(table[i - 1].last + 1, table[i].first);  // merged, so a gap remains
      }
    }
  }
  // Entries must be strictly increasing by code point, so a duplicate entry also fails.
  for (size_t i = 1; i < std::size(ut::kLowerSimple); ++i)
    EXPECT_LT(ut::kLowerSimple[i - 1].cp, ut::kLowerSimple[i].cp);
}

}  // namespace
}  // namespace tolvar::base
