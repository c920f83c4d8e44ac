/*
 * Works out a width for each table column, in thousandths of a point, from what is left of the
 * table width after fixed columns and border spacing. Both layouts begin with the vector from
 * with_fixed and the remainder from available_column_width, then give that remainder to the
 * columns that are not fixed. Proportional columns split it by factor. Auto columns split it
 * equally in the fixed layout, or by their min and max in the automatic layout. Integer sums wrap
 * through the base helpers, and results computed in double are rounded and saturated to 32 bits.
 */
#include "layout/column_widths.hpp"

#include "base/int_math.hpp"

namespace tolvar::layout {

using base::round_sat_i32;
using base::wadd;
using base::wmul;
using base::wsub;

namespace {

// The count as a 32-bit operand of wrapping arithmetic (only its value modulo 2^32 matters).
std::int32_t wrapped_count(std::size_t n) {
  // In C++20 the unsigned-to-signed conversion is modular, so a count of 2^32 + 3 becomes 3.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

// A 32-bit value divided by a positive count, truncated toward zero; the quotient always fits.
std::int32_t share(std::int32_t total, std::size_t count) {
  // Dividing in 64 bits keeps the sign of a negative total, which a size_t division would turn
  // into a huge unsigned value; -3000 over 2 columns gives -1500.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(total) /
                                   static_cast<std::int64_t>(count));
}

// Tally from one pass over the settings: how many proportional and auto columns there are, and the
// sum of the proportional factors.
struct Counts {
  std::size_t proportional = 0, automatic = 0;
  double factors = 0.0;
};

Counts count(std::span<const ColumnSetting> columns) {
  Counts c;
  for (const ColumnSetting& s : columns) {
    if (s.kind == ColumnSetting::Kind::Proportional) {
      ++c.proportional;
      c.factors += s.factor;
    } else if (s.kind == ColumnSetting::Kind::Auto) {
      ++c.automatic;
    }
  }
  return c;
}

// Proportional columns share `apt` (the available width in points) by factor.
void share_by_factor(std::span<const ColumnSetting> columns, double apt, double factors,
                     std::vector<std::int32_t>& widths) {
  // Each column gets its factor's part of the sum times apt, scaled back to thousandths: apt 300
  // with factors 1 and 2 gives 100000 and 200000. Both callers pass a positive sum, and other
  // kinds keep their widths.
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].kind == ColumnSetting::Kind::Proportional)
      widths[i] = round_sat_i32(apt * columns[i].factor / factors * 1000.0);
}

std::vector<std::int32_t> with_fixed(std::span<const ColumnSetting> columns) {
  // Fixed columns copy their width; every other column starts at 0 and keeps it unless a later
  // share overwrites it.
  std::vector<std::int32_t> widths(columns.size(), 0);
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].kind == ColumnSetting::Kind::Fixed) widths[i] = columns[i].width;
  return widths;
}

// A positive 32-bit difference or sum read as unsigned, then as points.
double unsigned_points(std::int32_t v) {
  // A sum that wrapped past INT32_MAX reads back as its true value: a wrapped -294967296 reads as
  // 4000000000, which is 4000000 points.
  return static_cast<double>(static_cast<std::uint32_t>(v)) / 1000.0;
}

}  // namespace

std::int32_t available_column_width(std::span<const ColumnSetting> columns, std::int32_t table_width,
                                    std::int32_t border_spacing, bool collapse) {
  std::int32_t fixed = 0;
  for (const ColumnSetting& s : columns)
    if (s.kind == ColumnSetting::Kind::Fixed) fixed = wadd(fixed, s.width);
  // With separate borders there are n + 1 gaps. For 3 columns, spacing 2000 and one 30000 fixed
  // column in a 100000 table, the result is 100000 - 30000 - 8000 = 62000; it goes negative when
  // fixed widths and spacing exceed the table.
  const std::int32_t spacing =
      collapse ? 0 : wmul(border_spacing, wrapped_count(columns.size() + 1));
  return wsub(wsub(table_width, fixed), spacing);
}

std::vector<std::int32_t> fixed_column_widths(std::span<const ColumnSetting> columns,
                                              std::int32_t table_width,
                                              std::int32_t border_spacing, bool collapse) {
  std::vector<std::int32_t> widths = with_fixed(columns);
  const std::int32_t a = available_column_width(columns, table_width, border_spacing, collapse);
  const Counts c = count(columns);
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].kind == ColumnSetting::Kind::Auto) widths[i] = share(a, c.automatic);
  if (c.factors > 0) share_by_factor(columns, a / 1000.0, c.factors, widths);
  return widths;
}

std::vector<std::int32_t> distribute_column_widths(std::span<const ColumnSetting> columns,
                                                   std::int32_t table_width,
                                                   std::int32_t border_spacing, bool collapse) {
  std::vector<std::int32_t> widths = with_fixed(columns);
  const std::int32_t a = available_column_width(columns, table_width, border_spacing, collapse);
  const double apt = a / 1000.0;
  const Counts c = count(columns);
  // A positive factor sum gives the whole remainder to proportional columns and leaves auto
  // columns at 0. Otherwise the auto rules run and proportional columns stay 0.
  if (c.proportional > 0 && c.factors > 0) {
    share_by_factor(columns, apt, c.factors, widths);
    return widths;
  }
  if (c.automatic == 0) return widths;

  // The summed minimum and maximum widths of the auto columns, wrapping on overflow.
  std::int32_t tmin = 0, tmax = 0;
  for (const ColumnSetting& s : columns)
    if (s.kind == ColumnSetting::Kind::Auto) {
      tmin = wadd(tmin, s.min);
      tmax = wadd(tmax, s.max);
    }
  const std::int32_t spread = wsub(tmax, tmin);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnSetting& s = columns[i];
    if (s.kind != ColumnSetting::Kind::Auto) continue;
    std::int32_t w;
    // Case on where the remainder falls. At or above tmax, each column takes its max. Between tmin
    // and tmax, each takes its min plus a share of the excess. Below tmin, the minimums are scaled
    // down.
    if (a >= tmax) {
      w = s.max;
    } else if (a >= tmin) {
      // A spread of zero or less gives no range to divide by, so the remainder is shared equally.
      if (spread <= 0) {
        w = share(a, c.automatic);
      } else {
        // Mins 10000 and 20000 with maxes 30000 and 60000 give tmin 30000 and spread 60000. With a
        // = 60000, parts 20/60 and 40/60 of the 30000 excess give widths 20000 and 40000.
        const double part = wsub(s.max, s.min) / 1000.0 / unsigned_points(spread);
        w = wadd(s.min, round_sat_i32(wsub(a, tmin) / 1000.0 * part * 1000.0));
      }
    } else if (tmin <= 0) {
      w = share(a, c.automatic);
    } else {
      // a = 15000 against tmin 30000 halves each minimum, so mins 10000 and 20000 become 5000 and
      // 10000.
      w = round_sat_i32(apt / unsigned_points(tmin) * (s.min / 1000.0) * 1000.0);
    }
    widths[i] = w;
  }
  return widths;
}

}  // namespace tolvar::layout
