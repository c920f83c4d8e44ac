#include "render/pdf/strings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvar::render::pdf {
namespace {

TEST(PdfStrings, EscapePdfString) {
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a(b)c\\d", "a\\(b\\)c\\\\d"},
      {"Ch (1)", "Ch \\(1\\)"},
      {"line\nbreak\r", "line\\nbreak\\r"},
      // A backslash produced by an earlier replacement is not doubled again.
      {"\\(", "\\\\\\("},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // UTF-8 bytes unchanged
      {std::string("a\0b\t", 4), std::string("a\0b\t", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_pdf_string(c.in), c.out) << c.in;
}

TEST(PdfStrings, HexUpper) {
  EXPECT_EQ(hex_upper(""), "");
  EXPECT_EQ(hex_upper("\x0A\xFF"), "0AFF");
  EXPECT_EQ(hex_upper(std::string("\x00\x01\xab\x7f", 4)), "0001AB7F");
}

TEST(PdfStrings, TextBytes) {
  EXPECT_EQ(pdf_text_bytes("Title (x)"), "Title (x)");
  EXPECT_EQ(pdf_text_bytes(""), "");
  EXPECT_EQ(hex_upper(pdf_text_bytes("\xC3\xA9t\xC3\xA9")), "FEFF00E9007400E9");
  // Beyond the Basic Multilingual Plane: a surrogate pair.
  EXPECT_EQ(hex_upper(pdf_text_bytes("\xF0\x9F\x98\x80")), "FEFFD83DDE00");
  // Invalid UTF-8 reads as U+FFFD, and a truncated sequence never reads past the end.
  EXPECT_EQ(hex_upper(pdf_text_bytes("a\xFF")), "FEFF0061FFFD");
  EXPECT_EQ(hex_upper(pdf_text_bytes("\xE2\x82")), "FEFFFFFD");
}

TEST(PdfStrings, Utf16Be) {
  std::string out;
  append_utf16be(out, U'A');
  append_utf16be(out, 0x20AC);
  append_utf16be(out, 0x1F600);
  append_utf16be(out, 0xD800);     // a lone surrogate
  append_utf16be(out, 0x110000);   // beyond Unicode
  EXPECT_EQ(hex_upper(out), "004120ACD83DDE00FFFDFFFD");
}

TEST(PdfStrings, Names) {
  EXPECT_EQ(escape_pdf_name("Helvetica-Bold"), "Helvetica-Bold");
  EXPECT_EQ(escape_pdf_name("My Font(1)"), "My#20Font#281#29");
  EXPECT_EQ(escape_pdf_name("a#b/c%d<>[]{}"), "a#23b#2Fc#25d#3C#3E#5B#5D#7B#7D");
  EXPECT_EQ(escape_pdf_name(std::string("\x00\x7F\xC3\xA9", 4)), "#00#7F#C3#A9");
}

TEST(PdfStrings, AsciiUri) {
  EXPECT_EQ(ascii_uri("https://example.org/a?b=c"), "https://example.org/a?b=c");
  EXPECT_EQ(ascii_uri("https://example.org/\xC3\xA9"), "https://example.org/%C3%A9");
}

}  // namespace
}  // namespace tolvar::render::pdf
