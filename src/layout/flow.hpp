// The flow: blocks stacked down the body region in one column beside floats, or in several
// equal columns.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "layout/driver.hpp"
#include "layout/page.hpp"
#include "layout/traits.hpp"

namespace tolvar::layout {

struct FloatBox {
  AreaId area;
  std::int32_t top;
  std::int32_t bottom;
  std::int32_t width;
};

struct FloatLists {
  std::vector<FloatBox> left;   // left and start floats
  std::vector<FloatBox> right;  // right and end floats
};

struct ColumnState {
  std::int32_t column_height = 0;
  std::int32_t column_count = 2;
  std::int32_t column_gap = 0;
  std::int32_t column_width = 0;
  std::int32_t current_column = 0;
  std::int32_t current_y = 0;
};

// Lays out the flow into a RegionBody area with the body rectangle, appended to the page.
Result<AreaId> layout_flow(const LayoutContext& context, const model::FoTree& tree, NodeId flow,
                           AreaTree& areas, AreaId page, const Rect& body, LayoutState& state,
                           MarkerMap& markers);

// A flow met outside a page-sequence: the default body rectangle, linked only when a parent is
// given.
Result<AreaId> layout_flow_outside_page(const LayoutContext& context, const model::FoTree& tree,
                                        NodeId flow, AreaTree& areas,
                                        std::optional<AreaId> parent, LayoutState& state,
                                        MarkerMap& markers);

// A float met outside a flow: no float list, always at (0, 0); nothing for an unknown side.
Result<std::optional<AreaId>> layout_float_outside_flow(const LayoutContext& context,
                                                        const model::FoTree& tree, NodeId node,
                                                        AreaTree& areas,
                                                        std::optional<AreaId> parent,
                                                        LayoutState& state, MarkerMap& markers);

// One child of a multi-column flow.
Result<std::optional<AreaId>> layout_block_in_columns(const LayoutContext& context,
                                                      const model::FoTree& tree, NodeId node,
                                                      AreaTree& areas, AreaId region,
                                                      ColumnState& columns, LayoutState& state,
                                                      MarkerMap& markers);

// A float of a single-column flow, placed beside the flow at y on its side.
Result<std::optional<AreaId>> layout_float(const LayoutContext& context, const model::FoTree& tree,
                                           NodeId node, AreaTree& areas, AreaId region,
                                           std::int32_t y, std::int32_t available_width,
                                           bool odd_page, FloatLists& lists, LayoutState& state,
                                           MarkerMap& markers);

// The y below every float that the clear code looks at (never above y).
std::int32_t clear_floats(const FloatLists& lists, ClearValue code, std::int32_t y);

// The width of a float: the first positive width its children give, else a third of the
// available width.
std::int32_t float_width(const model::FoTree& tree, NodeId node, std::int32_t available_width);

}  // namespace tolvar::layout
