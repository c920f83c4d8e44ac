/*
 * Loads TrueType fonts for embedding through FreeType: reads a font file, checks it, and describes
 * its metrics as a CidFont that holds the whole file. Before any page is drawn,
 * load_embedded_fonts runs a FontLoader over every area's font family. It loads each mapped path
 * once and gives other families an already loaded font whose name matches. Pages then record the
 * characters they draw, and finish_embedded_fonts reopens each used font from its embedded bytes
 * to map those characters to glyphs. Each FontFace owns its own FreeType library and face, and
 * reads the bytes it was opened on for as long as it exists.
 */
#include "render/pdf/truetype.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/int_math.hpp"
#include "base/unicode.hpp"
#include "render/pdf/name_table.hpp"
#include "render/pdf/renderer.hpp"

namespace tolvar::render::pdf {
namespace {

// FreeType's error texts from its own list: Debian builds it without FT_Error_String's table.
struct FtErrorText {
    int code;
    const char* text;
};
#undef FTERRORS_H_
// With FTERRORS_H_ undefined, including FT_ERRORS_H again expands its error list through these
// macros into {code, text} pairs, closed by a {0, nullptr} entry.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr FtErrorText kFtErrors[] =
#include FT_ERRORS_H

std::string ft_error_text(FT_Error e) {
    // FT_ERROR_BASE drops any module bits so the code matches the list; the closing entry is
    // skipped by its null text.
    for (const FtErrorText& x : kFtErrors)
        if (x.text != nullptr && x.code == FT_ERROR_BASE(e)) return x.text;
    return "unknown error";
}

bool starts_truetype(std::string_view b) {
    // A file whose first four bytes are anything else is refused before FreeType is started.
    return b.starts_with(std::string_view("\0\1\0\0", 4)) || b.starts_with("true");
}

// Reads a big-endian value of n bytes starting at `at`; the caller must keep at + n within b.
std::uint64_t be(std::string_view b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// FreeType quietly drops directory entries that reach past the file, but the file is embedded
// whole, so a reader would meet the same broken entries: such a file is refused.
bool directory_inside(std::string_view b) {
    if (b.size() < 12) return false;
    // The table count sits at offset 4 and 16-byte records start at 12, so ten tables need 172
    // bytes. Each record's offset (at +8) plus its length (at +12) must stay within the file. Both
    // are 32-bit, so their 64-bit sum cannot overflow.
    const std::uint64_t count = be(b, 4, 2);
    if (count == 0 || 12 + 16 * count > b.size()) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t entry = 12 + 16 * static_cast<std::size_t>(i);
        if (be(b, entry + 8, 4) + be(b, entry + 12, 4) > b.size()) return false;
    }
    return true;
}

bool has_table(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    // A null buffer asks only for the length, so success means the table exists.
    return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0;
}

std::string raw_table(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    // The first call gives the length and the second fills the buffer. An absent table and any
    // failure both give an empty string.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0) return {};
    std::string table(length, '\0');
    if (length != 0 &&
        FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) != 0)
        return {};
    return table;
}

// Font descriptor flag values: FixedPitch, Nonsymbolic, Italic and ForceBold.
constexpr std::uint32_t kFlagFixedPitch = 1;
constexpr std::uint32_t kFlagNonsymbolic = 32;
constexpr std::uint32_t kFlagItalic = 64;
constexpr std::uint32_t kFlagForceBold = 262144;
// The bold bit of the OS/2 fsSelection field.
constexpr std::uint16_t kOs2BoldBit = 0x20;

}  // namespace

// One library per face: a library must not be shared between threads.
struct FontFace::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is released before its library, since a FreeType face belongs to the library that
    // made it.
    ~Handles() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

FontFace::FontFace() : h_(std::make_unique<Handles>()) {}
FontFace::~FontFace() = default;
FontFace::FontFace(FontFace&& other) noexcept = default;
FontFace& FontFace::operator=(FontFace&& other) noexcept = default;

