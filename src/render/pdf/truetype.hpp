#pragma once

// TrueType fonts through FreeType: opening a face over font bytes, the glyph of a character and
// a glyph's advance, and the description of a font file as a `CidFont`; plus the loading of the
// fonts that the areas' font families name.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "layout/area_tree.hpp"
#include "render/pdf/document.hpp"

namespace tolvar::render::pdf {

// A FreeType face over bytes that the caller keeps alive as long as the face. Only TrueType
// outlines are accepted (the file starts with 00 01 00 00 or "true" and has a `glyf` table):
// the writer embeds the program as /FontFile2, which must hold TrueType outlines. A table
// directory entry that reaches past the end of the bytes fails with "broken table".
class FontFace {
public:
    // The face, or FreeType's text for the failure ("unknown file format", ...).
    static std::expected<FontFace, std::string> open(std::string_view bytes);

    FontFace(FontFace&& other) noexcept;
    FontFace& operator=(FontFace&& other) noexcept;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    // The glyph the font's Unicode map gives `c`; nothing when it maps none.
    std::optional<std::uint16_t> glyph_index(char32_t c) const;
    // The horizontal advance of glyph `glyph` in font units; nothing when the font has none.
    std::optional<std::uint16_t> advance(std::uint16_t glyph) const;

    // The font described as the writer embeds it (`data` left empty, `glyph_map` empty, widths
    // for the codes 32 to 126).
    CidFont describe() const;

private:
    FontFace();

    struct Handles;
    std::unique_ptr<Handles> h_;
};

// The `CidFont` of a font file, its `data` a copy of `bytes`; nothing when the bytes are not a
// TrueType font.
std::optional<CidFont> load_truetype_font(std::string_view bytes);

// The whole of a regular file, or nothing: a path that cannot be opened, that names no regular
// file (a FIFO, device or directory) or that holds a NUL character, or a file larger than
// `kMaxFontFileSize`.
inline constexpr std::size_t kMaxFontFileSize = std::size_t{1} << 28;
std::optional<std::string> read_font_file(const std::string& path);

// The index of the first font in `fonts` whose name, lower-cased, equals `key`, or with every
// "-" replaced by a space starts with `key`.
std::optional<std::size_t> match_loaded_font(const std::vector<CidFont>& fonts,
                                             std::string_view key);

// Loads the fonts that the areas' font families name, once per lower-cased family: a family
// that `font_paths` maps to a readable TrueType file adds a font to `doc.fonts`, an empty set to
// `doc.used_chars` and its key to `font_map`; a family without a path takes an already loaded
// font whose name matches. Failures are skipped silently (that text stays in the standard font).
class FontLoader {
public:
    using PathLookup = std::unordered_map<std::string, std::string>;

    FontLoader(const PathLookup& font_paths, PdfDocument& doc,
               std::unordered_map<std::string, std::size_t>& font_map)
        : font_paths_(font_paths), doc_(doc), font_map_(font_map) {}

    // One family, as met in an area.
    void visit(std::string_view family);
    // Every area of the arena that names a family, in arena order (shown or not).
    void visit_areas(const layout::AreaTree& tree);

private:
    const PathLookup& font_paths_;
    PdfDocument& doc_;
    std::unordered_map<std::string, std::size_t>& font_map_;
    std::unordered_set<std::string> failed_paths_;  // read or parsed once, in vain
};

// Gives every font with drawn characters (`doc.used_chars`) the glyphs of those characters that
// it maps, in its `glyph_map`. A font whose bytes do not parse gets none.
void fill_glyph_maps(PdfDocument& doc);

}  // namespace tolvar::render::pdf
