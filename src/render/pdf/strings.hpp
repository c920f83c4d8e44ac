// String forms of the PDF file: literal strings, hexadecimal strings, text strings, names.
#pragma once

#include <string>
#include <string_view>

namespace tolvar::render::pdf {

// Makes bytes safe between "(" and ")": backslash, "(" and ")" get a backslash in front, CR and
// LF become \r and \n; every other byte, non-ASCII included, is copied unchanged.
std::string escape_pdf_string(std::string_view text);

// Two upper-case hexadecimal digits per byte, nothing between them.
std::string hex_upper(std::string_view bytes);
void append_hex_upper(std::string& out, std::string_view bytes);

// Appends the UTF-16BE code units of `cp` (a surrogate pair above U+FFFF; surrogates and values
// above U+10FFFF as U+FFFD).
void append_utf16be(std::string& out, char32_t cp);

// Whether every byte is below 0x80.
bool is_ascii(std::string_view bytes);

// The bytes of a text string (document information, outline titles, /Lang): ASCII text as it
// is; any other text decoded from UTF-8 (invalid sequences as U+FFFD) and written as UTF-16BE
// after the byte-order mark FE FF.
std::string pdf_text_bytes(std::string_view utf8);

// A name's characters after the slash: every byte outside 0x21-0x7E, the delimiters
// ( ) < > [ ] { } / % and "#" itself are written as "#" and two upper-case hex digits.
std::string escape_pdf_name(std::string_view name);

// A URI as the 7-bit ASCII that PDF wants: each byte of 0x80 or more becomes %XX (upper case).
std::string ascii_uri(std::string_view uri);

}  // namespace tolvar::render::pdf