std::expected<FontFace, std::string> FontFace::open(std::string_view bytes) {
    const std::string unknown = ft_error_text(FT_Err_Unknown_File_Format);
    if (!starts_truetype(bytes)) return std::unexpected(unknown);
    FontFace f;
    if (FT_Error e = FT_Init_FreeType(&f.h_->library)) return std::unexpected(ft_error_text(e));
    if (FT_Error e = FT_New_Memory_Face(f.h_->library,
                                        reinterpret_cast<const FT_Byte*>(bytes.data()),
                                        static_cast<FT_Long>(bytes.size()), 0, &f.h_->face)) {
        // Cleared so that the destructor calls FT_Done_Face only for a face that was made.
        f.h_->face = nullptr;
        return std::unexpected(ft_error_text(e));
    }
    // A face without glyf outlines gets the same unknown-format text as a file with a non-TrueType
    // start.
    if (!FT_IS_SFNT(f.h_->face) || !has_table(f.h_->face, TTAG_glyf))
        return std::unexpected(unknown);
    if (!directory_inside(bytes)) return std::unexpected(ft_error_text(FT_Err_Invalid_Table));
    return f;
}

std::optional<std::uint16_t> FontFace::glyph_index(char32_t c) const {
    const FT_UInt g = FT_Get_Char_Index(h_->face, static_cast<FT_ULong>(c));
    // Glyph 0 means FreeType found no glyph for c; indices above 0xFFFF do not fit the 16-bit
    // result.
    if (g == 0 || g > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(g);
}

std::optional<std::uint16_t> FontFace::advance(std::uint16_t glyph) const {
    FT_Fixed advance = 0;
    // The advance is in font units, because FT_LOAD_NO_SCALE skips scaling, and is clamped to
    // 0..65535.
    if (FT_Get_Advance(h_->face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return std::nullopt;
    return static_cast<std::uint16_t>(std::clamp<FT_Fixed>(advance, 0, 0xFFFF));
}

CidFont FontFace::describe() const {
    FT_Face face = h_->face;
    CidFont f;
    f.name = postscript_name(raw_table(face, TTAG_name));
    f.units_per_em = face->units_per_EM;
    if (const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)))
        f.bbox = {head->xMin, head->yMin, head->xMax, head->yMax};
    f.ascent = face->ascender;
    f.descent = face->descender;

    // FreeType reports no OS/2 table as a null record.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Without an OS/2 table of version 2 or later, the cap height is 0.7 of the ascent: an ascent
    // of 800 gives 560.
    f.cap_height = (os2 != nullptr && os2->version >= 2)
                       ? os2->sCapHeight
                       : base::saturate_cast<std::int16_t>(static_cast<float>(f.ascent) * 0.7f);
    // A font with no OS/2 table counts as weight 400 and not bold.
    const int weight = os2 != nullptr ? os2->usWeightClass : 400;
    const bool bold = os2 != nullptr && (os2->fsSelection & kOs2BoldBit) != 0;

    // FreeType makes up a zero-filled post record for a font without the table.
    const auto* post = has_table(face, TTAG_post)
                           ? static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))
                           : nullptr;
    const bool fixed_pitch = post != nullptr && post->isFixedPitch != 0;
    // post's italicAngle is 16.16 fixed point; dividing by 65536 turns it into degrees.
    f.italic_angle = post != nullptr ? base::saturate_cast<std::int16_t>(
                                           static_cast<float>(post->italicAngle) / 65536.0f)
                                     : 0;
    // The italic flag follows the truncated angle: -0.5 degrees is upright.
    f.flags = kFlagNonsymbolic | (fixed_pitch ? kFlagFixedPitch : 0) |
              (f.italic_angle != 0 ? kFlagItalic : 0) | (bold ? kFlagForceBold : 0);
    // The weight is clamped to 400..900, so a weight of 400 or less gives 20, 700 gives 80 and 900
    // gives 120.
    f.stem_v = static_cast<std::uint16_t>((std::clamp(weight, 400, 900) - 300) / 5);

    f.first_char = 32;
    f.last_char = 126;
    const auto fallback = static_cast<std::uint16_t>(f.units_per_em / 2);
    f.widths.reserve(95);
    for (char32_t c = 32; c <= 126; ++c)
        f.widths.push_back(advance(glyph_index(c).value_or(0)).value_or(fallback));
    return f;
}

std::optional<CidFont> load_truetype_font(std::string_view bytes) {
    auto face = FontFace::open(bytes);
    if (!face) return std::nullopt;
    CidFont font = face->describe();
    // The face reads `bytes` and is destroyed when this function returns; the CidFont keeps its
    // own copy of the whole file.
    font.data.assign(bytes);
    return font;
}

