/*
 * Unit tests for the layout traits readers: AreaTraits::from_properties, which turns a property
 * list into area traits, and the single-value readers break_code, keeps_from_properties,
 * clear_code, border_style_code and dots_text. The tests build a PropertyList with the make
 * helper, sometimes link it to a parent list, run a reader and compare the result with fixed
 * expected values. FromProperties is table driven: each row pairs input values with a check
 * lambda. An empty optional in a check marks an input that the reader does not turn into a trait.
 */
#include "layout/traits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace tolvar::layout {
namespace {

using model::Color;
using model::Length;
using model::Percentage;
using model::PropertyId;
using model::PropertyList;
using model::PropertyValue;
using model::RelativeFontSize;

using Values = std::vector<std::pair<PropertyId, PropertyValue>>;

// Sets the pairs in the given order on a fresh list with no parent, so a test that needs
// inheritance has to link a parent afterwards with set_parent.
PropertyList make(const Values& values) {
  PropertyList l;
  for (const auto& [id, v] : values) l.set(id, v);
  return l;
}

// Shorthand for most checks: builds the list and reads traits from it in one step.
AreaTraits traits_of(const Values& values) { return AreaTraits::from_properties(make(values)); }

// A default-constructed AreaTraits and one read from an empty list differ: the first leaves the
// optional traits empty, while from_properties fills in initial values such as black, serif and a
// size of 12000.
TEST(AreaTraits, DefaultsAndAnElementWithNothingSet) {
  AreaTraits d;
  EXPECT_FALSE(d.color || d.background_color || d.font_family || d.font_size || d.border_width ||
               d.border_style || d.border_color || d.border_radius || d.opacity);
  EXPECT_EQ(d.font_style, 3);
  EXPECT_EQ(d.overflow, 4);
  EXPECT_EQ(d.text_align, 4);

  AreaTraits t = traits_of({});
  EXPECT_EQ(t.color, Color::black());
  EXPECT_FALSE(t.background_color);
  EXPECT_EQ(t.font_family, "serif");
  EXPECT_EQ(t.font_size, 12000);
  EXPECT_FALSE(t.font_weight);
  EXPECT_EQ(t.font_style, 0);  // the initial keyword code is "another code"
  // All four sides get a width of 1000 even though every side's style is None, so width and style
  // are filled independently.
  EXPECT_EQ(t.border_width, (std::array<int32_t, 4>{1000, 1000, 1000, 1000}));
  EXPECT_EQ(t.border_style, (std::array<BorderStyle, 4>{BorderStyle::None, BorderStyle::None,
                                                        BorderStyle::None, BorderStyle::None}));
  EXPECT_EQ(t.border_color, (std::array<Color, 4>{Color::black(), Color::black(), Color::black(),
                                                  Color::black()}));
  EXPECT_FALSE(t.line_height || t.letter_spacing || t.word_spacing || t.border_radius);
  EXPECT_EQ(t.overflow, 4);
  EXPECT_EQ(t.text_align, 4);
  EXPECT_EQ(t.opacity, 1.0);  // the initial opacity: opaque
  EXPECT_FALSE(t.link_destination || t.leader_pattern || t.rule_style || t.rule_thickness ||
               t.text_decoration);
}

TEST(AreaTraits, FromProperties) {
  // Used by the NaN rows: a NaN line-height reads as 0, while a NaN opacity leaves the trait
  // absent.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A row names the case for SCOPED_TRACE, lists the properties to set and checks the resulting
  // traits. Among the rows, a background whose fourth color component is 0 is dropped while 1 is
  // kept, and font weight -1 reads as 65535, with only its low 16 bits kept.
  struct Case {
    const char* name;
    Values values;
    std::function<void(const AreaTraits&)> check;
  };
  // Larger turns the initial 12000 into 14400 and Smaller turns it into 10000, a factor of 1.2
  // each way. A line-height factor of 1.5 gives 15000 over a 10000 length size. Over the Large
  // keyword it gives 18000, which is 1.5 times the initial 12000 and not 1.5 times Large's own
  // 18000. Line heights of 1e300 and -1e300 saturate to the int32 limits.
  const Case cases[] = {
      {"solid top border", {{PropertyId::BorderTopStyle, PropertyValue::string("solid")}},
       [](const AreaTraits& t) {
         // Setting only the top style to solid gives that side the default width 1000 and leaves
         // the other sides at None.
         EXPECT_EQ((*t.border_style)[0], BorderStyle::Solid);
         EXPECT_EQ((*t.border_width)[0], 1000);
         EXPECT_EQ((*t.border_style)[1], BorderStyle::None);
       }},
      {"style none value and unknown word",
       {{PropertyId::BorderTopStyle, PropertyValue::None{}},
        {PropertyId::BorderLeftStyle, PropertyValue::string("wavy")},
        {PropertyId::BorderRightStyle, PropertyValue::integer(3)},
        {PropertyId::BorderBottomStyle, PropertyValue::string("hidden")}},
       [](const AreaTraits& t) {
         // The None value maps to None and "hidden" maps to Hidden at index 2, while the unknown
         // word "wavy" and the plain integer 3 both fall back to Solid.
         EXPECT_EQ(*t.border_style, (std::array<BorderStyle, 4>{BorderStyle::None,
                                                                BorderStyle::Solid,
                                                                BorderStyle::Hidden,
                                                                BorderStyle::Solid}));
       }},
      {"transparent background", {{PropertyId::BackgroundColor, Color{255, 0, 0, 0}}},
       [](const AreaTraits& t) { EXPECT_FALSE(t.background_color); }},
      {"nearly transparent background", {{PropertyId::BackgroundColor, Color{255, 0, 0, 1}}},
       [](const AreaTraits& t) { EXPECT_EQ(t.background_color, (Color{255, 0, 0, 1})); }},
      {"family list", {{PropertyId::FontFamily, PropertyValue::List{PropertyValue::string("a"),
                                                                  PropertyValue::string("b")}}},
       [](const AreaTraits& t) { EXPECT_FALSE(t.font_family); }},
      {"larger", {{PropertyId::FontSize, RelativeFontSize::Larger}},
       [](const AreaTraits& t) { EXPECT_EQ(t.font_size, 14400); }},
      {"smaller", {{PropertyId::FontSize, RelativeFontSize::Smaller}},
       [](const AreaTraits& t) { EXPECT_EQ(t.font_size, 10000); }},
      {"x-small", {{PropertyId::FontSize, RelativeFontSize::XSmall}},
       [](const AreaTraits& t) { EXPECT_EQ(t.font_size, 10000); }},
      {"large", {{PropertyId::FontSize, RelativeFontSize::Large}},
       [](const AreaTraits& t) { EXPECT_EQ(t.font_size, 18000); }},
      {"percentage size", {{PropertyId::FontSize, Percentage{1.5}}},
       [](const AreaTraits& t) { EXPECT_FALSE(t.font_size); }},
      {"weight 700", {{PropertyId::FontWeight, PropertyValue::integer(700)}},
       [](const AreaTraits& t) { EXPECT_EQ(t.font_weight, 700); }},
      {"weight -1 keeps the low bits", {{PropertyId::FontWeight, PropertyValue::integer(-1)}},
       [](const AreaTraits& t) { EXPECT_EQ(t.font_weight, 65535); }},
      {"weight bold", {{PropertyId::FontWeight, PropertyValue::string("bold")}},
       [](const AreaTraits& t) { EXPECT_FALSE(t.font_weight); }},
      {"style codes", {{PropertyId::FontStyle, PropertyValue::enumeration(2)}},
       [](const AreaTraits& t) { EXPECT_EQ(t.font_style, 2); }},
      {"style text", {{PropertyId::FontStyle, PropertyValue::string("italic")}},
       [](const AreaTraits& t) { EXPECT_EQ(t.font_style, 3); }},
      {"line-height factor on a length size",
       {{PropertyId::LineHeight, PropertyValue::number(1.5)}, {PropertyId::FontSize, Length{10000}}},
       [](const AreaTraits& t) { EXPECT_EQ(t.line_height, 15000); }},
      {"line-height factor on a keyword size",
       {{PropertyId::LineHeight, PropertyValue::number(1.5)},
        {PropertyId::FontSize, RelativeFontSize::Large}},
       [](const AreaTraits& t) { EXPECT_EQ(t.line_height, 18000); }},
      {"line-height percentage", {{PropertyId::LineHeight, Percentage{1.5}}},
       [](const AreaTraits& t) { EXPECT_FALSE(t.line_height); }},
      {"line-height NaN", {{PropertyId::LineHeight, PropertyValue::number(nan)}},
       [](const AreaTraits& t) { EXPECT_EQ(t.line_height, 0); }},
      {"line-height huge", {{PropertyId::LineHeight, PropertyValue::number(1e300)}},
       [](const AreaTraits& t) { EXPECT_EQ(t.line_height, 2147483647); }},
      {"line-height huge negative", {{PropertyId::LineHeight, PropertyValue::number(-1e300)}},
       [](const AreaTraits& t) { EXPECT_EQ(t.line_height, -2147483647 - 1); }},
      {"radius zero is present", {{PropertyId::XBorderRadius, Length{0}}},
       [](const AreaTraits& t) { EXPECT_EQ(t.border_radius, (std::array<int32_t, 4>{0, 0, 0, 0})); }},
      {"one corner", {{PropertyId::XBorderBeforeStartRadius, Length{4000}}},
       [](const AreaTraits& t) {
         // Corner radii sit in the order before-start, before-end, after-end, after-start. Once
         // any corner is given, the unset corners read as 0, and a single zero length still makes
         // the array present.
         EXPECT_EQ(t.border_radius, (std::array<int32_t, 4>{4000, 0, 0, 0}));
       }},
      {"corners in order",
       {{PropertyId::XBorderAfterEndRadius, Length{3000}},
        {PropertyId::XBorderAfterStartRadius, Length{4000}},
        {PropertyId::XBorderBeforeEndRadius, Length{2000}}},
       [](const AreaTraits& t) {
         // Although they are set out of order, after-end 3000, after-start 4000 and before-end
         // 2000 still land at indices 2, 3 and 1.
         EXPECT_EQ(t.border_radius, (std::array<int32_t, 4>{0, 2000, 3000, 4000}));
       }},
      {"overflow visible", {{PropertyId::Overflow, PropertyValue::string("visible")}},
       [](const AreaTraits& t) { EXPECT_EQ(t.overflow, 4); }},
      {"overflow hidden", {{PropertyId::Overflow, PropertyValue::string("hidden")}},
       [](const AreaTraits& t) { EXPECT_EQ(t.overflow, 1); }},
      {"text-align center", {{PropertyId::TextAlign, PropertyValue::string("center")}},
       [](const AreaTraits& t) { EXPECT_EQ(t.text_align, 2); }},
      {"text-align start", {{PropertyId::TextAlign, PropertyValue::string("start")}},
       [](const AreaTraits& t) { EXPECT_EQ(t.text_align, 4); }},
      {"spacings", {{PropertyId::LetterSpacing, Length{500}}, {PropertyId::WordSpacing, Length{-200}}},
       [](const AreaTraits& t) {
         // Spacings keep their sign. In the rows after this one, opacity accepts a number, a
         // percentage or the integer 0, each read as a fraction, while the integer 2, NaN and a
         // length leave it absent.
         EXPECT_EQ(t.letter_spacing, 500);
         EXPECT_EQ(t.word_spacing, -200);
       }},
      {"opacity number", {{PropertyId::Opacity, PropertyValue::number(0.5)}},
       [](const AreaTraits& t) { EXPECT_EQ(t.opacity, 0.5); }},
      {"opacity percentage", {{PropertyId::Opacity, Percentage{0.5}}},
       [](const AreaTraits& t) { EXPECT_EQ(t.opacity, 0.5); }},
      {"opacity integer 0", {{PropertyId::Opacity, PropertyValue::integer(0)}},
       [](const AreaTraits& t) { EXPECT_EQ(t.opacity, 0.0); }},
      {"opacity integer 2", {{PropertyId::Opacity, PropertyValue::integer(2)}},
       [](const AreaTraits& t) { EXPECT_FALSE(t.opacity); }},
      {"opacity NaN", {{PropertyId::Opacity, PropertyValue::number(nan)}},
       [](const AreaTraits& t) { EXPECT_FALSE(t.opacity); }},
      {"opacity length", {{PropertyId::Opacity, Length{1000}}},
       [](const AreaTraits& t) { EXPECT_FALSE(t.opacity); }},
  };
  // Each row gets a fresh list, so no property carries over between cases, and SCOPED_TRACE tags
  // any failure with the row name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(traits_of(c.values));
  }
}

