/*
 * Lays out a table in up to two passes over its sections, ordered header, bodies, footer. For
 * automatic layout with auto columns, a first pass only places cells to record which auto columns
 * receive a non-empty cell. Column widths are then computed, and layout_table_section places each
 * row's cells again and builds the row and cell areas. Both passes use walk_section and place_row
 * on the same SlotGrid, so grid row numbers continue from one pass to the next. SlotGrid is a
 * segment tree over column slots with lazy holds; TableColumns adds widths and their prefix sums
 * for span widths.
 */
#include "layout/table.hpp"

#include <algorithm>
#include <limits>

#include "layout/block.hpp"
#include "layout/fo_access.hpp"

namespace tolvar::layout {

using model::PropertyId;

namespace {

// A tree node holding this has no free column at any row. Padding leaves hold it, and it is the
// internal "none found" answer.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Enum codes matched against table-layout and border-collapse values; the Auto and string forms
// are accepted too, below.
constexpr std::uint16_t kTableLayoutAuto = 9;
constexpr std::uint16_t kBorderCollapse = 28;
// The width range given to an auto column that some cell fills; an empty auto column gets (0, 0).
constexpr std::int32_t kContentMin = 30000, kContentMax = 200000;

// Starts the section on the grid and calls on_row(row node, grid row) for each of its
// table-rows. Every child of the section is a grid row, rows or not.
template <class OnRow>
Result<void> walk_section(const model::FoTree& tree, NodeId section, SlotGrid& grid,
                          OnRow&& on_row) {
  if (section >= tree.nodes.size()) return model::fail(node_not_found(section));
  // Children are counted first so the section's grid rows are reserved before any cell holds
  // slots. A child that is not a row still takes a grid row.
  std::size_t rows = 0;
  for (auto c = tree.nodes[section].first_child; c; c = tree.nodes[*c].next_sibling) {
    // An out-of-range child fails here, before the grid changes.
    if (*c >= tree.nodes.size()) return model::fail(node_not_found(*c));
    ++rows;
  }
  // After a header with 3 children, a body with 2 children gets grid rows 3 and 4.
  std::size_t row = grid.start_section(rows);
  for (auto c = tree.nodes[section].first_child; c; c = tree.nodes[*c].next_sibling, ++row)
    if (kind(tree.nodes[*c]) == K::TableRow)
      if (auto r = on_row(*c, row); !r) return r;
  return {};
}

// Places the cells of one row from the left, each in the first free column, holding the slots
// it spans (clipped to the grid); on_cell(cell, first column, end column, rows spanned) is called
// for each cell placed. Cells that find no free column are not placed.
template <class OnCell>
Result<void> place_row(const model::FoTree& tree, NodeId row, std::size_t grid_row,
                       SlotGrid& grid, OnCell&& on_cell) {
  const std::size_t n = grid.columns();
  const std::size_t section_end = grid.section_end();
  std::size_t m = 0;
  for (auto c = tree.nodes[row].first_child; c; c = tree.nodes[*c].next_sibling) {
    if (*c >= tree.nodes.size()) return model::fail(node_not_found(*c));
    // m only moves forward, so cells fill columns left to right, skipping slots still held by row
    // spans from rows above.
    m = grid.first_free(m, grid_row);
    // Once no column is free, the rest of the row's children are dropped.
    if (m >= n) break;
    const model::FoNode& cell = tree.nodes[*c];
    // A child that is not a cell is skipped after the search and holds nothing.
    if (kind(cell) != K::TableCell) continue;
    const auto cs = static_cast<std::size_t>(cell_span(cell, PropertyId::NumberColumnsSpanned));
    const std::int32_t rs = cell_span(cell, PropertyId::NumberRowsSpanned);
    // With 4 columns, m = 3 and cs = 2, end = 3 + min(2, 1) = 4, so the span is clipped at the
    // last column.
    const std::size_t end = m + std::min(cs, n - m);
    // The hold is clipped to the section: rs = 5 from grid row 3 in a section ending at 5 holds
    // until 5. on_cell still receives the unclipped rs.
    grid.hold(m, end, grid_row + std::min(static_cast<std::size_t>(rs), section_end - grid_row));
    if (auto r = on_cell(*c, m, end, rs); !r) return r;
    m = end;
  }
  return {};
}

std::optional<ColumnSetting> column_setting(const model::FoNode& column) {
  const model::PropertyList* list = properties(column);
  const model::PropertyValue* v = list ? lookup(*list, PropertyId::ColumnWidth) : nullptr;
  // An absent column-width or an Auto value makes an auto column.
  if (!v || v->is<model::PropertyValue::Auto>()) return ColumnSetting::automatic();
  if (auto w = as_length(*v)) return ColumnSetting::fixed(*w);
  return std::nullopt;  // proportional-column-width(), percentages and the rest make no column
}

Result<AreaId> make_cell(const LayoutContext& context, const model::FoTree& tree, NodeId node,
                         AreaTree& areas, AreaId row, const TableColumns& columns,
                         std::size_t first, std::size_t end, std::int32_t rows_spanned,
                         LayoutState& state, MarkerMap& markers) {
  // The index was checked by place_row before the cell was passed on.
  const model::FoNode& cell = tree.nodes[node];
  // Most cells have no background: they keep the default traits without a lookup.
  SharedTraits traits;
  if (const model::PropertyList* list = properties(cell))
    if (auto background = get_background(*list, PropertyId::BackgroundColor)) {
      AreaTraits t;
      t.background_color = background;
      traits = areas.share(t);
    }
  const std::int32_t width = columns.span_width(first, end);
  // The cell starts at the summed widths of the columns before it, at the row's top, and is as
  // tall as the rows it spans: 2 rows give 60000.
  auto id = add_linked(areas, AreaKind::Block, columns.span_width(0, first), 0, width,
                       wmul(rows_spanned, kTableRowHeight), traits, row);
  if (!id) return id;
  // A cell's content is not stacked: everything starts at its top.
  for (auto c = cell.first_child; c; c = tree.nodes[*c].next_sibling) {
    if (*c >= tree.nodes.size()) return model::fail(node_not_found(*c));
    // Placed objects go through layout_placed_object; every other child goes to layout_block at
    // offset 0 with the cell's width.
    Result<std::optional<AreaId>> r =
        is_placed_kind(tree.nodes[*c])
            ? layout_placed_object(context, tree, *c, areas, *id, 0, 0, state, markers)
            : layout_block(tree, *c, areas, *id, 0, width, state);
    if (!r) return model::fail(r.error());
  }
  return id;
}

}  // namespace

// Leaves are rounded up to a power of two. For example, 5 columns give 8 leaves and 16 node slots,
// with slot 0 unused.
SlotGrid::SlotGrid(std::size_t columns) : columns_(columns) {
  while (leaves_ < columns_) leaves_ *= 2;
  // Leaves past the last column are never free.
  free_from_.assign(2 * leaves_, 0);
  pending_.assign(2 * leaves_, 0);
  for (std::size_t i = columns_; i < leaves_; ++i) free_from_[leaves_ + i] = kNone;
  // Each internal node takes the minimum of its two children, so a node holds kNone only when
  // every leaf under it is padding.
  for (std::size_t i = leaves_ - 1; i >= 1; --i)
    free_from_[i] = std::min(free_from_[2 * i], free_from_[2 * i + 1]);
}

std::size_t SlotGrid::start_section(std::size_t rows) {
  // Sections only ever append rows, so numbering never restarts.
  const std::size_t first = section_end_;
  section_end_ += rows;
  return first;
}

std::size_t SlotGrid::first_free(std::size_t from, std::size_t row) const {
  const std::size_t f = first_free(1, 0, leaves_, from, row);
  // Turns the internal kNone into columns() for callers.
  return f == kNone ? columns_ : f;
}

std::size_t SlotGrid::first_free(std::size_t node, std::size_t lo, std::size_t hi,
                                 std::size_t from, std::size_t row) const {
  // A node's value includes its own pending hold. A pending hold of an ancestor can be left
  // aside: had it reached past `row`, the ancestor would already have answered "none".
  if (hi <= from || free_from_[node] > row) return kNone;
  // A leaf that gets here is at or after `from` and free in `row`.
  if (hi - lo == 1) return lo;
  const std::size_t mid = lo + (hi - lo) / 2;
  const std::size_t left = first_free(2 * node, lo, mid, from, row);
  // The left half is tried first, so the lowest qualifying column is returned.
  return left != kNone ? left : first_free(2 * node + 1, mid, hi, from, row);
}

void SlotGrid::hold(std::size_t begin, std::size_t end, std::size_t until) {
  // An empty range holds nothing.
  if (begin < end) hold(1, 0, leaves_, begin, end, until);
}

void SlotGrid::hold(std::size_t node, std::size_t lo, std::size_t hi, std::size_t begin,
                    std::size_t end, std::size_t until) {
  if (end <= lo || hi <= begin) return;
  // A fully covered node records the hold in pending_ instead of updating its leaves. free_from_
  // only ever grows, through max.
  if (begin <= lo && hi <= end) {
    free_from_[node] = std::max(free_from_[node], until);
    pending_[node] = std::max(pending_[node], until);
    return;
  }
  const std::size_t mid = lo + (hi - lo) / 2;
  hold(2 * node, lo, mid, begin, end, until);
  hold(2 * node + 1, mid, hi, begin, end, until);
  // Recomputed after the children change. The node's own pending hold still sets a floor, since it
  // covers every child.
  free_from_[node] =
      std::max(pending_[node], std::min(free_from_[2 * node], free_from_[2 * node + 1]));
}

void TableColumns::set_widths(std::vector<std::int32_t> w) {
  widths = std::move(w);
  // starts has one more entry than widths, so span_width(0, widths.size()) is valid.
  starts.assign(widths.size() + 1, 0);
  for (std::size_t i = 0; i < widths.size(); ++i)
    starts[i + 1] = starts[i] + static_cast<std::uint32_t>(widths[i]);
}

std::int32_t cell_span(const model::FoNode& cell, PropertyId id) {
  const model::PropertyList* list = properties(cell);
  const model::PropertyValue* v = list ? lookup(*list, id) : nullptr;
  if (!v) return 1;
  // Fractions are dropped, so 2.7 spans 2. Values below 1, zero and negatives included, count as
  // 1.
  if (auto d = as_number(*v)) return *d >= 1 ? base::trunc_sat_i32(*d) : 1;
  if (auto i = as_integer(*v)) return *i >= 1 ? *i : 1;
  return 1;
}

Result<AreaId> layout_table(const LayoutContext& context, const model::FoTree& tree, NodeId node,
                            AreaTree& areas, std::optional<AreaId> parent, LayoutState& state,
                            MarkerMap& markers) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& table = tree.nodes[node];
  // Without a table-layout property the table uses fixed column widths.
  bool automatic = false, collapse = false;
  std::int32_t spacing = 0;
  AreaTraits traits;
  if (const model::PropertyList* list = properties(table)) {
    if (const model::PropertyValue* v = lookup(*list, PropertyId::TableLayout))
      automatic = as_enum(*v) == kTableLayoutAuto || v->is<model::PropertyValue::Auto>();
    if (const model::PropertyValue* v = lookup(*list, PropertyId::BorderCollapse))
      collapse = as_enum(*v) == kBorderCollapse || as_string(*v) == "collapse";
    spacing = length_or(*list, PropertyId::BorderSpacing, 0);
    traits.background_color = get_background(*list, PropertyId::BackgroundColor);
  }
  // The table width comes from the context's page width less 144000, not from the master's
  // margins.
  const std::int32_t width = wsub(context.page_width, 144000);

