/*
 * Tests the text forms and value rules of the property model. Length stores integer millipoints
 * and prints points, Percentage stores a fraction printed times 100, and Color, Point, ColorStop
 * and Gradient print in a struct-like debug form. Expression is a tree of literal, percentage and
 * arithmetic nodes, and PropertyValue is a variant over all of these whose text wraps each payload
 * in its kind name. Apart from text, the tests fix the variant's index order, deep copying and
 * equality of boxed alternatives, Color's packed 32-bit layout and Length's division rule.
 */
#include "model/values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tolvar::model {
namespace {

using PV = PropertyValue;

// lit takes millipoints, so lit(10000) is 10pt; pct takes a fraction, so pct(0.5) prints as 50%.
Expression lit(std::int32_t mp) { return Length{mp}; }
Expression pct(double f) { return Percentage{f}; }

TEST(ValueText, LengthAndPercentageForms) {
  struct Case { std::int32_t mp; const char* plain; const char* detail; };
  // The text is millipoints divided by 1000 with trailing zeros dropped: 12500 gives 12.5pt, 12000
  // gives 12pt and 1 gives 0.001pt. Both int32 limits print exactly.
  const Case lengths[] = {
      {12500, "12.5pt", "Length(12.5pt)"},
      {12000, "12pt", "Length(12pt)"},
      {0, "0pt", "Length(0pt)"},
      {-2000, "-2pt", "Length(-2pt)"},
      {750, "0.75pt", "Length(0.75pt)"},
      {5669, "5.669pt", "Length(5.669pt)"},  // divided by 1000, not multiplied by 0.001
      {1, "0.001pt", "Length(0.001pt)"},
      {std::numeric_limits<std::int32_t>::max(), "2147483.647pt", "Length(2147483.647pt)"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483.648pt", "Length(-2147483.648pt)"},
  };
  for (const Case& c : lengths) {
    EXPECT_EQ(Length{c.mp}.to_string(), c.plain);
    // to_detail_string wraps the plain form in Length(...).
    EXPECT_EQ(Length{c.mp}.to_detail_string(), c.detail);
  }

  struct PCase { double f; const char* plain; };
  // The fraction is multiplied by 100 and printed without an exponent (1e18 gives 21 digits).
  // Negative zero keeps its sign, NaN of either sign prints as NaN, and infinity prints as inf.
  const PCase percentages[] = {
      {0.5, "50%"},
      {1.5, "150%"},
      {0.333, "33.300000000000004%"},  // multiplied by 100 in floating point first
      {0.0, "0%"},
      {-0.0, "-0%"},
      {std::nan(""), "NaN%"},
      {-std::nan(""), "NaN%"},
      {std::numeric_limits<double>::infinity(), "inf%"},
      {1e18, "100000000000000000000%"},
  };
  for (const PCase& c : percentages) EXPECT_EQ(Percentage{c.f}.to_string(), c.plain);
  EXPECT_EQ(Percentage{1.5}.to_detail_string(), "Percentage(150%)");
}

TEST(ValueText, ColorPointAndGradientForms) {
  // Colors print as uppercase hex RGB, with the alpha byte added only when it is not 255.
  EXPECT_EQ((Color{255, 0, 0, 255}).to_string(), "Color(#FF0000)");
  EXPECT_EQ((Color{255, 0, 0, 128}).to_string(), "Color(#FF000080)");
  EXPECT_EQ(Color::transparent().to_string(), "Color(#00000000)");
  EXPECT_EQ(Color::black().to_string(), "Color(#000000)");
  EXPECT_EQ((Color{0x0a, 0xbc, 0xde, 0xf1}).to_string(), "Color(#0ABCDEF1)");

  // Points print both coordinates in Length's plain form.
  EXPECT_EQ((Point{Length{50000}, Length{50000}}).to_string(), "Point(50pt, 50pt)");
  // Whole offsets keep a trailing ".0".
  EXPECT_EQ((ColorStop{0.0, Color{255, 0, 0, 255}}).to_string(),
            "ColorStop { offset: 0.0, color: Color(#FF0000) }");

  Gradient radial = Gradient::Radial{Point{Length{50000}, Length{50000}}, 0.5, {}};
  EXPECT_EQ(radial.to_string(), "Radial { center: Point(50pt, 50pt), radius: 0.5, color_stops: [] }");

  Gradient linear = Gradient::Linear{
      Point{Length{0}, Length{50000}},
      Point{Length{100000}, Length{50000}},
      {ColorStop{0.0, Color{255, 0, 0, 255}}, ColorStop{1.0, Color{0, 0, 255, 128}}}};
  EXPECT_EQ(linear.to_string(),
            "Linear { start_point: Point(0pt, 50pt), end_point: Point(100pt, 50pt), "
            "color_stops: [ColorStop { offset: 0.0, color: Color(#FF0000) }, "
            "ColorStop { offset: 1.0, color: Color(#0000FF80) }] }");
  // A PropertyValue wraps the gradient's own text in Gradient(...).
  EXPECT_EQ(PV(linear).to_string(), "Gradient(" + linear.to_string() + ")");

  // Very large and very small doubles switch to exponent form with no plus sign or padding: 1e20
  // and 1.5e-5.
  Gradient radial_stops = Gradient::Radial{
      Point{Length{50000}, Length{50000}}, 1e20,
      {ColorStop{0.5, Color{0, 255, 0, 255}}, ColorStop{1.5e-5, Color{0, 0, 0, 0}}}};
  EXPECT_EQ(radial_stops.to_string(),
            "Radial { center: Point(50pt, 50pt), radius: 1e20, color_stops: ["
            "ColorStop { offset: 0.5, color: Color(#00FF00) }, "
            "ColorStop { offset: 1.5e-5, color: Color(#00000000) }] }");
}

TEST(ValueText, ExpressionForms) {
  struct Case { Expression e; const char* text; };
  // Each node prints as its variant name with its operands in order; the scalar of Mul and Div
  // uses the same double form as Number, NaN included.
  const Case cases[] = {
      {lit(10000), "Literal(Length(10pt))"},
      {pct(0.5), "Percentage(Percentage(50%))"},
      {Expression::add(lit(10000), pct(0.05)),
       "Add(Literal(Length(10pt)), Percentage(Percentage(5%)))"},
      {Expression::sub(lit(-2500), lit(0)), "Sub(Literal(Length(-2.5pt)), Literal(Length(0pt)))"},
      {Expression::mul(lit(10000), 2.0), "Mul(Literal(Length(10pt)), 2.0)"},
      {Expression::div(lit(10000), std::nan("")), "Div(Literal(Length(10pt)), NaN)"},
      {Expression::div(Expression::add(lit(1000), Expression::mul(pct(1.0), 1e16)), -0.5),
       "Div(Add(Literal(Length(1pt)), Mul(Percentage(Percentage(100%)), 1e16)), -0.5)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.e.to_string(), c.text);
    // Inside a PropertyValue the whole tree is wrapped once in Expression(...).
    EXPECT_EQ(PV(c.e).to_string(), std::string("Expression(") + c.text + ")");
  }
  EXPECT_EQ(lit(1).kind(), Expression::Kind::Literal);
  EXPECT_EQ(Expression::div(lit(1), 2.0).kind(), Expression::Kind::Div);
  // Div is alternative 5 of the expression variant, in line with its Kind.
  EXPECT_EQ(Expression::div(lit(1), 2.0).value.index(), 5u);
}

TEST(ValueText, PropertyValueForms) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { PV v; const char* text; };
  // Whole numbers keep ".0". 1e15 and 1e-4 print in full, while 1e16, 1e20 and 1.5e-5 use exponent
  // form. Strings are quoted, and enum and integer codes print as plain decimals.
  const Case cases[] = {
      {Length{12000}, "Length(Length(12pt))"},
      {Length{12500}, "Length(Length(12.5pt))"},
      {Color::black(), "Color(Color(#000000))"},
      {PV::enumeration(86), "Enum(86)"},
      {PV::enumeration(65535), "Enum(65535)"},
      {PV::string("serif"), "String(\"serif\")"},
      {PV::string(""), "String(\"\")"},
      {PV::string("it's"), "String(\"it's\")"},  // single quotes stay as they are
      {Percentage{0.5}, "Percentage(Percentage(50%))"},
      {PV::integer(2), "Integer(2)"},
      {PV::integer(std::numeric_limits<std::int32_t>::min()), "Integer(-2147483648)"},
      {PV::number(2.0), "Number(2.0)"},
      {PV::number(1.5), "Number(1.5)"},
      {PV::number(1e20), "Number(1e20)"},
      {PV::number(1.5e-5), "Number(1.5e-5)"},
      {PV::number(1e16), "Number(1e16)"},
      {PV::number(1e15), "Number(1000000000000000.0)"},
      {PV::number(1e-4), "Number(0.0001)"},
      {PV::number(-0.0), "Number(-0.0)"},
      {PV::number(nan), "Number(NaN)"},
      {PV::number(-nan), "Number(NaN)"},
      {PV::number(-std::numeric_limits<double>::infinity()), "Number(-inf)"},
      {PV::boolean(true), "Boolean(true)"},
      {PV::boolean(false), "Boolean(false)"},
      {PV::List{}, "List([])"},
      {PV::List{PV::string("bold"), Length{12000}},
       "List([String(\"bold\"), Length(Length(12pt))])"},
      {PV::pair(PV::integer(1), PV::Auto{}), "Pair(Integer(1), Auto)"},
      {RelativeFontSize::Larger, "RelativeFontSize(Larger)"},
      {RelativeFontSize::XxSmall, "RelativeFontSize(XxSmall)"},
      {RelativeFontSize::XLarge, "RelativeFontSize(XLarge)"},
      {PV::Auto{}, "Auto"},
      {PV::None{}, "None"},
      {PV::Inherit{}, "Inherit"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.to_string(), c.text);
}

TEST(ValueText, StringEscapes) {
  struct Case { std::string text; const char* shown; };
  const Case cases[] = {
      {"a\"b\\c'd", "String(\"a\\\"b\\\\c'd\")"},
      {"x\a\xCC\x81y", "String(\"x\\u{7}\\u{301}y\")"},  // U+0007, U+0301 (combining acute)
      {std::string("\0\t\r\n", 4), "String(\"\\0\\t\\r\\n\")"},
      {"a\xE2\x80\x8B" "b", "String(\"a\\u{200b}b\")"},  // U+200B zero width space
      {"\xC2\xA0", "String(\"\\u{a0}\")"},                // U+00A0
      {"\x7F", "String(\"\\u{7f}\")"},
      {"caf\xC3\xA9 \xC2\xBD", "String(\"caf\xC3\xA9 \xC2\xBD\")"},  // printable stays as is
  };
  for (const Case& c : cases) EXPECT_EQ(PV(c.text).to_string(), c.shown) << c.shown;
}

TEST(ValueText, RelativeFontSizeNamesInCodeOrder) {
  const char* names[] = {"Larger", "Smaller", "XxSmall", "XSmall", "Small",
                         "Medium", "Large",   "XLarge",  "XxLarge"};
  // Codes 0 to 8 name the enumerators in this order, with Larger and Smaller first.
  for (std::uint8_t code = 0; code < 9; ++code)
    EXPECT_EQ(to_string(static_cast<RelativeFontSize>(code)), names[code]);
}

TEST(PropertyValue, KindsFollowTheDeclaredOrder) {
  // The values are listed in the variant's declared order, so for each one both kind() and the
  // index of value() equal its position, 0 to 15.
  const PV values[] = {
      Length{1}, Color{}, Gradient(Gradient::Linear{}), PV::enumeration(1), PV::string("s"),
      Percentage{1}, PV::integer(1), PV::number(1), PV::boolean(true), PV::List{},
      PV::pair(PV::Auto{}, PV::None{}), RelativeFontSize::Small, Expression(Length{1}), PV::Auto{},
      PV::None{}, PV::Inherit{}};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(values[i].kind()), i);
    EXPECT_EQ(values[i].value().index(), i);
  }
  // The boxed alternatives are reached through the plain type.
  EXPECT_NE(values[2].get_if<Gradient>(), nullptr);
  EXPECT_NE(values[10].get_if<PV::Pair>(), nullptr);
  EXPECT_NE(values[12].get_if<Expression>(), nullptr);
  // get_if gives nullptr when the kind differs.
  EXPECT_EQ(values[0].get_if<Expression>(), nullptr);
  // A C string builds a String value.
  EXPECT_EQ(PV("text").kind(), PV::Kind::String);
}

TEST(PropertyValue, CopiesAreIndependent) {
  // A list holding an expression and a pair: the copy must survive the original's destruction
  // and must not see later changes to it.
  auto original = std::make_unique<PV>(PV::List{
      Expression::add(lit(1000), Expression::mul(pct(0.5), 2.0)),
      PV::pair(PV::string("a long string that does not fit in place"), Length{7}),
      Gradient(Gradient::Radial{Point{}, 0.5, {ColorStop{0.0, Color::black()}}})});
  // before captures the text at copy time, so later checks can tell whether the copy followed the
  // original's edits.
  const std::string before = original->to_string();
  PV copy = *original;
  EXPECT_EQ(copy, *original);

  auto& items = *original->get_if<PV::List>();
  auto* sum = items[0].get_if<Expression>();
  // Each edit reaches inside a boxed alternative (the expression's left operand, the pair's first
  // item and the gradient's stops), and a list item is added too; a copy sharing any box would
  // show the change.
  std::get<Expression::Add>(sum->value).left = Box<Expression>(lit(99000));
  items[1].get_if<PV::Pair>()->first = PV::string("changed");
  std::get<Gradient::Radial>(items[2].get_if<Gradient>()->value).color_stops.clear();
  items.push_back(PV::Auto{});
  EXPECT_NE(copy, *original);
  EXPECT_EQ(copy.to_string(), before);

  // Destroying the original must leave the copy readable and unchanged.
  original.reset();
  EXPECT_EQ(copy.to_string(), before);

  // Copy assignment over an existing value, and self-assignment, keep values whole.
  PV target = Expression(lit(5));
  target = copy;
  const PV& alias = target;
  // Assigns target to itself through a reference.
  target = alias;
  EXPECT_EQ(target.to_string(), before);
}

TEST(PropertyValue, EqualityComparesPayloads) {
  // Equality compares kind as well as payload, so Integer 5 differs from Length 5, and expression
  // trees are equal only when their node kinds and operands match.
  EXPECT_EQ(PV(Length{5}), PV(Length{5}));
  EXPECT_NE(PV(Length{5}), PV(Length{6}));
  EXPECT_NE(PV(PV::integer(5)), PV(Length{5}));
  EXPECT_NE(PV(PV::Auto{}), PV(PV::None{}));
  EXPECT_EQ(PV(Expression::div(lit(1), 2.0)), PV(Expression::div(lit(1), 2.0)));
  EXPECT_NE(PV(Expression::div(lit(1), 2.0)), PV(Expression::mul(lit(1), 2.0)));
}

TEST(Color, ThirtyTwoBitFormHasRedLowestAndAlphaHighest) {
  // to_u32 packs red into the low byte and alpha into the high byte, so 11, 22, 33, 44 becomes
  // 0x44332211, and from_u32 undoes it.
  const Color c{0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(c.to_u32(), 0x44332211u);
  EXPECT_EQ(Color::from_u32(0x44332211u), c);
  EXPECT_EQ(Color::black().to_u32(), 0xFF000000u);
  EXPECT_EQ(Color::transparent().to_u32(), 0u);
}

TEST(Length, DivisionTruncatesTowardZeroAndStaysDefined) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case { std::int32_t a, d, want; };
  // Division runs on millipoints and truncates toward zero: 100000/3 gives 33333 and -6/7 gives 0.
  const Case cases[] = {
      {100000, 3, 33333},   {-100000, 3, -33333}, {100000, -3, -33333}, {7, 7, 1},
      {6, 7, 0},            {-6, 7, 0},           {kMin, 1, kMin},      {kMin, 2, kMin / 2},
      {kMax, -1, -kMax},    {kMin, kMax, -1},
      {kMin, -1, kMax},  // outside the domain: saturates instead of overflowing
      {12345, 0, 0},     // outside the domain: no division by zero
      {kMin, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ((Length{c.a} / c.d).millipoints, c.want) << c.a << "/" << c.d;
}

}  // namespace
}  // namespace tolvar::model
