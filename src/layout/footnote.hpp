// Footnotes: the mark stays in its block's text; the body becomes a Footnote area registered
// with the page, and placed at the foot of the body region once the page's flow is done.
#pragma once

#include <cstdint>
#include <optional>

#include "layout/driver.hpp"
#include "layout/page.hpp"

namespace tolvar::layout {

// A footnote area's height while its body is empty.
inline constexpr std::int32_t kFootnoteEmptyHeight = 10000;
// The room above a page's footnotes, of which the separator rule takes the top.
inline constexpr std::int32_t kFootnoteSpace = 7000;
inline constexpr std::int32_t kFootnoteRule = 1000;

// Lays out an fo:footnote met in a block: its last fo:inline as the mark, inside the block at
// the indent and starting from the block's traits without its box; its last fo:footnote-body
// as a Footnote area, left unlinked and registered with the page that the block's parent stands
// on (with none when there is no such page).
Result<void> layout_footnote(const model::FoTree& tree, NodeId footnote, AreaTree& areas,
                             AreaId block, std::optional<AreaId> block_parent,
                             std::int32_t content_width, std::int32_t line_height,
                             const AreaTraits& block_traits, std::int32_t indent,
                             LayoutState& state);

// Stacks the page's registered footnotes at the foot of the body region, ending at its bottom,
// under a separator rule a third of the body wide. Nothing when the page has none.
Result<void> place_footnotes(AreaTree& areas, AreaId page, const Rect& body);

}  // namespace tolvar::layout
