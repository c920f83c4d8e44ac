/*
 * Tests the TrueType side of the PDF renderer. load_truetype_font turns font bytes into a CidFont
 * record of name, metrics, flags and widths, and refuses damaged or non-TrueType data. FontFace
 * opens bytes for glyph and advance lookups, and read_font_file reads regular files only. The
 * FontLoading fixture runs FontLoader over text areas, which fills PdfDocument fonts and
 * used_chars plus a family-to-index map; fill_glyph_maps later turns each font's used characters
 * into glyph numbers. Most fonts come from make_font, whose default FontParts give the values
 * checked in the first test.
 */
#include "render/pdf/truetype.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "font_builder.hpp"
#include "layout/area_tree.hpp"

namespace tolvar::render::pdf {
namespace {

using test_fonts::FontParts;
using test_fonts::make_font;
using test_fonts::name_table;
using test_fonts::Os2Fields;
using test_fonts::PostFields;
using test_fonts::utf16be;

// Used only by the system-font test, which is skipped when this file is unreadable.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Records a test failure when loading fails but still returns an empty CidFont, so loops over
// cases continue.
CidFont load(const FontParts& parts) {
    auto f = load_truetype_font(make_font(parts));
    EXPECT_TRUE(f.has_value());
    return f.value_or(CidFont{});
}

TEST(TrueTypeLoading, RecordFromTheFontTables) {
    const std::string bytes = make_font(FontParts{});
    auto f = load_truetype_font(bytes);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->name, "MySans-Bold");
    // The record keeps the whole input byte string as the font data.
    EXPECT_EQ(f->data, bytes);
    EXPECT_EQ(f->units_per_em, 2048);
    EXPECT_EQ(f->bbox, (std::array<std::int16_t, 4>{-100, -434, 2000, 1854}));
    EXPECT_EQ(f->ascent, 1854);
    EXPECT_EQ(f->descent, -434);
    EXPECT_EQ(f->cap_height, 1297);  // no capital height in OS/2 version 1: 1854 x 0.7
    // PDF descriptor flag 32 is Nonsymbolic; below, 1 adds FixedPitch, 64 adds Italic and 262144
    // adds ForceBold.
    EXPECT_EQ(f->flags, 32u);
    EXPECT_EQ(f->stem_v, 20);
    EXPECT_EQ(f->italic_angle, 0);
    // The code range is 32 to 126, so there are 95 widths, indexed by code minus 32.
    EXPECT_EQ(f->first_char, 32u);
    EXPECT_EQ(f->last_char, 126u);
    // glyph_map stays empty until fill_glyph_maps runs.
    EXPECT_TRUE(f->glyph_map.empty());
    ASSERT_EQ(f->widths.size(), 95u);
    // "A" and "C" map to glyphs 1 and 2; every other code takes glyph 0's advance.
    EXPECT_EQ(f->widths['A' - 32], 1139);
    EXPECT_EQ(f->widths['B' - 32], 1000);
    EXPECT_EQ(f->widths['C' - 32], 1200);
    // Index 0 is the space character, which has no mapping of its own.
    EXPECT_EQ(f->widths[0], 1000);
}

TEST(TrueTypeLoading, FlagsAnglesWeightsAndCapHeight) {
    struct Case {
        const char* what;
        std::optional<Os2Fields> os2;
        std::optional<PostFields> post;
        std::uint32_t flags;
        std::int16_t italic_angle;
        std::uint16_t stem_v;
        std::int16_t cap_height;
    };
    // The post table holds the angle as 16.16 fixed point, so this value is -12.5. The expected
    // angles show truncation toward zero: -12.5 gives -12, -0.5 gives 0 and about 11.9 gives 11.
    const std::int32_t minus_12_5 = -(12 * 65536 + 32768);
    // The OS/2 weights map to stem_v as follows: 300 and 400 give 20, 700 gives 80 and 950 gives
    // 120. The 0x20 field value adds ForceBold, and missing tables keep the defaults 32, 0 and 20.
    const Case cases[] = {
        {"italic -12.5, weight 950, bold", Os2Fields{1, 950, 0x20, 0}, PostFields{minus_12_5, false},
         32 + 64 + 262144, -12, 120, 1297},
        {"italic -0.5 is upright", Os2Fields{1, 300, 0, 0}, PostFields{-32768, false}, 32, 0, 20, 1297},
        {"weight 700, fixed pitch", Os2Fields{1, 700, 0, 0}, PostFields{0, true}, 33, 0, 80, 1297},
        {"no post table, bold", Os2Fields{1, 400, 0x20, 0}, std::nullopt, 32 + 262144, 0, 20, 1297},
        {"no OS/2 table", std::nullopt, PostFields{}, 32, 0, 20, 1297},
        {"OS/2 version 2 has a capital height", Os2Fields{2, 400, 0, 1409}, PostFields{}, 32, 0, 20,
         1409},
        {"italic +11.9", Os2Fields{}, PostFields{11 * 65536 + 58982, false}, 96, 11, 20, 1297},
    };
    for (const Case& c : cases) {
        FontParts parts;
        parts.os2 = c.os2;
        parts.post = c.post;
        // A fresh FontParts each time, so only the two tables under test differ from the default
        // font.
        const CidFont f = load(parts);
        EXPECT_EQ(f.flags, c.flags) << c.what;
        EXPECT_EQ(f.italic_angle, c.italic_angle) << c.what;
        EXPECT_EQ(f.stem_v, c.stem_v) << c.what;
        EXPECT_EQ(f.cap_height, c.cap_height) << c.what;
    }
}

TEST(TrueTypeLoading, NamesAndUnmappedCodes) {
    FontParts parts;
    parts.name = name_table({{1, 0, 6, "MacName"}, {3, 1, 6, utf16be(u"WinName")}});
    // These records, an empty table and a record pointing past the data all give the same fallback
    // name, CustomFont.
    EXPECT_EQ(load(parts).name, "CustomFont");
    parts.name = "";  // an empty name table
    EXPECT_EQ(load(parts).name, "CustomFont");
    // Record text pointing far outside the table (and the file).
    parts.name = name_table({{3, 1, 6, "", std::pair{0xFFF0, 0x20}}});
    EXPECT_EQ(load(parts).name, "CustomFont");

    FontParts none;
    // With no character map every code falls back to glyph 0's advance of 1000.
    none.cmap.clear();
    const CidFont f = load(none);
    EXPECT_EQ(f.widths, std::vector<std::uint16_t>(95, 1000));
}

TEST(TrueTypeLoading, HostileAndForeignBytesAreRefused) {
    const std::string good = make_font(FontParts{});
    FontParts no_glyf;
    no_glyf.glyf = false;
    FontParts zero_upm;
    zero_upm.units_per_em = 0;
    std::string otto = good;
    otto.replace(0, 4, "OTTO");
    std::string huge_table = good;  // the first directory entry claims 4 GiB
    // The header takes 12 bytes and each directory record has its length field 12 bytes in, so
    // this overwrites the first table's length.
    huge_table.replace(12 + 12, 4, "\xFF\xFF\xFF\xF0");
    std::string many_tables = good;
    // Bytes 4 and 5 hold the table count.
    many_tables.replace(4, 2, "\xFF\xFF");
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a font", "hello, world"},
        {"header only", good.substr(0, 12)},
        {"cut in the directory", good.substr(0, 40)},
        {"cut in the tables", good.substr(0, good.size() / 2)},
        {"no glyf table (not TrueType outlines)", make_font(no_glyf)},
        {"CFF OpenType", otto},
        {"collection", "ttcf" + good.substr(4)},
        {"units per em 0", make_font(zero_upm)},
        {"table past the end", huge_table},
        {"65535 tables announced", many_tables},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(load_truetype_font(bytes).has_value()) << what;
    }
    // Every strict prefix of a valid font, down to the empty string, must be refused.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(load_truetype_font(good.substr(0, n)).has_value()) << n;
    // FontFace::open reports why it refused: a different message for an unknown format than for a
    // table past the end.
    auto e = FontFace::open("hello, world");
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(e.error(), "unknown file format");
    EXPECT_EQ(FontFace::open(huge_table).error(), "broken table");
}

