// External graphics: the path from src, reading the file, and the size from the image and the
// graphic's settings. The 96 x 48 test picture is 72000 x 36000 millipoints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fo_builder.hpp"
#include "layout/graphic.hpp"
#include "model/properties/value_parser.hpp"

namespace tolvar::layout {
namespace {

using model::PropertyId;

// Fixture directory from the build's TOLVAR_FIXTURES_DIR, with a trailing slash so file names can
// be appended directly.
const std::string kImages = std::string(TOLVAR_FIXTURES_DIR) + "/images/";
// At 0.75pt a pixel, 96 x 48 pixels gives 96 x 750 = 72000 by 48 x 750 = 36000 millipoints, the
// intrinsic size most cases below expect.
const std::string kPicture = kImages + "graphic-96x48.qoi";  // 96 x 48 pixels

// Reads the whole file in binary mode, and compares it with what an Image area holds.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A file of the test's own, removed at the end.
struct TempFile {
  std::string path;
  // The path is gtest's temporary directory with the name appended. An empty byte vector writes an
  // empty file, which the empty-file case relies on.
  explicit TempFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
      : path(::testing::TempDir() + name) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  // Removal happens when the object leaves scope, so the const TempFiles in a test last until that
  // test ends.
  ~TempFile() { std::remove(path.c_str()); }
};

// One external-graphic element: its attribute texts, as the reader keeps them and as the
// property parser reads them.
struct Graphic {
  // Each unset optional means the attribute is absent. lay_out passes these texts straight to the
  // graphic and also parses the four sizes into properties.
  std::string src = kPicture;
  std::optional<std::string> content_width, content_height, scaling, width, height;
};

struct Result {
  AreaKind kind;
  std::int32_t width, height;
  const AreaContent* content;
};

// The laid-out tree and the graphic's own area id. area() indexes the arena directly, so id must
// stay inside it.
struct Laid {
  AreaTree areas;
  AreaId id = 0;
  const Area& area() const { return areas.areas[id]; }
};

// Builds a Block parent as area 0, lays the graphic under it, and checks that the graphic's area
// is the parent's only child. scaling goes in only as text, never as a property.
Laid lay_out(const Graphic& g) {
  model::PropertyList props;
  // Only attributes that are present become properties, so an absent one leaves the property unset
  // rather than parsed from nothing.
  auto set = [&](PropertyId id, const std::optional<std::string>& text) {
    if (text) props.set(id, model::parse_value(*text));
  };
  set(PropertyId::ContentWidth, g.content_width);
  set(PropertyId::ContentHeight, g.content_height);
  set(PropertyId::Width, g.width);
  set(PropertyId::Height, g.height);
  Laid out;
  const AreaId parent = out.areas.add_fresh(AreaKind::Block, 0, 0, 0, 0);
  auto id = layout_external_graphic(g.src, g.content_width, g.content_height, g.scaling, &props,
                                    out.areas, parent);
  EXPECT_TRUE(id);
  // On failure the id falls back to 0, the parent, so later reads stay inside the arena. The
  // EXPECT above has already recorded the failure.
  out.id = id ? *id : 0;
  EXPECT_EQ(out.areas.children(parent), std::vector<AreaId>{out.id});
  return out;
}

TEST(GraphicSize, SettingsAgainstSizesWorkedOutByHand) {
  struct Case {
    const char* name;
    Graphic g;
    std::int32_t width, height;
  };
  const std::optional<std::string> none;
  // Lengths convert at 72pt an inch and 0.75pt a pixel, so 12.5mm is 35.433pt, giving 35433, and
  // 8px gives 6000. A text the graphic cannot read as a length, such as "10 pt" or "50%", leaves
  // that side at its intrinsic size. An explicit content-width ignores the width and height box.
  const Case cases[] = {
      {"intrinsic: 96 x 48 px at 0.75 pt", {}, 72000, 36000},
      {"width and height alone change nothing", {.width = "10pt", .height = "10pt"}, 72000, 36000},
      // Box 36 x 36 pt: sx 0.5, sy 1, s 0.5.
      {"scale-to-fit", {.content_width = "scale-to-fit", .width = "36pt", .height = "36pt"}, 36000, 18000},
      {"scale-to-fit, non-uniform", {.content_width = "scale-to-fit", .scaling = "non-uniform", .width = "36pt", .height = "36pt"}, 36000, 36000},
      {"scale-to-fit, uniform", {.content_width = "scale-to-fit", .scaling = "uniform", .width = "36pt", .height = "36pt"}, 36000, 18000},
      {"scale-up-to-fit, smaller box: s 0.5 raised to 1", {.content_width = "scale-up-to-fit", .width = "36pt", .height = "36pt"}, 72000, 36000},
      {"scale-down-to-fit, smaller box", {.content_width = "scale-down-to-fit", .width = "36pt", .height = "36pt"}, 36000, 18000},
      // Box 720 x 720 pt: sx 10, sy 20, s 10.
      {"scale-down-to-fit, larger box: s 10 lowered to 1", {.content_width = "scale-down-to-fit", .width = "720pt", .height = "720pt"}, 72000, 36000},
      {"scale-up-to-fit, larger box", {.content_width = "scale-up-to-fit", .width = "720pt", .height = "720pt"}, 720000, 360000},
      {"scale-to-fit, larger box", {.content_width = "scale-to-fit", .width = "720pt", .height = "720pt"}, 720000, 360000},
      // Box 36 x 720 pt: sx 0.5, sy 20.
      {"non-uniform up: fx 1, fy 20", {.content_width = "scale-up-to-fit", .scaling = "non-uniform", .width = "36pt", .height = "720pt"}, 72000, 720000},
      {"non-uniform down: fx 0.5, fy 1", {.content_width = "scale-down-to-fit", .scaling = "non-uniform", .width = "36pt", .height = "720pt"}, 36000, 36000},
      // The mode is the content width whatever it says: auto acts as scale-to-fit.
      {"auto with scale-down-to-fit height", {.content_width = "auto", .content_height = "scale-down-to-fit", .width = "720pt", .height = "720pt"}, 720000, 360000},
      {"scale-up-to-fit height alone", {.content_height = "scale-up-to-fit", .width = "720pt", .height = "720pt"}, 720000, 360000},
      // Box 144 x 9 pt: sx 2, sy 0.25.
      {"scale-to-fit height alone", {.content_height = "scale-to-fit", .width = "144pt", .height = "9pt"}, 18000, 9000},
      // Only a width: the height side is the image's own, sy 1.
      {"scale-to-fit, box width only", {.content_width = "scale-to-fit", .width = "36pt"}, 36000, 18000},
      {"scale-to-fit, percentage box counts as none", {.content_width = "scale-to-fit", .width = "50%", .height = "9pt"}, 18000, 9000},
      // sx -0.5, sy -1: the smaller is -1.
      {"scale-to-fit, negative box", {.content_width = "scale-to-fit", .width = "-36pt", .height = "-36pt"}, -72000, -36000},
      // Content lengths.
      {"content-height 2in", {.content_height = "2in"}, 72000, 144000},
      {"content-height 50%", {.content_height = "50%"}, 72000, 36000},
      {"content-width 12.5mm", {.content_width = "12.5mm"}, 35433, 36000},
      {"content-width 1cm and height 8px", {.content_width = "1cm", .content_height = "8px"}, 28346, 6000},
      {"content-width -2pt", {.content_width = "-2pt"}, -2000, 36000},
      {"content-width 10 pt", {.content_width = "10 pt"}, 72000, 36000},
      {"content-width auto", {.content_width = "auto", .content_height = "auto"}, 72000, 36000},
      {"content-width 1e20pt saturates", {.content_width = "1e20pt"}, 2147483647, 36000},
      {"content-width with the box", {.content_width = "100pt", .width = "10pt", .height = "10pt"}, 100000, 36000},
  };
  // Every case must give an Image at 0,0 of its parent. The case name tags any failure.
  for (const Case& c : cases) {
    Laid out = lay_out(c.g);
    EXPECT_EQ(out.area().kind, AreaKind::Image) << c.name;
    EXPECT_EQ(out.area().width, c.width) << c.name;
    EXPECT_EQ(out.area().height, c.height) << c.name;
    EXPECT_EQ(out.area().x, 0) << c.name;
    EXPECT_EQ(out.area().y, 0) << c.name;
  }
}

// The content text is tried first with parse_length_with_unit. Only when that fails does the
// property's Length of 12000 take over.
TEST(GraphicSize, ContentTextFallsBackToThePropertyLength) {
  // "12PT" is not one of the unit endings here, while the property reader took it as a length.
  model::PropertyList props;
  props.set(PropertyId::ContentWidth, model::Length{12000});
  AreaTree areas;
  const AreaId parent = areas.add_fresh(AreaKind::Block, 0, 0, 0, 0);
  auto id = layout_external_graphic(kPicture, std::string("12PT"), std::nullopt, std::nullopt,
                                    &props, areas, parent);
  ASSERT_TRUE(id);
  EXPECT_EQ(areas.areas[*id].width, 12000);
  // Without a property list: the attribute texts alone.
  id = layout_external_graphic(kPicture, std::string("12PT"), std::string("3pt"), std::nullopt,
                               nullptr, areas, parent);
  ASSERT_TRUE(id);
  EXPECT_EQ(areas.areas[*id].width, 72000);
  EXPECT_EQ(areas.areas[*id].height, 3000);
}

// Results are millipoints rounded to nearest with halves away from zero, so 0.0005pt gives 1 and
// -0.0005pt gives -1. They saturate at the 32-bit limits: 1e20pt gives 2147483647, and 1e400pt,
// which overflows, gives the same. "infpt" and "nanpt" are rejected. Units are lower-case only.
// Any space, a bare number or an em unit gives no length.
TEST(GraphicSize, ParseLengthWithUnit) {
  struct Case { const char* text; std::optional<std::int32_t> mp; };
  const Case cases[] = {
      {"12.5mm", 35433}, {"2in", 144000}, {"1cm", 28346}, {"96px", 72000}, {"-2pt", -2000},
      {"+3pt", 3000}, {".5pt", 500}, {"1e3pt", 1000000}, {"0.0005pt", 1}, {"-0.0005pt", -1},
      {"1e20pt", 2147483647}, {"-1e20pt", -2147483647 - 1},
      {"10 pt", std::nullopt}, {"12PT", std::nullopt}, {"12Pt", std::nullopt}, {"pt", std::nullopt},
      {"p", std::nullopt}, {"", std::nullopt}, {"12", std::nullopt}, {"12em", std::nullopt},
      {" 12pt", std::nullopt}, {"infpt", std::nullopt}, {"nanpt", std::nullopt},
      {"1e400pt", 2147483647}, {"--1pt", std::nullopt}, {"1.2.3pt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_length_with_unit(c.text), c.mp) << c.text;
}

// White space is trimmed, including Unicode spaces. A closed url( ) wrapper is removed and quote
// characters of either kind are stripped from both ends. An unclosed url( stays literal, and
// percent escapes and schemes pass through untouched.
TEST(GraphicPath, SrcForms) {
  struct Case { const char* src; const char* path; };
  const Case cases[] = {
      {"url('images/a.png')", "images/a.png"},
      {"  \"a.png\"  ", "a.png"},
      {"url(a.png", "url(a.png"},
      {" url( \"b c.png\" ) ", "b c.png"},
      {"url(x)", "x"},
      {"'\"'a.png\"'", "a.png"},
      {"url()", ""},       // longer than 4 bytes: emptied
      {"url(", "url("},
      {"\u3000a.png\u00A0", "a.png"},  // Unicode white space
      {"a%20b.png", "a%20b.png"},       // no decoding
      {"file:a.png", "file:a.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(graphic_path(c.src), c.path) << c.src;
}

// A relative src resolves against the process working directory. The old directory is restored
// before any assertion can return early, so a failure cannot leave the test run in the fixtures
// directory.
TEST(GraphicFile, RelativePathsFromTheWorkingDirectory) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(TOLVAR_FIXTURES_DIR), 0);
  Laid out = lay_out({.src = "url('images/graphic-96x48.qoi')"});
  Laid quoted = lay_out({.src = " \"images/graphic-96x48.qoi\" "});
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(out.area().kind, AreaKind::Image);
  EXPECT_EQ(out.area().width, 72000);
  EXPECT_EQ(quoted.area().height, 36000);
}

// 12 pixels x 750 gives 9000 and 8 x 750 gives 6000, the same 0.75pt a pixel as the QOI picture.
TEST(GraphicFile, LibraryFormatsGiveTheirPixelSize) {
  // 12 x 8 pixels each; a GIF is sized here although the writers cannot show it.
  for (const char* name : {"rgb8.png", "progressive.jpg", "still.gif"}) {
    Laid out = lay_out({.src = kImages + name});
    EXPECT_EQ(out.area().kind, AreaKind::Image) << name;
    EXPECT_EQ(out.area().width, 9000) << name;
    EXPECT_EQ(out.area().height, 6000) << name;
  }
}

TEST(GraphicFile, ReadFileIsHeldUnchanged) {
  Laid out = lay_out({});
  ASSERT_NE(out.area().content.as_image(), nullptr);
  // The area holds the file's bytes exactly as read, not decoded pixels.
  EXPECT_EQ(*out.area().content.as_image(), file_bytes(kPicture));
}

// Files that cannot be read give an empty Block, files that cannot be decoded an Image holding
// their bytes; both are sized from the 50 mm square.
TEST(GraphicFile, UnreadableAndUndecodableFiles) {
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  std::vector<std::uint8_t> truncated = file_bytes(kPicture);
  // Cutting three bytes keeps the header readable but leaves the file undecodable.
  truncated.resize(truncated.size() - 3);
  std::vector<std::uint8_t> png = file_bytes(kImages + "rgb8.png");
  png.resize(png.size() * 2 / 3);
  std::vector<std::uint8_t> huge = file_bytes(kPicture);
  // Bytes 4 to 7 and 8 to 11 become the big-endian value 0x000186A0, 100000, for both header
  // sides.
  for (int i : {4, 8}) {  // 100000 x 100000
    huge[i] = 0; huge[i + 1] = 0x01; huge[i + 2] = 0x86; huge[i + 3] = 0xA0;
  }
  const TempFile text_file("graphic-text.txt", text), cut("graphic-cut.qoi", truncated),
      big("graphic-huge.qoi", huge), cut_png("graphic-cut.png", png), empty("graphic-empty.png", {});
  // A FIFO left from an earlier run is unlinked first so mkfifo can succeed. The case expects an
  // empty Block, so opening it must not wait for a writer.
  const std::string fifo = ::testing::TempDir() + "graphic-fifo";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* name;
    Graphic g;
    AreaKind kind;
    std::int32_t width, height;
    std::optional<std::vector<std::uint8_t>> bytes;  // none: no content
  };
  const std::int32_t F = kFallbackImageSize;
  // Unreadable sources keep the content sizes they are given. scale-to-fit into a 36 x 72pt box
  // scales the fallback square by the smaller ratio, so both sides become 36000. A NUL anywhere in
  // src counts as unreadable. A text file is kept as an Image whose only size change is the
  // explicit 1in height, 72000.
  const Case cases[] = {
      {"missing file", {.src = kImages + "no-such-file.png"}, AreaKind::Block, F, F, std::nullopt},
      {"missing file, content-width", {.src = kImages + "missing.png", .content_width = "100pt"}, AreaKind::Block, 100000, F, std::nullopt},
      {"missing file, scale-to-fit 36pt", {.src = kImages + "missing.png", .content_width = "scale-to-fit", .width = "36pt", .height = "72pt"}, AreaKind::Block, 36000, 36000, std::nullopt},
      {"directory", {.src = kImages}, AreaKind::Block, F, F, std::nullopt},
      {"FIFO without a writer", {.src = fifo}, AreaKind::Block, F, F, std::nullopt},
      {"device", {.src = "/dev/zero"}, AreaKind::Block, F, F, std::nullopt},
      {"NUL in src", {.src = kPicture + std::string(1, '\0') + "x"}, AreaKind::Block, F, F, std::nullopt},
      {"NUL ending src", {.src = kPicture + std::string(1, '\0')}, AreaKind::Block, F, F, std::nullopt},
      {"text file", {.src = text_file.path}, AreaKind::Image, F, F, text},
      {"text file, content-height", {.src = text_file.path, .content_height = "1in"}, AreaKind::Image, F, 72000, text},
      {"truncated image", {.src = cut.path}, AreaKind::Image, F, F, truncated},
      {"truncated PNG", {.src = cut_png.path}, AreaKind::Image, F, F, png},
      {"header beyond the limit", {.src = big.path}, AreaKind::Image, F, F, huge},
      {"empty file", {.src = empty.path}, AreaKind::Image, F, F, std::vector<std::uint8_t>{}},
  };
  for (const Case& c : cases) {
    Laid out = lay_out(c.g);
    EXPECT_EQ(out.area().kind, c.kind) << c.name;
    EXPECT_EQ(out.area().width, c.width) << c.name;
    EXPECT_EQ(out.area().height, c.height) << c.name;
    // A case with bytes must hold exactly those bytes. One without must hold no content at all.
    if (c.bytes) {
      ASSERT_NE(out.area().content.as_image(), nullptr) << c.name;
      EXPECT_EQ(*out.area().content.as_image(), *c.bytes) << c.name;
    } else {
      EXPECT_TRUE(out.area().content.is_none()) << c.name;
    }
  }
  ::unlink(fifo.c_str());
}

// A good file still fails when the parent id is not in the arena, and the error names that id.
TEST(GraphicLayout, OnlyLinkingFails) {
  AreaTree areas;
  auto r = layout_external_graphic(kPicture, std::nullopt, std::nullopt, std::nullopt, nullptr,
                                   areas, 5);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Parent area 5 does not exist");
}

using namespace testing;

// An ExternalGraphic node whose fields carry src and three empty members.
N graphic(std::string src, Props props = {}) {
  N n = el(FoNodeKind::ExternalGraphic, std::move(props));
  n.fields = model::Box<model::ExternalGraphicFields>(model::ExternalGraphicFields{std::move(src), {}, {}, {}});
  return n;
}

TEST(GraphicLayout, PlacedInAFlowAndNothingUnderRoot) {
  // In a flow the graphic goes below the block before it, and the next block below the graphic.
  AreaTree t = run(one_page({block(), graphic(kPicture), block()}));
  // On the default page the graphic sits at y 12000 under the first block, and the last block
  // starts at 12000 + 36000 = 48000.
  EXPECT_EQ(dump_pages(t),
            "Page 0 0 595276 841890\n"
            "  RegionBody 0 0 595276 841890\n"
            "    Block 0 0 595276 12000\n"
            "    Image 0 12000 72000 36000\n"
            "    Block 0 48000 595276 12000\n");
  // Directly under the root there is no parent area: no area at all.
  AreaTree none = run(root({graphic(kPicture), graphic(kImages + "missing.png")}));
  EXPECT_TRUE(none.areas.empty());
}

}  // namespace
}  // namespace tolvar::layout
