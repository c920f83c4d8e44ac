/*
 * Checks base64_encode against fixed vectors, then append_base64 on a string that already holds
 * text, then lossless output for every byte value by decoding the result by hand. Every encoded
 * length is also checked against base64_encoded_size, so the size function must count the '='
 * padding.
 */
#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvar::base {
namespace {

TEST(Base64, Rfc4648Vectors) {
  struct Case { std::string in, want; };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "+/8="},                // the two last alphabet characters
      {"\xff\xfe\xfd", "//79"},
      {std::string("\0\0\0\0", 4), "AAAAAA=="},
  };
  // Both checks run for each case: for example "f" must give "Zg==" and a predicted size of 4,
  // which includes the two '=' characters.
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.in), c.want) << c.in;
    EXPECT_EQ(base64_encoded_size(c.in.size()), c.want.size());
  }
}

TEST(Base64, AppendsToExistingTextAndTakesByteSpans) {
  const std::vector<uint8_t> png_magic = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::string uri = "data:image/png;base64,";
  append_base64(uri, png_magic);
  EXPECT_EQ(uri, "data:image/png;base64,iVBORw0KGgo=");
}

TEST(Base64, EveryByteValueInEveryPosition) {
  // 256 bytes, then shifted by one and two so each value lands in each slot of a group.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (int shift = 0; shift < 3; ++shift) {
    // Prefixing 0, 1 or 2 bytes moves every value into each of the three positions of a 3-byte
    // group.
    const std::string in = std::string(size_t(shift), 'x') + bytes;
    const std::string out = base64_encode(in);
    ASSERT_EQ(out.size(), base64_encoded_size(in.size()));
    // Decode by hand and compare: the encoding must be lossless.
    std::string back;
    uint32_t acc = 0;
    int bits = 0;
    // Each character adds 6 bits to acc, and a byte is taken from the top once 8 are held. For
    // "Zg==": Z is 25, so acc = 25 and bits = 6; g is 32, so acc = 1632 and bits = 12; bits drops
    // to 4 and (1632 >> 4) & 0xFF = 102, which is 'f'.
    for (char c : out) {
      if (c == '=') break;
      const std::string_view alpha =
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      const size_t v = alpha.find(c);
      ASSERT_NE(v, std::string_view::npos) << c;
      acc = (acc << 6) | uint32_t(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        back += static_cast<char>((acc >> bits) & 0xFF);
      }
    }
    EXPECT_EQ(back, in);
  }
}

}  // namespace
}  // namespace tolvar::base
