// Memory of a property list: counts live heap bytes through the global allocation functions,
// so a list that fell back to one slot per property (hundreds of values) shows at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "model/properties/property_list.hpp"

namespace {

std::atomic<long long> g_live_bytes{0};
constexpr std::size_t kHeader = 16;  // keeps the default new alignment

void* counted_alloc(std::size_t n) {
  void* raw = std::malloc(n + kHeader);
  if (raw == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(raw) = n;
  g_live_bytes += static_cast<long long>(n);
  return static_cast<char*>(raw) + kHeader;
}

void counted_free(void* p) noexcept {
  if (p == nullptr) return;
  void* raw = static_cast<char*>(p) - kHeader;
  g_live_bytes -= static_cast<long long>(*static_cast<std::size_t*>(raw));
  std::free(raw);
}

}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace tolvar::model {
namespace {

using PV = PropertyValue;

TEST(PropertyListSize, FiveExplicitPropertiesStaySmall) {
  const long long before = g_live_bytes.load();
  {
    auto list = std::make_unique<PropertyList>();
    list->set(PropertyId::FontSize, Length{10000});
    list->set(PropertyId::FontFamily, PV::string("Helvetica"));
    list->set(PropertyId::Color, Color{0, 0, 128, 255});
    list->set(PropertyId::TextAlign, PV::string("center"));
    list->set(PropertyId::SpaceBefore, Length{6000});
    const long long total = g_live_bytes.load() - before;  // the list object plus its heap
    // One full value per property would take more than 295 * sizeof(PropertyValue).
    EXPECT_LE(total, 512);

    // Lookups without a parent add nothing: explicit and initial values are not copied into
    // the cache.
    bool all_found = true;
    for (std::uint16_t v = 1; v <= PropertyId::count; ++v)
      all_found = all_found && list->get(PropertyId{v}).has_value();
    const long long after_lookups = g_live_bytes.load() - before;
    EXPECT_TRUE(all_found);
    EXPECT_EQ(after_lookups, total);
    list.reset();
    EXPECT_EQ(g_live_bytes.load(), before);

    // Reported in the test's XML output (--gtest_output=xml); recording allocates, so last.
    RecordProperty("property_list_bytes", static_cast<int>(total));
    RecordProperty("property_list_sizeof", static_cast<int>(sizeof(PropertyList)));
    RecordProperty("property_value_sizeof", static_cast<int>(sizeof(PropertyValue)));
  }
}

TEST(PropertyListSize, InitialValuesDoNotAllocate) {
  const long long before = g_live_bytes.load();
  for (std::uint16_t v = 1; v <= PropertyId::count; ++v) {
    PropertyValue value = initial_value(PropertyId{v});
    EXPECT_EQ(g_live_bytes.load(), before) << property_name(PropertyId{v});
  }
}

}  // namespace
}  // namespace tolvar::model