// Without a parent, Larger gives 14400 from the initial 12000. Linked to a parent holding 20000,
// it gives 24000, the same factor of 1.2 applied to the parent's size. The parent is a local that
// outlives the child's use of it.
TEST(AreaTraits, LargerAndSmallerFollowALinkedParent) {
  PropertyList parent = make({{PropertyId::FontSize, Length{20000}}});
  PropertyList child = make({{PropertyId::FontSize, RelativeFontSize::Larger}});
  child.set_parent(&parent);
  EXPECT_EQ(AreaTraits::from_properties(child).font_size, 24000);
}

TEST(AreaTraits, SingleReaders) {
  struct BreakCase { PropertyValue v; std::optional<BreakValue> want; };
  const BreakCase breaks[] = {
      {PropertyValue::string("page"), BreakValue::Page},
      {PropertyValue::string("odd-page"), BreakValue::OddPage},
      {PropertyValue::string("even-page"), BreakValue::EvenPage},
      {PropertyValue::string("column"), BreakValue::Column},
      {PropertyValue::string("always"), BreakValue::Always},
      {PropertyValue::string("auto"), std::nullopt},
      {PropertyValue::Auto{}, std::nullopt},
      {PropertyValue::enumeration(9), std::nullopt},
  };
  // Break words map to their values, while "auto" as text, the Auto value and an unknown
  // enumeration code all give no break.
  for (const auto& c : breaks) EXPECT_EQ(break_code(c.v), c.want) << c.v.to_string();

  // The string "always" becomes an Always keep, and an integer becomes an Integer keep that
  // carries its value. Keeps that are not set stay Auto.
  Keeps k = keeps_from_properties(make({{PropertyId::KeepWithNext, PropertyValue::string("always")},
                                        {PropertyId::KeepTogether, PropertyValue::integer(3)}}));
  EXPECT_EQ(k.keep_together, (Keep{KeepKind::Integer, 3}));
  EXPECT_EQ(k.keep_with_next.kind, KeepKind::Always);
  EXPECT_EQ(k.keep_with_previous.kind, KeepKind::Auto);
  // An empty list yields all three keeps as Auto.
  EXPECT_TRUE(keeps_from_properties(make({})).all_auto());

  struct ClearCase { PropertyValue v; ClearValue want; };
  const ClearCase clears[] = {
      {PropertyValue::string("both"), ClearValue::Both},
      {PropertyValue::string("start"), ClearValue::Start},
      {PropertyValue::None{}, ClearValue::None},
      {PropertyValue::enumeration(66), ClearValue::Left},
      {PropertyValue::enumeration(96), ClearValue::Right},
      {PropertyValue::enumeration(19), ClearValue::Both},
      {PropertyValue::enumeration(104), ClearValue::Start},
      {PropertyValue::enumeration(45), ClearValue::End},
      {PropertyValue::enumeration(86), ClearValue::None},
  };
  // Clear accepts words, the None value and enumeration codes, and the table fixes which
  // ClearValue each listed code yields.
  for (const auto& c : clears)
    EXPECT_EQ(clear_code(make({{PropertyId::Clear, c.v}})), c.want) << c.v.to_string();

  EXPECT_EQ(border_style_code("outset"), BorderStyle::Outset);
  // Border style words are matched case-sensitively, so "Solid" with a capital gives no style.
  EXPECT_EQ(border_style_code("Solid"), std::nullopt);
  // Here a count of 3 gives three periods.
  EXPECT_EQ(dots_text(3), "...");
}

}  // namespace
}  // namespace tolvar::layout
