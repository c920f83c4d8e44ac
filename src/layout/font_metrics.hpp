#pragma once

// Metrics of the standard PDF fonts. The tables are constants in static storage: a
// FontMetrics is a small view over them, so copying one or making a context costs nothing.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tolvar::layout {

struct CharWidth {
    char32_t ch;      // Unicode scalar value
    uint16_t width;   // thousandths of an em
};

// Every length is in thousandths of the em.
struct FontMetrics {
    std::string_view name;               // the face whose measurements these are
    std::span<const CharWidth> widths;   // sorted by character
    uint16_t default_width;
    uint16_t cap_height;
    uint16_t x_height;
    uint16_t ascender;
    int16_t descender;                   // negative below the baseline

    // The listed advance width of `ch`, or nothing when the face does not list it.
    constexpr std::optional<uint16_t> width(char32_t ch) const {
        auto it = std::ranges::lower_bound(widths, ch, {}, &CharWidth::ch);
        if (it == widths.end() || it->ch != ch) return std::nullopt;
        return it->width;
    }
};

// The five metric sets (generated into font_metrics_data.cpp).
extern const FontMetrics helvetica_metrics;
extern const FontMetrics times_metrics;
extern const FontMetrics courier_metrics;
extern const FontMetrics symbol_metrics;
extern const FontMetrics zapf_dingbats_metrics;

}  // namespace tolvar::layout
