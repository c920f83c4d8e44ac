/*
 * Judges a document's property values against a fixed table of rules (inclusive numeric ranges,
 * allowed keyword texts, allowed enum codes) and two hand-written checks for font-size and
 * line-height. validate_properties walks the entries. It skips ids that have no check and the
 * Auto, None and Inherit values. It then runs the cheap predicates in the anonymous namespace.
 * Only when one of them fails does it replay the same checks through validate_range,
 * validate_keywords, validate_enum and the two font checks. Those build the error text, and
 * validation_error formats it into a PropertyValidation error.
 */
#include "model/properties/validation.hpp"

#include <array>
#include <utility>

#include "base/number_text.hpp"

namespace tolvar::model {
namespace {

using P = PropertyId;
using base::fmt_plain;

// Keyword texts are compared exactly, case included, and error messages list them in this order.
constexpr std::array<std::string_view, 6> kTextAlign = {"start",   "end",  "center",
                                                        "justify", "left", "right"};
constexpr std::array<std::string_view, 4> kOverflow = {"visible", "hidden", "scroll", "auto"};
constexpr std::array<std::string_view, 9> kBorderStyle = {
    "none", "solid", "dashed", "dotted", "double", "groove", "ridge", "inset", "outset"};
constexpr std::array<std::string_view, 5> kBreak = {"auto", "column", "page", "even-page",
                                                    "odd-page"};

// Bounds are inclusive. Orphans and Widows share kLines through ValidationRules::of.
const ValidationRule kColumnCount[] = {{ValidationRule::Range{1, 255}}};
const ValidationRule kLines[] = {{ValidationRule::Range{1, 999}}};
const ValidationRule kZIndex[] = {{ValidationRule::Range{-999999, 999999}}};
const ValidationRule kOpacity[] = {{ValidationRule::Range{0, 1}}};
const ValidationRule kTextAlignRule[] = {{ValidationRule::Keywords{kTextAlign}}};
const ValidationRule kOverflowRule[] = {{ValidationRule::Keywords{kOverflow}}};
const ValidationRule kBorderStyleRule[] = {{ValidationRule::Keywords{kBorderStyle}}};
const ValidationRule kBreakRule[] = {{ValidationRule::Keywords{kBreak}}};

// Joins the words with ", " between them, so {"a", "b", "c"} gives "a, b, c". An empty span gives
// an empty string.
std::string join(std::span<const std::string_view> words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ", ";
    out += words[i];
  }
  return out;
}

// An error that carries no suggestion, built straight from the value.
TolvarError plain_error(PropertyId id, const PropertyValue& value, std::string message) {
  return validation_error(ValidationFailure{id, std::move(message), std::nullopt}, value);
}

// Only the five ranged properties get a text. For any other id there is no suggestion, and
// validation_error then appends no " Suggestion: " part. The opacity text ignores the bounds it is
// given.
std::optional<std::string> range_suggestion(PropertyId id, double lower, double upper) {
  const std::string lo = fmt_plain(lower), hi = fmt_plain(upper);
  switch (id.value) {
    case P::ColumnCount.value:
      return "Column count must be between " + lo + " and " + hi + " columns";
    case P::Orphans.value:
      return "Orphans must be between " + lo + " and " + hi + " lines at the bottom of a page";
    case P::Widows.value:
      return "Widows must be between " + lo + " and " + hi + " lines at the top of a page";
    case P::ZIndex.value:
      return "Z-index must be between " + lo + " and " + hi;
    case P::Opacity.value:
      return std::string("Use a value between 0.0 (fully transparent) and 1.0 (fully opaque)");
    default:
      return std::nullopt;
  }
}

// The conditions under which each check passes, without building a result: validate_properties
// asks these first, and runs the checks that make the messages only for a value that fails.
// Comparisons are written so that NaN fails none of them and therefore passes.
std::optional<double> numeric_value(const PropertyValue& value) {
  // A Length is compared in points and a Percentage as its fraction. So a ranged property given
  // 50% is compared as 0.5, and one given 2pt as 2.
  if (const auto* i = value.get_if<PropertyValue::Integer>()) return i->value;
  if (const auto* n = value.get_if<PropertyValue::Number>()) return n->value;
  if (const auto* len = value.get_if<Length>()) return len->points();
  if (const auto* p = value.get_if<Percentage>()) return p->fraction;
  return std::nullopt;
}

// Any comparison with NaN is false, so a NaN counts as in range.
bool out_of_range(double v, double lower, double upper) { return v < lower || v > upper; }

// Only a String value can match. An Enum or any other kind fails, whatever its text form.
bool keyword_allowed(const PropertyValue& value, std::span<const std::string_view> keywords) {
  const auto* s = value.get_if<PropertyValue::String>();
  if (!s) return false;
  for (const std::string_view k : keywords)
    if (*s == k) return true;
  return false;
}

bool enum_allowed(const PropertyValue& value, std::span<const std::uint16_t> codes) {
  const auto* e = value.get_if<PropertyValue::Enum>();
  if (!e) return false;
  for (const std::uint16_t c : codes)
    if (e->code == c) return true;
  return false;
}

// Relative keywords, calc expressions and percentages pass without any test. A Length must be
// strictly positive, so 0pt fails. Every other kind, such as a bare Number, fails.
bool font_size_passes(const PropertyValue& value) {
  if (value.is<RelativeFontSize>() || value.is<Expression>() || value.is<Percentage>()) return true;
  const auto* len = value.get_if<Length>();
  return len && len->millipoints > 0;
}

bool line_height_passes(const PropertyValue& value) {
  if (const auto* len = value.get_if<Length>()) return len->millipoints > 0;
  if (const auto* num = value.get_if<PropertyValue::Number>()) return !(num->value <= 0);
  if (const auto* pct = value.get_if<Percentage>()) return !(pct->fraction <= 0);
  const auto* s = value.get_if<PropertyValue::String>();
  return s && *s == "normal";
}

// A value with no numeric reading fails a Range rule outright. When neither Range nor Keywords
// holds, the rule is taken to be EnumCodes.
bool rule_passes(const ValidationRule& rule, const PropertyValue& value) {
  if (const auto* range = std::get_if<ValidationRule::Range>(&rule.rule)) {
    const auto v = numeric_value(value);
    return v && !out_of_range(*v, range->lower, range->upper);
  }
  if (const auto* kw = std::get_if<ValidationRule::Keywords>(&rule.rule))
    return keyword_allowed(value, kw->words);
  return enum_allowed(value, std::get<ValidationRule::EnumCodes>(rule.rule).codes);
}

// The table rules run first, then the font-size or line-height check. validate_properties repeats
// this order, so the error it reports belongs to the first check that fails here.
bool all_checks_pass(PropertyId id, const PropertyValue& value) {
  for (const ValidationRule& rule : ValidationRules::of(id))
    if (!rule_passes(rule, value)) return false;
  if (id == P::FontSize) return font_size_passes(value);
  if (id == P::LineHeight) return line_height_passes(value);
  return true;
}

// A non-positive Length gets a message that quotes its size in points, plus a suggestion. Any
// other failing kind gets a plain error with no suggestion.
Result<void> validate_font_size(const PropertyValue& value) {
  if (font_size_passes(value)) return {};
  if (const auto* len = value.get_if<Length>()) {
    return fail(validation_error(
        {P::FontSize, "Length value " + fmt_plain(len->points()) + " must be positive",
         "Font size must be greater than 0"},
        value));
  }
  return fail(plain_error(P::FontSize, value, "Expected length value"));
}

Result<void> validate_line_height(const PropertyValue& value) {
  if (line_height_passes(value)) return {};
  std::string message;
  // Texts are built only for a failure; most values pass.
  std::string_view suggestion = "Use a positive length, positive number, or 'normal'";
  // A non-positive Length keeps the general suggestion. A kind with no branch here gets the
  // message "Invalid line-height value".
  if (const auto* len = value.get_if<Length>()) {
    message = "Line height " + fmt_plain(len->points()) + " must be positive";
  } else if (const auto* num = value.get_if<PropertyValue::Number>()) {
    message = "Line height multiplier " + fmt_plain(num->value) + " must be positive";
    suggestion = "Use a positive number (e.g., 1.5 for 150% of font size)";
  } else if (const auto* pct = value.get_if<Percentage>()) {
    message = "Line height percentage " + pct->to_string() + " must be positive";
    suggestion = "Use a positive percentage (e.g., 150%)";
  } else {
    message = "Invalid line-height value";
  }
  return fail(
      validation_error({P::LineHeight, std::move(message), std::string(suggestion)}, value));
}

}  // namespace

