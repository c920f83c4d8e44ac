/*
 * Locale-independent text helpers over UTF-8. Trimming and splitting use the byte matchers
 * ws_len_at and ws_len_before, which accept only the lead bytes White_Space characters can have
 * and confirm three-byte ones with is_white_space. Numeric and escape classification use binary
 * search over sorted range tables. Quoting and lower-casing walk the text with decode_utf8, with a
 * fast path for ASCII bytes, and either replace or copy invalid sequences.
 */
#include "base/unicode.hpp"

#include <algorithm>
#include <span>

#include "base/unicode_tables.hpp"

namespace tolvar::base {
namespace {

constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

namespace ut = unicode_tables;

// The table must be sorted and free of overlaps: lower_bound finds the first range not wholly
// below cp, and cp is inside it only if that range also starts at or before cp.
bool in_ranges(std::span<const ut::CodePointRange> table, char32_t cp) {
  // First range whose last code point is >= cp.
  auto it = std::lower_bound(table.begin(), table.end(), cp,
                             [](const ut::CodePointRange& r, char32_t c) { return r.last < c; });
  return it != table.end() && it->first <= cp;
}

unsigned char byte_at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Byte length of the White_Space character that starts at `i`, or 0. Every White_Space
// character is at most three bytes long, so matching bytes is enough.
size_t ws_len_at(std::string_view s, size_t i) {
  const unsigned char b0 = byte_at(s, i);
  if (b0 < 0x80) return (b0 == 0x20 || (b0 >= 0x09 && b0 <= 0x0D)) ? 1 : 0;
  const size_t rest = s.size() - i;
  // Only U+0085 (C2 85) and U+00A0 (C2 A0) are two-byte White_Space characters.
  if (b0 == 0xC2) {
    if (rest < 2) return 0;
    const unsigned char b1 = byte_at(s, i + 1);
    return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
  }
  // Three-byte White_Space starts with E1 (U+1680), E2 (U+2000-205F) or E3 (U+3000). Any other
  // lead, or fewer than three bytes left, cannot match.
  if (b0 < 0xE1 || b0 > 0xE3 || rest < 3) return 0;
  const unsigned char b1 = byte_at(s, i + 1), b2 = byte_at(s, i + 2);
  // cp is built before the continuation bytes are checked, but it is used only once they pass.
  const char32_t cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (b2 & 0x3F);
  if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
  return is_white_space(cp) ? 3 : 0;
}

// Byte length of the White_Space character that ends just before `end`, or 0. A White_Space
// sequence starts with a lead byte, which no preceding sequence can have absorbed.
size_t ws_len_before(std::string_view s, size_t end) {
  // Any multi-byte sequence ends in a byte of 0x80 or above, so an ASCII last byte can only be
  // one-byte white space.
  if (end >= 1 && byte_at(s, end - 1) < 0x80) return ws_len_at(s, end - 1) == 1 ? 1 : 0;
  // Cutting the view at end makes ws_len_at count only the bytes up to end, so a sequence must
  // finish exactly at end to match.
  if (end >= 2 && ws_len_at(s.substr(0, end), end - 2) == 2) return 2;
  if (end >= 3 && ws_len_at(s.substr(0, end), end - 3) == 3) return 3;
  return 0;
}

void append_hex_escape(std::string& out, char32_t cp) {
  char buf[8];
  int n = 0;
  do {
    buf[n++] = "0123456789abcdef"[cp & 0xF];
    cp >>= 4;
  } while (cp != 0);
  out += "\\u{";
  while (n > 0) out += buf[--n];
  out += '}';
}

}  // namespace

std::string_view trim_ws_start(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = ws_len_at(s, i);
    if (n == 0) break;
    i += n;
  }
  return s.substr(i);
}

