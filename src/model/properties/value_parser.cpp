#include "model/properties/value_parser.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "base/number_text.hpp"
#include "base/unicode.hpp"
#include "model/properties/calc.hpp"
#include "model/properties/shorthand.hpp"

namespace tolvar::model {
namespace {

using base::parse_number_text;
using base::round_to_millipoints;
using base::trim_ws;

using P = PropertyId;

// Attributes that belong to the element itself (id, src, master-name, ...); the element kinds
// read them. Each of these names is also a property name, so the check runs on the id that the
// name lookup gives anyway.
bool is_element_attribute(PropertyId id) {
  switch (id.value) {
    case P::Id.value:
    case P::Src.value:
    case P::RefId.value:
    case P::FlowName.value:
    case P::MasterName.value:
    case P::OddOrEven.value:
    case P::PagePosition.value:
    case P::MaximumRepeats.value:
    case P::MasterReference.value:
    case P::MarkerClassName.value:
    case P::RetrievePosition.value:
    case P::BlankOrNotBlank.value:
    case P::RetrieveClassName.value:
    case P::InternalDestination.value:
    case P::ExternalDestination.value:
      return true;
    default:
      return false;
  }
}

struct NamedColor {
  std::string_view name;
  Color color;
};
constexpr std::array<NamedColor, 21> kColorNames = {{
    {"red", {255, 0, 0, 255}},      {"blue", {0, 0, 255, 255}},
    {"cyan", {0, 255, 255, 255}},   {"aqua", {0, 255, 255, 255}},
    {"gray", {128, 128, 128, 255}}, {"grey", {128, 128, 128, 255}},
    {"lime", {0, 255, 0, 255}},     {"green", {0, 255, 0, 255}},
    {"teal", {0, 128, 128, 255}},   {"navy", {0, 0, 128, 255}},
    {"black", {0, 0, 0, 255}},      {"white", {255, 255, 255, 255}},
    {"olive", {128, 128, 0, 255}},  {"yellow", {255, 255, 0, 255}},
    {"silver", {192, 192, 192, 255}}, {"maroon", {128, 0, 0, 255}},
    {"purple", {128, 0, 128, 255}}, {"orange", {255, 165, 0, 255}},
    {"magenta", {255, 0, 255, 255}}, {"fuchsia", {255, 0, 255, 255}},
    {"transparent", {0, 0, 0, 0}},
}};

// The longest name has 11 letters, and no letter takes more than 3 bytes before lower-casing
// (the Kelvin sign), so longer text is never a colour name and need not be lower-cased.
constexpr size_t kMaxColorNameBytes = 33;
constexpr size_t kMaxColorNameLetters = 11;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two bytes: two hex digits, or "+" and one.
std::optional<std::uint8_t> hex_pair(char a, char b) {
  const int lo = hex_digit(b);
  if (lo < 0) return std::nullopt;
  if (a == '+') return static_cast<std::uint8_t>(lo);
  const int hi = hex_digit(a);
  if (hi < 0) return std::nullopt;
  return static_cast<std::uint8_t>(hi * 16 + lo);
}

constexpr std::array<std::pair<std::string_view, RelativeFontSize>, 9> kFontSizeKeywords = {{
    {"larger", RelativeFontSize::Larger},
    {"smaller", RelativeFontSize::Smaller},
    {"xx-small", RelativeFontSize::XxSmall},
    {"x-small", RelativeFontSize::XSmall},
    {"small", RelativeFontSize::Small},
    {"medium", RelativeFontSize::Medium},
    {"large", RelativeFontSize::Large},
    {"x-large", RelativeFontSize::XLarge},
    {"xx-large", RelativeFontSize::XxLarge},
}};

// The bit of a two-letter unit, or 0.
unsigned unit_bit(std::string_view unit) {
  if (unit.size() != 2) return 0;
  const char a = unit[0], b = unit[1];
  if (a == 'p' && b == 't') return kUnitPt;
  if (a == 'p' && b == 'x') return kUnitPx;
  if (a == 'm' && b == 'm') return kUnitMm;
  if (a == 'c' && b == 'm') return kUnitCm;
  if (a == 'i' && b == 'n') return kUnitIn;
  if (a == 'e' && b == 'x') return kUnitEx;
  if (a == 'e' && b == 'm') return kUnitEm;
  return 0;
}

// The value of n units of `bit`.
PropertyValue dimension_value(double n, unsigned bit) {
  double mpt;
  switch (bit) {
    case kUnitPt: mpt = n * 1000.0; break;
    case kUnitPx: mpt = (n * 0.75) * 1000.0; break;
    case kUnitMm: mpt = n * 2834.645669; break;
    case kUnitCm: mpt = n * 28346.45669; break;
    case kUnitIn: mpt = n * 72000.0; break;
    case kUnitEx: mpt = (n * 6.0) * 1000.0; break;
    default: return PropertyValue(Percentage{n});  // em
  }
  return PropertyValue(Length{round_to_millipoints(mpt)});
}

// The shortcut of parse_common_value for words of ASCII letters and hyphens. Of the general
// reading's steps only the three keywords, the colour names and the number words (inf,
// infinity and nan, maybe signed, maybe followed by a unit) can apply to such a word; words
// that hold "inf" or "nan" in any case are left to the general reading.
std::optional<PropertyValue> common_word(std::string_view text) {
  constexpr std::uint32_t kInf = ('i' << 16) | ('n' << 8) | 'f';
  constexpr std::uint32_t kNan = ('n' << 16) | ('a' << 8) | 'n';
  std::uint32_t last3 = 0;  // the last three bytes, lower-cased
  for (const char c : text) {
    std::uint32_t b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') b += 'a' - 'A';
    else if (!((b >= 'a' && b <= 'z') || b == '-')) return std::nullopt;
    last3 = ((last3 << 8) | b) & 0xFFFFFFu;
    if (last3 == kInf || last3 == kNan) return std::nullopt;
  }
  switch (text.size()) {
    case 4:
      if (text == "auto") return PropertyValue::Auto{};
      if (text == "none") return PropertyValue::None{};
      break;
    case 7:
      if (text == "inherit") return PropertyValue::Inherit{};
      break;
    default:
      break;
  }
  if (text.size() <= kMaxColorNameLetters)
    for (const auto& named : kColorNames)
      if (base::ascii_ieq(text, named.name)) return PropertyValue(named.color);
  return PropertyValue::string(text);
}

// Powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int kMaxShortcutDigits = 15;

// The shortcut of parse_common_value for "[+-]digits[.digits]" with at most 15 digits, alone,
// with a unit, or with "%". The digits form an integer below 2^53 and the power of ten is exact,
// so the one division rounds correctly: the same double that the number-text reader gives.
std::optional<PropertyValue> common_number(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  std::uint64_t digits = 0;
  int count = 0, fraction = 0;
  for (; i < text.size() && base::is_ascii_digit(text[i]); ++i, ++count)
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  if (count == 0 || count > kMaxShortcutDigits) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && base::is_ascii_digit(text[i]); ++i, ++fraction)
      digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (fraction == 0 || count + fraction > kMaxShortcutDigits) return std::nullopt;
  }
  double n = static_cast<double>(digits);
  if (fraction > 0) n /= kPowersOfTen[fraction];
  if (negative) n = -n;

