#pragma once

// What the layout needs besides the formatting-object tree: the default page size and the
// metrics of the 14 standard fonts. Making one copies nothing: the font table lives in
// static storage and the context only points at it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "layout/font_metrics.hpp"

namespace tolvar::layout {

struct FontEntry {
    std::string_view key;        // the font's name as documents and writers use it
    const FontMetrics* metrics;  // never null
};

// The 14 standard fonts, sorted by key (defined in context.cpp).
extern const FontEntry standard_font_entries[14];

// A read-only map from font name (exact letter case) to metrics.
class FontTable {
public:
    constexpr FontTable() = default;

    // The metrics under `name`, or null when there is no such font.
    const FontMetrics* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    constexpr std::size_t size() const { return entries_.size(); }
    // Entries in ascending key order.
    constexpr auto begin() const { return entries_.begin(); }
    constexpr auto end() const { return entries_.end(); }

private:
    std::span<const FontEntry> entries_{standard_font_entries};
};

// Immutable once made; the layout borrows it for one conversion.
struct LayoutContext {
    FontTable fonts;
    int32_t page_width = 595276;   // A4, 210 mm
    int32_t page_height = 841890;  // A4, 297 mm

    static constexpr LayoutContext make() { return LayoutContext{}; }
};

}  // namespace tolvar::layout
