/*
 * Builds an area's presentation traits from a property list and hashes them so that equal traits
 * can be shared between areas. from_properties reads every property through one PropertyReader, so
 * its table is built once per call. It turns each value kind into the trait's own code, and a
 * missing or wrong-kind value either leaves the optional unset or keeps a default. The hash packs
 * the fields, in one fixed order, into 64-bit words, so equal traits feed identical words. Small
 * readers for borders, breaks, keeps and clear map strings, and some enum codes, to layout enums.
 */
#include "layout/traits.hpp"

#include <bit>
#include <cmath>
#include <functional>

#include "base/int_math.hpp"

#include "layout/fo_access.hpp"

namespace tolvar::layout {

using model::Color;
using model::PropertyId;
using model::PropertyList;
using model::PropertyValue;

namespace {

// Colour used for any side whose border colour is absent or not a colour.
constexpr Color kBlack{0, 0, 0, 255};

// Reads one side's border style. A missing value, a non-string of another kind and an unknown
// style name all give Solid. The None value and enum code 86 give None.
BorderStyle side_style(const PropertyReader& props, PropertyId id) {
  auto v = lookup(props, id);
  if (!v) return BorderStyle::Solid;
  if (auto s = as_string(*v)) return border_style_code(*s).value_or(BorderStyle::Solid);
  if (is_none(*v)) return BorderStyle::None;
  if (auto e = as_enum(*v); e && *e == 86) return BorderStyle::None;
  return BorderStyle::Solid;
}

// Hashes field values: equal traits must hash equal, nothing more. It runs for most areas made,
// so values are packed into 64-bit words and only full words are mixed in.
class TraitsHasher {
 public:
  // Mixes the partial word before returning, so the last fields count even when they fill less
  // than 64 bits. A hasher with nothing added still mixes one zero word.
  std::size_t value() {
    mix();
    return h_;
  }

  // Packs the four channels into one 32-bit value with red lowest, so two colours fill one word.
  void add(const Color& c) {
    put(std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 |
            std::uint32_t{c.a} << 24,
        32);
  }
  // Only the string's std::hash value enters the hash. It is split into two 32-bit halves because
  // put takes at most 32 bits at a time.
  void add(const std::string& s) {
    const std::uint64_t v = std::hash<std::string>{}(s);
    put(v & 0xffffffffu, 32);
    put(v >> 32, 32);
  }
  void add(std::int32_t v) { put(static_cast<std::uint32_t>(v), 32); }
  void add(std::uint16_t v) { put(v, 16); }
  void add(std::uint8_t v) { put(v, 8); }
  void add(BorderStyle v) { put(static_cast<std::uint8_t>(v), 8); }
  // 0.0 and -0.0 are equal, so both hash as 0.
  void add(double v) {
    const std::uint64_t bits = v == 0 ? 0 : std::bit_cast<std::uint64_t>(v);
    put(bits & 0xffffffffu, 32);
    put(bits >> 32, 32);
  }
  // Three flag bits with underline lowest; for example, underline plus line-through gives 0b101.
  void add(const TextDecoration& d) { put(d.underline | d.overline << 1 | d.line_through << 2, 3); }
  template <class T, std::size_t N>
  void add(const std::array<T, N>& a) {
    for (const T& v : a) add(v);
  }
  template <class T>
  void add(const std::optional<T>& v) {
    // A presence bit comes first, so an unset optional and one holding zero feed different bits.
    put(v.has_value(), 1);
    if (v) add(*v);
  }

 private:
  // Appends the low `bits` bits of v (at most 32, the rest zero) to the current word.
  void put(std::uint64_t v, unsigned bits) {
    // A value never straddles two words. With 40 bits used, a 32-bit value would end at bit 72, so
    // the word is mixed out first and the value starts at bit 0 of a fresh word.
    if (used_ + bits > 64) mix();
    word_ |= v << used_;
    used_ += bits;
  }
  void mix() {
    h_ = (h_ ^ word_) * 0x9e3779b97f4a7c15u;
    h_ ^= h_ >> 29;
    word_ = 0;
    used_ = 0;
  }