  const std::string_view suffix = text.substr(i);
  if (suffix.empty()) {
    if (fraction > 0) return PropertyValue::number(n);
    if (count > 9) return std::nullopt;  // may lie outside the integer range
    const auto magnitude = static_cast<std::int32_t>(digits);
    return PropertyValue::integer(negative ? -magnitude : magnitude);
  }
  if (suffix == "%") return PropertyValue(Percentage{n / 100.0});
  if (const unsigned bit = unit_bit(suffix)) return dimension_value(n, bit);
  return std::nullopt;
}

std::optional<std::vector<ColorStop>> color_stops(std::span<const std::string_view> items) {
  if (items.empty()) return std::nullopt;
  std::vector<ColorStop> stops;
  stops.reserve(items.size());
  const size_t k = items.size();
  for (size_t i = 0; i < k; ++i) {
    const auto c = parse_color(items[i]);
    if (!c) return std::nullopt;
    const double offset =
        k == 1 ? 0.5 : std::min(static_cast<double>(i) / static_cast<double>(k - 1), 1.0);
    stops.push_back(ColorStop{offset, *c});
  }
  return stops;
}

std::optional<Gradient> parse_gradient(std::string_view text) {
  const std::string_view t = trim_ws(text);
  if (t.size() < 17 || t.back() != ')') return std::nullopt;
  const bool linear = t.starts_with("linear-gradient(");
  if (!linear && !t.starts_with("radial-gradient(")) return std::nullopt;
  const std::vector<std::string_view> items = split_commas(t.substr(16, t.size() - 17));
  std::span<const std::string_view> stop_items(items);

  if (!linear) {
    if (stop_items.front() == "circle") stop_items = stop_items.subspan(1);
    auto stops = color_stops(stop_items);
    if (!stops) return std::nullopt;
    return Gradient::Radial{Point{Length{50000}, Length{50000}}, 0.5, std::move(*stops)};
  }

  double angle = 180.0;
  const std::string_view first = items.front();
  if (first.size() >= 3 && first.ends_with("deg")) {
    const auto a = parse_number_text(trim_ws(first.substr(0, first.size() - 3)));
    if (!a) return std::nullopt;
    angle = *a;
    stop_items = stop_items.subspan(1);
  } else if (first.starts_with("to ")) {
    const std::string_view side = trim_ws(first.substr(3));
    if (side == "top") angle = 0.0;
    else if (side == "right") angle = 90.0;
    else if (side == "bottom") angle = 180.0;
    else if (side == "left") angle = 270.0;
    else return std::nullopt;
    stop_items = stop_items.subspan(1);
  }
  auto stops = color_stops(stop_items);
  if (!stops) return std::nullopt;

  const double theta = ((angle - 90.0) * std::numbers::pi) / 180.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const Point start{Length{round_to_millipoints((0.5 - 0.5 * c) * 100.0 * 1000.0)},
                    Length{round_to_millipoints((0.5 - 0.5 * s) * 100.0 * 1000.0)}};
  const Point end{Length{round_to_millipoints((0.5 * c + 0.5) * 100.0 * 1000.0)},
                  Length{round_to_millipoints((0.5 * s + 0.5) * 100.0 * 1000.0)}};
  return Gradient::Linear{start, end, std::move(*stops)};
}

}  // namespace

