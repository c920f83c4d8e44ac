// Table column widths: fixed, proportional and automatic columns shared out of the table width.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tolvar::layout {

struct ColumnSetting {
  enum class Kind : std::uint8_t { Fixed, Proportional, Auto };
  Kind kind = Kind::Auto;
  std::int32_t width = 0;  // Fixed
  double factor = 0.0;     // Proportional
  std::int32_t min = 0;    // Auto
  std::int32_t max = 0;    // Auto

  static ColumnSetting fixed(std::int32_t w) { return {Kind::Fixed, w, 0.0, 0, 0}; }
  static ColumnSetting proportional(double f) { return {Kind::Proportional, 0, f, 0, 0}; }
  static ColumnSetting automatic(std::int32_t lo = 0, std::int32_t hi = 0) {
    return {Kind::Auto, 0, 0.0, lo, hi};
  }
};

// The width left for the columns that are not fixed: the table width less the fixed widths and,
// when borders are separate, the spacing before, between and after the columns. 32-bit, wrapping.
std::int32_t available_column_width(std::span<const ColumnSetting> columns, std::int32_t table_width,
                                    std::int32_t border_spacing, bool collapse);

// Fixed table layout: fixed columns keep their width, auto columns share the rest equally.
std::vector<std::int32_t> fixed_column_widths(std::span<const ColumnSetting> columns,
                                              std::int32_t table_width,
                                              std::int32_t border_spacing, bool collapse);

// Automatic table layout: proportional columns take the rest by factor; failing that, auto
// columns get their maximum when all fit, else a share between their minimum and maximum.
std::vector<std::int32_t> distribute_column_widths(std::span<const ColumnSetting> columns,
                                                   std::int32_t table_width,
                                                   std::int32_t border_spacing, bool collapse);

}  // namespace tolvar::layout
