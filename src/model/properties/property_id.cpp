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

// Every name of the table plus "xml:lang", the second name of xml-lang.
constexpr std::size_t kNames = kRows;

constexpr auto kAllNames = [] {
  std::array<NameIndex, kNames> names{};
  for (std::size_t i = 1; i < kRows; ++i)
    names[i - 1] = NameIndex{kTable[i].name, static_cast<std::uint16_t>(i)};
  names[kNames - 1] = NameIndex{"xml:lang", PropertyId::XmlLang.value};
  return names;
}();

// from_name runs for every attribute of every element, so it is a hash lookup: FNV-1a over the
// bytes into an open-addressed table, built at compile time, with one comparison of the name
// found. Ids are not in name order, so a search over the id table would not do anyway.
constexpr std::uint32_t name_hash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

constexpr std::size_t kHashSlots = 1024;  // a power of two, under a third full
constexpr std::size_t kHashMask = kHashSlots - 1;

struct NameHashTable {
  std::array<std::uint16_t, kHashSlots> slots{};  // index into kAllNames plus one; 0 is empty
  std::size_t longest_probe = 0;
};

constexpr NameHashTable kNameHash = [] {
  NameHashTable t;
  for (std::size_t i = 0; i < kNames; ++i) {
    std::size_t probe = 0;
    std::size_t slot = name_hash(kAllNames[i].name) & kHashMask;
    while (t.slots[slot] != 0) {
      slot = (slot + 1) & kHashMask;
      ++probe;
    }
    t.slots[slot] = static_cast<std::uint16_t>(i + 1);
    t.longest_probe = std::max(t.longest_probe, probe);
  }
  return t;
}();

static_assert(kNameHash.longest_probe <= 4, "pick another table size or hash");

static_assert(kTable[PropertyId::count].name == "opacity");
static_assert(kTable[269].camel == "ZIndex");

}  // namespace

PropertyId PropertyId::from_name(std::string_view name) {
  for (std::size_t slot = name_hash(name) & kHashMask;; slot = (slot + 1) & kHashMask) {
    const std::uint16_t entry = kNameHash.slots[slot];
    if (entry == 0) return PropertyId{};
    const NameIndex& candidate = kAllNames[entry - 1];
    if (candidate.name == name) return PropertyId{candidate.id};
  }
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