  std::vector<ColumnSetting> settings;
  std::optional<NodeId> header, footer;
  std::vector<NodeId> sections;  // the bodies first; header and footer are added around them
  for (auto c = table.first_child; c; c = tree.nodes[*c].next_sibling) {
    if (*c >= tree.nodes.size()) return model::fail(node_not_found(*c));
    const model::FoNode& child = tree.nodes[*c];
    switch (kind(child)) {
      case K::TableColumn:
        if (auto s = column_setting(child)) settings.push_back(*s);
        break;
      case K::TableHeader: header = *c; break;
      case K::TableFooter: footer = *c; break;
      case K::TableBody: sections.push_back(*c); break;
      default: break;
    }
  }
  // The sections end up as header, then bodies in document order, then footer. Only the last
  // header and the last footer are kept.
  if (header) sections.insert(sections.begin(), *header);
  if (footer) sections.push_back(*footer);
  // A table without usable columns gets one proportional column, so the grid has at least one
  // slot.
  if (settings.empty()) settings.push_back(ColumnSetting::proportional(1.0));

  TableColumns columns(settings.size());
  const bool has_auto = std::ranges::any_of(
      settings, [](const ColumnSetting& s) { return s.kind == ColumnSetting::Kind::Auto; });
  // The first pass runs only for automatic layout with an auto column, since only then does it
  // change the settings.
  if (automatic && has_auto) {
    // An auto column has room only when some cell starting in it holds something.
    std::vector<bool> filled(settings.size(), false);
    // Only the first column of a spanning cell is marked.
    auto mark = [&](NodeId cell, std::size_t first, std::size_t, std::int32_t) -> Result<void> {
      if (tree.nodes[cell].first_child) filled[first] = true;
      return {};
    };
    for (NodeId s : sections) {
      auto r = walk_section(tree, s, columns.grid, [&](NodeId row, std::size_t grid_row) {
        return place_row(tree, row, grid_row, columns.grid, mark);
      });
      if (!r) return model::fail(r.error());
    }
    // For example, settings [auto, fixed, auto] with only column 0 filled become [automatic(30000,
    // 200000), fixed, automatic(0, 0)].
    for (std::size_t i = 0; i < settings.size(); ++i)
      if (settings[i].kind == ColumnSetting::Kind::Auto)
        settings[i] = filled[i] ? ColumnSetting::automatic(kContentMin, kContentMax)
                             : ColumnSetting::automatic(0, 0);
  }
  columns.set_widths(automatic ? distribute_column_widths(settings, width, spacing, collapse)
                               : fixed_column_widths(settings, width, spacing, collapse));

