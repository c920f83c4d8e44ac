// UTF-8 decoding, encoding, validation and character counting. Text is UTF-8 in std::string with
// explicit lengths; callers may still hand over arbitrary bytes, so every routine here is safe on
// invalid input and never reads past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvar::base {

inline constexpr char32_t kReplacementChar = 0xFFFD;

enum class Utf8Status : uint8_t {
  Ok,
  Invalid,     // a byte that cannot start a sequence, or one outside its allowed range
  Incomplete,  // the text ends inside a sequence whose bytes are all valid so far
};

struct Utf8Decoded {
  char32_t cp;       // U+FFFD unless status is Ok
  uint32_t len;      // bytes consumed, at least 1: the maximal valid subpart when not Ok
  Utf8Status status;
};

// Decodes the code point that starts at byte `i` (i < s.size()).
// Allowed second bytes: E0 A0-BF, ED 80-9F, F0 90-BF, F4 80-8F, otherwise 80-BF; leads C0, C1
// and F5-FF never start a sequence. An invalid sequence consumes its maximal valid subpart, so a
// lead byte is never swallowed by the sequence before it.
inline Utf8Decoded decode_utf8(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, Utf8Status::Ok};
  uint32_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1; cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2; cp = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;
    else if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3; cp = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;
    else if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {kReplacementChar, 1, Utf8Status::Invalid};
  }
  uint32_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) return {kReplacementChar, k, Utf8Status::Incomplete};
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < lo || b > hi) return {kReplacementChar, k, Utf8Status::Invalid};
    cp = (cp << 6) | (b & 0x3Fu);
    lo = 0x80; hi = 0xBF;
  }
  return {cp, k, Utf8Status::Ok};
}

// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF become U+FFFD.
inline void append_utf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    const char b[2] = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    out.append(b, 2);
  } else if (cp < 0x10000) {
    const char b[3] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                       char(0x80 | (cp & 0x3F))};
    out.append(b, 3);
  } else {
    const char b[4] = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
                       char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    out.append(b, 4);
  }
}

// Number of characters (code points) in `s`; each invalid or incomplete sequence counts as one,
// as it decodes to one U+FFFD. Columns in source locations are counted this way.
size_t count_chars(std::string_view s);

// Whether `s` is entirely valid UTF-8.
bool is_valid_utf8(std::string_view s);

// nullopt for valid UTF-8; otherwise the error text, with {i} the length of the longest valid
// prefix: "invalid utf-8 sequence of {n} bytes from index {i}" or
// "incomplete utf-8 byte sequence from index {i}".
std::optional<std::string> check_utf8(std::string_view bytes);

}  // namespace tolvar::base
