/*
 * Tests the property value parser on raw text through parse_value, on element attributes through
 * parse_property and parse_properties, and the fast paths these take. Every parsed value is
 * compared through to_string, so expected strings spell out the variant and its content, such as
 * Length(Length(10pt)). Each fast path is held to a general reading: parse_common_value must match
 * parse_value_general wherever it answers, attribute word splitting must match splitting at
 * Unicode White_Space, and readings that parse_properties keeps in a PropertyReading must match
 * reading each attribute afresh. A last test puts a time bound on very long values.
 */
#include "model/properties/value_parser.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "base/unicode.hpp"

#include "attribute_helpers.hpp"

namespace tolvar::model {
namespace {

using testing::Attribute;
using testing::dump_attributes;

// One parse_value input and the to_string it must give.
struct Case {
  std::string input;
  std::string expected;
};

// Runs of zeros for the over-long number texts in NumberGrammar.
std::string zeros(size_t n) { return std::string(n, '0'); }

// parse_value on text as given (attribute values reach it trimmed, words unsplittable).
TEST(ParseValue, NumberGrammar) {
  // Text that fits a 32-bit signed integer becomes Integer, signs and leading zeros included, so
  // -2147483648 stays Integer while 2147483648 becomes Number. A decimal point or exponent gives
  // Number, nan and inf are read in any case with -NaN giving plain NaN, and out-of-range
  // exponents saturate to inf or 0.0. A leading blank, hex, an unfinished exponent or a lone sign
  // leaves String.
  const Case cases[] = {
      {"12", "Integer(12)"},
      {"+7", "Integer(7)"},
      {"-0", "Integer(0)"},
      {"00012", "Integer(12)"},
      {"-2147483648", "Integer(-2147483648)"},
      {"2147483648", "Number(2147483648.0)"},  // beyond the integer range
      {"99999999999", "Number(99999999999.0)"},
      {"2.5", "Number(2.5)"},
      {"1.", "Number(1.0)"},
      {".5", "Number(0.5)"},
      {"-0.0", "Number(-0.0)"},
      {"1e3", "Number(1000.0)"},
      {"1e20", "Number(1e20)"},
      {"1e16", "Number(1e16)"},
      {"1e15", "Number(1000000000000000.0)"},
      {"1e-4", "Number(0.0001)"},
      {"1.5e-5", "Number(1.5e-5)"},
      {"nan", "Number(NaN)"},
      {"-NaN", "Number(NaN)"},
      {"INFINITY", "Number(inf)"},
      {"-Inf", "Number(-inf)"},
      {"1e400", "Number(inf)"},
      {"1e-400", "Number(0.0)"},
      {"0." + zeros(400) + "1e5", "Number(0.0)"},  // underflow decided by the digits, not the sign
      {"1" + zeros(400) + "e-5", "Number(inf)"},
      {"-", "String(\"-\")"},
      {"+", "String(\"+\")"},
      {"+-7", "String(\"+-7\")"},
      {" 1", "String(\" 1\")"},
      {"0x10", "String(\"0x10\")"},
      {"nan(1)", "String(\"nan(1)\")"},
      {"1e", "String(\"1e\")"},
      {"1e+", "String(\"1e+\")"},
      {".", "String(\".\")"},
      {"\u0661", "String(\"\u0661\")"},  // a non-ASCII digit is no number text
      {"", "String(\"\")"},
  };
  // to_string prints a Number in full up to 1e15 and in exponent form from 1e16, and keeps a
  // fractional part such as 1000.0; 1.5e-5 is printed in exponent form as well.
  for (const auto& c : cases) EXPECT_EQ(parse_value(c.input).to_string(), c.expected) << c.input;
}

// Lengths are converted to points: 1.5px is 1.125pt, 1in is 72pt, 2ex is 12pt, and 2mm and 2cm
// follow from 72pt per inch. Units must be lower case and touch the number, and pc is not read. em
// becomes a percentage, 1.2em giving 120%, and the exact binary product is kept, hence
// 33.300000000000004% for 0.333em.
TEST(ParseValue, LengthsAndPercentages) {
  // -infin reads as the number -inf with the unit in, which saturates to the lowest int32
  // millipoint value, -2147483.648pt; 2147483.6475pt rounds half away from zero to one past the
  // maximum and so saturates to 2147483.647pt.
  const Case cases[] = {
      {"10pt", "Length(Length(10pt))"},
      {"1.5px", "Length(Length(1.125pt))"},
      {"2mm", "Length(Length(5.669pt))"},
      {"2cm", "Length(Length(56.693pt))"},
      {"1in", "Length(Length(72pt))"},
      {"2ex", "Length(Length(12pt))"},
      {"-3pt", "Length(Length(-3pt))"},
      {"+.5pt", "Length(Length(0.5pt))"},
      {"1.pt", "Length(Length(1pt))"},
      // Rounding to whole millipoints: halves away from zero, beyond int32 saturates, NaN is 0.
      {"0.0025pt", "Length(Length(0.003pt))"},
      {"-0.0025pt", "Length(Length(-0.003pt))"},
      {"0.0005pt", "Length(Length(0.001pt))"},
      {"0.00049pt", "Length(Length(0pt))"},
      {"1e400pt", "Length(Length(2147483.647pt))"},
      {"-1e400pt", "Length(Length(-2147483.648pt))"},
      {"2147483.6475pt", "Length(Length(2147483.647pt))"},
      {"nanpt", "Length(Length(0pt))"},
      {"-infin", "Length(Length(-2147483.648pt))"},
      {"10PT", "String(\"10PT\")"},
      {"10 pt", "String(\"10 pt\")"},
      {"pt", "String(\"pt\")"},
      {"10pc", "String(\"10pc\")"},
      {"1.2em", "Percentage(Percentage(120%))"},
      {"50%", "Percentage(Percentage(50%))"},
      {"0.333em", "Percentage(Percentage(33.300000000000004%))"},  // fraction 0.333
      {"-0%", "Percentage(Percentage(-0%))"},
      {"abc%", "String(\"abc%\")"},
      {"%", "String(\"%\")"},
      {"10pt\u00a0", "String(\"10pt\\u{a0}\")"},  // parse_value itself does not trim
  };
  for (const auto& c : cases) EXPECT_EQ(parse_value(c.input).to_string(), c.expected) << c.input;
}

// Only lower-case auto, none and inherit become their own variants. proportional-column-width(n)
// gives the number n, blanks inside the parentheses allowed, and stays String when the argument is
// missing or not a number. calc builds a tree of Add and Sub over literals and percentages; a
// dangling operator or a non-ASCII digit leaves the whole text as String, and other function text
// stays String at this level.
TEST(ParseValue, KeywordsFunctionsAndCalc) {
  const Case cases[] = {
      {"auto", "Auto"},
      {"none", "None"},
      {"inherit", "Inherit"},
      {"Auto", "String(\"Auto\")"},
      {"from-parent()", "String(\"from-parent()\")"},  // only parse_property knows it
      {"proportional-column-width(2)", "Number(2.0)"},
      {"proportional-column-width( 1.5 )", "Number(1.5)"},
      {"proportional-column-width(x)", "String(\"proportional-column-width(x)\")"},
      {"proportional-column-width()", "String(\"proportional-column-width()\")"},
      {"label-end()", "String(\"label-end()\")"},
      {"body-start()+1pt", "String(\"body-start()+1pt\")"},
      {"calc(10pt+2pt)", "Expression(Add(Literal(Length(10pt)), Literal(Length(2pt))))"},
      {"calc(50%-1in)",
       "Expression(Sub(Percentage(Percentage(50%)), Literal(Length(72pt))))"},
      {"calc(10pt+)", "String(\"calc(10pt+)\")"},
      {"calc(5\u00bdpt)", "String(\"calc(5\u00bdpt)\")"},
      {"text\"with\\quotes'", "String(\"text\\\"with\\\\quotes'\")"},
      {"a\u0301\u200b", "String(\"a\\u{301}\\u{200b}\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_value(c.input).to_string(), c.expected) << c.input;
}

// Hex colours need exactly six or eight characters after '#', read as pairs that may carry a
// leading '+', so #+F+F+F gives 0F0F0F while #F+F+F+ and a '-' fail. Alpha is dropped from the
// output only when it is FF, so #aBcDeFff prints #ABCDEF and #00000000 keeps its pair. Three-digit
// forms are not read, and named colours match under Unicode lower-casing.
TEST(ParseValue, Colors) {
  const Case cases[] = {
      {"#FF000080", "Color(Color(#FF000080))"},
      {"#ff0000", "Color(Color(#FF0000))"},
      {"#+F+F+F", "Color(Color(#0F0F0F))"},
      {"#00000000", "Color(Color(#00000000))"},
      {"#aBcDeFff", "Color(Color(#ABCDEF))"},
      {"#f00", "String(\"#f00\")"},
      {"#FF00000", "String(\"#FF00000\")"},
      {"#F+F+F+", "String(\"#F+F+F+\")"},
      {"#-F0000", "String(\"#-F0000\")"},
      {"# F0000", "String(\"# F0000\")"},
      {"#0x1234", "String(\"#0x1234\")"},
      {"#GG0000", "String(\"#GG0000\")"},
      {"#\u00e9\u00e9\u00e9", "String(\"#\u00e9\u00e9\u00e9\")"},  // 7 bytes, no hex pairs
      {"red", "Color(Color(#FF0000))"},
      {"RED", "Color(Color(#FF0000))"},
      {"green", "Color(Color(#00FF00))"},
      {"Grey", "Color(Color(#808080))"},
      {"orange", "Color(Color(#FFA500))"},
      {"transparent", "Color(Color(#00000000))"},
      {"blac\u212a", "Color(Color(#000000))"},  // KELVIN SIGN lower-cases to "k"
      {"BLAC\u212a", "Color(Color(#000000))"},
      {"r\u00e9d", "String(\"r\u00e9d\")"},
      {"re", "String(\"re\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_value(c.input).to_string(), c.expected) << c.input;
  // parse_color gives an empty optional for empty text and full alpha for a named colour.
  EXPECT_FALSE(parse_color(""));
  EXPECT_EQ(parse_color("Fuchsia"), (Color{255, 0, 255, 255}));
}

// Gradient points lie in a 100pt box: the default runs top to bottom, 90deg and 'to right' run
// left to right, and other angles put both ends 50pt from the centre, so 45 deg gives 50 ±
// 35.355pt. Stops are spread evenly from 0.0 to 1.0, a single stop sits at 0.5, and a NaN angle
// puts both points at the origin.
TEST(ParseValue, Gradients) {
  const std::string red = "Color(#FF0000)", blue = "Color(#0000FF)";
  // One expected stop; the offset is passed as text, so its exact printed form is part of the
  // check.
  const auto stop = [](std::string_view offset, std::string_view color) {
    return "ColorStop { offset: " + std::string(offset) + ", color: " + std::string(color) + " }";
  };
  // Expected text of a linear gradient from its two points and its already-joined stops.
  const auto linear = [](std::string_view from, std::string_view to, std::string_view stops) {
    return "Gradient(Linear { start_point: Point(" + std::string(from) + "), end_point: Point(" +
           std::string(to) + "), color_stops: [" + std::string(stops) + "] })";
  };
  const std::string two = stop("0.0", red) + ", " + stop("1.0", blue);
  // No colour, an unknown direction, angle or colour, an empty item, a missing ')' or an unread
  // kind such as conic leaves the whole text as String; radial-gradient skips a leading circle
  // word.
  const Case cases[] = {
      {"linear-gradient(red,blue)", linear("50pt, 0pt", "50pt, 100pt", two)},
      {"linear-gradient(90deg,red,blue)", linear("0pt, 50pt", "100pt, 50pt", two)},
      {"linear-gradient(to right,red,blue)", linear("0pt, 50pt", "100pt, 50pt", two)},
      {"linear-gradient(to  top , red , blue)", linear("50pt, 100pt", "50pt, 0pt", two)},
      {"linear-gradient(to left,red,blue)", linear("100pt, 50pt", "0pt, 50pt", two)},
      {"linear-gradient(to bottom,red,blue)", linear("50pt, 0pt", "50pt, 100pt", two)},
      {"linear-gradient(45 deg,red)", linear("14.645pt, 85.355pt", "85.355pt, 14.645pt",
                                             stop("0.5", red))},
      {"  linear-gradient(nandeg,red,blue)  ", linear("0pt, 0pt", "0pt, 0pt", two)},
      {"linear-gradient(red,#00+F+F,blue)",
       linear("50pt, 0pt", "50pt, 100pt",
              stop("0.0", red) + ", " + stop("0.5", "Color(#000F0F)") + ", " + stop("1.0", blue))},
      {"radial-gradient(circle,red,green,blue)",
       "Gradient(Radial { center: Point(50pt, 50pt), radius: 0.5, color_stops: [" +
           stop("0.0", red) + ", " + stop("0.5", "Color(#00FF00)") + ", " + stop("1.0", blue) +
           "] })"},
      {"radial-gradient(red)",
       "Gradient(Radial { center: Point(50pt, 50pt), radius: 0.5, color_stops: [" +
           stop("0.5", red) + "] })"},
      {"linear-gradient(90deg)", "String(\"linear-gradient(90deg)\")"},
      {"linear-gradient(to right)", "String(\"linear-gradient(to right)\")"},
      {"linear-gradient(to middle,red)", "String(\"linear-gradient(to middle,red)\")"},
      {"linear-gradient(xdeg,red)", "String(\"linear-gradient(xdeg,red)\")"},
      {"linear-gradient(red,nocolour)", "String(\"linear-gradient(red,nocolour)\")"},
      {"linear-gradient(red,,blue)", "String(\"linear-gradient(red,,blue)\")"},
      {"linear-gradient()", "String(\"linear-gradient()\")"},
      {"linear-gradient(red", "String(\"linear-gradient(red\")"},
      {"radial-gradient(circle)", "String(\"radial-gradient(circle)\")"},
      {"conic-gradient(red,blue)", "String(\"conic-gradient(red,blue)\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_value(c.input).to_string(), c.expected) << c.input;
}

// The value is trimmed of Unicode White_Space before reading, but from-parent() and the relative
// font-size keywords are recognised only when the raw text matches exactly, so a leading blank
// leaves String. Several words become a List, even inside calc or gradient text. Unknown,
// differently cased or padded names set nothing, xml:lang is stored as xml-lang, and a later
// attribute overrides an earlier one, shorthand or not.
TEST(ParseProperties, KeywordsTrimmingAndWords) {
  // Attributes paired with the dump they must give; an empty dump means nothing was set.
  const std::pair<std::vector<Attribute>, std::string> cases[] = {
      {{{"width", "auto"}}, "width=Auto"},
      {{{"width", " auto "}}, "width=Auto"},
      {{{"width", "none"}}, "width=None"},
      {{{"width", "from-parent()"}}, "width=Inherit"},
      {{{"width", "from-nearest-specified-value()"}}, "width=Inherit"},
      {{{"width", " from-parent()"}}, "width=String(\"from-parent()\")"},
      {{{"font-size", "large"}}, "font-size=RelativeFontSize(Large)"},
      {{{"font-size", "xx-small"}}, "font-size=RelativeFontSize(XxSmall)"},
      {{{"font-size", " large"}}, "font-size=String(\"large\")"},
      {{{"width", "large"}}, "width=String(\"large\")"},
      {{{"width", ""}}, "width=String(\"\")"},
      {{{"width", " \u2003 "}}, "width=String(\"\")"},
      {{{"width", "\u00a010pt\u3000"}}, "width=Length(Length(10pt))"},  // Unicode trim
      {{{"width", "10pt\u200b"}}, "width=String(\"10pt\\u{200b}\")"},    // ZWSP is no blank
      {{{"width", "1pt 2pt"}}, "width=List([Length(Length(1pt)), Length(Length(2pt))])"},
      {{{"text-align", "start end"}},
       "text-align=List([String(\"start\"), String(\"end\")])"},
      {{{"width", "calc(1pt + 2pt)"}},
       "width=List([String(\"calc(1pt\"), String(\"+\"), String(\"2pt)\")])"},
      {{{"background-image", "linear-gradient(to right, red, blue)"}},
       "background-image=List([String(\"linear-gradient(to\"), String(\"right,\"), "
       "String(\"red,\"), String(\"blue)\")])"},
      {{{"id", "x"}, {"src", "a.png"}, {"master-name", "m"}, {"xmlfoo", "1pt"},
        {"Font-Size", "1pt"}, {"font-size ", "1pt"}},
       ""},
      {{{"xml:lang", "en"}, {"opacity", "0.5"}},
       "xml-lang=String(\"en\"); opacity=Number(0.5)"},
      {{{"margin-top", "2pt"}, {"margin-top", "3pt"}}, "margin-top=Length(Length(3pt))"},
      {{{"margin", "1pt"}, {"margin-top", "2pt"}},
       "margin-bottom=Length(Length(1pt)); margin-left=Length(Length(1pt)); "
       "margin-right=Length(Length(1pt)); margin-top=Length(Length(2pt))"},
      {{{"margin-top", "2pt"}, {"margin", "1pt"}},
       "margin-bottom=Length(Length(1pt)); margin-left=Length(Length(1pt)); "
       "margin-right=Length(Length(1pt)); margin-top=Length(Length(1pt))"},
  };
  for (const auto& [attributes, expected] : cases)
    EXPECT_EQ(dump_attributes(attributes), expected) << attributes.front().value;
}

// The shortcut for common forms must never drift from the general reading: over tricky texts and
// random ones, whatever parse_common_value reads equals parse_value_general, and parse_value
// (which takes the shortcut first) equals it always.
std::string shortcut_mismatch(std::string_view text) {
  const std::string general = parse_value_general(text).to_string();
  const std::string whole = parse_value(text).to_string();
  if (whole != general) return "parse_value " + whole + " vs general " + general;
  // An empty optional means the shortcut declined, which is allowed; only an answer that differs
  // counts.
  if (const auto common = parse_common_value(text); common && common->to_string() != general)
    return "shortcut " + common->to_string() + " vs general " + general;
  return {};
}

TEST(ParseValueShortcut, AgreesWithTheGeneralReadingOnTrickyTexts) {
  // Each text sits on a border between forms: keyword case, nan and inf inside words, int32
  // limits, float rounding, unit spellings, millipoint rounding and saturation, and hex colour
  // lengths.
  const std::string tricky[] = {
      // words
      "auto", "none", "inherit", "Auto", "NONE", "inherits", "red", "RED", "Red", "rEd", "grey",
      "Transparent", "blac", "black-", "-red", "x", "a-b", "pt", "em", "in", "ex", "label-end",
      "inf", "Inf", "INF", "nan", "NaN", "infinity", "INFINITY", "infpt", "nanpt", "infinityem",
      "nanin", "banana", "information", "conINFo", "infin", "nanem", "xnanx", "calc", "gradient",
      "serif", "sans-serif", "Helvetica", "justify", "small-caps", "x-large",
      // numbers
      "0", "-0", "+0", "00012", "+7", "-7", "123456789", "-123456789", "1234567890",
      "2147483647", "2147483648", "-2147483648", "-2147483649", "999999999999999",
      "9999999999999999", "0.1", "0.2", "0.3", "0.30000000000000004", "1.5", "-1.5", "+1.5",
      "-0.0", "+0.0", "0.000000000000001", "0.0000000000000001", "123456.789012345",
      "1234567.890123456", "9007199254740993", "1.", "1.e", "1.5.5", ".5", "-.5", "+-1", "-+1",
      "--1", "1-", "1+", "1e3", "1E3", "1e3pt", "1_0", "1,5", "0x10",
      // with units or "%"
      "10pt", "-10pt", "+10pt", "0pt", "-0pt", "10PT", "10Pt", "10p", "10ptx", "10pt%", "10%",
      "-0%", "0.333%", "33.3%", "35%", "57%", "-69%", "100%", "5%%", "%", "1.5em", "-1.5em", "0.333em", "2ex", "2px",
      "0.75px", "0.1px", "3mm", "2mm", "0.1mm", "1cm", "1in", "0.5in", "10pc", "10 pt", "10pt ",
      "0.0025pt", "-0.0025pt", "0.0005pt", "0.00049pt", "2147483.6475pt", "2147483.647pt",
      "2147483.648pt", "999999999999999pt", "99999999999999.9pt", "1234567890123456pt",
      "0.123456789012345in", "12.5mm", "1.pt", ".5pt", "1.5.pt",
      // colours and others
      "#fff", "#ffffff", "#FFFFFF", "#aBcDeF", "#+F+F+F", "#FF000080", "#GG0000", "#12345",
      "#1234567", "#", "#\u00e9\u00e9\u00e9", "#ffffffpt", "#ffffff%", "#00000000", "#-F0000",
      "", " ", "\u00a0", "10pt\u00a0", "r\u00e9d", "\u0661", "calc(1pt)", "linear-gradient(red)",
  };
  for (const std::string& text : tricky) EXPECT_EQ(shortcut_mismatch(text), "") << text;

  // The shortcut does read the forms documents write most; otherwise it would save nothing.
  for (std::string_view text : {"10pt", "-1.5mm", "150%", "12", "0.5", "#203060", "justify",
                                "Helvetica", "red", "auto"})
    EXPECT_TRUE(parse_common_value(text)) << text;
}

TEST(ParseValueShortcut, AgreesWithTheGeneralReadingOnRandomTexts) {
  // Characters that decide between the forms, plus a few that none of them takes.
  const std::vector<std::string> pieces = {
      "0", "1", "5", "9", ".", "+", "-", "%", "#", "e", "E", "p", "t", "x", "m", "c", "i", "n",
      "a", "f", "A", "F", "N", "I", "r", "d", "(", ")", " ", "\u00e9", "\u212a", "pt", "em",
      "inf", "nan", "red", "auto"};
  // A fixed seed makes every run draw the same 200,000 texts, so a failure can be reproduced from
  // the text it prints.
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  // Zero to ten pieces per text, so the empty string is drawn too.
  std::uniform_int_distribution<int> length(0, 10);
  int taken = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += pieces[pick(rng)];
    if (parse_common_value(text)) ++taken;
    const std::string mismatch = shortcut_mismatch(text);
    // ASSERT stops at the first mismatch instead of reporting thousands.
    ASSERT_EQ(mismatch, "") << text;
  }
  EXPECT_GT(taken, 1000);  // the random texts reach the shortcut often enough to test it
}

// Attribute values split into words: ASCII text is split without decoding, other text the
// Unicode way; both must give what splitting at every White_Space character gives.
TEST(ParseValueShortcut, WordSplittingAgreesWithUnicodeSplitting) {
  // Trims and splits with base at White_Space; a single word is read as it stands by the general
  // parser, several become a List of words each read by it.
  const auto reference = [](std::string_view value) {
    const std::vector<std::string_view> words = base::split_ws(base::trim_ws(value));
    if (words.size() <= 1) return parse_value_general(base::trim_ws(value)).to_string();
    PropertyValue::List items;
    for (const std::string_view word : words) items.push_back(parse_value_general(word));
    return PropertyValue(std::move(items)).to_string();
  };
  // NO-BREAK SPACE, EM SPACE and NEL are White_Space and must split words like the ASCII blanks,
  // while ZERO WIDTH SPACE and U+001C are not and must stay inside a word.
  const std::vector<std::string> pieces = {"1pt", "red", "x", "#fff", "50%", " ", "  ", "\t",
                                           "\n", "\r", "\v", "\f", "\u00a0", "\u2003",
                                           "\u200b", "\u0085", "\x1c", "solid", "0.5"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 6);
  for (int i = 0; i < 50000; ++i) {
    std::string value;
    for (int n = length(rng); n > 0; --n) value += pieces[pick(rng)];
    if (value == "auto" || value == "none" || value == "inherit") continue;
    PropertyList list;
    ASSERT_TRUE(parse_property(list, "width", value));
    // explicit_value gives the value stored for Width, or null when nothing was set.
    const PropertyValue* got = list.explicit_value(PropertyId::Width);
    ASSERT_TRUE(got) << value;
    ASSERT_EQ(got->to_string(), reference(value)) << value;
  }
}

// parse_properties remembers recent attribute readings; elements read through it must equal
// elements whose attributes are each read afresh, whatever the mix of repeats, collisions in
// the table, long texts, shorthands and attributes that set nothing.
TEST(ParseProperties, RememberedReadingsEqualFreshOnes) {
  // Longhands, shorthands that set several properties, names that set nothing, and xml:lang.
  const std::vector<std::string> names = {
      "font-size", "margin", "border", "padding", "font", "background", "text-align",
      "margin-left", "width", "id", "src", "unknown-name", "font-family", "border-top",
      "line-height", "xml:lang", "color"};
  // The first 18 values are the common ones: multi-word, shorthand, blank, keyword, long and calc
  // forms.
  std::vector<std::string> values = {
      "10pt", "1pt 2pt", "0.5pt solid #999999", "bold 12pt/14pt Helvetica, serif", "large",
      " large", "auto", "inherit", "from-parent()", "red", "justify", "", " ", "1pt 2pt 3pt 4pt 5pt",
      "url(x.png) no-repeat left", "150% serif", std::string(120, 'x'), "calc(1pt + 2pt)"};
  for (int i = 0; i < 3000; ++i) values.push_back(std::to_string(i) + "pt");  // forces evictions
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::size_t> name(0, names.size() - 1);
  // Half the values come from the 18 common ones so readings repeat and are reused, half from all
  // 3018 so the table keeps meeting new texts.
  std::uniform_int_distribution<std::size_t> common(0, 17), any(0, values.size() - 1);
  std::uniform_int_distribution<int> coin(0, 1), size(0, 8);
  // One PropertyReading lives across all elements, so readings kept from earlier elements are in
  // play.
  PropertyReading reading;
  for (int element = 0; element < 20000; ++element) {
    std::vector<Attribute> attributes;
    for (int n = size(rng); n > 0; --n)
      attributes.push_back({names[name(rng)], values[coin(rng) ? common(rng) : any(rng)]});
    PropertyList remembered, fresh;
    // The remembered path reads the whole element; the fresh path reads each attribute with
    // parse_property in order, and both dumps must match.
    ASSERT_TRUE(parse_properties(reading, remembered, attributes));
    for (const Attribute& a : attributes) ASSERT_TRUE(parse_property(fresh, a.name, a.value));
    ASSERT_EQ(testing::dump(remembered), testing::dump(fresh)) << "element " << element;
  }

  // Names of one length with one value: some of them share a slot of the table, and a reading
  // must never be taken for another name's.
  std::vector<Attribute> same_length;
  // Collects every property name of 11 characters; ids run from 1 to PropertyId::count.
  for (std::uint16_t v = 1; v <= PropertyId::count; ++v)
    if (property_name(PropertyId{v}).size() == 11)
      same_length.push_back({std::string(property_name(PropertyId{v})), ""});
  ASSERT_GT(same_length.size(), 10u);
  for (int i = 0; i < 3000; ++i) {
    // Every pass gives all names a new value, so a reading taken for a wrong name would show as a
    // wrong value.
    for (Attribute& a : same_length) a.value = std::to_string(i) + "pt";
    PropertyList remembered, fresh;
    ASSERT_TRUE(parse_properties(reading, remembered, same_length));
    for (const Attribute& a : same_length) ASSERT_TRUE(parse_property(fresh, a.name, a.value));
    ASSERT_EQ(testing::dump(remembered), testing::dump(fresh)) << i;
  }
}

// Whole elements are remembered too: elements that repeat an attribute set (ids aside), sets that
// differ only in order or in where a name ends and its value begins, and lists that already hold
// values must all read as if each attribute were read afresh.
TEST(ParseProperties, RememberedElementsEqualFreshOnes) {
  // Pairs differ only in attribute order or, like color=red and colo=rred, in the split between
  // name and value, which must not be taken for one another.
  const std::vector<std::vector<Attribute>> sets = {
      {{"font-size", "10pt"}, {"margin-left", "2mm"}, {"text-align", "justify"}},
      {{"margin-left", "2mm"}, {"font-size", "10pt"}, {"text-align", "justify"}},
      {{"font-size", "10pt"}, {"font-size", "12pt"}},
      {{"font-size", "12pt"}, {"font-size", "10pt"}},
      {{"margin", "1pt"}, {"margin-top", "2pt"}},
      {{"margin-top", "2pt"}, {"margin", "1pt"}},
      {{"color", "red"}},
      {{"colo", "rred"}},
      {{"border", "0.5pt solid #999999"}, {"padding", "2pt 4pt"}},
      {{"src", "a.png"}, {"unknown", "x"}},
      {},
      {{"width", std::string(600, '1') + "pt"}, {"height", "1pt"}},  // too long to remember
  };
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::size_t> pick(0, sets.size() - 1);
  std::uniform_int_distribution<int> coin(0, 3);
  PropertyReading reading;
  for (int element = 0; element < 5000; ++element) {
    std::vector<Attribute> attributes = sets[pick(rng)];
    // An id at the end or the start, each one time in four, sets nothing, so it varies the element
    // without changing the result.
    if (coin(rng) == 0) attributes.push_back({"id", "e" + std::to_string(element)});
    if (coin(rng) == 0) attributes.insert(attributes.begin(), {"id", "x"});
    // One element in four starts with font-size already set in both lists, so the remembered
    // reading must combine with values already present.
    const bool prefilled = coin(rng) == 0;
    PropertyList remembered, fresh;
    if (prefilled) {
      remembered.set(PropertyId::FontSize, Length{1});
      fresh.set(PropertyId::FontSize, Length{1});
    }
    ASSERT_TRUE(parse_properties(reading, remembered, attributes));
    for (const Attribute& a : attributes) ASSERT_TRUE(parse_property(fresh, a.name, a.value));
    ASSERT_EQ(testing::dump(remembered), testing::dump(fresh)) << "element " << element;
  }
}

// A very long value stays linear: every word is read once.
TEST(ParseProperties, LongValuesReturnPromptly) {
  // 100,000 words of 1pt; as width this must become a List of exactly that many lengths.
  std::string words;
  for (int i = 0; i < 100000; ++i) words += "1pt ";
  // A long calc chain and a deeply nested calc, each a single word, which the checks below expect
  // to stay String.
  std::string chain = "calc(1pt";
  for (int i = 0; i < 100000; ++i) chain += "+1pt";
  chain += ")";
  std::string nested = "calc(" + std::string(100000, '(') + "1pt" + std::string(100000, ')') + ")";

  const auto start = std::chrono::steady_clock::now();
  // margin, font, background and border are shorthands, so their splitting of the long texts is
  // timed too.
  PropertyList list = testing::read_attributes(
      {{"width", words}, {"height", chain}, {"min-width", nested}, {"margin", words},
       {"font", words + "serif"}, {"background", words}, {"border", words}});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Linear work takes well under a second in an optimised build and a few seconds under the
  // sanitizers on a busy machine; a quadratic reading of 100,000 words would take minutes.
  EXPECT_LT(elapsed, std::chrono::seconds(30));

  const auto* w = list.explicit_value(PropertyId::Width);
  ASSERT_TRUE(w && w->is<PropertyValue::List>());
  EXPECT_EQ(w->get_if<PropertyValue::List>()->size(), 100000u);
  EXPECT_EQ(*list.explicit_value(PropertyId::Height), PropertyValue::string(chain));
  EXPECT_EQ(*list.explicit_value(PropertyId::MinWidth), PropertyValue::string(nested));
  // Length{1000} is 1pt in millipoints: margin sets margin-left, and font and border set font-size
  // and border-top-width, each to 1pt.
  EXPECT_EQ(*list.explicit_value(PropertyId::MarginLeft), PropertyValue(Length{1000}));
  EXPECT_EQ(*list.explicit_value(PropertyId::FontSize), PropertyValue(Length{1000}));
  EXPECT_EQ(*list.explicit_value(PropertyId::BorderTopWidth), PropertyValue(Length{1000}));
}

}  // namespace
}  // namespace tolvar::model
