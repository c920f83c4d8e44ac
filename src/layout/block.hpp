// Block layout: one fo:block or fo:block-container becomes one Block area, one line high, with
// its inline-level children laid out inside it.
#pragma once

#include <cstdint>
#include <optional>

#include "layout/driver.hpp"
#include "layout/traits.hpp"

namespace tolvar::layout {

// What a block reads from its own properties, before it is placed.
struct BlockSettings {
  AreaTraits traits;
  std::int32_t space_before = 0;
  std::int32_t space_after = 0;
  std::int32_t start_indent = 0;
  std::int32_t end_indent = 0;
  std::int32_t text_indent = 0;
  std::optional<Keeps> keeps;  // only when some keep is not auto
  BreakValue break_before = BreakValue::Auto;
  BreakValue break_after = BreakValue::Auto;
  std::int32_t widows = 2;
  std::int32_t orphans = 2;

  static BlockSettings read(const model::PropertyList* list);
  // The block's height: its line height, else one 12pt line.
  std::int32_t height() const { return traits.line_height.value_or(12000); }
};

bool is_block_kind(const model::FoNode& node);
// Lists, tables and external graphics: placed by their own layouts inside stacking containers.
bool is_placed_kind(const model::FoNode& node);

// Lays out a block at y (before its space-before) in a parent offering `available_width`.
// Returns none for anything that is not a block or block-container.
Result<std::optional<AreaId>> layout_block(const model::FoTree& tree, NodeId node,
                                           AreaTree& areas, AreaId parent, std::int32_t y,
                                           std::int32_t available_width, LayoutState& state);

// Makes the Block area of an already placed block, lays out its children and registers its id.
Result<AreaId> make_block(const model::FoTree& tree, NodeId node, AreaTree& areas, AreaId parent,
                          const BlockSettings& settings, std::int32_t x, std::int32_t y,
                          std::int32_t width, LayoutState& state);

// A list, table or external graphic inside a stacking container: laid out by its own layout
// with the container as parent, then moved to y and shifted right by x_offset. The container's
// y then moves on by `placed_extent`.
Result<std::optional<AreaId>> layout_placed_object(const LayoutContext& context,
                                                   const model::FoTree& tree, NodeId node,
                                                   AreaTree& areas, AreaId parent, std::int32_t y,
                                                   std::int32_t x_offset, LayoutState& state,
                                                   MarkerMap& markers);

// How far the area laid out for `node` moves a stacking container's y on: the area's height,
// except that a table's rows and cells may reach below its area, and then the lowest counts.
std::int32_t placed_extent(const model::FoTree& tree, NodeId node, const AreaTree& areas,
                           AreaId placed);

// One child of a stacking container at y: a block by the block layout, a list, table or graphic
// by its own layout. Gives the y below what it made, or y when it made nothing.
Result<std::int32_t> stack_child(const LayoutContext& context, const model::FoTree& tree,
                                 NodeId child, AreaTree& areas, AreaId parent, std::int32_t y,
                                 std::int32_t width, LayoutState& state, MarkerMap& markers);

// Stacks the children of a container from y 0 with the block layout (and placed objects), as
// floats do; returns the final y.
Result<std::int32_t> stack_children(const LayoutContext& context, const model::FoTree& tree,
                                    NodeId container, AreaTree& areas, AreaId parent,
                                    std::int32_t width, LayoutState& state, MarkerMap& markers);

}  // namespace tolvar::layout
