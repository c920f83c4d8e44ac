/*
 * Runs the shorthand expanders through attribute parsing and compares the explicit values each one
 * stores, as printed by dump in id order. Each Case names one attribute and its value, and check
 * parses that attribute alone into a fresh list. Expected strings therefore follow property id
 * order, not the order the words are written. A few tests call the expanders directly through
 * staged_list, to reach inputs that attribute text does not produce, such as an empty List, an
 * Enum style or the numeric weight words.
 */
#include "model/properties/shorthand.hpp"

#include <gtest/gtest.h>

#include <string>

#include "attribute_helpers.hpp"

namespace tolvar::model {
namespace {

using testing::Attribute;
using testing::dump;
using testing::dump_attributes;

struct Case {
  std::string name;
  std::string value;
  std::string expected;
};

// Parses each case as a single attribute; the failure message echoes it as name="value" so the
// failing row can be found.
template <size_t N>
void check(const Case (&cases)[N]) {
  for (const auto& c : cases)
    EXPECT_EQ(dump_attributes({{c.name, c.value}}), c.expected) << c.name << "=\"" << c.value
                                                                << '"';
}

const std::string L1 = "Length(Length(1pt))", L2 = "Length(Length(2pt))",
                  L3 = "Length(Length(3pt))", L4 = "Length(Length(4pt))";

// Values are listed in id order: bottom (148), left, right, top (151).
std::string margins(const std::string& top, const std::string& right, const std::string& bottom,
                    const std::string& left) {
  // Arguments follow the order the shorthand words apply (top, right, bottom, left), but the text
  // is sorted by id: margins(L1, L2, L1, L2) reads bottom=1pt, left=2pt, right=2pt, top=1pt.
  return "margin-bottom=" + bottom + "; margin-left=" + left + "; margin-right=" + right +
         "; margin-top=" + top;
}

TEST(Shorthand, FourSides) {
  // One word sets all sides; two give top/bottom then right/left; three give top, right/left,
  // bottom; four go clockwise from top. With five words every side takes the first word. A "none"
  // word is stored as None, while a keyword such as "solid" stays a String.
  const Case cases[] = {
      {"margin", "1pt", margins(L1, L1, L1, L1)},
      {"margin", "1pt 2pt", margins(L1, L2, L1, L2)},
      {"margin", "1pt 2pt 3pt", margins(L1, L2, L3, L2)},
      {"margin", "1pt 2pt 3pt 4pt", margins(L1, L2, L3, L4)},
      {"margin", "1pt 2pt 3pt 4pt 5pt", margins(L1, L1, L1, L1)},
      {"margin", "auto", margins("Auto", "Auto", "Auto", "Auto")},
      {"margin", "1pt\u20032pt", margins(L1, L2, L1, L2)},  // EM SPACE separates words
      {"padding", "1pt 2pt",
       "padding-bottom=" + L1 + "; padding-left=" + L2 + "; padding-right=" + L2 +
           "; padding-top=" + L1},
      {"border-width", "1pt 2pt 3pt 4pt",
       "border-bottom-width=" + L3 + "; border-left-width=" + L4 + "; border-right-width=" + L2 +
           "; border-top-width=" + L1},
      {"border-color", "red",
       "border-bottom-color=Color(Color(#FF0000)); border-left-color=Color(Color(#FF0000)); "
       "border-right-color=Color(Color(#FF0000)); border-top-color=Color(Color(#FF0000))"},
      {"border-style", "solid none",
       "border-bottom-style=String(\"solid\"); border-left-style=None; "
       "border-right-style=None; border-top-style=String(\"solid\")"},
  };
  check(cases);
  // The shorthand itself is never stored.
  PropertyList list = testing::read_attributes({{"margin", "1pt"}});
  EXPECT_EQ(list.explicit_value(PropertyId::Margin), nullptr);
  // An empty List sets nothing.
  list = testing::staged_list([](StagedValues& out) {
    // Called directly because attribute text never yields an empty List; the call must still
    // report success, as staged_list requires.
    return expand_four_sides(out, PropertyValue::List{}, PropertyId::MarginTop,
                             PropertyId::MarginRight, PropertyId::MarginBottom,
                             PropertyId::MarginLeft);
  });
  EXPECT_TRUE(list.empty());
}

TEST(Shorthand, BorderSides) {
  const std::string red = "Color(Color(#FF0000))";
  // Each word is sorted by kind: a Length becomes the width, a String becomes the style and a
  // Color becomes the color. "none" and "0" instead set all three parts. When two words share a
  // kind the later one wins, so "1pt 2pt" leaves a width of 2pt. "border" applies the result to
  // all four sides.
  const Case cases[] = {
      {"border-top", "dashed", "border-top-style=String(\"dashed\")"},
      {"border-top", "2pt", "border-top-width=" + L2},
      {"border-top", "none", "border-top-color=None; border-top-style=None; border-top-width=None"},
      {"border-left", "1pt solid red",
       "border-left-color=" + red + "; border-left-style=String(\"solid\"); border-left-width=" +
           L1},
      {"border-right", "1pt 50% dotted 2pt",  // a Percentage item is ignored; later items win
       "border-right-style=String(\"dotted\"); border-right-width=" + L2},
      {"border-bottom", "0",
       "border-bottom-color=Integer(0); border-bottom-style=Integer(0); "
       "border-bottom-width=Integer(0)"},
      {"border", "1pt 2pt",
       "border-bottom-width=" + L2 + "; border-left-width=" + L2 + "; border-right-width=" + L2 +
           "; border-top-width=" + L2},
      {"border", "1pt solid red",
       "border-bottom-color=" + red + "; border-bottom-style=String(\"solid\"); "
       "border-bottom-width=" + L1 + "; border-left-color=" + red +
           "; border-left-style=String(\"solid\"); border-left-width=" + L1 +
           "; border-right-color=" + red + "; border-right-style=String(\"solid\"); "
           "border-right-width=" + L1 + "; border-top-color=" + red +
           "; border-top-style=String(\"solid\"); border-top-width=" + L1},
  };
  check(cases);

  // An Enum is a style, as a String is.
  const PropertyList list = testing::staged_list([](StagedValues& out) {
    return expand_border_side(out, PropertyValue::enumeration(7), PropertyId::BorderTopWidth,
                              PropertyId::BorderTopStyle, PropertyId::BorderTopColor);
  });
  EXPECT_EQ(dump(list), "border-top-style=Enum(7)");
}

// The style, variant and weight defaults that every successful font expansion below writes when
// the text does not name them.
const std::string kNormal3 =
    "font-style=String(\"normal\"); font-variant=String(\"normal\"); "
    "font-weight=String(\"normal\")";

TEST(Shorthand, Font) {
  // A size word is required: with none (bold italic, auto, empty) nothing is stored, and a lone
  // Length is not enough either, though size/line-height alone is. Pixels convert at 0.75pt, so
  // 10px gives 7.5pt and 12px gives 9pt. After the slash, em becomes a percentage (1.5em gives
  // 150%), a bare number stays a Number, px converts, and mm or a second slash drops the
  // line-height. The family text after the size is split at commas, keeping quotes and dropping
  // empty items.
  const Case cases[] = {
      {"font", "bold 12pt/14pt Helvetica",
       "font-family=String(\"Helvetica\"); font-size=Length(Length(12pt)); "
       "font-style=String(\"normal\"); font-variant=String(\"normal\"); "
       "font-weight=String(\"bold\"); line-height=Length(Length(14pt))"},
      {"font", "italic small-caps bold 10px Times New Roman, serif",
       "font-family=List([String(\"Times New Roman\"), String(\"serif\")]); "
       "font-size=Length(Length(7.5pt)); font-style=String(\"italic\"); "
       "font-variant=String(\"small-caps\"); font-weight=String(\"bold\")"},
      {"font", "bold italic", ""},
      {"font", "12pt", ""},  // one Length word: not text
      {"font", "12pt/14pt",
       "font-size=Length(Length(12pt)); " + kNormal3 + "; line-height=Length(Length(14pt))"},
      {"font", "normal normal 12pt serif",
       "font-family=String(\"12pt serif\"); " + kNormal3},
      {"font", "12px serif",
       "font-family=String(\"serif\"); font-size=Length(Length(9pt)); " + kNormal3},
      {"font", "10.5pt serif",
       "font-family=String(\"serif\"); font-size=Length(Length(10.5pt)); " + kNormal3},
      {"font", "150% serif", kNormal3},  // joined to " serif"
      {"font", "large serif",
       "font-family=String(\"serif\"); font-size=RelativeFontSize(Large); " + kNormal3},
      {"font", "12pt/1.5em serif",
       "font-family=String(\"serif\"); font-size=Length(Length(12pt)); " + kNormal3 +
           "; line-height=Percentage(Percentage(150%))"},
      {"font", "12pt/normal serif",
       "font-family=String(\"serif\"); font-size=Length(Length(12pt)); " + kNormal3 +
           "; line-height=String(\"normal\")"},
      {"font", "12pt/120% a",
       "font-family=String(\"a\"); font-size=Length(Length(12pt)); " + kNormal3 +
           "; line-height=Percentage(Percentage(120%))"},
      {"font", "x/1.2 a",
       "font-family=String(\"a\"); " + kNormal3 + "; line-height=Number(1.2)"},
      {"font", "x/2px a",
       "font-family=String(\"a\"); " + kNormal3 + "; line-height=Length(Length(1.5pt))"},
      {"font", "x/2mm a", "font-family=String(\"a\"); " + kNormal3},  // mm: no line-height
      {"font", "12pt/14pt/16pt a",
       "font-family=String(\"a\"); font-size=Length(Length(12pt)); " + kNormal3},
      {"font", "700 12pt serif",  // 700 is an Integer here, so it joins as an empty word
       "font-family=String(\"serif\"); font-size=Length(Length(12pt)); " + kNormal3},
      {"font", "12pt \"A B\", , c",
       "font-family=List([String(\"\\\"A B\\\"\"), String(\"c\")]); "
       "font-size=Length(Length(12pt)); " + kNormal3},
      {"font", "inherit",
       "font-family=Inherit; font-size=Inherit; font-style=Inherit; font-variant=Inherit; "
       "font-weight=Inherit; line-height=Inherit"},
      {"font", "initial",
       "font-family=String(\"serif\"); font-size=RelativeFontSize(Medium); " + kNormal3 +
           "; line-height=String(\"normal\")"},
      {"font", "auto", ""},
      {"font", "", ""},
  };
  check(cases);
}

// Calls expand_font directly on raw text: surrounding spaces are trimmed, blank text stores
// nothing, and 900 is taken as a weight word. 2cm converts to 2 × 72 / 2.54 ≈ 56.693pt.
TEST(Shorthand, ExpandFontText) {
  const std::pair<std::string, std::string> cases[] = {
      {"  ", ""},
      {" inherit ",
       "font-family=Inherit; font-size=Inherit; font-style=Inherit; font-variant=Inherit; "
       "font-weight=Inherit; line-height=Inherit"},
      {"900 oblique small-caps 2cm x",  // the words 100..900 reach here only by direct call
       "font-family=String(\"x\"); font-size=Length(Length(56.693pt)); "
       "font-style=String(\"oblique\"); font-variant=String(\"small-caps\"); "
       "font-weight=String(\"900\")"},
      {"bold bolder 1in",  // a second weight word is the size word
       "font-family=String(\"1in\"); font-style=String(\"normal\"); "
       "font-variant=String(\"normal\"); font-weight=String(\"bold\")"},
  };
  for (const auto& [text, expected] : cases) {
    const PropertyList list =
        testing::staged_list([&](StagedValues& out) { return expand_font(out, text); });
    EXPECT_EQ(dump(list), expected) << text;
  }
}

// A value comes back for the relative keywords, for percentages, for em (scaled by 100 into a
// percentage) and for absolute units: 1cm = 72 / 2.54 ≈ 28.346pt and 3px × 0.75 = 2.25pt. Keywords
// are case-sensitive. ex, an empty word or a non-numeric percentage gives no value, printed as
// "-".
TEST(Shorthand, FontSizeToken) {
  const std::pair<std::string, std::string> cases[] = {
      {"smaller", "RelativeFontSize(Smaller)"},
      {"x-large", "RelativeFontSize(XLarge)"},
      {"80%", "Percentage(Percentage(80%))"},
      {"2em", "Percentage(Percentage(200%))"},
      {"1in", "Length(Length(72pt))"},
      {"1cm", "Length(Length(28.346pt))"},
      {"3px", "Length(Length(2.25pt))"},
      {"", "-"},
      {"2ex", "-"},  // no ex here
      {"Large", "-"},
      {"x%", "-"},
  };
  for (const auto& [text, expected] : cases) {
    const auto v = parse_font_size_token(text);
    EXPECT_EQ(v ? v->to_string() : "-", expected) << text;
  }
}

TEST(Shorthand, Background) {
  // Words are assigned by kind: a color, a url(...) image, a repeat keyword, an attachment
  // keyword, and a position given as a keyword, Length or Percentage. With several positions the
  // last one wins, so "left top" keeps top. A gradient, a bare number, an unknown word or "none"
  // store nothing of their own.
  const Case cases[] = {
      {"background", "red url(a.png) no-repeat fixed top",
       "background-attachment=String(\"fixed\"); background-color=Color(Color(#FF0000)); "
       "background-image=String(\"url(a.png)\"); background-position=String(\"top\"); "
       "background-repeat=String(\"no-repeat\")"},
      {"background", "left top", "background-position=String(\"top\")"},
      {"background", "10pt", "background-position=Length(Length(10pt))"},
      {"background", "50%", "background-position=Percentage(Percentage(50%))"},
      {"background", "repeat-y local", "background-attachment=String(\"local\"); "
                                       "background-repeat=String(\"repeat-y\")"},
      {"background", "linear-gradient(red,blue)", ""},
      {"background", "url(x) 3 foo", "background-image=String(\"url(x)\")"},
      {"background", "none", ""},
  };
  check(cases);
  // Both predicates accept only exact lowercase keywords.
  for (const auto* s : {"repeat", "repeat-x", "space", "round"}) EXPECT_TRUE(is_background_repeat(s));
  EXPECT_FALSE(is_background_repeat("Repeat"));
  for (const auto* s : {"top", "left", "right", "bottom", "center"})
    EXPECT_TRUE(is_background_position(s));
  EXPECT_FALSE(is_background_position("middle"));
}

}  // namespace
}  // namespace tolvar::model