std::optional<RelativeFontSize> font_size_keyword(std::string_view text) {
  for (const auto& [word, size] : kFontSizeKeywords)
    if (text == word) return size;
  return std::nullopt;
}

std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    parts.push_back(trim_ws(text.substr(start, end - start)));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::optional<PropertyValue> parse_dimension(std::string_view text, unsigned units) {
  if (text.size() < 2) return std::nullopt;
  const unsigned bit = unit_bit(text.substr(text.size() - 2));
  if ((units & bit) == 0) return std::nullopt;
  const auto parsed = parse_number_text(text.substr(0, text.size() - 2));
  if (!parsed) return std::nullopt;
  return dimension_value(*parsed, bit);
}

std::optional<Color> parse_color(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    std::uint8_t ch[4] = {0, 0, 0, 255};
    for (size_t i = 0; 1 + 2 * i < text.size(); ++i) {
      const auto v = hex_pair(text[1 + 2 * i], text[2 + 2 * i]);
      if (!v) return std::nullopt;
      ch[i] = *v;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
  }
  if (text.size() > kMaxColorNameBytes) return std::nullopt;
  const auto lower = base::colour_name_lower(text);
  if (!lower) return std::nullopt;
  for (const auto& named : kColorNames)
    if (named.name == *lower) return named.color;
  return std::nullopt;
}

PropertyValue parse_value_general(std::string_view text) {
  if (text == "inherit") return PropertyValue::Inherit{};
  if (text == "auto") return PropertyValue::Auto{};
  if (text == "none") return PropertyValue::None{};

  constexpr std::string_view kColumnWidth = "proportional-column-width(";
  if (text.starts_with(kColumnWidth) && text.ends_with(')')) {
    const auto n = parse_number_text(
        trim_ws(text.substr(kColumnWidth.size(), text.size() - kColumnWidth.size() - 1)));
    if (n) return PropertyValue::number(*n);
  }
  if (text.starts_with("label-end()") || text.starts_with("body-start()"))
    return PropertyValue::string(text);
  if (text.ends_with('%')) {
    if (const auto p = parse_percentage(text)) return Percentage{*p};
  }
  if (auto d = parse_dimension(text, kUnitPt | kUnitPx | kUnitMm | kUnitCm | kUnitIn | kUnitEx |
                                         kUnitEm))
    return std::move(*d);
  if (text.find("gradient(") != std::string_view::npos) {
    if (auto g = parse_gradient(text)) return std::move(*g);
  }
  if (const auto c = parse_color(text)) return *c;
  if (const auto i = base::parse_integer_text(text)) return PropertyValue::integer(*i);
  if (const auto n = parse_number_text(text)) return PropertyValue::number(*n);
  if (text.size() >= 5 && text.starts_with("calc(")) {
    if (auto e = parse_calc(text)) return std::move(*e);
  }
  return PropertyValue::string(text);
}

std::optional<PropertyValue> parse_common_value(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char c = text[0];
  if (c == '#') {
    // No "#" text with a unit, "%" or "gradient(" is a colour, so a colour here is what the
    // general reading finds too.
    if (const auto color = parse_color(text)) return PropertyValue(*color);
    return std::nullopt;
  }
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return common_word(text);
  if (base::is_ascii_digit(c) || c == '-' || c == '+') return common_number(text);
  return std::nullopt;
}