  // h_ is the running hash, word_ collects packed bits, and used_ counts how many of word_'s 64
  // bits are filled.
  std::uint64_t h_ = 0;
  std::uint64_t word_ = 0;
  unsigned used_ = 0;
};

}  // namespace

// Fields are added in one fixed order. Changing that order or a field's width changes every hash
// value but still keeps equal traits equal.
std::size_t AreaTraits::hash() const {
  TraitsHasher h;
  h.add(color);
  h.add(background_color);
  h.add(font_family);
  h.add(font_size);
  h.add(font_weight);
  h.add(font_style);
  h.add(line_height);
  h.add(letter_spacing);
  h.add(word_spacing);
  h.add(border_width);
  h.add(border_style);
  h.add(border_color);
  h.add(border_radius);
  h.add(overflow);
  h.add(text_align);
  h.add(opacity);
  h.add(link_destination);
  h.add(leader_pattern);
  h.add(rule_style);
  h.add(rule_thickness);
  h.add(text_decoration);
  return h.value();
}

// A length is returned as is, named sizes come from a fixed table, and larger or smaller scale the
// parent's resolved size. Any other value kind gives none.
std::optional<std::int32_t> resolve_font_size(const PropertyList& list,
                                              const PropertyValue& value) {
  if (auto len = as_length(value)) return *len;
  auto k = as_relative_font_size(value);
  if (!k) return std::nullopt;
  using R = model::RelativeFontSize;
  switch (*k) {
    case R::Larger:
    case R::Smaller: {
      // 12000 is the base when there is no parent or the parent's size does not resolve. Larger
      // then gives 12000 * 1.2 = 14400, and smaller gives 12000 / 1.2 = 10000.
      std::int32_t base = 12000;
      // No reader links parent lists, but the rule is kept for lists that have one. The chain
      // is as deep as the parent links, which a caller makes.
      if (const PropertyList* parent = parent_of(list)) {
        if (auto pv = lookup(*parent, PropertyId::FontSize))
          base = resolve_font_size(*parent, *pv).value_or(12000);
      }
      double b = base;
      return base::trunc_sat_i32(*k == R::Larger ? b * 1.2 : b / 1.2);
    }
    case R::XxSmall: return 9000;
    case R::XSmall: return 10000;
    case R::Small: return 13000;
    case R::Medium: return 16000;
    case R::Large: return 18000;
    case R::XLarge: return 24000;
    case R::XxLarge: return 32000;
  }
  return std::nullopt;
}

// Exact, case-sensitive match against the ten names; any other text gives none.
std::optional<BorderStyle> border_style_code(std::string_view t) {
  static constexpr std::pair<std::string_view, BorderStyle> kNames[] = {
      {"none", BorderStyle::None},     {"solid", BorderStyle::Solid},
      {"dashed", BorderStyle::Dashed}, {"dotted", BorderStyle::Dotted},
      {"double", BorderStyle::Double}, {"groove", BorderStyle::Groove},
      {"ridge", BorderStyle::Ridge},   {"inset", BorderStyle::Inset},
      {"outset", BorderStyle::Outset}, {"hidden", BorderStyle::Hidden},
  };
  for (const auto& [name, code] : kNames)
    if (name == t) return code;
  return std::nullopt;
}

// Only strings are read, and a non-string or unknown word gives none. No input yields
// BreakValue::Auto here.
std::optional<BreakValue> break_code(const PropertyValue& value) {
  auto s = as_string(value);
  if (!s) return std::nullopt;
  if (*s == "always") return BreakValue::Always;
  if (*s == "page") return BreakValue::Page;
  if (*s == "column") return BreakValue::Column;
  if (*s == "even-page") return BreakValue::EvenPage;
  if (*s == "odd-page") return BreakValue::OddPage;
  return std::nullopt;
}

// Builds a reader just for this call; callers reading many properties of one list can pass their
// own reader to the other overload.
Keeps keeps_from_properties(const PropertyList& list) {
  return keeps_from_properties(PropertyReader(list));
}

Keeps keeps_from_properties(const PropertyReader& props) {
  // Each keep starts as Auto with strength 0. An integer becomes an Integer keep carrying its
  // value, the string "always" becomes Always, and every other value stays Auto.
  auto one = [&](PropertyId id) {
    Keep k;
    auto v = lookup(props, id);
    if (!v) return k;
    if (auto i = as_integer(*v)) {
      k.kind = KeepKind::Integer;
      k.value = *i;
    } else if (auto s = as_string(*v); s && *s == "always") {
      k.kind = KeepKind::Always;
    }
    return k;
  };
  return Keeps{one(PropertyId::KeepTogether), one(PropertyId::KeepWithNext),
               one(PropertyId::KeepWithPrevious)};
}

ClearValue clear_code(const PropertyList& list) {
  auto v = lookup(list, PropertyId::Clear);
  if (!v) return ClearValue::None;
  // Strings are matched first. A string that is not one of the five names gives None without any
  // enum code being checked.
  if (auto s = as_string(*v)) {
    if (*s == "left") return ClearValue::Left;
    if (*s == "right") return ClearValue::Right;
    if (*s == "both") return ClearValue::Both;
    if (*s == "start") return ClearValue::Start;
    if (*s == "end") return ClearValue::End;
    return ClearValue::None;
  }
  // Enum codes are matched by number; any other code, or any other value kind, gives None.
  if (auto e = as_enum(*v)) {
    switch (*e) {
      case 66: return ClearValue::Left;
      case 96: return ClearValue::Right;
      case 19: return ClearValue::Both;
      case 104: return ClearValue::Start;
      case 45: return ClearValue::End;
      default: break;
    }
  }
  return ClearValue::None;
}

// Returns n dots, so 0 gives an empty string.
std::string dots_text(std::uint32_t n) { return std::string(n, '.'); }

AreaTraits run_copy_of_block_traits(const AreaTraits& block) {
  AreaTraits t = block;
  t.background_color.reset();
  t.border_width.reset();
  t.border_style.reset();
  t.border_color.reset();
  t.border_radius.reset();
  // Overflow is not optional, so it is set back to the default code instead of being reset.
  t.overflow = kOverflowOther;
  t.opacity.reset();
  return t;
}

AreaTraits AreaTraits::from_properties(const PropertyList& list) {
  return from_properties(PropertyReader(list));
}

// Every lookup below goes through this one reader.
AreaTraits AreaTraits::from_properties(const PropertyReader& props) {
  AreaTraits t;
  t.color = get_color(props, PropertyId::Color);
  t.background_color = get_background(props, PropertyId::BackgroundColor);
  if (auto s = get_string(props, PropertyId::FontFamily)) t.font_family.emplace(*s);

  // The font size is resolved against the bare list rather than the reader, because
  // resolve_font_size follows the list's parent link for larger and smaller.
  if (auto v = lookup(props, PropertyId::FontSize)) t.font_size = resolve_font_size(props.list(), *v);

  // An integer weight is cast to 16 bits, so 700 stays 700 and 70000 wraps to 4464. A non-integer
  // value leaves the weight unset.
  if (auto v = lookup(props, PropertyId::FontWeight))
    if (auto i = as_integer(*v)) t.font_weight = static_cast<std::uint16_t>(*i);  // low 16 bits

  // Enum codes 1 and 2 are kept as they are, and any other enum code gives 0. A non-enum value
  // keeps kFontStyleOther.
  if (auto v = lookup(props, PropertyId::FontStyle))
    if (auto e = as_enum(*v)) t.font_style = (*e == 1 || *e == 2) ? std::uint8_t(*e) : 0;

  const PropertyId widths[4] = {PropertyId::BorderTopWidth, PropertyId::BorderRightWidth,
                                PropertyId::BorderBottomWidth, PropertyId::BorderLeftWidth};
  const PropertyId colors[4] = {PropertyId::BorderTopColor, PropertyId::BorderRightColor,
                                PropertyId::BorderBottomColor, PropertyId::BorderLeftColor};
  const PropertyId styles[4] = {PropertyId::BorderTopStyle, PropertyId::BorderRightStyle,
                                PropertyId::BorderBottomStyle, PropertyId::BorderLeftStyle};
  std::array<std::int32_t, 4> bw{};
  std::array<Color, 4> bc{};
  std::array<BorderStyle, 4> bs{};
  // All three border arrays are always set. An area without border properties still carries widths
  // of 0, black colours and Solid styles. The three id tables share the side order top, right,
  // bottom, left.
  for (int i = 0; i < 4; ++i) bw[i] = length_or(props, widths[i], 0);
  for (int i = 0; i < 4; ++i) bc[i] = get_color(props, colors[i]).value_or(kBlack);
  for (int i = 0; i < 4; ++i) bs[i] = side_style(props, styles[i]);
  t.border_width = bw;
  t.border_color = bc;
  t.border_style = bs;

  if (auto s = get_string(props, PropertyId::TextAlign)) {
    if (*s == "left") t.text_align = kAlignLeft;
    else if (*s == "right") t.text_align = kAlignRight;
    else if (*s == "center") t.text_align = kAlignCenter;
    else if (*s == "justify") t.text_align = kAlignJustify;
  }

  if (auto v = lookup(props, PropertyId::LineHeight)) {
    if (auto len = as_length(*v)) {
      t.line_height = *len;
    } else if (auto n = as_number(*v)) {
      // The raw font-size value counts here, not the resolved size.
      double f = length_or(props, PropertyId::FontSize, 12000);
      // For example, 1.5 with a font-size of 10000 gives 15000. If font-size is not a length,
      // 12000 is used and the result is 18000.
      t.line_height = base::trunc_sat_i32(*n * f);
    }
  }
  if (auto* len = value_of<model::Length>(props, PropertyId::LetterSpacing))
    t.letter_spacing = len->millipoints;
  if (auto* len = value_of<model::Length>(props, PropertyId::WordSpacing))
    t.word_spacing = len->millipoints;

  // One radius fills all four corners and takes precedence over the per-corner properties.
  if (auto* len = value_of<model::Length>(props, PropertyId::XBorderRadius)) {
    const std::int32_t r = len->millipoints;
    t.border_radius = std::array<std::int32_t, 4>{r, r, r, r};
  } else {
    std::array<std::int32_t, 4> c{
        length_or(props, PropertyId::XBorderBeforeStartRadius, 0),
        length_or(props, PropertyId::XBorderBeforeEndRadius, 0),
        length_or(props, PropertyId::XBorderAfterEndRadius, 0),
        length_or(props, PropertyId::XBorderAfterStartRadius, 0)};
    // Per-corner radii are kept only when some corner is positive, so all-zero corners leave
    // border_radius unset, the same as traits with no radius.
    if (c[0] > 0 || c[1] > 0 || c[2] > 0 || c[3] > 0) t.border_radius = c;
  }

  // An unknown word keeps kOverflowOther, just as an unknown text-align word keeps kAlignOther.
  if (auto s = get_string(props, PropertyId::Overflow)) {
    if (*s == "hidden") t.overflow = kOverflowHidden;
    else if (*s == "scroll") t.overflow = kOverflowScroll;
    else if (*s == "auto") t.overflow = kOverflowAuto;
  }

  // Opacity: a number or a percentage is taken as the fraction, an integer only as 0 or 1;
  // NaN and every other kind leave the area opaque.
  if (auto v = lookup(props, PropertyId::Opacity)) {
    std::optional<double> o;
    if (auto n = as_number(*v)) o = *n;
    else if (auto p = as_percentage(*v)) o = *p;
    else if (auto i = as_integer(*v); i && (*i == 0 || *i == 1)) o = double(*i);
    if (o && !std::isnan(*o)) t.opacity = o;
  }
  return t;
}

}  // namespace tolvar::layout