// The spans point into static arrays, so callers may keep them. Unlisted ids get an empty span,
// and all nine border-style ids share one keyword rule.
std::span<const ValidationRule> ValidationRules::of(PropertyId id) {
  switch (id.value) {
    case P::ColumnCount.value: return kColumnCount;
    case P::Orphans.value:
    case P::Widows.value: return kLines;
    case P::ZIndex.value: return kZIndex;
    case P::Opacity.value: return kOpacity;
    case P::TextAlign.value: return kTextAlignRule;
    case P::Overflow.value: return kOverflowRule;
    case P::BorderStyle.value:
    case P::BorderTopStyle.value:
    case P::BorderRightStyle.value:
    case P::BorderBottomStyle.value:
    case P::BorderLeftStyle.value:
    case P::BorderBeforeStyle.value:
    case P::BorderAfterStyle.value:
    case P::BorderStartStyle.value:
    case P::BorderEndStyle.value: return kBorderStyleRule;
    case P::BreakBefore.value:
    case P::BreakAfter.value: return kBreakRule;
    default: return {};
  }
}

// A message M with suggestion S becomes "M Suggestion: S". The error carries the property's name
// and the value's to_string text.
TolvarError validation_error(const ValidationFailure& failure, const PropertyValue& value) {
  std::string message = failure.message;
  if (failure.suggestion) {
    message += " Suggestion: ";
    message += *failure.suggestion;
  }
  return TolvarError::PropertyValidation{std::string(property_name(failure.property)),
                                         value.to_string(), std::move(message)};
}