std::optional<std::string> read_font_file(const std::string& path) {
    // c_str would cut a path short at a NUL byte, so such a path is refused.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    // Non-blocking, so that opening a FIFO cannot hang; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct stat st {};
    // Only a regular file no larger than kMaxFontFileSize is read; any other file, or a failing
    // fstat, gives nullopt.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::uint64_t>(st.st_size) <= kMaxFontFileSize) {
        std::string data;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // An interrupted read is retried. Any other error gives nullopt, and so does stopping
            // for size, because only reaching end of file sets `out`.
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (n == 0) {
                out = std::move(data);
                break;
            }
            data.append(buf, static_cast<std::size_t>(n));
            if (data.size() > kMaxFontFileSize) break;  // grew while being read
        }
    }
    ::close(fd);
    return out;
}

std::optional<std::size_t> match_loaded_font(const std::vector<CidFont>& fonts,
                                             std::string_view key) {
    // The first font in load order that matches wins. A name matches if, lower-cased, it equals
    // key, or if it starts with key once its hyphens become spaces: Foo-Bold becomes "foo bold"
    // and matches "foo".
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        std::string name = base::unicode_lower(fonts[i].name);
        if (name == key) return i;
        std::replace(name.begin(), name.end(), '-', ' ');
        if (std::string_view(name).starts_with(key)) return i;
    }
    return std::nullopt;
}

void FontLoader::visit(std::string_view family) {
    std::string key = base::unicode_lower(family);
    // Each family is loaded or matched once; later areas naming it return here.
    if (font_map_.contains(key)) return;
    if (auto path = font_paths_.find(key); path != font_paths_.end()) {
        // A path that failed once is not read again for each later area that names its family.
        if (failed_paths_.contains(key)) return;
        std::optional<CidFont> font;
        if (auto bytes = read_font_file(path->second)) font = load_truetype_font(*bytes);
        if (!font) {
            failed_paths_.insert(std::move(key));
            return;
        }
        doc_.fonts.push_back(std::move(*font));
        // used_chars is kept at one set per font, and the new font's set starts empty.
        doc_.used_chars.resize(doc_.fonts.size());
        doc_.used_chars.back().clear();
        font_map_.emplace(std::move(key), doc_.fonts.size() - 1);
        return;
    }
    // A family with no path of its own borrows a font already loaded whose name matches. Fonts
    // loaded later in arena order are not yet candidates. A family left unmatched stays out of the
    // map, so its runs are written in the standard font.
    if (auto i = match_loaded_font(doc_.fonts, key)) font_map_.emplace(std::move(key), *i);
}

void FontLoader::visit_areas(const layout::AreaTree& tree) {
    for (const layout::Area& area : tree.areas)
        if (area.traits.font_family) visit(*area.traits.font_family);
}

void fill_glyph_maps(PdfDocument& doc) {
    // Only indices present in both vectors are visited.
    const std::size_t n = std::min(doc.fonts.size(), doc.used_chars.size());
    for (std::size_t k = 0; k < n; ++k) {
        // Fonts that no page drew characters from are not reopened.
        if (doc.used_chars[k].empty()) continue;
        CidFont& font = doc.fonts[k];
        // The face is reopened on font.data, which it reads while it exists. A character without a
        // glyph gets no entry in glyph_map.
        auto face = FontFace::open(font.data);
        if (!face) continue;
        for (char32_t c : doc.used_chars[k])
            if (auto glyph = face->glyph_index(c)) font.glyph_map[c] = *glyph;
    }
}

FontMap load_embedded_fonts(const PdfRenderer& renderer, const layout::AreaTree& tree,
                            PdfDocument& doc) {
    FontMap font_map;
    // The loader holds references to the paths, the document and font_map, and fills font_map and
    // doc.fonts as it visits.
    FontLoader(renderer.font_paths, doc, font_map).visit_areas(tree);
    return font_map;
}

// Uses no renderer state; it only maps each font's drawn characters to glyphs.
void finish_embedded_fonts(const PdfRenderer&, PdfDocument& doc) { fill_glyph_maps(doc); }

}  // namespace tolvar::render::pdf
