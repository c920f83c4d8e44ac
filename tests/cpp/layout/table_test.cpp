// Tables: column widths in each layout, the grid of slots with its spans, sections, and what
// cells hold.
#include <gtest/gtest.h>

#include <cmath>

#include "fo_builder.hpp"
#include "layout/column_widths.hpp"
#include "layout/table.hpp"

namespace tolvar::layout {
namespace {

using namespace testing;
using P = PropertyId;
using T = FoNodeKind;
using Setting = ColumnSetting;

N table(Props props, std::vector<N> children) { return el(T::Table, std::move(props), std::move(children)); }
N col(PropertyValue width) { return el(T::TableColumn, {{P::ColumnWidth, std::move(width)}}); }
N body(std::vector<N> rows) { return el(T::TableBody, {}, std::move(rows)); }
N row(std::vector<N> cells) { return el(T::TableRow, {}, std::move(cells)); }
N cell(std::vector<N> content = {}, Props props = {}) {
  return el(T::TableCell, std::move(props), std::move(content));
}
// A block with one text run; it is 12000 high in the dumps.
N line(const char* s) { return block({}, {text(s)}); }
PropertyValue number(double v) { return PropertyValue::number(v); }
const PropertyValue kAuto = PropertyValue::Auto{};
const Props kFixed = {{P::TableLayout, str("fixed")}};

// The widths of the cells of the table's first row, as "w1 w2 ...".
std::string first_row_widths(N tbl) {
  AreaTree t = run(one_page({std::move(tbl)}));
  const AreaId region = *t.areas[pages(t).at(0)].first_child;
  const AreaId first_row = *t.areas[*t.areas[region].first_child].first_child;
  std::string out;
  for (AreaId c : t.children(first_row)) out += (out.empty() ? "" : " ") + std::to_string(t.areas[c].width);
  return out;
}

// Lays out the table at node 0 with no parent area: the table area is area 0.
AreaTree table_alone(const model::FoTree& tree) {
  AreaTree areas;
  LayoutState state;
  MarkerMap markers;
  auto r = layout_table(LayoutContext::make(), tree, 0, areas, std::nullopt, state, markers);
  if (!r) throw std::runtime_error(r.error().to_string());
  return areas;
}

// Every case distributes 400000 of table width. Fixed columns keep their width. The room left
// after fixed widths and spacing goes to proportional columns by factor, and auto columns get it
// only when no factor is above 0.
TEST(ColumnWidths, Distribution) {
  struct Case {
    const char* name;
    std::vector<Setting> columns;
    std::int32_t spacing;
    bool collapse;
    std::vector<std::int32_t> want;
  };
  // "fixed widths stay": spacing of 3 × 2000 is taken from the room, but the fixed columns do not
  // grow. "proportional by factor": 400000 − 100000 = 300000 over factors 1 + 3 gives 75000 a
  // unit. "all maxima fit": 200000 + 0 ≤ 400000, so each auto column gets its maximum. "a spread
  // that wraps": 2000000000 − (−2000000000) wraps below 0, so the 400000 is halved. "negative
  // room": 400000 − 500001 = −100001, split two ways, truncates to −50000.
  const Case cases[] = {
      {"fixed widths stay; spacing counts n + 1 times", {Setting::fixed(100000), Setting::fixed(200000)},
       2000, false, {100000, 200000}},
      {"proportional by factor", {Setting::proportional(1), Setting::fixed(100000), Setting::proportional(3)},
       0, false, {75000, 100000, 225000}},
      {"proportional columns leave auto columns at 0",
       {Setting::proportional(1), Setting::automatic(30000, 200000)}, 0, false, {400000, 0}},
      {"proportional factors of 0 leave the work to auto columns",
       {Setting::proportional(0), Setting::automatic(30000, 200000)}, 0, false, {0, 200000}},
      {"all maxima fit", {Setting::automatic(30000, 200000), Setting::automatic(0, 0)}, 0, false,
       {200000, 0}},
      // A = 400000 − 3 × 10000; each 30000 + round(310 × 170 / 340 × 1000).
      {"between minima and maxima, by the spread",
       {Setting::automatic(30000, 200000), Setting::automatic(30000, 200000)}, 10000, false,
       {185000, 185000}},
      // A = 200000, Tmin 80000, spread 420000: min + round(120 × (max − min) / 420 × 1000).
      {"between minima and maxima, collapsed",
       {Setting::automatic(30000, 100000), Setting::automatic(50000, 400000), Setting::fixed(200000)},
       10000, true, {50000, 150000, 200000}},
      // A = 400000 − 350000 = 50000 < Tmin 100000: each gets A × min / Tmin.
      {"below the minima", {Setting::fixed(350000), Setting::automatic(40000, 50000), Setting::automatic(60000, 70000)},
       0, false, {350000, 20000, 30000}},
      {"a spread that wraps below 0: an equal share",
       {Setting::automatic(-2000000000, 2000000000), Setting::automatic(0, 0)}, 0, false,
       {200000, 200000}},
      {"negative room with no minima: an equal share, truncated",
       {Setting::fixed(500001), Setting::automatic(), Setting::automatic()}, 0, false, {500001, -50000, -50000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(distribute_column_widths(c.columns, 400000, c.spacing, c.collapse), c.want);
  }
}

TEST(ColumnWidths, ExtremesWrapOrSaturate) {
  // The fixed sum wraps to a large room; the auto column gets it.
  const std::vector<Setting> two_max = {Setting::fixed(INT32_MAX), Setting::fixed(INT32_MAX), Setting::automatic()};
  // The arguments are columns, available width, spacing and collapse. The sum 2 × INT32_MAX wraps
  // to −2, so the room is 0 − (−2) = 2.
  EXPECT_EQ(fixed_column_widths(two_max, 0, 0, true)[2], 2);
  // A spacing of 2^31 − 1 taken twice wraps to −2.
  EXPECT_EQ(fixed_column_widths(std::vector<Setting>{Setting::proportional(1)}, 0, INT32_MAX, false)[0],
            2);
  // A negative factor: the other column's share is twice the room, and saturates.
  EXPECT_EQ(distribute_column_widths(std::vector<Setting>{Setting::proportional(2), Setting::proportional(-1)},
                                     INT32_MAX, 0, true),
            (std::vector<std::int32_t>{INT32_MAX, -INT32_MAX}));
}

// The region body is 451276 wide. Fixed layout splits what the fixed columns leave among the auto
// columns: (451276 − 100000) / 2 = 175638. With separate borders, 2pt of spacing is taken once per
// column and once more: (351276 − 8000) / 2 = 171638. Collapsed borders, given as a string or as
// the enumeration, take no spacing.
TEST(Table, ColumnWidthsThroughTheLayout) {
  struct Case { const char* name; N table; const char* want; };
  const PropertyValue sp2 = pt(2);
  // In automatic layout a column with content has minimum 30000 and maximum 200000, and an empty
  // one 0 and 0. So one filled column and one empty column fit their maxima at 200000 and 0. With
  // a fixed 100pt column and two filled ones: 30000 + (351276 − 60000) × 170000 / 340000 = 175638.
  // In the last case only the 100pt column remains, so the row's second cell finds no slot.
  const Case cases[] = {
      {"no columns: one column as wide as the table", table({}, {body({row({cell({line("a")})})})}),
       "451276"},
      {"no columns, fixed layout", table(kFixed, {body({row({cell()})})}), "451276"},
      {"100pt and 200pt, separate, spacing 2pt, automatic",
       table({{P::BorderSpacing, sp2}}, {col(pt(100)), col(pt(200)), body({row({cell(), cell()})})}),
       "100000 200000"},
      {"the same in fixed layout",
       table({{P::BorderSpacing, sp2}, {P::TableLayout, str("fixed")}},
             {col(pt(100)), col(pt(200)), body({row({cell(), cell()})})}),
       "100000 200000"},
      {"fixed: 100pt, auto, auto", table(kFixed, {col(pt(100)), col(kAuto), el(T::TableColumn),
                                                  body({row({cell(), cell(), cell()})})}),
       "100000 175638 175638"},
      {"fixed: spacing 2pt taken four times",
       table({{P::TableLayout, str("fixed")}, {P::BorderSpacing, sp2}},
             {col(pt(100)), col(kAuto), col(kAuto), body({row({cell(), cell(), cell()})})}),
       "100000 171638 171638"},
      {"fixed: collapsed borders take no spacing",
       table({{P::TableLayout, str("fixed")}, {P::BorderSpacing, sp2},
              {P::BorderCollapse, str("collapse")}},
             {col(pt(100)), col(kAuto), col(kAuto), body({row({cell(), cell(), cell()})})}),
       "100000 175638 175638"},
      {"collapse as its keyword code",
       table({{P::TableLayout, str("fixed")}, {P::BorderSpacing, sp2},
              {P::BorderCollapse, PropertyValue::enumeration(28)}},
             {col(pt(100)), col(kAuto), col(kAuto), body({row({cell(), cell(), cell()})})}),
       "100000 175638 175638"},
      // Tmin 90000, Tmax 600000: 30000 + round(361.276 × 170/510 × 1000).
      {"automatic: three auto columns with content",
       table({}, {col(kAuto), col(kAuto), col(kAuto),
                  body({row({cell({line("a")}), cell({line("b")}), cell({line("c")})})})}),
       "150425 150425 150425"},
      {"automatic: only the first auto column has content",
       table({}, {col(kAuto), col(kAuto), body({row({cell({line("a")}), cell()})})}),
       "200000 0"},
      {"automatic: the table-layout value auto",
       table({{P::TableLayout, kAuto}}, {col(kAuto), col(kAuto), body({row({cell({line("a")}), cell()})})}),
       "200000 0"},
      {"automatic: a column reached by a span from the left stays empty",
       table({}, {col(kAuto), col(kAuto),
                  body({row({cell({line("a")}, {{P::NumberColumnsSpanned, integer(2)}})})})}),
       "200000"},
      {"automatic: content in a later row and a later body counts",
       table({}, {col(kAuto), col(kAuto), body({row({cell(), cell()})}),
                  body({row({cell(), cell({line("b")})})})}),
       "0 200000"},
      {"automatic: a fixed column and two filled auto columns",
       table({}, {col(pt(100)), col(kAuto), col(kAuto),
                  body({row({cell(), cell({line("b")}), cell({line("c")})})})}),
       "100000 175638 175638"},
      {"proportional-column-width() and percentages make no column",
       table(kFixed, {col(number(1)), col(pt(100)), col(model::Percentage{0.5}),
                      body({row({cell(), cell()})})}),
       "100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(first_row_widths(c.table), c.want);
  }
}

// Twenty filled auto columns need 600pt at least: each gets 451276 × 30000 / 600000.
TEST(Table, AutoColumnsBelowTheirMinima) {
  std::vector<N> children(20, col(kAuto));
  std::vector<N> cells(20, cell({line("x")}));
  children.push_back(body({row(std::move(cells))}));
  // 451276 × 30000 / 600000 = 22563.8, which rounds to 22564; only the first two widths are
  // compared.
  EXPECT_EQ(first_row_widths(table({}, std::move(children))).substr(0, 12), "22564 22564 ");
}

// The slot record answers as a plain grid of rows × columns would, holds overlapping included.
TEST(SlotGrid, AgreesWithAPlainGrid) {
  // A fixed linear congruential generator, so the same operations run on every run.
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  for (std::size_t columns : {1u, 2u, 5u, 13u, 64u}) {
    SCOPED_TRACE(columns);
    SlotGrid grid(columns);
    std::vector<std::size_t> plain(columns, 0);  // per column, the row from which it is free
    for (int section = 0; section < 20; ++section) {
      const std::size_t rows = 1 + next(6);
      // The returned row is where this section's rows begin in the grid.
      const std::size_t first = grid.start_section(rows);
      for (std::size_t row = first; row < first + rows; ++row) {
        for (int op = 0; op < 6; ++op) {
          // from may equal columns; then want is columns too and the hold below covers nothing.
          const std::size_t from = next(static_cast<std::uint32_t>(columns + 1));
          std::size_t want = from;
          while (want < columns && plain[want] > row) ++want;
          ASSERT_EQ(grid.first_free(from, row), want);
          const std::size_t end = std::min(columns, from + next(4));
          // A hold never reaches past the section's last row, so until ≤ first + rows.
          const std::size_t until = row + std::min<std::size_t>(1 + next(4), first + rows - row);
          grid.hold(from, end, until);
          // plain keeps the farthest hold per column, so an overlapping shorter hold never frees a
          // column early.
          for (std::size_t c = from; c < end; ++c) plain[c] = std::max(plain[c], until);
        }
      }
    }
  }
}

// Random sections laid out by the table layout and placed by a plain grid of rows × columns that
// follows the placement rules word for word: every cell gets the same first column, width and
// height, or no area in both.
TEST(SlotGrid, PlacesCellsAsAPlainGridDoes) {
  std::uint32_t seed = 777;
  auto next = [&](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  // A span value and the count it stands for.
  auto span = [&]() -> std::pair<PropertyValue, std::size_t> {
    switch (next(6)) {
      // A span of INT32_MAX must behave as reaching to the edge of the columns or the section.
      case 0: return {integer(INT32_MAX), INT32_MAX};
      case 1: {
        // d is 0.5, 1.5 or 2.5. Truncation, with anything below 1 counted as 1, gives 1, 1 or 2.
        const double d = 0.5 + next(3);
        return {number(d), d < 1 ? 1 : static_cast<std::size_t>(d)};
      }
      default: {
        const std::int32_t i = static_cast<std::int32_t>(next(4));
        // i is 0 to 3, and 0 counts as 1.
        return {integer(i), i < 1 ? 1 : static_cast<std::size_t>(i)};
      }
    }
  };
  struct Cell { std::size_t row, cs, rs; };
  struct Section { std::size_t rows; std::vector<Cell> cells; };  // cells in document order
  // "x width height" of each cell that the plain grid places, in document order.
  auto place = [](const Section& s, std::size_t n, std::vector<std::string>& out) {
    std::vector<std::vector<int>> grid(s.rows, std::vector<int>(n, -1));
    // Per row, the column from which that row's next cell starts searching.
    std::vector<std::size_t> cursor(s.rows, 0);
    for (std::size_t id = 0; id < s.cells.size(); ++id) {
      const Cell& c = s.cells[id];
      std::size_t& m = cursor[c.row];
      while (m < n && grid[c.row][m] != -1) ++m;
      // If no free slot is left in the row, the cell is dropped and gets no area.
      if (m >= n) continue;
      // The cell holds its span, clipped to the section's rows and to the n columns.
      for (std::size_t i = c.row; i < std::min(c.row + c.rs, s.rows); ++i)
        for (std::size_t j = m; j < std::min(m + c.cs, n); ++j) grid[i][j] = static_cast<int>(id);
      // The cursor moves by the full span, even past n; any later cell of the row then finds no
      // slot.
      m += c.cs;
    }
    for (std::size_t id = 0; id < s.cells.size(); ++id) {
      const Cell& c = s.cells[id];
      const int me = static_cast<int>(id);
      // Finds the cell's first slot in its own row, which is its left column.
      for (std::size_t f = 0; f < n; ++f) {
        if (grid[c.row][f] != me || (f > 0 && grid[c.row][f - 1] == me) ||
            (c.row > 0 && grid[c.row - 1][f] == me))
          continue;
        std::int32_t x = 0, w = 0;
        // Column j is 1000 << j wide. x sums the columns left of f, and w sums the spanned ones,
        // clipped at n.
        for (std::size_t j = 0; j < f; ++j) x += 1000 << j;
        for (std::size_t j = f; j < std::min(f + c.cs, n); ++j) w += 1000 << j;
        out.push_back(std::to_string(x) + " " + std::to_string(w) + " " +
                      std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(c.rs) * 30000u)));
        break;
      }
    }
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const std::size_t n = 1 + next(5);
    std::vector<N> children;
    for (std::size_t c = 0; c < n; ++c) children.push_back(col(model::Length{1000 << c}));
    std::vector<std::string> want;
    for (std::uint32_t count = 1 + next(3); count > 0; --count) {
      Section section{1 + next(6), {}};
      std::vector<N> rows;
      for (std::size_t i = 0; i < section.rows; ++i) {
        // One grid row in five is a plain block: it makes no row area yet uses up a grid row.
        if (next(5) == 0) {
          rows.push_back(block());  // no row, still a grid row
          continue;
        }
        std::vector<N> row_children;
        for (std::uint32_t c = next(6); c > 0; --c) {
          // About one child in six is a block; it takes no slot and is not recorded in
          // section.cells.
          if (next(6) == 0) {
            row_children.push_back(block());  // takes no slot
            continue;
          }
          auto [cs, cs_count] = span();
          auto [rs, rs_count] = span();
          section.cells.push_back({i, cs_count, rs_count});
          row_children.push_back(cell({}, {{P::NumberColumnsSpanned, cs}, {P::NumberRowsSpanned, rs}}));
        }
        rows.push_back(row(std::move(row_children)));
      }
      // The expected placements are computed per section, in document order across the sections.
      place(section, n, want);
      children.push_back(body(std::move(rows)));
    }
    AreaTree areas = table_alone(build(table(kFixed, std::move(children))));
    std::vector<std::string> got;
    // Area 0 is the table; its children are the row areas, and their children are the cell areas,
    // in document order.
    for (AreaId rw : areas.children(0))
      for (AreaId c : areas.children(rw)) {
        const Area& a = areas.areas[c];
        got.push_back(std::to_string(a.x) + " " + std::to_string(a.width) + " " + std::to_string(a.height));
      }
    EXPECT_EQ(got, want);
  }
}

// Two columns of 100pt and 200pt, fixed layout.
N two_columns(std::vector<N> sections, Props props = kFixed) {
  std::vector<N> children = {col(pt(100)), col(pt(200))};
  for (N& s : sections) children.push_back(std::move(s));
  return table(std::move(props), std::move(children));
}

// The table area is 451276 by 100000 here, and each row is 30000 high and 300000 wide. A following
// block starts below the table's 100000 or below its rows and cells, whichever reaches lower. Case
// 1: every block of a cell sits at y 0 in the cell rather than stacking, and the 2.0 span fills
// both columns, so each row's second cell is dropped. Case 2: 2.7 rows truncate to 2, making the
// cell 60000 high and pushing the next row's cell to column 1.
TEST(Table, Grid) {
  struct Case { const char* name; std::vector<N> content; const char* want; };
  // "spans below 1": 0.5, −3, NaN and a row span of 0 all count as 1, and the string "2" is not a
  // number and counts as 1 too. "hostile spans": the cell at column 1 reaches the last column and
  // leaves no slot for the third cell. A span saturated at INT32_MAX gives INT32_MAX × 30000,
  // which wraps to −30000. An infinite column span covers both columns and drops the next cell.
  const Case cases[] = {
      {"the cell after a two-column span is not placed; a cell holds blocks at its top",
       {two_columns({body({row({cell({line("ab"), line("AB")}, {{P::NumberColumnsSpanned, number(2)}}),
                                cell({line("dropped")})}),
                           row({cell({line("c")}, {{P::NumberColumnsSpanned, integer(2)}}),
                                cell({line("dropped")})})})}),
        line("after")},
       "Block 0 0 451276 100000\n"
       "  Block 0 0 300000 30000\n"
       "    Block 0 0 300000 30000\n"
       "      Block 0 0 300000 12000\n"
       "        Text 0 0 300000 12000 'ab'\n"
       "      Block 0 0 300000 12000\n"
       "        Text 0 0 300000 12000 'AB'\n"
       "  Block 0 30000 300000 30000\n"
       "    Block 0 0 300000 30000\n"
       "      Block 0 0 300000 12000\n"
       "        Text 0 0 300000 12000 'c'\n"
       "Block 0 100000 400000 12000\n"
       "  Text 0 0 400000 12000 'after'\n"},
      {"a row span pushes the next row's cell right",
       {two_columns({body({row({cell({}, {{P::NumberRowsSpanned, number(2.7)}}), cell()}),
                           row({cell({line("c")}), cell()})})})},
       "Block 0 0 451276 100000\n"
       "  Block 0 0 300000 30000\n"
       "    Block 0 0 100000 60000\n"
       "    Block 100000 0 200000 30000\n"
       "  Block 0 30000 300000 30000\n"
       "    Block 100000 0 200000 30000\n"
       "      Block 0 0 200000 12000\n"
       "        Text 0 0 200000 12000 'c'\n"},
      // The third child is grid row 2 even though the second is no row; the span of three rows
      // still holds the first column there.
      {"a child that is no row still counts as a grid row, with no height",
       {two_columns({body({row({cell({}, {{P::NumberRowsSpanned, integer(3)}})}), block(),
                           row({cell({}, {{P::BackgroundColor, model::Color{1, 2, 3, 255}}})})})})},
       "Block 0 0 451276 100000\n"
       "  Block 0 0 300000 30000\n"
       "    Block 0 0 100000 90000\n"
       "  Block 0 30000 300000 30000\n"
       "    Block 100000 0 200000 30000\n"},
      {"children of a row that are no cells take no slot",
       {two_columns({body({row({block(), cell(), el(T::Marker), cell()})})})},
       "Block 0 0 451276 100000\n"
       "  Block 0 0 300000 30000\n"
       "    Block 0 0 100000 30000\n"
       "    Block 100000 0 200000 30000\n"},
      // Five rows spanned in a section of one row: clipped in the grid, not in the height; the
      // block after the table goes below the cell.
      {"a row span beyond the section",
       {two_columns({body({row({cell({}, {{P::NumberRowsSpanned, integer(5)}})})}),
                     body({row({cell(), cell()})})}),
        line("after")},
       "Block 0 0 451276 100000\n"
       "  Block 0 0 300000 30000\n"
       "    Block 0 0 100000 150000\n"
       "  Block 0 30000 300000 30000\n"
       "    Block 0 0 100000 30000\n"
       "    Block 100000 0 200000 30000\n"
       "Block 0 150000 400000 12000\n"
       "  Text 0 0 400000 12000 'after'\n"},
      {"spans below 1 count as 1",
       {two_columns({body({row({cell({}, {{P::NumberColumnsSpanned, number(0.5)}}),
                                cell({}, {{P::NumberColumnsSpanned, integer(-3)}})}),
                           row({cell({}, {{P::NumberColumnsSpanned, number(std::nan(""))},
                                          {P::NumberRowsSpanned, integer(0)}}),
                                cell({}, {{P::NumberColumnsSpanned, str("2")}})})})})},
       "Block 0 0 451276 100000\n"
       "  Block 0 0 300000 30000\n"
       "    Block 0 0 100000 30000\n"
       "    Block 100000 0 200000 30000\n"
       "  Block 0 30000 300000 30000\n"
       "    Block 0 0 100000 30000\n"
       "    Block 100000 0 200000 30000\n"},
      // Two billion columns reach the last; 1e20 rows saturate and the height wraps.
      {"hostile spans",
       {two_columns({body({row({cell(), cell({}, {{P::NumberColumnsSpanned, integer(2000000000)},
                                                  {P::NumberRowsSpanned, number(1e20)}}),
                                cell()}),
                           row({cell({}, {{P::NumberColumnsSpanned, number(INFINITY)}}), cell()})})})},
       "Block 0 0 451276 100000\n"
       "  Block 0 0 300000 30000\n"
       "    Block 0 0 100000 30000\n"
       "    Block 100000 0 200000 -30000\n"
       "  Block 0 30000 300000 30000\n"
       "    Block 0 0 300000 30000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(region_dump(c.content), c.want);
  }
}

// Only the last header and the last footer count. The header's row comes first, then the bodies in
// document order, then the footer; the caption makes no area.
TEST(Table, HeaderBodiesAndFooterStackInThatOrder) {
  // Each section holds one row with one cell of one line.
  auto section = [](T::Tag tag, const char* s) { return el(tag, {}, {row({cell({line(s)})})}); };
  const std::string d = region_dump(
      {table(kFixed, {col(pt(100)), section(T::TableFooter, "old footer"), section(T::TableBody, "body 1"),
                      section(T::TableFooter, "footer"), el(T::TableCaption),
                      section(T::TableHeader, "old header"), section(T::TableHeader, "header"),
                      section(T::TableBody, "body 2")}),
       line("after")});
  EXPECT_EQ(d,
            "Block 0 0 451276 100000\n"
            "  Block 0 0 100000 30000\n"
            "    Block 0 0 100000 30000\n"
            "      Block 0 0 100000 12000\n"
            "        Text 0 0 100000 12000 'header'\n"
            "  Block 0 30000 100000 30000\n"
            "    Block 0 0 100000 30000\n"
            "      Block 0 0 100000 12000\n"
            "        Text 0 0 100000 12000 'body 1'\n"
            "  Block 0 60000 100000 30000\n"
            "    Block 0 0 100000 30000\n"
            "      Block 0 0 100000 12000\n"
            "        Text 0 0 100000 12000 'body 2'\n"
            "  Block 0 90000 100000 30000\n"
            "    Block 0 0 100000 30000\n"
            "      Block 0 0 100000 12000\n"
            "        Text 0 0 100000 12000 'footer'\n"
            // Four rows reach 120000, below the table's fixed height.
            "Block 0 120000 400000 12000\n"
            "  Text 0 0 400000 12000 'after'\n");
}

// A cell lays out a list at its top, as it does its other blocks. In the list body the inner table
// follows "above" at 12000. Its four rows of 30000 reach past its 100000 height, so "below" lands
// at 12000 + 120000.
TEST(Table, ListsAndTablesInsideEachOther) {
  N list_in_cell = el(T::ListBlock, {},
                      {el(T::ListItem, {}, {el(T::ListItemLabel, {}, {line("*")}),
                                            el(T::ListItemBody, {}, {line("item")})})});
  N inner_table = table(kFixed, {col(pt(50)), body({row({cell({line("t")})}), row({cell()}),
                                                     row({cell()}), row({cell()})})});
  const std::string d = region_dump(
      {two_columns({body({row({cell({line("over"), list_in_cell}), cell()})})}),
       el(T::ListBlock, {},
          {el(T::ListItem, {}, {el(T::ListItemLabel, {}, {line("1.")}),
                                el(T::ListItemBody, {}, {line("above"), inner_table, line("below")})})})});
  EXPECT_EQ(d,
            // The list in the cell starts at the cell's top, as its blocks do, 100pt wide.
            "Block 0 0 451276 100000\n"
            "  Block 0 0 300000 30000\n"
            "    Block 0 0 100000 30000\n"
            "      Block 0 0 100000 12000\n"
            "        Text 0 0 100000 12000 'over'\n"
            "      Block 0 0 100000 12000\n"
            "        Block 0 0 18000 12000\n"
            "          Block 0 0 18000 12000\n"
            "            Text 0 0 18000 12000 '*'\n"
            "        Block 24000 0 76000 12000\n"
            "          Block 0 0 76000 12000\n"
            "            Text 0 0 76000 12000 'item'\n"
            "    Block 100000 0 200000 30000\n"
            // The table in the body is placed below "above" and moves the body on by its four
            // rows: 12000 + 120000 + 12000.
            "Block 0 100000 400000 144000\n"
            "  Block 0 0 18000 144000\n"
            "    Block 0 0 18000 12000\n"
            "      Text 0 0 18000 12000 '1.'\n"
            "  Block 24000 0 376000 144000\n"
            "    Block 0 0 376000 12000\n"
            "      Text 0 0 376000 12000 'above'\n"
            "    Block 0 12000 451276 100000\n"
            "      Block 0 0 50000 30000\n"
            "        Block 0 0 50000 30000\n"
            "          Block 0 0 50000 12000\n"
            "            Text 0 0 50000 12000 't'\n"
            "      Block 0 30000 50000 30000\n"
            "        Block 0 0 50000 30000\n"
            "      Block 0 60000 50000 30000\n"
            "        Block 0 0 50000 30000\n"
            "      Block 0 90000 50000 30000\n"
            "        Block 0 0 50000 30000\n"
            "    Block 0 132000 376000 12000\n"
            "      Text 0 0 376000 12000 'below'\n");
}

// A table moves every kind of container on past its rows: a float and a multi-column flow.
TEST(Table, ContainersMoveOnPastTheRows) {
  // Five empty rows of 30000 make 150000, more than the table's 100000.
  N five_rows = table(kFixed, {col(pt(10)), body({row({}), row({}), row({}), row({}), row({})})});
  AreaTree t = run(one_page({el(T::Float, {{P::Float, str("left")}}, {five_rows}), line("x")}));
  const AreaId region = *t.areas[pages(t).at(0)].first_child;
  // The float's height follows the rows: 5 × 30000.
  EXPECT_EQ(t.areas[*t.areas[region].first_child].height, 150000);

  AreaTree cols = run(one_page({line("a"), five_rows, line("b")}, {{P::ColumnCount, integer(2)}}));
  const std::vector<AreaId> placed = cols.children(*cols.areas[pages(cols).at(0)].first_child);
  ASSERT_EQ(placed.size(), 3u);
  // The table follows "a" at 12000. Its area stays 100000 high, while "b" comes after the rows at
  // 12000 + 150000.
  EXPECT_EQ(cols.areas[placed[1]].y, 12000);
  EXPECT_EQ(cols.areas[placed[1]].height, 100000);
  EXPECT_EQ(cols.areas[placed[2]].y, 162000);
}

// The table takes its background but not its colour as a trait. The row takes no traits, and the
// red cell keeps its background.
TEST(Table, Colours) {
  const model::Color red{255, 0, 0, 255}, clear{0, 0, 0, 0};
  AreaTree t = run(one_page({table({{P::BackgroundColor, red}, {P::Color, red}},
                                   {body({row({cell({}, {{P::BackgroundColor, red}}),
                                               cell({}, {{P::BackgroundColor, clear}})})})})}));
  const AreaId tbl = *t.areas[*t.areas[pages(t).at(0)].first_child].first_child;
  EXPECT_EQ(t.areas[tbl].traits.background_color, red);
  EXPECT_FALSE(t.areas[tbl].traits.color);
  EXPECT_FALSE(t.areas[tbl].traits.border_width);
  const AreaId r = *t.areas[tbl].first_child;
  EXPECT_EQ(t.areas[r].traits, AreaTraits{});
  EXPECT_EQ(t.areas[*t.areas[r].first_child].traits.background_color, red);
}

// A table with one body, row and cell makes three areas, none with a parent. A parent id that is
// not in the area tree is an error with the message shown, and node 9, beyond the tree, fails too.
TEST(Table, WithoutParentOrWithABadOne) {
  model::FoTree tree = build(table({}, {body({row({cell()})})}));
  const LayoutContext context = LayoutContext::make();
  AreaTree areas;
  LayoutState state;
  MarkerMap markers;
  auto r = layout_table(context, tree, 0, areas, std::nullopt, state, markers);
  ASSERT_TRUE(r);
  EXPECT_FALSE(areas.areas[*r].parent);
  EXPECT_EQ(areas.areas.size(), 3u);
  // The same area tree is reused; 42 is beyond its three areas.
  auto bad = layout_table(context, tree, 0, areas, AreaId{42}, state, markers);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "Parent area 42 does not exist");
  EXPECT_FALSE(layout_table(context, tree, 9, areas, std::nullopt, state, markers));
}

// Ten thousand columns and 100,000 rows, each a cell spanning every column and two rows: every
// other row finds no free slot. No grid of rows × columns is built, so this stays small.
TEST(Table, ManyColumnsAndRowsStayCheap) {
  // Each row is one cell spanning all 10000 columns and two rows, so the next row has no free slot
  // and makes no cell.
  N spanning = row({cell({}, {{P::NumberColumnsSpanned, integer(10000)},
                              {P::NumberRowsSpanned, integer(2)}})});
  std::vector<N> children(10000, col(pt(1)));
  children.push_back(body(std::vector<N>(100000, spanning)));
  AreaTree areas = table_alone(build(table(kFixed, std::move(children))));
  // The table, 100,000 rows and 50,000 cells; 100,000 rows wrap the 32-bit y.
  EXPECT_EQ(areas.areas.size(), 150001u);
  // The last cell is the second-last area; only the last row comes after it.
  const Area& last_cell = areas.areas[areas.areas.size() - 2];
  // 10000 columns of 1pt each.
  EXPECT_EQ(last_cell.width, 10000000);
  // Two rows of 30000.
  EXPECT_EQ(last_cell.height, 60000);
  // Row 99999's y is 99999 × 30000, computed unsigned and narrowed to 32 bits.
  EXPECT_EQ(areas.areas.back().y, static_cast<std::int32_t>(99999u * 30000u));
}

// Tables in cells and lists in bodies as deep as the reader lets a document nest (1000 levels
// with root, page-sequence, flow and the innermost block).
TEST(Table, NestedAsDeepAsAnyDocument) {
  N tables = block({}, {text("deep")});
  // 249 tables of four levels each, plus the innermost block and the root, sequence and flow, make
  // 1000 levels.
  for (int i = 0; i < 249; ++i)
    tables = el(T::Table, {}, {el(T::TableBody, {}, {el(T::TableRow, {}, {el(T::TableCell, {}, {std::move(tables)})})})});
  N lists = block({}, {text("deep")});
  // 332 lists of three levels each, plus the same four, make 1000 levels.
  for (int i = 0; i < 332; ++i)
    lists = el(T::ListBlock, {}, {el(T::ListItem, {}, {el(T::ListItemBody, {}, {std::move(lists)})})});
  for (N* doc : {&tables, &lists}) {
    AreaTree t = run(root({sequence("none", {flow({std::move(*doc)})})}));
    // The innermost text is the last area made, so the layout reached the deepest level.
    EXPECT_EQ(t.areas.back().content, AreaContent::text("deep"));
  }
}

}  // namespace
}  // namespace tolvar::layout
