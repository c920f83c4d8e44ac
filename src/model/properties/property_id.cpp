#include "model/properties/property_id.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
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

// from_name runs for every attribute of every element, so it is a hash lookup into an
// open-addressed table built at compile time, with one comparison of the name found. The hash
// mixes the first and the last eight bytes and the length: a few multiplications instead of a
// chain through every byte. Ids are not in name order, so a search over the id table would not
// do anyway.
constexpr std::uint64_t load_bytes(std::string_view s, std::size_t from, std::size_t n) {
  if (!std::is_constant_evaluated() && n == 8 && std::endian::native == std::endian::little) {
    std::uint64_t v;  // the same bytes in the same order as the loop below, in one load
    std::memcpy(&v, s.data() + from, 8);
    return v;
  }
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i)
    v |= std::uint64_t{static_cast<unsigned char>(s[from + i])} << (8 * i);
  return v;
}

constexpr std::uint32_t name_hash(std::string_view name) {
  const std::size_t n = name.size();
  const std::uint64_t head = load_bytes(name, 0, n < 8 ? n : 8);
  const std::uint64_t tail = n > 8 ? load_bytes(name, n - 8, 8) : 0;
  std::uint64_t h = (head ^ (std::uint64_t{n} << 56)) * 0x9E3779B97F4A7C15u;
  h = (h ^ tail ^ (h >> 29)) * 0xBF58476D1CE4E5B9u;
  return static_cast<std::uint32_t>(h >> 54);  // the top ten bits: one slot of the table
}

constexpr std::size_t kHashSlots = 1024;  // under a third full; name_hash gives ten bits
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

static_assert(kNameHash.longest_probe <= 3, "pick another table size or hash");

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
