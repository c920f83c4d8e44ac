// Exact bytes of the content-stream operators.
#include "render/pdf/operators.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>

namespace tolvar::render::pdf {
namespace {

using Op = std::function<void(std::string&)>;

// Puts a marker byte first and strips it afterwards. An operator that replaced or cleared the
// buffer instead of appending would lose the marker and fail the comparison.
std::string run(const Op& op) {
  std::string out = "<";  // something before: operators append
  op(out);
  return out.substr(1);
}

constexpr Color kBlack = Color::black();
constexpr Color kRed{255, 0, 0, 255};
// kNone means an absent letter or word spacing.
constexpr std::optional<std::int32_t> kNone;

TEST(Operators, Bytes) {
  struct Case { const char* name; Op op; std::string want; };
  // Values are thousandths of a point. Geometry prints with three decimals (72000 gives 72.000),
  // text positions and font sizes drop trailing zeros (729890 gives 729.89, 10500 gives 10.5), and
  // spacings use four decimals (500 gives 0.5000 Tc); a spacing of zero writes nothing, like an
  // absent one. Colour channels are divided by 255, so 128 gives 0.502. Rounded corners put
  // control points about 0.5523 of the radius from the corner, so radius 10 gives 95.523. A radius
  // above half the height is cut to it, so 40 becomes 25.
  const Case cases[] = {
      {"clip", [](auto& o) { push_clip_rect(o, 72000, 700000, 100000, 20000); },
       "q\n72.000 700.000 100.000 20.000 re W n\n"},
      {"pop clip", [](auto& o) { pop_clip(o); }, "Q\n"},
      {"image", [](auto& o) { draw_image(o, 0, 72000, 600000, 144000, 72000); },
       "q\n144.000 0 0 72.000 72.000 600.000 cm\n/Im0 Do\nQ\n"},
      {"image 12, negative", [](auto& o) { draw_image(o, 12, -500, 0, 1, -1); },
       "q\n0.001 0 0 -0.001 -0.500 0.000 cm\n/Im12 Do\nQ\n"},
      {"text", [](auto& o) { write_base14_text(o, "Hello", 72000, 729890, 12000, kNone, kNone); },
       "BT\n/F1 12 Tf\n72 729.89 Td\n(Hello) Tj\nET\n"},
      {"text with letter spacing",
       [](auto& o) { write_base14_text(o, "Hi", 72000, 757890, 12000, 500, kNone); },
       "BT\n/F1 12 Tf\n0.5000 Tc\n72 757.89 Td\n(Hi) Tj\nET\n"},
      {"zero spacing writes nothing",
       [](auto& o) { write_base14_text(o, "x", 0, 0, 10500, 0, 0); },
       "BT\n/F1 10.5 Tf\n0 0 Td\n(x) Tj\nET\n"},
      {"both spacings, one millipoint",
       [](auto& o) { write_base14_text(o, "x", -1500, 0, 12000, 1, -2500); },
       "BT\n/F1 12 Tf\n0.0010 Tc\n-2.5000 Tw\n-1.5 0 Td\n(x) Tj\nET\n"},
      {"escaping", [](auto& o) { write_base14_text(o, "a(b)\\c\r\n", 0, 0, 12000, kNone, kNone); },
       "BT\n/F1 12 Tf\n0 0 Td\n(a\\(b\\)\\\\c\\r\\n) Tj\nET\n"},
      {"cid text",
       [](auto& o) { write_cid_text(o, 2, "A\xE2\x82\xAC", 72000, 700000, 12000, 500, kNone); },
       "BT\n/F2 12 Tf\n0.5000 Tc\n72 700 Td\n<004120AC> Tj\nET\n"},
      {"cid text above U+FFFF and empty",
       [](auto& o) {
         // Code points above U+FFFF go out as a surrogate pair, here D83DDE00, and font index 3
         // selects /F3.
         write_cid_text(o, 3, "\xF0\x9F\x98\x80", 0, 0, 9000, kNone, kNone);
         // Empty text still gives a complete text block with an empty hex string.
         write_cid_text(o, 3, "", 0, 0, 9000, kNone, kNone);
       },
       "BT\n/F3 9 Tf\n0 0 Td\n<D83DDE00> Tj\nET\nBT\n/F3 9 Tf\n0 0 Td\n<> Tj\nET\n"},
      {"cid text, invalid UTF-8", [](auto& o) { write_cid_text(o, 2, "\xFF", 0, 0, 1000, kNone, kNone); },
       "BT\n/F2 1 Tf\n0 0 Td\n<FFFD> Tj\nET\n"},
      {"stroke colour", [](auto& o) { set_stroke_color(o, kRed); }, "1.000 0.000 0.000 RG\n"},
      {"fill colour, alpha ignored", [](auto& o) { set_fill_color(o, Color{128, 64, 1, 0}); },
       "0.502 0.251 0.004 rg\n"},
      {"line width", [](auto& o) { set_line_width(o, 500); }, "0.500 w\n"},
      {"dash 6 3", [](auto& o) { const double d[] = {6, 3}; set_dash(o, d); },
       "[6.000 3.000] 0.000 d\n"},
      {"no dash", [](auto& o) { set_dash(o, {}); }, "[] 0.000 d\n"},
      {"dash tie to even", [](auto& o) { const double d[] = {0.0625}; set_dash(o, d); },
       "[0.062] 0.000 d\n"},
      {"border dash dashed", [](auto& o) { set_border_dash(o, BorderStyle::Dashed); },
       "[6.000 3.000] 0.000 d\n"},
      {"border dash dotted", [](auto& o) { set_border_dash(o, BorderStyle::Dotted); },
       "[1.000 2.000] 0.000 d\n"},
      {"border dash double", [](auto& o) { set_border_dash(o, BorderStyle::Double); },
       "[] 0.000 d\n"},
      {"line", [](auto& o) { stroke_line(o, 10000, 60000, 40000, 60000); },
       "10.000 60.000 m 40.000 60.000 l S\n"},
      {"rectangle", [](auto& o) { fill_rect(o, 0, 0, 595276, 841890, std::nullopt); },
       "0.000 0.000 595.276 841.890 re f\n"},
      {"rectangle with zero radii is a four-line path",
       [](auto& o) { fill_rect(o, 0, 0, 10000, 5000, Radii{0, 0, 0, 0}); },
       "0.000 0.000 m 10.000 0.000 l 10.000 5.000 l 0.000 5.000 l 0.000 0.000 l f\n"},
      {"rounded rectangle",
       [](auto& o) { rounded_rect_path(o, 0, 0, 100000, 50000, Radii{10000, 10000, 10000, 10000},
                                       PathPaint::Fill); },
       "10.000 0.000 m 90.000 0.000 l 95.523 0.000 100.000 4.477 100.000 10.000 c "
       "100.000 40.000 l 100.000 45.523 95.523 50.000 90.000 50.000 c "
       "10.000 50.000 l 4.477 50.000 0.000 45.523 0.000 40.000 c "
       "0.000 10.000 l 0.000 4.477 4.477 0.000 10.000 0.000 c f\n"},
      {"radii clamped to half the height, one corner only",
       [](auto& o) { rounded_rect_path(o, 0, 0, 100000, 50000, Radii{0, 0, 40000, 0},
                                       PathPaint::Stroke); },
       "0.000 0.000 m 75.000 0.000 l 88.807 0.000 100.000 11.193 100.000 25.000 c "
       "100.000 50.000 l 0.000 50.000 l 0.000 0.000 l S\n"},
      {"negative radius moves the ends out",
       [](auto& o) { rounded_rect_path(o, 0, 0, 1000, 1000, Radii{-1, 0, 0, 0}, PathPaint::Fill); },
       "0.000 0.000 m 1.000 0.000 l 1.000 1.000 l -0.001 1.000 l 0.000 0.000 l f\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.op), c.want) << c.name;
}

// append_win_ansi gives each code point its Windows-1252 byte. Latin-1 characters keep their
// value, the euro sign and curly quotes take slots from 0x80 to 0x9F, and anything without a byte
// becomes one '?'. U+0080 to U+009F have no glyph in that encoding, so they also become '?', while
// tab and DEL pass through. An incomplete UTF-8 sequence becomes a single '?'.
TEST(Operators, TextIsWrittenInWindows1252) {
  struct Case { const char* utf8; std::string bytes; };
  const Case cases[] = {
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},                   // été
      {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e"},         // Grüße
      {"\xE2\x82\xAC", "\x80"},                            // €
      {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 \xC5\x92\xC5\xB8\xE2\x84\xA2",
       "\x93q\x94 \x97 \x8C\x9F\x99"},
      {"\xE4\xB8\xAD", "?"},                               // 中
      {"\xC2\x80\xC2\x9F", "??"},                          // C1 controls have no glyph
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                    // Latin-1 stays
      {"a\tb\x7F", "a\tb\x7F"},                            // controls keep their bytes
      {"\xF0\x9F\x98\x80", "?"},
      {"x\xC3", "x?"},                                     // invalid UTF-8
      {"\xE2\x82", "?"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_win_ansi(out, c.utf8);
    EXPECT_EQ(out, c.bytes) << c.utf8;
  }
  std::string text;
  // Conversion comes before escaping: the newline and the parentheses become PDF string escapes,
  // while é and € become the single bytes E9 and 80.
  write_base14_text(text, "caf\xC3\xA9\n(\xE2\x82\xAC)", 0, 0, 12000, kNone, kNone);
  EXPECT_EQ(text, "BT\n/F1 12 Tf\n0 0 Td\n(caf\xE9\\n\\(\x80\\)) Tj\nET\n");
}

// text_spacing_ops writes character spacing before word spacing and skips any value that is absent
// or zero. has_text_spacing is true only when one of them would be written.
TEST(Operators, SpacingOps) {
  EXPECT_EQ(text_spacing_ops(kNone, kNone), "");
  EXPECT_EQ(text_spacing_ops(0, 0), "");
  EXPECT_EQ(text_spacing_ops(kNone, 1500), "1.5000 Tw\n");
  EXPECT_EQ(text_spacing_ops(-1, 1), "-0.0010 Tc\n0.0010 Tw\n");
  EXPECT_FALSE(has_text_spacing(0, kNone));
  EXPECT_TRUE(has_text_spacing(kNone, -1));
}

// Gives all four sides the same width, colour and style. The Borders test shows indexes 0 to 3 as
// top, right, bottom and left.
BorderSides sides(std::int32_t width, Color color, BorderStyle style) {
  BorderSides s;
  s.widths.fill(width);
  s.colors.fill(color);
  s.styles.fill(style);
  return s;
}

// The box starts at (10, 20) and measures 30 by 40, so the top edge runs at y = 60 and the right
// edge at x = 40. Each drawn side sets colour, width and dash, strokes one line and then resets
// the dash to solid, so a dotted side does not carry into the next one.
TEST(Operators, Borders) {
  const std::string top = "0.000 0.000 0.000 RG\n1.000 w\n[] 0.000 d\n"
                          "10.000 60.000 m 40.000 60.000 l S\n[] 0.000 d\n";
  const std::string right = "0.000 0.000 0.000 RG\n1.000 w\n[] 0.000 d\n"
                            "40.000 20.000 m 40.000 60.000 l S\n[] 0.000 d\n";
  const std::string bottom = "0.000 0.000 0.000 RG\n1.000 w\n[] 0.000 d\n"
                             "10.000 20.000 m 40.000 20.000 l S\n[] 0.000 d\n";
  const std::string left = "0.000 0.000 0.000 RG\n1.000 w\n[] 0.000 d\n"
                           "10.000 20.000 m 10.000 60.000 l S\n[] 0.000 d\n";
  auto borders = [](const BorderSides& s, std::optional<Radii> r) {
    std::string out;
    write_borders(out, 10000, 20000, 30000, 40000, s, r);
    return out;
  };
  const BorderSides solid = sides(1000, kBlack, BorderStyle::Solid);
  EXPECT_EQ(borders(solid, std::nullopt), top + right + bottom + left);

  // A side is skipped when its width is zero or its style is Hidden or None, so only the dotted
  // top is drawn.
  BorderSides mixed = solid;
  mixed.widths[1] = 0;                         // no right side
  mixed.styles[2] = BorderStyle::Hidden;       // no bottom side
  mixed.styles[3] = BorderStyle::None;         // no left side
  mixed.styles[0] = BorderStyle::Dotted;
  EXPECT_EQ(borders(mixed, std::nullopt),
            "0.000 0.000 0.000 RG\n1.000 w\n[1.000 2.000] 0.000 d\n"
            "10.000 60.000 m 40.000 60.000 l S\n[] 0.000 d\n");

  // Alike sides with radii: one rounded outline.
  EXPECT_EQ(borders(sides(2000, kRed, BorderStyle::Dashed), Radii{0, 0, 0, 0}),
            "1.000 0.000 0.000 RG\n2.000 w\n[6.000 3.000] 0.000 d\n"
            "10.000 20.000 m 40.000 20.000 l 40.000 60.000 l 10.000 60.000 l 10.000 20.000 l S\n"
            "[] 0.000 d\n");
  // With radii, sides that cannot be drawn produce no output at all, not even colour or width
  // operators.
  EXPECT_EQ(borders(sides(2000, kRed, BorderStyle::None), Radii{5000, 5000, 5000, 5000}), "");
  EXPECT_EQ(borders(sides(2000, kRed, BorderStyle::Hidden), Radii{5000, 5000, 5000, 5000}), "");
  EXPECT_EQ(borders(sides(0, kRed, BorderStyle::Solid), Radii{5000, 5000, 5000, 5000}), "");
  // One colour differs (in alpha only): straight sides, radii unused.
  BorderSides other = solid;
  // Alpha counts when the sides are compared, even though colour operators do not write it.
  other.colors[2] = Color{0, 0, 0, 254};
  EXPECT_EQ(borders(other, Radii{5000, 5000, 5000, 5000}), top + right + bottom + left);
}

// The German locale uses a decimal comma, so output that followed the process locale would show
// commas; the numbers must still use dots. Coordinates add in 32-bit integers and wrap, so x =
// kMax plus a width of 1 gives kMin, which prints as 2147483.647 followed by -2147483.648.
TEST(Operators, ExtremeGeometryWrapsAndNeverDependsOnTheLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/install-deps";
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  std::string out;
  write_borders(out, kMax, kMax, 1, 1, sides(1, kBlack, BorderStyle::Solid), std::nullopt);
  EXPECT_NE(out.find("2147483.647 -2147483.648 m -2147483.648 -2147483.648 l S\n"), std::string::npos)
      << out;
  out.clear();
  fill_rect(out, kMin, 0, 500, 0, std::nullopt);
  EXPECT_EQ(out, "-2147483.648 0.000 0.500 0.000 re f\n");
  // Restores the C locale so that later tests in the same process format numbers as usual.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace tolvar::render::pdf
