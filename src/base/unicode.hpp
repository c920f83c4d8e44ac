// Unicode helpers that do not depend on the process locale: White_Space trimming and splitting,
// XML white space, numeric characters, the quoted text form used in messages, and lower-casing.
// All work on UTF-8 code points, never on single bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"

namespace tolvar::base {

// Unicode White_Space: U+0009-000D, 0020, 0085, 00A0, 1680, 2000-200A, 2028, 2029, 202F, 205F,
// 3000. U+FEFF, U+200B and U+001C-001F are not white space.
constexpr bool is_white_space(char32_t cp) {
  if (cp < 0x80) return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Removes Unicode White_Space at both ends. Work is proportional to what is removed.
std::string_view trim_ws(std::string_view s);
std::string_view trim_ws_start(std::string_view s);
std::string_view trim_ws_end(std::string_view s);

// The words of `s` separated by runs of Unicode White_Space (none for blank text). The views
// point into `s`.
std::vector<std::string_view> split_ws(std::string_view s);

// XML white space: space, tab, carriage return and line feed only.
constexpr bool is_xml_ws(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
std::string_view trim_xml_ws(std::string_view s);

// General category Nd, Nl or No.
bool is_unicode_numeric(char32_t cp);

// Whether the quoted text form writes `cp` as \u{hex}: categories Cc, Cf, Cs, Co, Cn, Zl, Zp,
// Zs other than U+0020, and Grapheme_Extend.
bool needs_message_escape(char32_t cp);

// The quoted text form of a string: `"`, the text, `"`. Inside, \" \\ \0 \t \r \n; the
// characters of needs_message_escape as \u{hex} (lower case, no leading zeros); the single
// quote and everything else copied. An invalid UTF-8 sequence is written as U+FFFD.
void append_quoted(std::string& out, std::string_view s);
std::string quote_for_message(std::string_view s);

// Lower-cases a colour name: ASCII letters lower-cased, U+212A KELVIN SIGN to "k". Any other
// non-ASCII character cannot be part of a colour name after lower-casing, so gives nullopt.
std::optional<std::string> colour_name_lower(std::string_view s);

// The full Unicode lower-case mapping of each character on its own (the simple mapping plus the
// unconditional multi-character mappings, so U+0130 gives "i\u0307"; no context rules). Bytes
// that are not valid UTF-8 are copied unchanged. Used for font-family keys.
char32_t simple_lower(char32_t cp);
void append_unicode_lower(std::string& out, std::string_view s);
std::string unicode_lower(std::string_view s);

}  // namespace tolvar::base
