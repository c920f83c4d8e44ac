#include "layout/driver.hpp"

#include "base/number_text.hpp"

#include "layout/flow.hpp"
#include "layout/fo_access.hpp"
#include "layout/graphic.hpp"
#include "layout/list.hpp"
#include "layout/page.hpp"
#include "layout/table.hpp"

namespace tolvar::layout {

model::TolvarError node_not_found(NodeId node) {
  std::string m = "Node Node(";
  base::append_uint(m, node);
  return model::TolvarError::generic(m + ") not found");
}

Result<void> link(AreaTree& areas, AreaId parent, AreaId child) {
  if (auto msg = areas.append_child(parent, child)) return model::fail(model::TolvarError::generic(*msg));
  return {};
}

Result<AreaId> add_linked(AreaTree& areas, AreaKind kind, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, SharedTraits traits,
                          std::optional<AreaId> parent) {
  AreaId id = areas.add_fresh(kind, x, y, width, height, traits);
  if (parent)
    if (auto r = link(areas, *parent, id); !r) return model::fail(r.error());
  return id;
}

namespace {

Result<std::optional<AreaId>> optional_area(Result<AreaId> r) {
  if (!r) return model::fail(r.error());
  return std::optional<AreaId>{*r};
}

}  // namespace

Result<std::optional<AreaId>> layout_node(const LayoutContext& context, const model::FoTree& tree,
                                          NodeId node, AreaTree& areas,
                                          std::optional<AreaId> parent, LayoutState& state,
                                          MarkerMap& markers) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  switch (kind(n)) {
    case K::Root:
    case K::BlockContainer:
      // No area of their own: the children behave as if they stood in their place. The depth
      // is bounded by the reader's nesting limit.
      for (auto c = n.first_child; c; c = tree.nodes[*c].next_sibling) {
        auto r = layout_node(context, tree, *c, areas, parent, state, markers);
        if (!r) return r;
      }
      return std::optional<AreaId>{};
    case K::PageSequence: {
      auto r = layout_page_sequence(context, tree, node, areas, state, markers);
      if (!r) return model::fail(r.error());
      return std::optional<AreaId>{*r};
    }
    case K::Flow: {
      auto r = layout_flow_outside_page(context, tree, node, areas, parent, state, markers);
      if (!r) return model::fail(r.error());
      return std::optional<AreaId>{*r};
    }
    case K::Float:
      return layout_float_outside_flow(context, tree, node, areas, parent, state, markers);
    case K::ListBlock:
      return optional_area(layout_list_block(context, tree, node, areas, parent, state, markers));
    case K::Table:
      return optional_area(layout_table(context, tree, node, areas, parent, state, markers));
    case K::ExternalGraphic:
      return layout_external_graphic_node(n, areas, parent);
    default:
      return std::optional<AreaId>{};
  }
}

Result<AreaTree> layout(const LayoutContext& context, const model::FoTree& tree) {
  AreaTree areas;
  // About as many areas as the document will make, so that the arena does not grow by doubling
  // (a growing arena briefly holds both copies). Most formatting objects and text nodes make one
  // area; the node count is a good enough guess, and counting by kind would read every node.
  // Only a hint: the arena grows past it if needed, and unused room is never touched.
  areas.areas.reserve(tree.nodes.size());
  LayoutState state;
  state.context = &context;
  MarkerMap markers;
  if (!tree.nodes.empty()) {
    auto r = layout_node(context, tree, 0, areas, std::nullopt, state, markers);
    if (!r) return model::fail(r.error());
  }
  // Citations are resolved only now, so they may cite what comes later in the document.
  for (const PendingCitation& c : state.pending_citations) {
    if (c.area >= areas.areas.size()) continue;
    auto it = state.id_pages.find(c.ref_id);
    std::string shown;
    if (it != state.id_pages.end()) base::append_uint(shown, it->second);
    else shown = "??";
    areas.areas[c.area].content = AreaContent::text(std::move(shown));
  }
  areas.id_pages = std::move(state.id_pages);
  return areas;
}

}  // namespace tolvar::layout
