/*
 * Expands a shorthand property value (font, margin, padding, border and its per-side and per-part
 * forms, background) into its longhand properties, written into a StagedValues. expand_shorthand
 * picks the expander by id, and each expander sorts the already-parsed value by its kind (List,
 * Length, Color, String, Enum and so on) into the matching longhands. Font text is scanned again
 * as words: optional style, variant and weight words, then a size with an optional "/line-height",
 * then the family list. Each expander here returns success; items it does not recognise are
 * dropped, not reported.
 */
#include "model/properties/shorthand.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/number_text.hpp"
#include "base/unicode.hpp"
#include "model/properties/calc.hpp"
#include "model/properties/staged_values.hpp"
#include "model/properties/value_parser.hpp"

namespace tolvar::model {
namespace {

using P = PropertyId;
using base::trim_ws;

// The three longhands of one border side, so border and border-top/right/bottom/left share one
// expansion.
struct Side {
  PropertyId width, style, color;
};
constexpr Side kTop{P::BorderTopWidth, P::BorderTopStyle, P::BorderTopColor};
constexpr Side kRight{P::BorderRightWidth, P::BorderRightStyle, P::BorderRightColor};
constexpr Side kBottom{P::BorderBottomWidth, P::BorderBottomStyle, P::BorderBottomColor};
constexpr Side kLeft{P::BorderLeftWidth, P::BorderLeftStyle, P::BorderLeftColor};

// The six longhands that font sets together, for inherit and for a font list.
constexpr std::array<PropertyId, 6> kFontProperties = {
    P::FontStyle, P::FontVariant, P::FontWeight, P::FontSize, P::LineHeight, P::FontFamily};

void set_all_font(StagedValues& out, const PropertyValue& value) {
  for (const PropertyId id : kFontProperties) out.set(id, value);
}

// "normal" is deliberately absent: it is taken as a style word, so a second "normal" after style
// is filled ends the prefix scan and is read as the size.
bool is_font_weight_word(std::string_view w) {
  constexpr std::array<std::string_view, 12> kWords = {
      "100", "200", "300", "400", "500", "600", "700", "800", "900", "bold", "bolder", "lighter"};
  for (const auto k : kWords)
    if (w == k) return true;
  return false;
}

bool is_font_style_word(std::string_view w) {
  return w == "normal" || w == "italic" || w == "oblique";
}

// The line-height part after "/" in the font shorthand.
std::optional<PropertyValue> parse_font_line_height(std::string_view text) {
  if (text == "normal") return PropertyValue::string(text);
  if (text.ends_with('%')) {
    if (const auto p = parse_percentage(text)) return PropertyValue(Percentage{*p});
  }
  if (const auto n = base::parse_number_text(text)) return PropertyValue::number(*n);
  return parse_dimension(text, kUnitPt | kUnitPx | kUnitEm);
}

// Routes one item by kind: Length to width, Color to color, String or Enum to style; any other
// kind is ignored.
void set_border_item(StagedValues& out, const PropertyValue& item, PropertyId width,
                     PropertyId style, PropertyId color) {
  if (item.is<Length>()) out.set(width, item);
  else if (item.is<Color>()) out.set(color, item);
  else if (item.is<PropertyValue::String>() || item.is<PropertyValue::Enum>()) out.set(style, item);
}

// url(...) is tested before the keywords; a string matching no test, and any kind other than
// Color, Length, Percentage or String, sets nothing.
void set_background_item(StagedValues& out, const PropertyValue& item) {
  if (item.is<Color>()) {
    out.set(P::BackgroundColor, item);
  } else if (item.is<Length>() || item.is<Percentage>()) {
    out.set(P::BackgroundPosition, item);
  } else if (const auto* s = item.get_if<PropertyValue::String>()) {
    const std::string_view t = *s;
    if (t.starts_with("url(") && t.ends_with(')')) out.set(P::BackgroundImage, item);
    else if (is_background_repeat(t)) out.set(P::BackgroundRepeat, item);
    else if (t == "scroll" || t == "fixed" || t == "local") out.set(P::BackgroundAttachment, item);
    else if (is_background_position(t)) out.set(P::BackgroundPosition, item);
  }
}

}  // namespace

// The same twelve ids that expand_shorthand has cases for.
bool is_shorthand(PropertyId id) {
  switch (id.value) {
    case P::Font.value:
    case P::Margin.value:
    case P::Padding.value:
    case P::Border.value:
    case P::BorderTop.value:
    case P::BorderRight.value:
    case P::BorderBottom.value:
    case P::BorderLeft.value:
    case P::BorderWidth.value:
    case P::BorderColor.value:
    case P::BorderStyle.value:
    case P::Background.value:
      return true;
    default:
      return false;
  }
}

// An id that is not a shorthand sets nothing and succeeds.
Result<void> expand_shorthand(StagedValues& out, PropertyId id, const PropertyValue& value) {
  const auto side = [&](const Side& s) {
    return expand_border_side(out, value, s.width, s.style, s.color);
  };
  switch (id.value) {
    case P::Margin.value:
      return expand_four_sides(out, value, P::MarginTop, P::MarginRight, P::MarginBottom,
                               P::MarginLeft);
    case P::Padding.value:
      return expand_four_sides(out, value, P::PaddingTop, P::PaddingRight, P::PaddingBottom,
                               P::PaddingLeft);
    case P::BorderWidth.value:
      return expand_four_sides(out, value, kTop.width, kRight.width, kBottom.width, kLeft.width);
    case P::BorderColor.value:
      return expand_four_sides(out, value, kTop.color, kRight.color, kBottom.color, kLeft.color);
    case P::BorderStyle.value:
      return expand_four_sides(out, value, kTop.style, kRight.style, kBottom.style, kLeft.style);
    case P::Border.value:
      // The one value goes to all four sides in the order top, right, bottom, left, returning at
      // the first failure.
      for (const Side* s : {&kTop, &kRight, &kBottom, &kLeft})
        if (auto r = side(*s); !r) return r;
      return {};
    case P::BorderTop.value: return side(kTop);
    case P::BorderRight.value: return side(kRight);
    case P::BorderBottom.value: return side(kBottom);
    case P::BorderLeft.value: return side(kLeft);
    case P::Font.value: return expand_font_value(out, value);
    case P::Background.value: return expand_background(out, value);
    default: return {};
  }
}

// A value that is not a list (one length, Inherit, ...) is copied to all four sides. A list
// follows the usual box order, e.g. [1pt, 2pt, 3pt] gives top 1pt, right 2pt, bottom 3pt, left
// 2pt.
Result<void> expand_four_sides(StagedValues& out, const PropertyValue& value, PropertyId top,
                               PropertyId right, PropertyId bottom, PropertyId left) {
  const auto* items = value.get_if<PropertyValue::List>();
  if (!items) {
    for (const PropertyId id : {top, right, bottom, left}) out.set(id, value);
    return {};
  }
  const auto& v = *items;
  switch (v.size()) {
    // An empty list sets none of the four.
    case 0:
      break;
    case 2:
      out.set(top, v[0]);
      out.set(right, v[1]);
      out.set(bottom, v[0]);
      out.set(left, v[1]);
      break;
    case 3:
      out.set(top, v[0]);
      out.set(right, v[1]);
      out.set(bottom, v[2]);
      out.set(left, v[1]);
      break;
    case 4:
      out.set(top, v[0]);
      out.set(right, v[1]);
      out.set(bottom, v[2]);
      out.set(left, v[3]);
      break;
    default:  // one value, or more than four: the first goes everywhere
      for (const PropertyId id : {top, right, bottom, left}) out.set(id, v[0]);
      break;
  }
  return {};
}

// A list routes each item by kind, a single Length, Color, String or Enum is routed the same way,
// and any other kind (such as Inherit) is copied into all three longhands.
Result<void> expand_border_side(StagedValues& out, const PropertyValue& value, PropertyId width,
                                PropertyId style, PropertyId color) {
  if (const auto* items = value.get_if<PropertyValue::List>()) {
    for (const PropertyValue& item : *items) set_border_item(out, item, width, style, color);
  } else if (value.is<Length>() || value.is<Color>() || value.is<PropertyValue::String>() ||
             value.is<PropertyValue::Enum>()) {
    set_border_item(out, value, width, style, color);
  } else {
    out.set(width, value);
    out.set(style, value);
    out.set(color, value);
  }
  return {};
}

// A string is parsed directly; a list is joined back into text first, e.g. [Length 12pt, "serif"]
// becomes "12pt serif"; Inherit goes to all six longhands; other kinds set nothing.
Result<void> expand_font_value(StagedValues& out, const PropertyValue& value) {
  if (const auto* s = value.get_if<PropertyValue::String>()) return expand_font(out, *s);
  if (const auto* items = value.get_if<PropertyValue::List>()) {
    // Back to one text: lengths in points, strings as written, anything else an empty word.
    std::string joined;
    for (size_t i = 0; i < items->size(); ++i) {
      if (i > 0) joined += ' ';
      const PropertyValue& item = (*items)[i];
      if (const auto* len = item.get_if<Length>()) {
        joined += base::fmt_plain(len->points());
        joined += "pt";
      } else if (const auto* text = item.get_if<PropertyValue::String>()) {
        joined += *text;
      }
    }
    return expand_font(out, joined);
  }
  if (value.is<PropertyValue::Inherit>()) set_all_font(out, PropertyValue::Inherit{});
  return {};
}

// inherit and initial are matched only as the whole trimmed text.
Result<void> expand_font(StagedValues& out, std::string_view text) {
  const std::string_view t = trim_ws(text);
  if (t == "inherit") {
    set_all_font(out, PropertyValue::Inherit{});
    return {};
  }
  // initial writes explicit values for all six longhands rather than clearing them.
  if (t == "initial") {
    out.set(P::FontStyle, PropertyValue::string("normal"));
    out.set(P::FontVariant, PropertyValue::string("normal"));
    out.set(P::FontWeight, PropertyValue::string("normal"));
    out.set(P::FontSize, RelativeFontSize::Medium);
    out.set(P::LineHeight, PropertyValue::string("normal"));
    out.set(P::FontFamily, PropertyValue::string("serif"));
    return {};
  }
  // Blank text sets nothing.
  if (t.empty()) return {};

  const std::vector<std::string_view> words = base::split_ws(t);
  std::string_view style, variant, weight;  // empty: the slot is free
  size_t size_word = words.size();
  // Each of variant, weight and style is filled at most once, in any order; the first word that
  // fits no free slot is the size. Example: "italic bold 12pt/14pt Times, serif" gives style
  // italic, weight bold and size_word 2.
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (w == "small-caps" && variant.empty()) variant = w;
    else if (is_font_weight_word(w) && weight.empty()) weight = w;
    else if (is_font_style_word(w) && style.empty()) style = w;
    else {
      size_word = i;
      break;
    }
  }
  // Without a size word nothing is set at all, not even the style, variant or weight words already
  // seen.
  if (size_word == words.size()) return {};

