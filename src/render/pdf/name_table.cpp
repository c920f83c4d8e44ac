/*
 * Reads a font's PostScript name from a raw TrueType `name` table. postscript_name checks the
 * six-byte header, then walks the twelve-byte records in table order, checking each one's bounds
 * before it reads any field. It passes the bytes of the first name-ID-6 record to utf16be_to_utf8,
 * which pairs surrogates and appends each code point through base::append_utf8.
 */
#include "render/pdf/name_table.hpp"

#include <cstddef>
#include <cstdint>

#include "base/utf8.hpp"

namespace tolvar::render::pdf {
namespace {

// Big-endian 16-bit value at `at`; callers must make sure that at + 1 lies inside `s`.
std::uint32_t u16(std::string_view s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 8 |
           static_cast<unsigned char>(s[at + 1]);
}

constexpr std::size_t kHeaderSize = 6;   // format, count, string storage offset
constexpr std::size_t kRecordSize = 12;  // platform, encoding, language, name ID, length, offset
constexpr std::uint32_t kPostScriptNameId = 6;

}  // namespace

std::optional<std::string> utf16be_to_utf8(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t cp = u16(bytes, i);
        // A low surrogate with no high surrogate before it cannot pair, so the whole string fails.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 4 > bytes.size()) return std::nullopt;
            const char32_t low = u16(bytes, i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        base::append_utf8(out, cp);
    }
    return out;
}

std::string postscript_name(std::string_view table) {
    const std::string fallback(kFallbackFontName);
    if (table.size() < kHeaderSize) return fallback;
    const std::size_t count = u16(table, 2);
    const std::size_t storage = u16(table, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = kHeaderSize + kRecordSize * i;
        // A count larger than the records present ends the walk here, before any read past the
        // table.
        if (r + kRecordSize > table.size()) return fallback;
        const std::uint32_t platform = u16(table, r);
        const std::uint32_t encoding = u16(table, r + 2);
        const std::uint32_t name_id = u16(table, r + 6);
        const std::size_t length = u16(table, r + 8);
        const std::size_t offset = u16(table, r + 10);
        // All three are below 2^16, so the sum cannot wrap.
        if (storage + offset + length > table.size()) return fallback;
        if (name_id != kPostScriptNameId) continue;
        // Only the first ID-6 record counts. A Macintosh or other-encoding record gives the
        // fallback instead of the search going on.
        if (!(platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1))))
            return fallback;
        return utf16be_to_utf8(table.substr(storage + offset, length)).value_or(fallback);
    }
    return fallback;
}

}  // namespace tolvar::render::pdf