TEST(TrueTypeLoading, FaceGlyphsAndAdvances) {
    const std::string bytes = make_font(FontParts{});
    auto face = FontFace::open(bytes);
    ASSERT_TRUE(face.has_value());
    // Only A and C are mapped, so B has no glyph, and neither does a character outside the Basic
    // Multilingual Plane.
    EXPECT_EQ(face->glyph_index(U'A'), std::optional<std::uint16_t>(1));
    EXPECT_EQ(face->glyph_index(U'B'), std::nullopt);
    EXPECT_EQ(face->glyph_index(U'\U0001F600'), std::nullopt);
    // The font has glyphs 0 to 2, so glyph 3 has no advance.
    EXPECT_EQ(face->advance(2), std::optional<std::uint16_t>(1200));
    EXPECT_EQ(face->advance(3), std::nullopt);  // beyond the glyph count
    // A moved-from face's replacement must still answer lookups.
    FontFace moved = std::move(*face);
    EXPECT_EQ(moved.glyph_index(U'C'), std::optional<std::uint16_t>(2));
}

TEST(TrueTypeLoading, RealFontFromTheSystem) {
    if (access(kDejaVu, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto bytes = read_font_file(kDejaVu);
    ASSERT_TRUE(bytes.has_value());
    auto f = load_truetype_font(*bytes);
    ASSERT_TRUE(f.has_value());
    // The remaining checks pin metrics of the installed font file.
    EXPECT_EQ(f->name, "CustomFont");  // Mac records come first in DejaVu's name table
    EXPECT_EQ(f->units_per_em, 2048);
    EXPECT_EQ(f->cap_height, 1330);
    EXPECT_EQ(f->flags, 32u);
    EXPECT_EQ(f->stem_v, 20);
}

TEST(TrueTypeLoading, ReadingFontFiles) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tolvar_tt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "f.ttf").string();
    // The embedded NUL checks that the whole content comes back byte for byte.
    std::ofstream(file, std::ios::binary) << std::string("ab\0c", 4);
    EXPECT_EQ(read_font_file(file), std::optional<std::string>(std::string("ab\0c", 4)));
    EXPECT_EQ(read_font_file((dir / "missing.ttf").string()), std::nullopt);
    EXPECT_EQ(read_font_file(dir.string()), std::nullopt);  // a directory
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_font_file(fifo), std::nullopt);  // and does not block
    // A path with an embedded NUL is refused rather than cut short at the NUL.
    EXPECT_EQ(read_font_file(file + std::string(1, '\0') + "x"), std::nullopt);
    std::filesystem::remove_all(dir);
}