  // The table area has the fixed height kTableHeight; table_extent reports how far the rows reach
  // past it.
  auto id = add_linked(areas, AreaKind::Block, 0, 0, width, kTableHeight, areas.share(traits),
                       parent);
  if (!id) return id;
  // Sections stack without gaps, each starting at the y below the previous one.
  std::int32_t y = 0;
  for (NodeId s : sections) {
    auto r = layout_table_section(context, tree, s, areas, *id, y, columns, state, markers);
    if (!r) return model::fail(r.error());
    y = *r;
  }
  return id;
}

Result<std::int32_t> layout_table_section(const LayoutContext& context, const model::FoTree& tree,
                                          NodeId section, AreaTree& areas, AreaId table,
                                          std::int32_t y, TableColumns& columns,
                                          LayoutState& state, MarkerMap& markers) {
  // Every row spans all columns.
  const std::int32_t row_width = columns.span_width(0, columns.widths.size());
  auto r = walk_section(tree, section, columns.grid, [&](NodeId row, std::size_t grid_row) -> Result<void> {
    // Each row area is added before its cells, at y, with the fixed row height and default traits.
    // It is added even when all of its cells are dropped.
    auto row_area = add_linked(areas, AreaKind::Block, 0, y, row_width, kTableRowHeight, {}, table);
    if (!row_area) return model::fail(row_area.error());
    auto placed = place_row(tree, row, grid_row, columns.grid,
                            [&](NodeId cell, std::size_t first, std::size_t end,
                                std::int32_t rows_spanned) -> Result<void> {
                              auto c = make_cell(context, tree, cell, areas, *row_area, columns,
                                                 first, end, rows_spanned, state, markers);
                              if (!c) return model::fail(c.error());
                              return {};
                            });
    if (!placed) return placed;
    // y advances one row height per table-row. Children that are not rows take a grid row but no
    // vertical space.
    y = wadd(y, kTableRowHeight);
    return {};
  });
  if (!r) return model::fail(r.error());
  return y;
}

std::int32_t table_extent(const AreaTree& areas, AreaId table) {
  // Rows are the table's children with y relative to the table. A cell's y is relative to its row,
  // so the row's y is added.
  const Area& t = areas.areas[table];
  std::int32_t lowest = t.height;
  for (auto r = t.first_child; r; r = areas.areas[*r].next_sibling) {
    const Area& row = areas.areas[*r];
    lowest = std::max(lowest, wadd(row.y, row.height));
    for (auto c = row.first_child; c; c = areas.areas[*c].next_sibling)
      lowest = std::max(lowest, wadd(row.y, wadd(areas.areas[*c].y, areas.areas[*c].height)));
  }
  return lowest;
}

}  // namespace tolvar::layout
