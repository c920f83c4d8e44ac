// Inline content: text runs, inlines, links, page numbers, citations and leaders, each one line
// high at the top of its block. Text is neither measured nor broken.
#pragma once

#include <cstdint>
#include <string_view>

#include "layout/driver.hpp"
#include "layout/traits.hpp"

namespace tolvar::layout {

// What a block hands each of its inline-level children.
struct InlineFrame {
  AreaId block;                     // the parent of every run
  std::int32_t content_width;       // cw
  std::int32_t line_height;         // lh, the block's height
  SharedTraits block_traits;
  SharedTraits run_traits;          // the block's traits without its box, the runs' alignment
  std::uint8_t text_align;          // the block's alignment, "other" turned into left
};

// Lays out one child of a block with the given indent. Gives true when the child uses up the
// text-indent (it is the first inline-level child that makes something), false otherwise.
Result<bool> layout_block_child(const model::FoTree& tree, NodeId child, AreaTree& areas,
                                const InlineFrame& frame, std::int32_t indent,
                                LayoutState& state);

// A text node or an fo:inline (and what nests in it) with the traits handed down.
Result<void> layout_inline(const model::FoTree& tree, NodeId node, AreaTree& areas, AreaId parent,
                           std::int32_t width, std::int32_t line_height, SharedTraits traits,
                           std::int32_t indent);

// A leader: a run of dots, or a Leader area for a rule or space, with the run's copy of the
// block's traits.
Result<void> layout_leader(const model::PropertyList* leader, AreaTree& areas, AreaId parent,
                           std::int32_t width, std::int32_t line_height,
                           const AreaTraits& block_traits);

// The number of dots of a dot leader: cw / pw rounded down, at least 1 and at most 10,000; a
// pattern width at or below 0 counts as 5pt.
std::uint32_t dot_count(std::int32_t content_width, std::int32_t pattern_width);

// A Text area at (indent, 0), cw - indent wide, one line high, appended to the parent.
Result<AreaId> make_run(AreaTree& areas, AreaId parent, SharedTraits traits,
                        std::string_view text, std::int32_t indent, std::int32_t width,
                        std::int32_t line_height);

}  // namespace tolvar::layout
