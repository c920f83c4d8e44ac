/*
 * Decodes entity and character references in a run of text. append_resolved_references copies the
 * text between references unchanged; for each "&" it reads up to the next ";" and appends either
 * the UTF-8 form of a numeric reference checked by reference_number or the entity table's
 * replacement. resolve_references turns the first failure message into an EntityResolution error
 * at the given location.
 */
#include "model/xml/references.hpp"

#include <cstdint>

#include "base/utf8.hpp"

namespace tolvar::model {
namespace {

// The number of a character reference after "#" or "#x": one optional "+", then digits of the
// radix, as an unsigned 32-bit value that must be a Unicode scalar value.
std::optional<char32_t> reference_number(std::string_view digits, unsigned radix) {
  // The sign is dropped before the empty check, so "#+" alone fails as having no digits.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (radix == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (radix == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    v = v * radix + d;
    // Checked after every digit, so the 64-bit value never exceeds 0xFFFFFFFF before the next
    // multiply-and-add and cannot overflow.
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  // Surrogates and values above 0x10FFFF are refused: "#xD800" and "#x110000" both fail here.
  if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(v);
}

}  // namespace

EntityTable predefined_entities() {
  return EntityTable{{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
}

std::optional<std::string> append_resolved_references(std::string& out, std::string_view text,
                                                      const EntityTable& entities) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t amp = text.find('&', from);
    if (amp == std::string_view::npos) {
      out.append(text.substr(from));
      return std::nullopt;
    }
    out.append(text.substr(from, amp - from));
    // The search for ";" is not limited to name characters, so "&a b;" takes "a b" as its name and
    // fails as an unknown entity.
    const std::size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos)
      return "Unterminated entity reference: &" + std::string(text.substr(amp + 1));
    const std::string_view name = text.substr(amp + 1, semi - amp - 1);
    if (name.size() >= 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X')) {
      auto c = reference_number(name.substr(2), 16);
      if (!c) return "Invalid hexadecimal character reference: " + std::string(name);
      base::append_utf8(out, *c);
    } else if (!name.empty() && name[0] == '#') {
      auto c = reference_number(name.substr(1), 10);
      if (!c) return "Invalid decimal character reference: " + std::string(name);
      base::append_utf8(out, *c);
    } else if (auto it = entities.find(name); it != entities.end()) {
      out += it->second;
    } else {
      return "Unknown entity: &" + std::string(name) + ";";
    }
    // Replacement text is appended as it is and never rescanned, so "&amp;lt;" decodes to "&lt;".
    from = semi + 1;
  }
}

Result<std::string> resolve_references(std::string_view text, const EntityTable& entities,
                                       SourceLocation location) {
  std::string out;
  if (auto message = append_resolved_references(out, text, entities))
    return fail(TolvarError::EntityResolution{std::move(*message), location});
  return out;
}

}  // namespace tolvar::model
