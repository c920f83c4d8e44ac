// Page sequences: one page per fo:page-sequence, with its regions sized from its master.
#pragma once

#include <cstdint>
#include <string_view>

#include "layout/driver.hpp"

namespace tolvar::layout {

struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const Rect&) const = default;
};

struct PageGeometry {
  Rect before;
  Rect after;
  Rect start;
  Rect end;
  Rect body;
  std::int32_t page_width = 0;
  std::int32_t page_height = 0;

  // The geometry of the simple-page-master named `master_reference` among the masters under
  // node 0; the default page with 1in margins when there is none.
  static PageGeometry from_master(std::string_view master_reference, const model::FoTree& tree,
                                  std::int32_t default_width, std::int32_t default_height);
};

// Lays out one page-sequence as one page and returns the page area.
Result<AreaId> layout_page_sequence(const LayoutContext& context, const model::FoTree& tree,
                                    NodeId node, AreaTree& areas, LayoutState& state,
                                    MarkerMap& markers);

}  // namespace tolvar::layout