std::string_view trim_ws_end(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    const size_t n = ws_len_before(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(0, end);
}

std::string_view trim_ws(std::string_view s) { return trim_ws_end(trim_ws_start(s)); }

// start and in_word mark the word being read. Each run of white space closes it, so "a  b" gives
// "a" and "b" and no empty words.
std::vector<std::string_view> split_ws(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0, start = 0;
  bool in_word = false;
  while (i < s.size()) {
    const size_t n = ws_len_at(s, i);
    if (n != 0) {
      if (in_word) words.push_back(s.substr(start, i - start));
      in_word = false;
      i += n;
    } else {
      if (!in_word) { start = i; in_word = true; }
      // Step over a whole sequence so that a continuation byte is never taken for a lead.
      i += byte_at(s, i) < 0x80 ? 1 : decode_utf8(s, i).len;
    }
  }
  // A word that runs to the end of the text has no white space after it to close it.
  if (in_word) words.push_back(s.substr(start));
  return words;
}

// XML white space is ASCII only, so bytes are compared directly.
std::string_view trim_xml_ws(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_xml_ws(s[b])) ++b;
  while (e > b && is_xml_ws(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool is_unicode_numeric(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  return in_ranges(ut::kNumericRanges, cp);
}

bool needs_message_escape(char32_t cp) {
  if (cp < 0x80) return cp < 0x20 || cp == 0x7F;
  return in_ranges(ut::kMessageEscapeRanges, cp);
}

// The reserve covers the text and its two quotes; escapes may still grow the string.
void append_quoted(std::string& out, std::string_view s) {
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = byte_at(s, i);
    if (b < 0x80) {
      ++i;
      switch (b) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case 0: out += "\\0"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        default: break;
      }
      if (needs_message_escape(b)) append_hex_escape(out, b);
      else out += static_cast<char>(b);
      continue;
    }
    // An invalid sequence is written as one U+FFFD, and d.len skips only its maximal valid
    // subpart.
    const Utf8Decoded d = decode_utf8(s, i);
    if (d.status != Utf8Status::Ok) append_utf8(out, kReplacementChar);
    else if (needs_message_escape(d.cp)) append_hex_escape(out, d.cp);
    else out.append(s.substr(i, d.len));
    i += d.len;
  }
  out += '"';
}

std::string quote_for_message(std::string_view s) {
  std::string out;
  append_quoted(out, s);
  return out;
}

std::optional<std::string> colour_name_lower(std::string_view s) {
  // A colour name is ASCII; the one other character whose lower case is ASCII is U+212A KELVIN
  // SIGN ("k"). Any other non-ASCII character rules the text out before it is lower-cased.
  for (size_t i = 0; i < s.size();) {
    if (byte_at(s, i) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Decoded d = decode_utf8(s, i);
    // An invalid sequence also rules the text out.
    if (d.status != Utf8Status::Ok || d.cp != 0x212A) return std::nullopt;
    i += d.len;
  }
  return unicode_lower(s);
}

// kLowerSimple is searched by binary search, so it must be sorted by cp. A character not in it
// maps to itself.
char32_t simple_lower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp - 'A' + 'a' : cp;
  const auto& t = ut::kLowerSimple;
  auto it = std::lower_bound(std::begin(t), std::end(t), cp,
                             [](const ut::LowerPair& p, char32_t c) { return p.cp < c; });
  return (it != std::end(t) && it->cp == cp) ? it->lower : cp;
}

void append_unicode_lower(std::string& out, std::string_view s) {
  out.reserve(out.size() + s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = byte_at(s, i);
    if (b < 0x80) {
      out += ascii_lower(static_cast<char>(b));
      ++i;
      continue;
    }
    const Utf8Decoded d = decode_utf8(s, i);
    if (d.status != Utf8Status::Ok) {
      // Invalid bytes are copied as they are, one maximal subpart at a time.
      out.append(s.substr(i, d.len));
    } else {
      bool special = false;
      // The multi-character mappings are checked first. Zero entries in a mapping are skipped, so
      // a shorter mapping writes only its own characters.
      for (const auto& sp : ut::kLowerSpecial) {
        if (sp.cp != d.cp) continue;
        for (char32_t c : sp.lower) if (c != 0) append_utf8(out, c);
        special = true;
        break;
      }
      if (!special) append_utf8(out, simple_lower(d.cp));
    }
    i += d.len;
  }
}

std::string unicode_lower(std::string_view s) {
  std::string out;
  append_unicode_lower(out, s);
  return out;
}

}  // namespace tolvar::base
