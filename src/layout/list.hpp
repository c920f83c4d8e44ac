// Lists: an fo:list-block becomes a Block area, and each fo:list-item two side-by-side Block
// areas, its label and its body, stacked down the list.
#pragma once

#include <cstdint>
#include <optional>

#include "layout/driver.hpp"

namespace tolvar::layout {

// Computed once per list and shared by its items.
struct ListGeometry {
  std::int32_t list_width = 0;
  std::int32_t label_width = 0;  // body start less the label separation; may be 0 or negative
  std::int32_t body_start = 0;
};

// Lays out a list-block under `parent` (unlinked without one) and returns the list area.
Result<AreaId> layout_list_block(const LayoutContext& context, const model::FoTree& tree,
                                 NodeId node, AreaTree& areas, std::optional<AreaId> parent,
                                 LayoutState& state, MarkerMap& markers);

// Lays out one list-item at y in the list area; returns the y below it.
Result<std::int32_t> layout_list_item(const LayoutContext& context, const model::FoTree& tree,
                                      NodeId node, AreaTree& areas, AreaId list,
                                      std::int32_t y, const ListGeometry& geometry,
                                      LayoutState& state, MarkerMap& markers);

}  // namespace tolvar::layout
