// Static content: the before, after, start and end regions of a page, with the markers of the
// page's flow retrieved into them.
#pragma once

#include <optional>

#include "layout/driver.hpp"
#include "layout/page.hpp"

namespace tolvar::layout {

// Adds every fo:marker at and below `node`, nested ones included, in document order.
void collect_markers(const model::FoTree& tree, NodeId node, MarkerMap& markers);

// Whether the static content has an fo:retrieve-marker child, the only reader of the markers.
bool retrieves_markers(const model::FoTree& tree, NodeId static_content);

// The entry a retrieve-marker of `position` chooses among the markers of its class; null when
// none qualifies.
const MarkerEntry* choose_marker(const std::vector<MarkerEntry>& entries,
                                 model::RetrievePosition position);

// Lays out an fo:static-content into a region area of `kind` over `region`, appended to the
// page, its blocks and retrieved markers stacked from the top. None for another kind of node.
Result<std::optional<AreaId>> layout_static_content(const LayoutContext& context,
                                                    const model::FoTree& tree, NodeId node,
                                                    AreaTree& areas, AreaId page,
                                                    const Rect& region, AreaKind kind,
                                                    LayoutState& state, MarkerMap& markers);

}  // namespace tolvar::layout
