/*
 * Encodes text for PDF syntax: escapes for literal strings and names, upper-case hex for hex
 * strings, UTF-16BE for text strings, and %-escapes for URIs. Each function reads its input byte
 * by byte and keeps no state. pdf_text_bytes builds on is_ascii, decode_utf8 and append_utf16be.
 */
#include "render/pdf/strings.hpp"

#include "base/utf8.hpp"

namespace tolvar::render::pdf {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

void append_hex_byte(std::string& out, unsigned char b) {
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0x0F];
}
}  // namespace

std::string escape_pdf_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

void append_hex_upper(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + 2 * bytes.size());
  for (char c : bytes) append_hex_byte(out, static_cast<unsigned char>(c));
}

std::string hex_upper(std::string_view bytes) {
  std::string out;
  append_hex_upper(out, bytes);
  return out;
}

void append_utf16be(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = base::kReplacementChar;
  auto unit = [&out](std::uint32_t u) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  };
  // Above U+FFFF, the value less 0x10000 splits into ten high and ten low bits: U+1F600 leaves
  // 0xF600, which is written as D8 3D DE 00.
  if (cp < 0x10000) {
    unit(cp);
  } else {
    const std::uint32_t v = cp - 0x10000;
    unit(0xD800 + (v >> 10));
    unit(0xDC00 + (v & 0x3FF));
  }
}

bool is_ascii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string pdf_text_bytes(std::string_view utf8) {
  if (is_ascii(utf8)) return std::string(utf8);
  std::string out = "\xFE\xFF";
  // Each UTF-8 byte yields at most two output bytes (a 4-byte sequence becomes one 4-byte
  // surrogate pair), so this reserve is enough.
  out.reserve(2 + 2 * utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const base::Utf8Decoded d = base::decode_utf8(utf8, i);
    append_utf16be(out, d.cp);
    i += d.len;
  }
  return out;
}

std::string escape_pdf_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // A space (0x20) becomes #20 and "#" becomes #23, while letters and digits stay as they are.
    bool plain = b >= 0x21 && b <= 0x7E;
    switch (b) {
      case '(': case ')': case '<': case '>': case '[': case ']':
      case '{': case '}': case '/': case '%': case '#':
        plain = false;
    }
    if (plain) {
      out += c;
    } else {
      out += '#';
      append_hex_byte(out, b);
    }
  }
  return out;
}

std::string ascii_uri(std::string_view uri) {
  std::string out;
  out.reserve(uri.size());
  for (char c : uri) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes below 0x80, "%" and spaces included, are copied unchanged; é, held as C3 A9, becomes
    // %C3%A9.
    if (b < 0x80) {
      out += c;
    } else {
      out += '%';
      append_hex_byte(out, b);
    }
  }
  return out;
}

}  // namespace tolvar::render::pdf