// The font loading step over areas naming families.
class FontLoading : public ::testing::Test {
protected:
    // Each test gets a valid generated font and a junk file in a per-process directory.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tolvar_fl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        font_ = (dir_ / "mysans.ttf").string();
        std::ofstream(font_, std::ios::binary) << make_font(FontParts{});
        junk_ = (dir_ / "junk.ttf").string();
        std::ofstream(junk_, std::ios::binary) << "not a font";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the loading over one area per family.
    void run(const std::vector<std::string>& families) {
        // Each family gets its own text area; traits are shared through the tree.
        layout::AreaTree tree;
        for (const std::string& fam : families) {
            layout::AreaTraits t;
            t.font_family = fam;
            tree.add_fresh(layout::AreaKind::Text, 0, 0, 0, 0, tree.share(t));
        }
        // The loader fills doc and font_map through the references it is given.
        FontLoader(paths, doc, font_map).visit_areas(tree);
    }

    std::filesystem::path dir_;
    std::string font_, junk_;
    // Keys are lowercase family names; each test fills this map before calling run.
    FontLoader::PathLookup paths;
    PdfDocument doc;
    // Maps a lowercase family name to an index into doc.fonts.
    std::unordered_map<std::string, std::size_t> font_map;
};

TEST_F(FontLoading, OnceperKeyAndMatchedByName) {
    paths["mysans"] = font_;
    // MySans and MYSANS both become "mysans", and Helvetica has no path. The file is loaded once,
    // three keys point at it, and used_chars gets one empty set alongside the one font.
    run({"MySans", "MYSANS", "MySans Bold", "Helvetica", "mysans-bold"});
    ASSERT_EQ(doc.fonts.size(), 1u);
    ASSERT_EQ(doc.used_chars.size(), 1u);
    EXPECT_TRUE(doc.used_chars[0].empty());
    EXPECT_EQ(font_map.size(), 3u);
    EXPECT_EQ(font_map.at("mysans"), 0u);
    EXPECT_EQ(font_map.at("mysans bold"), 0u);   // "mysans bold" starts "mysans bold"
    EXPECT_EQ(font_map.at("mysans-bold"), 0u);   // equal to the name
    EXPECT_FALSE(font_map.contains("helvetica"));
}

// No path, a missing file, junk bytes, a directory and a repeated family must each add no font, no
// used_chars entry and no map key.
TEST_F(FontLoading, FailuresLeaveNoTrace) {
    run({"Anything"});
    EXPECT_TRUE(doc.fonts.empty());
    EXPECT_TRUE(font_map.empty());
    paths["missing"] = (dir_ / "nope.ttf").string();
    paths["junk"] = junk_;
    paths["dir"] = dir_.string();
    run({"Missing", "junk", "Dir", "missing"});
    EXPECT_TRUE(doc.fonts.empty());
    EXPECT_TRUE(doc.used_chars.empty());
    EXPECT_TRUE(font_map.empty());
}

// Font 0 has no used characters, font 1 uses mapped and unmapped ones, and font 2 has unreadable
// data.
TEST(GlyphMaps, FilledFromTheDrawnCharacters) {
    PdfDocument doc;
    doc.fonts = {load(FontParts{}), load(FontParts{}), load(FontParts{})};
    doc.fonts[2].data = "junk";
    doc.used_chars = {{}, {U'A', U'B', U'C', 0xFFFD}, {U'A'}};
    fill_glyph_maps(doc);
    EXPECT_TRUE(doc.fonts[0].glyph_map.empty());
    // B and U+FFFD have no glyph and are left out, not mapped to glyph 0.
    EXPECT_EQ(doc.fonts[1].glyph_map, (std::map<char32_t, std::uint16_t>{{U'A', 1}, {U'C', 2}}));
    // A font whose data cannot be opened keeps an empty map.
    EXPECT_TRUE(doc.fonts[2].glyph_map.empty());
}

}  // namespace
}  // namespace tolvar::render::pdf
