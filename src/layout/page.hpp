// Page sequences: one page per fo:page-sequence, with its regions sized from its master.
#pragma once

#include <cstdint>
#include <optional>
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

// What a page-sequence shows: its last flow whatever its name, and for each outer region the
// last static content named for it. Other children are ignored.
struct PageContent {
  std::optional<NodeId> flow;
  std::optional<NodeId> before;  // "xsl-region-before"
  std::optional<NodeId> after;   // "xsl-region-after"
  std::optional<NodeId> start;   // "xsl-region-start"
  std::optional<NodeId> end;     // "xsl-region-end"

  static PageContent choose(const model::FoTree& tree, NodeId page_sequence);
};

// Lays out one page-sequence as one page and returns the page area.
Result<AreaId> layout_page_sequence(const LayoutContext& context, const model::FoTree& tree,
                                    NodeId node, AreaTree& areas, LayoutState& state,
                                    MarkerMap& markers);

}  // namespace tolvar::layout