PropertyValue parse_value(std::string_view text) {
  if (auto common = parse_common_value(text)) return std::move(*common);
  return parse_value_general(text);
}

namespace {

// For ASCII text the White_Space characters are exactly the ASCII blanks (tab to carriage
// return, space), so ASCII text is trimmed and split without decoding.
enum ByteClass : std::uint8_t { kWordByte, kAsciiBlank, kNonAscii };
constexpr auto kByteClass = [] {
  std::array<ByteClass, 256> t{};
  for (int b = 0; b < 256; ++b)
    t[b] = b >= 0x80 ? kNonAscii : (b == ' ' || (b >= '\t' && b <= '\r')) ? kAsciiBlank : kWordByte;
  return t;
}();

// The value of an attribute's text: one word read alone, several a List of their values.
PropertyValue parse_words(std::string_view value) {
  constexpr std::size_t kInline = 8;  // most values have a word or two
  std::array<std::string_view, kInline> inline_words;
  std::vector<std::string_view> more;  // only for longer values
  std::size_t count = 0;
  std::size_t start = 0;
  bool in_word = false;
  const auto add = [&](std::string_view word) {
    if (count < kInline) inline_words[count] = word;
    else {
      if (count == kInline) more.assign(inline_words.begin(), inline_words.end());
      more.push_back(word);
    }
    ++count;
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    const ByteClass c = kByteClass[static_cast<unsigned char>(value[i])];
    if (c == kNonAscii) {
      // Other White_Space characters are all non-ASCII: split the general way.
      const std::vector<std::string_view> split = base::split_ws(value);
      if (split.size() <= 1) return parse_value(trim_ws(value));
      PropertyValue::List items;
      items.reserve(split.size());
      for (const std::string_view word : split) items.push_back(parse_value(word));
      return items;
    }
    if ((c == kWordByte) != in_word) {
      if (in_word) add(value.substr(start, i - start));
      else start = i;
      in_word = !in_word;
    }
  }
  if (in_word) add(value.substr(start));
  if (count == 0) return parse_value({});
  if (count == 1) return parse_value(inline_words[0]);
  const std::span<const std::string_view> words =
      count <= kInline ? std::span<const std::string_view>(inline_words.data(), count)
                       : std::span<const std::string_view>(more);
  PropertyValue::List items;
  items.reserve(count);
  for (const std::string_view word : words) items.push_back(parse_value(word));
  return items;
}

// The value of one attribute before any shorthand expansion.
PropertyValue attribute_value(PropertyId id, std::string_view value) {
  // The keywords compare the text as written; parse_value sees it trimmed.
  if (value == "auto") return PropertyValue::Auto{};
  if (value == "none") return PropertyValue::None{};
  if (value == "inherit" || value == "from-parent()" || value == "from-nearest-specified-value()")
    return PropertyValue::Inherit{};
  if (id == PropertyId::FontSize)
    if (const auto keyword = font_size_keyword(value)) return *keyword;
  return parse_words(value);
}

}  // namespace

// Two direct-mapped tables: readings of single attributes, and the lists of whole attribute
// sets. Only short texts are remembered, so the memory stays bounded; single attributes only
// when they set something, so ids and other element attributes never push a reading out.
struct PropertyReading::Memo {
  static constexpr std::size_t kSlots = 1024;
  static constexpr std::size_t kMaxTextBytes = 96;
  static constexpr std::size_t kMaxEntries = 12;

  struct Slot {
    std::uint64_t hash = 0;
    std::size_t name_size = 0;
    std::string text;  // the name, then the value
    std::vector<PropertyList::Entry> entries;  // empty: nothing remembered here

    bool holds(std::uint64_t h, std::string_view name, std::string_view value) const {
      return hash == h && !entries.empty() && name_size == name.size() &&
             text.size() == name.size() + value.size() &&
             std::string_view(text).substr(0, name_size) == name &&
             std::string_view(text).substr(name_size) == value;
    }
  };

  std::vector<Slot> slots = std::vector<Slot>(kSlots);

  // Whole elements: the noted attributes and the list they gave.
  static constexpr std::size_t kElementSlots = 256;
  struct ElementSlot {
    std::uint64_t hash = 0;
    std::string key;  // empty: nothing remembered here
    PropertyList list;
  };
  std::vector<ElementSlot> elements = std::vector<ElementSlot>(kElementSlots);

