#pragma once

// Our own reader of a TrueType `name` table. FreeType's name list skips records it cannot read,
// while the font's PostScript name must come from the first name-ID-6 record in table order, so
// the raw table is walked here.

#include <optional>
#include <string>
#include <string_view>

namespace tolvar::render::pdf {

inline constexpr std::string_view kFallbackFontName = "CustomFont";

// UTF-16 big-endian to UTF-8; nothing for an odd length or an unpaired surrogate.
std::optional<std::string> utf16be_to_utf8(std::string_view bytes);

// The text of the first record with name ID 6 of the raw `name` table `table`, when that record
// is Unicode (platform 0) or Windows (platform 3, encoding 0 or 1) and decodes as UTF-16BE;
// otherwise "CustomFont". A record, or a record's text, that lies outside the table ends the
// walk with "CustomFont".
std::string postscript_name(std::string_view table);

}  // namespace tolvar::render::pdf
