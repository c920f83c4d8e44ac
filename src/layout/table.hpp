// Tables: an fo:table becomes a Block area holding a row area per fo:table-row of its header,
// bodies and footer, and a cell area per fo:table-cell placed on a grid of column slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/column_widths.hpp"
#include "layout/driver.hpp"

namespace tolvar::layout {

inline constexpr std::int32_t kTableRowHeight = 30000;
inline constexpr std::int32_t kTableHeight = 100000;

// Which column slots of which grid rows are held. Instead of a grid of rows × columns it keeps,
// per column, the grid row from which the column is free again, in a tree that answers "first
// free column from here" and "hold these columns down to there" in logarithmic time. Grid rows
// are numbered on through every section laid out, so the record never needs clearing: what an
// earlier section held has ended before the next one starts.
class SlotGrid {
 public:
  explicit SlotGrid(std::size_t columns);

  std::size_t columns() const { return columns_; }
  // Starts a section of `rows` grid rows; returns the number of its first grid row.
  std::size_t start_section(std::size_t rows);
  // The first column at or after `from` that is free in grid row `row`; columns() if none.
  std::size_t first_free(std::size_t from, std::size_t row) const;
  // Holds columns [begin, end) until grid row `until` (exclusive).
  void hold(std::size_t begin, std::size_t end, std::size_t until);
  // The grid row after the current section's last.
  std::size_t section_end() const { return section_end_; }

 private:
  std::size_t first_free(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from,
                         std::size_t row) const;
  void hold(std::size_t node, std::size_t lo, std::size_t hi, std::size_t begin, std::size_t end,
            std::size_t until);

  std::size_t columns_;
  std::size_t leaves_ = 1;
  std::size_t section_end_ = 0;
  // Per tree node: the smallest "free from" row below it, with holds not yet passed down folded in.
  std::vector<std::size_t> free_from_;
  std::vector<std::size_t> pending_;  // a hold (until) that applies to the whole node's range
};

// The columns of one table while its sections are laid out.
struct TableColumns {
  std::vector<std::int32_t> widths;
  std::vector<std::uint32_t> starts;  // wrapping prefix sums: starts[i] = widths[0..i) summed
  SlotGrid grid;

  explicit TableColumns(std::size_t count) : grid(count) {}
  void set_widths(std::vector<std::int32_t> w);
  // The wrapped sum of the widths of columns [begin, end).
  std::int32_t span_width(std::size_t begin, std::size_t end) const {
    return static_cast<std::int32_t>(starts[end] - starts[begin]);
  }
};

// Columns spanned or rows spanned as a cell gives it: a number or integer of at least 1 (any
// fraction dropped, saturating), else 1.
std::int32_t cell_span(const model::FoNode& cell, model::PropertyId id);

// Lays out a table under `parent` (unlinked without one) and returns the table area.
Result<AreaId> layout_table(const LayoutContext& context, const model::FoTree& tree, NodeId node,
                            AreaTree& areas, std::optional<AreaId> parent, LayoutState& state,
                            MarkerMap& markers);

// Lays out the rows of a header, body or footer from y in the table area; returns the y below
// its last row.
Result<std::int32_t> layout_table_section(const LayoutContext& context, const model::FoTree& tree,
                                          NodeId section, AreaTree& areas, AreaId table,
                                          std::int32_t y, TableColumns& columns,
                                          LayoutState& state, MarkerMap& markers);

// How far the table reaches below its top: its area's height, or further when its rows or cells
// reach lower.
std::int32_t table_extent(const AreaTree& areas, AreaId table);

}  // namespace tolvar::layout
