/*
 * Keeps the fourteen standard font entries in static storage, sorted by name, and finds a name
 * among them by binary search. The static_assert checks that order at compile time, and find
 * depends on it, so an entry added out of order stops the build.
 */
#include "layout/context.hpp"

#include <algorithm>

namespace tolvar::layout {

// The bold, oblique and italic faces measure as their regular face: they share its record,
// name included.
constexpr FontEntry standard_font_entries[14] = {
    {"Courier", &courier_metrics},
    {"Courier-Bold", &courier_metrics},
    {"Courier-BoldOblique", &courier_metrics},
    {"Courier-Oblique", &courier_metrics},
    {"Helvetica", &helvetica_metrics},
    {"Helvetica-Bold", &helvetica_metrics},
    {"Helvetica-BoldOblique", &helvetica_metrics},
    {"Helvetica-Oblique", &helvetica_metrics},
    {"Symbol", &symbol_metrics},
    {"Times-Bold", &times_metrics},
    {"Times-BoldItalic", &times_metrics},
    {"Times-Italic", &times_metrics},
    {"Times-Roman", &times_metrics},
    {"ZapfDingbats", &zapf_dingbats_metrics},
};
static_assert(std::ranges::is_sorted(standard_font_entries, {}, &FontEntry::key));

const FontMetrics* FontTable::find(std::string_view name) const {
    auto it = std::ranges::lower_bound(entries_, name, {}, &FontEntry::key);
    // lower_bound returns the first key not less than name, so a different key there means the
    // name is absent; matching is exact, letter case included.
    if (it == entries_.end() || it->key != name) return nullptr;
    return it->metrics;
}

}  // namespace tolvar::layout