Result<void> validate_range(PropertyId id, const PropertyValue& value, double lower,
                            double upper) {
  const auto number = numeric_value(value);
  // A value with no numeric reading fails here before either bound is looked at.
  if (!number) return fail(plain_error(id, value, "Expected numeric value for range validation"));
  const double v = *number;
  // For a column count of 300, the message quotes 300 and the bounds 1 and 255, and the
  // column-count suggestion is appended.
  if (out_of_range(v, lower, upper)) {
    return fail(validation_error({id,
                                  "Value " + fmt_plain(v) + " is out of range (must be " +
                                      fmt_plain(lower) + "-" + fmt_plain(upper) + ")",
                                  range_suggestion(id, lower, upper)},
                                 value));
  }
  return {};
}

Result<void> validate_keywords(PropertyId id, const PropertyValue& value,
                               std::span<const std::string_view> keywords) {
  if (keyword_allowed(value, keywords)) return {};
  const auto* s = value.get_if<PropertyValue::String>();
  // A non-String value is not quoted; the error only lists the allowed words.
  if (!s) return fail(plain_error(id, value, "Expected one of: " + join(keywords)));
  return fail(validation_error(
      {id, "'" + *s + "' is not a valid value", "Use one of: " + join(keywords)}, value));
}

Result<void> validate_enum(PropertyId id, const PropertyValue& value,
                           std::span<const std::uint16_t> codes) {
  if (enum_allowed(value, codes)) return {};
  const auto* e = value.get_if<PropertyValue::Enum>();
  if (!e) return fail(plain_error(id, value, "Expected enum value"));
  // Codes {3, 7} give "Allowed enum values: [3, 7]". This text becomes the whole message, with no
  // " Suggestion: " part.
  std::string allowed = "Allowed enum values: [";
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) allowed += ", ";
    allowed += base::fmt_int(codes[i]);
  }
  allowed += ']';
  // The value is quoted as its bare code here, not in the PropertyValue form.
  return fail(TolvarError::PropertyValidation{std::string(property_name(id)),
                                              base::fmt_int(e->code), std::move(allowed)});
}

namespace {

// Whether any check applies to an id: most properties have none, and every element is checked.
bool has_checks(PropertyId id) {
  // The table is built once, on the first call. Slot 0 stays false because ids run from 1 to
  // count. It must agree with ValidationRules::of and the two special ids: an id marked false here
  // is never validated.
  static const auto table = [] {
    std::array<bool, PropertyId::count + 1> t{};
    for (std::uint16_t v = 1; v <= PropertyId::count; ++v) {
      const PropertyId p{v};
      t[v] = !ValidationRules::of(p).empty() || p == P::FontSize || p == P::LineHeight;
    }
    return t;
  }();
  // The validity test comes first, so an invalid id never indexes the table.
  return id.is_valid() && table[id.value];
}

}  // namespace

Result<void> validate_properties(std::span<const PropertyList::Entry> slots) {
  for (const auto& [id, value] : slots) {
    if (!has_checks(id)) continue;
    // These three values skip every rule, so a column-count of auto is never range-checked.
    if (value.is<PropertyValue::Auto>() || value.is<PropertyValue::None>() ||
        value.is<PropertyValue::Inherit>())
      continue;
    // This is the fast path: most values pass, and no message text is built for them.
    if (all_checks_pass(id, value)) continue;
    // The replay runs the same rules in the same order as all_checks_pass and returns the first
    // error it builds.
    for (const ValidationRule& rule : ValidationRules::of(id)) {
      Result<void> r;
      if (const auto* range = std::get_if<ValidationRule::Range>(&rule.rule))
        r = validate_range(id, value, range->lower, range->upper);
      else if (const auto* kw = std::get_if<ValidationRule::Keywords>(&rule.rule))
        r = validate_keywords(id, value, kw->words);
      else
        r = validate_enum(id, value, std::get<ValidationRule::EnumCodes>(rule.rule).codes);
      if (!r) return r;
    }
    if (id == P::FontSize) {
      if (auto r = validate_font_size(value); !r) return r;
    } else if (id == P::LineHeight) {
      if (auto r = validate_line_height(value); !r) return r;
    }
  }
  return {};
}

}  // namespace tolvar::model