  // Eight bytes at a time, and the last few bytes in two overlapping loads: attribute texts are
  // short, and this runs for every attribute.
  static std::uint64_t mix(std::uint64_t h, std::string_view s) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15u;
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * kMul;
      h ^= h >> 32;
    }
    std::uint64_t w = 0;
    if (n >= 4) {
      std::uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      w = (std::uint64_t{a} << 32) | b;
    } else if (n > 0) {
      w = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
          (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
          static_cast<unsigned char>(p[n - 1]);
    }
    h = (h ^ w ^ (std::uint64_t{s.size()} << 56)) * kMul;
    return h ^ (h >> 32);
  }
};

PropertyReading::PropertyReading(bool remember) : remember_(remember) {}
PropertyReading::~PropertyReading() = default;

void PropertyReading::begin_element() {
  staged_.entries.clear();  // left over only if an exception cut the last element short
  key_size_ = 0;
  // The tables cost more to set up than reading a small document's few elements afresh, so
  // remembering starts with the document's 64th element.
  if (remember_ && !memo_ && ++elements_ >= 64) memo_ = std::make_unique<Memo>();
  key_ok_ = memo_ != nullptr;
}

void PropertyReading::note(std::string_view name, std::string_view value) {
  // An id sets no property and differs from element to element; leaving it out lets elements
  // that differ only in their ids share one remembered list.
  if (name == "id" || !key_ok_) return;
  const std::size_t bytes = 8 + name.size() + value.size();
  if (bytes > kMaxKeyBytes - key_size_) {
    key_ok_ = false;
    return;
  }
  // Both lengths first, so that no two attribute lists give the same key.
  const auto name_size = static_cast<std::uint32_t>(name.size());  // below kMaxKeyBytes
  const auto value_size = static_cast<std::uint32_t>(value.size());
  char* p = key_.data() + key_size_;
  std::memcpy(p, &name_size, 4);
  std::memcpy(p + 4, &value_size, 4);
  if (!name.empty()) std::memcpy(p + 8, name.data(), name.size());
  if (!value.empty()) std::memcpy(p + 8 + name.size(), value.data(), value.size());
  key_size_ += bytes;
}

bool PropertyReading::recall(PropertyList& list) {
  if (!key_ok_ || !memo_) return false;
  const std::uint64_t hash = Memo::mix(0, key());
  const Memo::ElementSlot& slot = memo_->elements[hash & (Memo::kElementSlots - 1)];
  if (slot.hash != hash || slot.key.empty() || slot.key != key()) return false;
  list = slot.list;
  return true;
}

void PropertyReading::finish(PropertyList& list, bool succeeded) {
  list.set_all(staged_.entries);
  if (!succeeded || !key_ok_ || key_size_ == 0) return;
  const std::uint64_t hash = Memo::mix(0, key());
  Memo::ElementSlot& slot = memo_->elements[hash & (Memo::kElementSlots - 1)];
  // As for single attributes: the key goes in last, once the list is in place.
  slot.key.clear();
  slot.list = list;
  slot.hash = hash;
  slot.key = key();
}

Result<void> PropertyReading::add(std::string_view name, std::string_view value) {
  if (!memo_ || name.size() + value.size() > Memo::kMaxTextBytes)
    return parse_property(staged_, name, value);
  const std::uint64_t hash = Memo::mix(Memo::mix(0, name), value);
  Memo::Slot& slot = memo_->slots[hash & (Memo::kSlots - 1)];
  auto& out = staged_.entries;
  if (slot.holds(hash, name, value)) {
    out.insert(out.end(), slot.entries.begin(), slot.entries.end());
    return {};
  }
  const std::size_t before = out.size();
  Result<void> r = parse_property(staged_, name, value);
  const std::size_t added = out.size() - before;
  if (r && added > 0 && added <= Memo::kMaxEntries) {
    // The slot holds nothing until the values are in, so an allocation failure on the way
    // leaves it empty rather than holding another attribute's values under this key.
    slot.entries.clear();
    slot.text.assign(name);
    slot.text.append(value);
    slot.name_size = name.size();
    slot.hash = hash;
    slot.entries.assign(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
  }
  return r;
}

Result<void> parse_property(StagedValues& out, std::string_view name, std::string_view value) {
  const PropertyId id = PropertyId::from_name(name);
  if (!id.is_valid() || is_element_attribute(id)) return {};

  PropertyValue parsed = attribute_value(id, value);
  if (is_shorthand(id)) return expand_shorthand(out, id, parsed);
  out.set(id, std::move(parsed));
  return {};
}

Result<void> parse_property(PropertyList& list, std::string_view name, std::string_view value) {
  StagedValues staged;
  Result<void> r = parse_property(staged, name, value);
  list.set_all(staged.entries);
  return r;
}

}  // namespace tolvar::model
