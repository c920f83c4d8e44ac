/*
 * Checks validate_properties and its lower-level helpers by reading attribute pairs into a
 * PropertyList and comparing the rendered result, "ok" or the first error's text, with expected
 * strings. The table-driven tests go through check, which validates each name/value pair alone and
 * adds kPrefix to every expected failure, so a Case stores only the property-specific tail. Cases
 * cover numeric ranges, keyword sets, the font-size and line-height rules, which failure is
 * reported when several occur, and direct calls to validate_enum, validate_range, validation_error
 * and ValidationRules.
 */
#include "model/properties/validation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attribute_helpers.hpp"

namespace tolvar::model {
namespace {

using testing::Attribute;

// "ok", or the error's display text.
std::string validate(const std::vector<Attribute>& attributes) {
  // read_attributes reads the pairs the way element attributes are read, so shorthands expand
  // before validation; that is why the border-style and border cases below report
  // border-bottom-style.
  const PropertyList list = testing::read_attributes(attributes);
  const auto r = validate_properties(list);
  // A Result that converts to true means every property passed; otherwise only the one error it
  // holds is rendered, so a call shows at most one failure.
  return r ? "ok" : r.error().to_string();
}

// Same rendering as validate, for the Result<void> returned by the single-rule helpers in
// DirectChecks.
std::string result_text(const Result<void>& r) { return r ? "ok" : r.error().to_string(); }

// Every validation error's text starts with this; expected strings in Case leave it out and check
// adds it back.
const std::string kPrefix = "Property validation error for ";
// The allowed border styles in the order the suggestion prints them; DirectChecks expects the
// BorderStyle rule to hold these nine words.
const std::string kBorderStyles =
    "none, solid, dashed, dotted, double, groove, ridge, inset, outset";
const std::string kTextAligns = "start, end, center, justify, left, right";
// Suffix shared by the line-height failures except the multiplier and percentage ones, which carry
// their own suggestion.
const std::string kLineHeightHint =
    " Suggestion: Use a positive length, positive number, or 'normal'";

// One single-attribute element; name and value reach validate as written, untrimmed.
struct Case {
  std::string name;
  std::string value;
  std::string expected;  // "ok" or the text after kPrefix
};

// Each case is validated on its own, so cases never affect one another, and EXPECT_EQ lets the
// loop go on after a mismatch, reporting the attribute that failed.
void check(std::span<const Case> cases) {
  for (const auto& c : cases) {
    const std::string got = validate({{c.name, c.value}});
    // Only the literal "ok" means success; any other expected text is compared as kPrefix plus
    // that text.
    EXPECT_EQ(got, c.expected == "ok" ? "ok" : kPrefix + c.expected)
        << c.name << "=\"" << c.value << '"';
  }
}

// Bounds are inclusive: column-count passes at 1 and 255 and fails at 0 and 256. Numbers and
// lengths are compared by magnitude alone, so 2.5 and 2pt pass while 0.5pt fails as 0.5, and 1e23
// is printed in full in the message. inherit passes, while a string or a list fails as
// non-numeric.
TEST(Validation, Ranges) {
  // Percentages are compared as fractions: opacity 150% becomes 1.5, over the upper bound 1, while
  // 50% passes as 0.5; -0.0 passes because it is not below 0.
  const Case cases[] = {
      {"column-count", "0",
       "column-count: Integer(0) - Value 0 is out of range (must be 1-255) Suggestion: Column "
       "count must be between 1 and 255 columns"},
      {"column-count", "256",
       "column-count: Integer(256) - Value 256 is out of range (must be 1-255) Suggestion: Column "
       "count must be between 1 and 255 columns"},
      {"column-count", "1e23",
       "column-count: Number(1e23) - Value 100000000000000000000000 is out of range (must be "
       "1-255) Suggestion: Column count must be between 1 and 255 columns"},
      {"column-count", "-inf",
       "column-count: Number(-inf) - Value -inf is out of range (must be 1-255) Suggestion: "
       "Column count must be between 1 and 255 columns"},
      {"column-count", "0.5pt",
       "column-count: Length(Length(0.5pt)) - Value 0.5 is out of range (must be 1-255) "
       "Suggestion: Column count must be between 1 and 255 columns"},
      {"column-count", "1", "ok"},
      {"column-count", "255", "ok"},
      {"column-count", "2.5", "ok"},
      {"column-count", "2pt", "ok"},
      {"column-count", "NaN", "ok"},  // NaN compares with neither bound
      {"column-count", "inherit", "ok"},
      {"column-count", "two",
       "column-count: String(\"two\") - Expected numeric value for range validation"},
      {"column-count", "1 2",
       "column-count: List([Integer(1), Integer(2)]) - Expected numeric value for range "
       "validation"},
      {"orphans", "0",
       "orphans: Integer(0) - Value 0 is out of range (must be 1-999) Suggestion: Orphans must "
       "be between 1 and 999 lines at the bottom of a page"},
      {"widows", "1000",
       "widows: Integer(1000) - Value 1000 is out of range (must be 1-999) Suggestion: Widows "
       "must be between 1 and 999 lines at the top of a page"},
      {"widows", "999", "ok"},
      {"z-index", "1000000",
       "z-index: Integer(1000000) - Value 1000000 is out of range (must be -999999-999999) "
       "Suggestion: Z-index must be between -999999 and 999999"},
      {"z-index", "-999999", "ok"},
      {"opacity", "150%",
       "opacity: Percentage(Percentage(150%)) - Value 1.5 is out of range (must be 0-1) "
       "Suggestion: Use a value between 0.0 (fully transparent) and 1.0 (fully opaque)"},
      {"opacity", "-0.25",
       "opacity: Number(-0.25) - Value -0.25 is out of range (must be 0-1) Suggestion: Use a "
       "value between 0.0 (fully transparent) and 1.0 (fully opaque)"},
      {"opacity", "0.5", "ok"},
      {"opacity", "50%", "ok"},
      {"opacity", "-0.0", "ok"},
      {"opacity", "NaN", "ok"},
      {"opacity", "nan%", "ok"},
  };
  check(cases);
}

// Keyword matching is case-sensitive ('Left' fails), and the value is trimmed first (' center '
// passes). A list of words or a non-string value fails with the shorter 'Expected one of' message
// and no suggestion. break-after 10pt shows that a length is refused as a non-keyword.
TEST(Validation, Keywords) {
  const Case cases[] = {
      {"text-align", "middle",
       "text-align: String(\"middle\") - 'middle' is not a valid value Suggestion: Use one of: " +
           kTextAligns},
      {"text-align", "Left",
       "text-align: String(\"Left\") - 'Left' is not a valid value Suggestion: Use one of: " +
           kTextAligns},
      {"text-align", "start end",
       "text-align: List([String(\"start\"), String(\"end\")]) - Expected one of: " + kTextAligns},
      {"text-align", "justify", "ok"},
      {"text-align", " center ", "ok"},
      // The message quotes the text raw; the value form escapes it.
      {"text-align", "a\"b\\c'd\u0301e\u200bf",
       "text-align: String(\"a\\\"b\\\\c'd\\u{301}e\\u{200b}f\") - 'a\"b\\c'd\u0301e\u200bf' is "
       "not a valid value Suggestion: Use one of: " + kTextAligns},
      {"overflow", "clip",
       "overflow: String(\"clip\") - 'clip' is not a valid value Suggestion: Use one of: "
       "visible, hidden, scroll, auto"},
      {"overflow", "auto", "ok"},
      {"overflow", "hidden", "ok"},
      {"border-style", "hidden",
       "border-bottom-style: String(\"hidden\") - 'hidden' is not a valid value Suggestion: Use "
       "one of: " + kBorderStyles},
      {"border-style", "none", "ok"},
      {"border", "0",
       "border-bottom-style: Integer(0) - Expected one of: " + kBorderStyles},
      {"border-before-style", "groovy",
       "border-before-style: String(\"groovy\") - 'groovy' is not a valid value Suggestion: Use "
       "one of: " + kBorderStyles},
      {"border-end-style", "inset", "ok"},
      {"break-before", "always",
       "break-before: String(\"always\") - 'always' is not a valid value Suggestion: Use one "
       "of: auto, column, page, even-page, odd-page"},
      {"break-after", "10pt",
       "break-after: Length(Length(10pt)) - Expected one of: auto, column, page, even-page, "
       "odd-page"},
      {"break-before", "auto", "ok"},
      {"break-after", "odd-page", "ok"},
  };
  check(cases);
}

// font-size accepts keywords, percentages (even -50%), em values and unsplit calc text, but
// refuses a bare number, a keyword with a leading blank and a calc split into words. A length must
// be above zero after rounding to whole millipoints, so -0.0004pt becomes 0pt and fails while
// 0.001pt passes.
TEST(Validation, FontSizeAndLineHeight) {
  // line-height 2.0 passes but 2 fails: an integer is refused, so the written form of the number
  // decides. Colours and expressions are refused too, and a value of zero or below fails with a
  // message chosen by its kind: length, multiplier or percentage.
  const Case cases[] = {
      {"font-size", "12", "font-size: Integer(12) - Expected length value"},
      {"font-size", " large", "font-size: String(\"large\") - Expected length value"},
      {"font-size", "calc(10pt + 2pt)",
       "font-size: List([String(\"calc(10pt\"), String(\"+\"), String(\"2pt)\")]) - Expected "
       "length value"},
      {"font-size", "-2pt",
       "font-size: Length(Length(-2pt)) - Length value -2 must be positive Suggestion: Font "
       "size must be greater than 0"},
      {"font-size", "0pt",
       "font-size: Length(Length(0pt)) - Length value 0 must be positive Suggestion: Font size "
       "must be greater than 0"},
      {"font-size", "-0.0004pt",  // rounds to 0 millipoints
       "font-size: Length(Length(0pt)) - Length value 0 must be positive Suggestion: Font size "
       "must be greater than 0"},
      {"font-size", "larger", "ok"},
      {"font-size", "150%", "ok"},
      {"font-size", "-50%", "ok"},
      {"font-size", "1.2em", "ok"},
      {"font-size", "calc(10pt+2pt)", "ok"},
      {"font-size", "0.001pt", "ok"},
      {"line-height", "normal", "ok"},
      {"line-height", "2.0", "ok"},
      {"line-height", "120%", "ok"},
      {"line-height", "14pt", "ok"},
      {"line-height", "nan", "ok"},
      {"line-height", "nan%", "ok"},
      {"line-height", "Normal",
       "line-height: String(\"Normal\") - Invalid line-height value" + kLineHeightHint},
      {"line-height", "2", "line-height: Integer(2) - Invalid line-height value" + kLineHeightHint},
      {"line-height", "red",
       "line-height: Color(Color(#FF0000)) - Invalid line-height value" + kLineHeightHint},
      {"line-height", "calc(1pt)",
       "line-height: Expression(Literal(Length(1pt))) - Invalid line-height value" +
           kLineHeightHint},
      {"line-height", "0pt",
       "line-height: Length(Length(0pt)) - Line height 0 must be positive" + kLineHeightHint},
      {"line-height", "-1.5pt",
       "line-height: Length(Length(-1.5pt)) - Line height -1.5 must be positive" +
           kLineHeightHint},
      {"line-height", "-1.5",
       "line-height: Number(-1.5) - Line height multiplier -1.5 must be positive Suggestion: Use "
       "a positive number (e.g., 1.5 for 150% of font size)"},
      {"line-height", "-0.0",
       "line-height: Number(-0.0) - Line height multiplier -0 must be positive Suggestion: Use "
       "a positive number (e.g., 1.5 for 150% of font size)"},
      {"line-height", "0%",
       "line-height: Percentage(Percentage(0%)) - Line height percentage 0% must be positive "
       "Suggestion: Use a positive percentage (e.g., 150%)"},
      {"line-height", "-0%",
       "line-height: Percentage(Percentage(-0%)) - Line height percentage -0% must be positive "
       "Suggestion: Use a positive percentage (e.g., 150%)"},
      {"line-height", "-50%",
       "line-height: Percentage(Percentage(-50%)) - Line height percentage -50% must be positive "
       "Suggestion: Use a positive percentage (e.g., 150%)"},
  };
  check(cases);
}

// The lowest id fails first, whatever the attribute order.
TEST(Validation, FirstFailureInIdOrder) {
  // The column-count failure, expected in both attribute orders below.
  const std::string column_count =
      kPrefix + "column-count: Integer(0) - Value 0 is out of range (must be 1-255) Suggestion: "
                "Column count must be between 1 and 255 columns";
  EXPECT_EQ(validate({{"text-align", "middle"}, {"column-count", "0"}}), column_count);
  EXPECT_EQ(validate({{"column-count", "0"}, {"text-align", "middle"}}), column_count);
  // Three failing attributes: font-size is reported though listed second, and the z-index failure
  // never surfaces.
  EXPECT_EQ(validate({{"line-height", "2"}, {"font-size", "12"}, {"z-index", "x"}}),
            kPrefix + "font-size: Integer(12) - Expected length value");
  // An empty element has nothing to check and passes.
  EXPECT_EQ(validate({}), "ok");
  // width and color have no rules here, so any value passes, and a valid column-count adds no
  // error.
  EXPECT_EQ(validate({{"width", "anything"}, {"color", "x"}, {"column-count", "3"}}), "ok");

  // Beyond its text, the error carries structured fields: the property name and the value in its
  // to_string form.
  const auto r = validate_properties(testing::read_attributes({{"widows", "0"}}));
  ASSERT_FALSE(r);
  // get_if yields null when the error is of another kind; ASSERT_TRUE stops the test before that
  // pointer is used.
  const auto* e = r.error().get_if<TolvarError::PropertyValidation>();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->property, "widows");
  EXPECT_EQ(e->value, "Integer(0)");
}

TEST(Validation, DirectChecks) {
  // The allowed enumeration codes: 9 is in the list and passes, 5 is not and fails with the code
  // printed bare, and a string fails before the list is consulted.
  const std::uint16_t codes[] = {9, 28};
  EXPECT_EQ(result_text(validate_enum(PropertyId::TableLayout, PropertyValue::enumeration(9),
                                      codes)),
            "ok");
  EXPECT_EQ(result_text(validate_enum(PropertyId::TableLayout, PropertyValue::enumeration(5),
                                      codes)),
            kPrefix + "table-layout: 5 - Allowed enum values: [9, 28]");
  EXPECT_EQ(result_text(validate_enum(PropertyId::TableLayout, PropertyValue::string("x"), codes)),
            kPrefix + "table-layout: String(\"x\") - Expected enum value");

  // A range on a property without its own suggestion.
  EXPECT_EQ(result_text(validate_range(PropertyId::Width, PropertyValue::integer(5), 0, 1)),
            kPrefix + "width: Integer(5) - Value 5 is out of range (must be 0-1)");

  // validation_error builds the error from id, message and optional suggestion; ' Suggestion: '
  // and the text are appended only when the suggestion is present, as the nullopt case shows.
  EXPECT_EQ(validation_error({PropertyId::Color, "m", "s"}, PropertyValue::None{}).to_string(),
            kPrefix + "color: None - m Suggestion: s");
  EXPECT_EQ(validation_error({PropertyId::Color, "m", std::nullopt}, PropertyValue::Auto{})
                .to_string(),
            kPrefix + "color: Auto - m");

  // FontSize has no table rule, so the length checks seen in FontSizeAndLineHeight do not come
  // from this table.
  EXPECT_TRUE(ValidationRules::of(PropertyId::FontSize).empty());
  // BorderStyle holds exactly one rule, a Keywords rule whose words match kBorderStyles.
  ASSERT_EQ(ValidationRules::of(PropertyId::BorderStyle).size(), 1u);
  const auto* kw = std::get_if<ValidationRule::Keywords>(
      &ValidationRules::of(PropertyId::BorderStyle).front().rule);
  ASSERT_TRUE(kw);
  EXPECT_EQ(kw->words.size(), 9u);
}

}  // namespace
}  // namespace tolvar::model
