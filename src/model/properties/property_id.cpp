#include "model/properties/property_id.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tolvar::model {

namespace {

constexpr std::size_t kRows = std::size_t{PropertyId::count} + 1;  // row 0 is "no property"

// Initial values in a form that can sit in a constant table.
struct InitialSpec {
  PropertyValue::Kind kind = PropertyValue::Kind::None;
  std::int64_t number = 0;  // Length, Enum, Integer, or the Color's 32-bit form
  double real = 0.0;        // Number
  std::string_view text;    // String
};

using K = PropertyValue::Kind;
#define INIT_AUTO InitialSpec{K::Auto, 0, 0.0, {}}
#define INIT_NONE InitialSpec{K::None, 0, 0.0, {}}
#define INIT_LENGTH(n) InitialSpec{K::Length, n, 0.0, {}}
#define INIT_ENUM(n) InitialSpec{K::Enum, n, 0.0, {}}
#define INIT_INTEGER(n) InitialSpec{K::Integer, n, 0.0, {}}
#define INIT_COLOR(r, g, b, a) InitialSpec{K::Color, Color{r, g, b, a}.to_u32(), 0.0, {}}
#define INIT_STRING(s) InitialSpec{K::String, 0, 0.0, s}
#define INIT_NUMBER(x) InitialSpec{K::Number, 0, x, {}}

struct Row {
  std::string_view name;
  std::string_view camel;
  bool inherited = false;
  InitialSpec initial;
};

constexpr std::array<Row, kRows> kTable = {
    Row{},
#define TOLVAR_PROPERTY(id, camel, kebab, inherited, initial) Row{kebab, #camel, inherited, initial},
#include "model/properties/property_table.def"
#undef TOLVAR_PROPERTY
};

#undef INIT_AUTO
#undef INIT_NONE
#undef INIT_LENGTH
#undef INIT_ENUM
#undef INIT_INTEGER
#undef INIT_COLOR
#undef INIT_STRING
#undef INIT_NUMBER

struct NameIndex {
  std::string_view name;
  std::uint16_t id;
};

// Ids are not in name order, so from_name searches a copy sorted by name (with "xml:lang" added).
constexpr auto kByName = [] {
  std::array<NameIndex, kRows> index{};
  for (std::size_t i = 1; i < kRows; ++i)
    index[i - 1] = NameIndex{kTable[i].name, static_cast<std::uint16_t>(i)};
  index[kRows - 1] = NameIndex{"xml:lang", PropertyId::XmlLang.value};
  std::sort(index.begin(), index.end(),
            [](const NameIndex& a, const NameIndex& b) { return a.name < b.name; });
  return index;
}();

static_assert(kTable[PropertyId::count].name == "opacity");
static_assert(kTable[269].camel == "ZIndex");

}  // namespace

PropertyId PropertyId::from_name(std::string_view name) {
  auto it = std::lower_bound(kByName.begin(), kByName.end(), name,
                             [](const NameIndex& e, std::string_view n) { return e.name < n; });
  if (it != kByName.end() && it->name == name) return PropertyId{it->id};
  return PropertyId{};
}

std::string_view PropertyId::variant_name() const {
  return is_valid() ? kTable[value].camel : std::string_view{};
}

std::string_view property_name(PropertyId id) {
  return id.is_valid() ? kTable[id.value].name : std::string_view{};
}

bool is_inherited(PropertyId id) { return id.is_valid() && kTable[id.value].inherited; }

PropertyValue initial_value(PropertyId id) {
  if (!id.is_valid()) return PropertyValue::None{};
  const InitialSpec& init = kTable[id.value].initial;
  switch (init.kind) {
    case K::Length: return Length{static_cast<std::int32_t>(init.number)};
    case K::Color: return Color::from_u32(static_cast<std::uint32_t>(init.number));
    case K::Enum: return PropertyValue::Enum{static_cast<std::uint16_t>(init.number)};
    case K::String: return PropertyValue::String(init.text);
    case K::Integer: return PropertyValue::Integer{static_cast<std::int32_t>(init.number)};
    case K::Number: return PropertyValue::Number{init.real};
    case K::Auto: return PropertyValue::Auto{};
    default: return PropertyValue::None{};
  }
}

}  // namespace tolvar::model
