// The renderer with a font map: fonts loaded for the families the areas name, text drawn in them
// as two-byte codes, and the drawn characters with their glyphs recorded for the file writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "font_builder.hpp"
#include "pdf_test_support.hpp"
#include "render/pdf/renderer.hpp"

namespace tolvar::render::pdf {
namespace {

using layout::AreaContent;
using layout::AreaId;
using layout::AreaKind;
using layout::AreaTraits;
using layout::AreaTree;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

AreaTraits family(const char* name) {
    AreaTraits t;
    t.font_family = name;
    return t;
}

// A page holding one block per run, each run in its own family.
AreaTree page_with_runs(const std::vector<std::pair<AreaTraits, std::string>>& runs) {
    AreaTree t;
    const AreaId page = t.add_fresh(AreaKind::Page, 0, 0, 595276, 841890);
    std::int32_t y = 72000;
    for (const auto& [traits, text] : runs) {
        const AreaId block = t.add_fresh(AreaKind::Block, 72000, y, 400000, 14000);
        const AreaId run = t.add_fresh(AreaKind::Text, 0, 0, 400000, 14000, t.share(traits));
        t.areas[run].content = AreaContent::text(text);
        EXPECT_FALSE(t.append_child(page, block));
        EXPECT_FALSE(t.append_child(block, run));
        y += 20000;
    }
    return t;
}

TEST(RendererFonts, MappedFamiliesAreEmbeddedWithTheirDrawnCharacters) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tolvar-rfonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string mysans = (dir / "mysans.ttf").string();
    std::ofstream(mysans, std::ios::binary) << test_fonts::make_font(test_fonts::FontParts{});

    PdfRenderer r;
    r.font_paths["mysans"] = mysans;
    r.font_paths["missing"] = (dir / "missing.ttf").string();
    const AreaTree tree = page_with_runs({{family("MySans"), "CAB\xF0\x9F\x98\x80"},
                                          {family("Missing"), "plain"},
                                          {family("MySans Bold"), "A"},
                                          {AreaTraits{}, "default"}});
    auto doc = r.render(tree);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(doc.has_value()) << doc.error().to_string();
    ASSERT_EQ(doc->fonts.size(), 1u);
    EXPECT_EQ(doc->fonts[0].name, "MySans-Bold");
    ASSERT_EQ(doc->used_chars.size(), 1u);
    // U+1F600 is drawn as two surrogate codes, which show glyph 0: it is not recorded.
    EXPECT_EQ(doc->used_chars[0], (std::set<char32_t>{U'A', U'B', U'C'}));
    EXPECT_EQ(doc->fonts[0].glyph_map,
              (std::map<char32_t, std::uint16_t>{{U'A', 1}, {U'C', 2}}));
    const std::string& content = doc->pages.at(0).content;
    EXPECT_NE(content.find("/F2 12 Tf"), std::string::npos) << content;
    EXPECT_NE(content.find("<004300410042D83DDE00> Tj"), std::string::npos) << content;
    EXPECT_NE(content.find("<0041> Tj"), std::string::npos);  // "MySans Bold" matched by name
    EXPECT_NE(content.find("(plain) Tj"), std::string::npos);  // the failed family: Helvetica

    auto bytes = doc->to_bytes();
    ASSERT_TRUE(bytes.has_value()) << bytes.error().to_string();
    // The map puts glyph 1 at "A" (offset 130) and glyph 2 at "C" (offset 134).
    std::string map(136, '\0');
    map[131] = 1;
    map[135] = 2;
    EXPECT_NE(bytes->find("<<\n/Length 136\n>>\nstream\n" + map + "\nendstream\n"),
              std::string::npos);
    EXPECT_TRUE(testing::check_xref(*bytes));
}

TEST(RendererFonts, RealFontTextReadsBack) {
    if (access(kDejaVu, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    if (!testing::have_tool("pdftotext -v")) GTEST_SKIP() << "poppler-utils is not installed";
    PdfRenderer r;
    r.font_paths["dejavu sans"] = kDejaVu;
    const AreaTree tree = page_with_runs({{family("DejaVu Sans"), "Gr\xC3\xBC\xC3\x9F Gott, \xCE\xA9!"},
                                          {AreaTraits{}, "Helvetica too"}});
    auto doc = r.render(tree);
    ASSERT_TRUE(doc.has_value());
    auto bytes = doc->to_bytes();
    ASSERT_TRUE(bytes.has_value()) << bytes.error().to_string();
    EXPECT_TRUE(testing::qpdf_clean(*bytes, "renderer-font"));
    // The file's path comes last; pdftotext writes to standard output when told "-" after it.
    const testing::ToolRun out =
        testing::run_on_pdf(*bytes, "renderer-font", "sh -c 'pdftotext \"$0\" -'");
    EXPECT_NE(out.output.find("Gr\xC3\xBC\xC3\x9F Gott, \xCE\xA9!"), std::string::npos)
        << out.output;
    EXPECT_NE(out.output.find("Helvetica too"), std::string::npos);
}

}  // namespace
}  // namespace tolvar::render::pdf
