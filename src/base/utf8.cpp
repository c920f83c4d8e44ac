/*
 * Counts, validates and reports on UTF-8 text. Each routine is a loop that steps over ASCII bytes
 * directly and hands any other byte to decode_utf8, then advances by the length it returns.
 * decode_utf8 always consumes at least one byte, so every loop moves forward and ends.
 */
#include "base/utf8.hpp"

#include <cstring>

#include "base/number_text.hpp"

namespace tolvar::base {

size_t count_chars(std::string_view s) {
  size_t n = 0;
  // n grows once per step, so each valid character and each invalid or incomplete sequence counts
  // as one.
  for (size_t i = 0; i < s.size(); ++n) {
    // ASCII is by far the common case; skip the decoder for it.
    if (static_cast<unsigned char>(s[i]) < 0x80) ++i;
    else i += decode_utf8(s, i).len;
  }
  return n;
}

bool is_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Whole documents pass through here: skip ASCII eight bytes at a time.
    while (s.size() - i >= 8) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      // If any of the eight bytes has its high bit set, the loop stops and that stretch is checked
      // byte by byte. memcpy reads the word without any alignment requirement.
      if (word & 0x8080808080808080u) break;
      i += 8;
    }
    if (i == s.size()) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) { ++i; continue; }
    const Utf8Decoded d = decode_utf8(s, i);
    if (d.status != Utf8Status::Ok) return false;
    i += d.len;
  }
  return true;
}

std::optional<std::string> check_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) { ++i; continue; }
    const Utf8Decoded d = decode_utf8(bytes, i);
    if (d.status == Utf8Status::Ok) { i += d.len; continue; }
    std::string msg;
    // Everything before i has been validated, so i is the length of the valid prefix. For example,
    // "ab\xFF" gives "invalid utf-8 sequence of 1 bytes from index 2".
    if (d.status == Utf8Status::Incomplete) {
      msg = "incomplete utf-8 byte sequence from index ";
    } else {
      msg = "invalid utf-8 sequence of ";
      append_uint(msg, d.len);
      msg += " bytes from index ";
    }
    append_uint(msg, i);
    return msg;
  }
  return std::nullopt;
}

}  // namespace tolvar::base
