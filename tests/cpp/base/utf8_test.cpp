/*
 * Tests the UTF-8 layer. check_utf8 must give the exact message for the first bad spot, and
 * is_valid_utf8 must agree with it. append_utf8 and decode_utf8 must round-trip every scalar
 * value, a bad sequence must decode to U+FFFD consuming only its maximal subpart, and count_chars
 * must count each bad sequence as one character.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvar::base {
namespace {

TEST(Utf8, CheckGivesTheExactErrorTexts) {
  struct Case { std::string in; std::optional<std::string> want; };
  // The reported byte count is the lead byte plus the continuation bytes that could still belong
  // to a valid sequence; a byte that cannot start or continue one counts as 1. A sequence is
  // incomplete only when the input ends before it can be finished.
  const Case cases[] = {
      {"", std::nullopt},
      {"plain ascii", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
       std::nullopt},
      {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"\xc0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xc1\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"x\xf5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"\xff", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xe0\x9f\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
      {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"\xf0\x8f\xbf\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // > U+10FFFF
      {"\xc3(", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"ab\xe2\x82(", "invalid utf-8 sequence of 2 bytes from index 2"},
      {"\xf0\x9f\x98(", "invalid utf-8 sequence of 3 bytes from index 0"},
      {"\xf0\x9f(\x80", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"\xc3\xa9\xc3", "incomplete utf-8 byte sequence from index 2"},
      {"\xe2\x82", "incomplete utf-8 byte sequence from index 0"},
      {"a\xf0\x9f\x98", "incomplete utf-8 byte sequence from index 1"},
      {"\xe0", "incomplete utf-8 byte sequence from index 0"},
      // A bad byte at the end is invalid, not incomplete.
      {"\xe0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
  };
  for (const auto& c : cases) {
    // Both forms run on every case, so the boolean check cannot disagree with the message check.
    EXPECT_EQ(check_utf8(c.in), c.want) << c.in;
    EXPECT_EQ(is_valid_utf8(c.in), !c.want.has_value()) << c.in;
  }
}

TEST(Utf8, EncodeDecodeRoundTripEveryScalarValue) {
  std::string s;
  // Surrogates are skipped because they are not scalar values; the second loop checks how
  // append_utf8 handles them.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    s.clear();
    append_utf8(s, cp);
    const Utf8Decoded d = decode_utf8(s, 0);
    ASSERT_EQ(d.status, Utf8Status::Ok) << std::hex << uint32_t(cp);
    ASSERT_EQ(d.cp, cp);
    // len equal to the encoded size shows the decoder consumed the whole encoding, from 1 to 4
    // bytes.
    ASSERT_EQ(d.len, s.size());
  }
  // Values with no UTF-8 form are each written as the replacement character's three bytes: both
  // surrogate ends, one past 0x10FFFF and the largest char32_t.
  for (char32_t bad : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
    s.clear();
    append_utf8(s, bad);
    EXPECT_EQ(s, "\xef\xbf\xbd");
  }
}

TEST(Utf8, DecodeInvalidConsumesTheMaximalSubpart) {
  struct Case { std::string in; size_t at; char32_t cp; uint32_t len; Utf8Status st; };
  // A caller that advances by len after a bad sequence lands on the next byte that may start a
  // character, as the last two cases show.
  const Case cases[] = {
      {"\xe2\x82\xac", 0, 0x20AC, 3, Utf8Status::Ok},
      {"\x80", 0, 0xFFFD, 1, Utf8Status::Invalid},
      {"\xe2\x82" "a", 0, 0xFFFD, 2, Utf8Status::Invalid},
      {"\xe2\x82", 0, 0xFFFD, 2, Utf8Status::Incomplete},
      {"\xe2\xc3\xa9", 0, 0xFFFD, 1, Utf8Status::Invalid},  // the lead byte C3 is not swallowed
      {"\xe2\xc3\xa9", 1, 0xE9, 2, Utf8Status::Ok},
  };
  for (const auto& c : cases) {
    // Decoding starts at offset at, so the last case reads the sequence after the rejected byte.
    const Utf8Decoded d = decode_utf8(c.in, c.at);
    EXPECT_EQ(d.cp, c.cp) << c.in;
    EXPECT_EQ(d.len, c.len) << c.in;
    EXPECT_EQ(d.status, c.st) << c.in;
  }
}

TEST(Utf8, CountCharsCountsCodePoints) {
  EXPECT_EQ(count_chars(""), 0u);
  EXPECT_EQ(count_chars("abc"), 3u);
  EXPECT_EQ(count_chars("\xc3\xa9t\xc3\xa9"), 3u);
  EXPECT_EQ(count_chars("\xe4\xb8\xad\xf0\x9f\x98\x80"), 2u);
  EXPECT_EQ(count_chars("e\xcc\x81"), 2u);  // a combining mark is a character of its own
  // The a, the lone FF byte and the cut-off two-byte sequence give 3.
  EXPECT_EQ(count_chars("a\xff\xe2\x82"), 3u);  // each bad sequence counts once
}

}  // namespace
}  // namespace tolvar::base
