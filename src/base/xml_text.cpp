#include "base/xml_text.hpp"

#include <array>
#include <cstdint>

#include "base/utf8.hpp"

namespace tolvar::base {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Bytes that cannot be copied as they are: the five markup characters, the control characters
// XML forbids, and every non-ASCII byte (checked by decoding).
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = c != '\t' && c != '\n' && c != '\r';
  for (const char c : {'&', '<', '>', '"', '\''}) t[static_cast<unsigned char>(c)] = true;
  for (int c = 0x80; c < 0x100; ++c) t[c] = true;
  return t;
}();

}  // namespace

void append_xml_escaped(std::string& out, std::string_view text) {
  std::size_t copied = 0;  // text[copied, i) is still to be copied as it is
  std::size_t i = 0;
  const auto flush = [&] { out.append(text.data() + copied, i - copied); };
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!kSpecial[b]) {
      ++i;
      continue;
    }
    if (b >= 0x80) {
      const Utf8Decoded d = decode_utf8(text, i);
      if (d.status == Utf8Status::Ok && d.cp != 0xFFFE && d.cp != 0xFFFF) {
        i += d.len;
        continue;
      }
      flush();
      out += kReplacement;
      i += d.len;
      copied = i;
      continue;
    }
    flush();
    switch (b) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += kReplacement; break;  // a forbidden control character
    }
    copied = ++i;
  }
  flush();
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_xml_escaped(out, text);
  return out;
}

}  // namespace tolvar::base
