// The layout entry and the general dispatch for formatting objects met outside a flow.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "layout/area_tree.hpp"
#include "layout/context.hpp"
#include "model/error.hpp"
#include "model/tree/fo_tree.hpp"

namespace tolvar::layout {

using model::NodeId;
using model::Result;

struct PendingCitation {
  AreaId area;         // the Text area that shows the citation
  std::string ref_id;  // the id it cites
};

struct LayoutState {
  std::vector<PendingCitation> pending_citations;
  std::map<std::string, std::uint64_t> id_pages;
  std::uint64_t page_counter = 1;
  // For each stored block traits, the traits of the block's runs (without the box, aligned left
  // when the block's alignment is "other"), made once per stored traits rather than once per
  // block. Both belong to the area tree being laid out: a state serves one tree.
  std::unordered_map<const AreaTraits*, SharedTraits> block_runs;
  // The context of the run, for layouts reached through a block (a footnote body placing a
  // list, table or graphic); null when a block is laid out on its own.
  const LayoutContext* context = nullptr;

  // Maps `id` to the current page number, replacing an earlier entry.
  void register_id(const std::string& id) { id_pages[id] = page_counter; }
};

// One marker of the page's flow, by class name in document order.
struct MarkerEntry {
  NodeId marker;
  bool starts_within_page = true;
  bool ends_within_page = true;
};
using MarkerMap = std::unordered_map<std::string, std::vector<MarkerEntry>>;

// Lays out the whole tree. On the first error the partial result is dropped.
Result<AreaTree> layout(const LayoutContext& context, const model::FoTree& tree);

// Handles one node met outside a flow: walks through fo:root and block-containers, makes a page
// for a page-sequence, and hands flows, floats, lists, tables and graphics to their layouts.
Result<std::optional<AreaId>> layout_node(const LayoutContext& context, const model::FoTree& tree,
                                          NodeId node, AreaTree& areas,
                                          std::optional<AreaId> parent, LayoutState& state,
                                          MarkerMap& markers);

// "Node Node(7) not found".
model::TolvarError node_not_found(NodeId node);
// Links a child just made to its parent, turning a failure into a Generic error.
Result<void> link(AreaTree& areas, AreaId parent, AreaId child);
// Adds a fresh area with the given traits and, when a parent is given, links it at once. The
// caller then sets what else the area needs in `areas.areas[id]`.
Result<AreaId> add_linked(AreaTree& areas, AreaKind kind, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, SharedTraits traits,
                          std::optional<AreaId> parent);

}  // namespace tolvar::layout