  const std::string_view word = words[size_word];
  const size_t slash = word.find('/');
  const std::string_view size_part = word.substr(0, slash);
  // A size that fails to parse leaves FontSize unset; line height and family are still read.
  if (auto size = parse_font_size_token(size_part)) out.set(P::FontSize, std::move(*size));
  if (slash != std::string_view::npos) {
    if (auto lh = parse_font_line_height(word.substr(slash + 1)))
      out.set(P::LineHeight, std::move(*lh));
  }

  // The words after the size are rejoined with single spaces and split at commas, so "Times New
  // Roman, serif" gives two families; empty parts are dropped, and a single family is stored as a
  // string, several as a list.
  if (size_word + 1 < words.size()) {
    std::string joined;
    for (size_t i = size_word + 1; i < words.size(); ++i) {
      if (i > size_word + 1) joined += ' ';
      joined += words[i];
    }
    PropertyValue::List families;
    for (const std::string_view part : split_commas(joined))
      if (!part.empty()) families.push_back(PropertyValue::string(part));
    if (families.size() == 1) out.set(P::FontFamily, std::move(families.front()));
    else if (families.size() > 1) out.set(P::FontFamily, std::move(families));
  }

  // A free slot is written as "normal", so once a size word exists all three of style, variant and
  // weight are set.
  const auto slot = [](std::string_view w) {
    return PropertyValue::string(w.empty() ? std::string_view("normal") : w);
  };
  out.set(P::FontStyle, slot(style));
  out.set(P::FontVariant, slot(variant));
  out.set(P::FontWeight, slot(weight));
  return {};
}

// Keywords come first, then percentages, then lengths in pt, px, mm, cm, in or em; unlike line
// height, a unitless number is not accepted.
std::optional<PropertyValue> parse_font_size_token(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (const auto keyword = font_size_keyword(text)) return PropertyValue(*keyword);
  if (text.ends_with('%')) {
    if (const auto p = parse_percentage(text)) return PropertyValue(Percentage{*p});
  }
  return parse_dimension(text, kUnitPt | kUnitPx | kUnitMm | kUnitCm | kUnitIn | kUnitEm);
}

// A list is applied item by item, so a later item of the same kind is set after an earlier one.
Result<void> expand_background(StagedValues& out, const PropertyValue& value) {
  if (const auto* items = value.get_if<PropertyValue::List>()) {
    for (const PropertyValue& item : *items) set_background_item(out, item);
  } else {
    set_background_item(out, value);
  }
  return {};
}

bool is_background_repeat(std::string_view s) {
  return s == "repeat" || s == "repeat-x" || s == "repeat-y" || s == "no-repeat" ||
         s == "space" || s == "round";
}

bool is_background_position(std::string_view s) {
  return s == "top" || s == "left" || s == "right" || s == "bottom" || s == "center";
}

}  // namespace tolvar::model
