/*
 * Fills the outer regions of a page and resolves retrieve-markers against markers gathered from
 * the page's flow. collect_markers walks a subtree depth-first and appends one entry per fo:marker
 * to the list for its class. retrieves_markers tells the page whether that walk is needed, and
 * choose_marker picks an entry by retrieve position. layout_static_content adds the region area
 * and stacks its children, putting a chosen marker's children in place of each retrieve-marker.
 * The marker map must be filled before static content is laid out.
 */
#include "layout/static_content.hpp"

#include "layout/block.hpp"
#include "layout/fo_access.hpp"

namespace tolvar::layout {

using model::PropertyId;
using model::RetrievePosition;

namespace {

// Returns the fields only for nodes of kind Marker and null for any other node, so callers test
// the kind and fetch the fields in one step.
const model::MarkerFields* marker_fields(const model::FoNode& n) {
  return kind(n) == K::Marker ? n.kind.get<model::MarkerFields>() : nullptr;
}

const model::RetrieveMarkerFields* retrieve_fields(const model::FoNode& n) {
  return kind(n) == K::RetrieveMarker ? n.kind.get<model::RetrieveMarkerFields>() : nullptr;
}

}  // namespace

void collect_markers(const model::FoTree& tree, NodeId node, MarkerMap& markers) {
  if (node >= tree.nodes.size()) return;
  const model::FoNode& n = tree.nodes[node];
  // Entries are appended in document order, which choose_marker relies on for first and last. Both
  // flags are set on every entry collected here, so no within-page position skips one.
  if (const model::MarkerFields* m = marker_fields(n))
    markers[m->marker_class_name].push_back(MarkerEntry{node, true, true});
  // The depth is bounded by the reader's nesting limit.
  for (auto c = n.first_child; c; c = tree.nodes[*c].next_sibling)
    collect_markers(tree, *c, markers);
}

// Only direct children are checked; a retrieve-marker nested deeper does not count.
bool retrieves_markers(const model::FoTree& tree, NodeId static_content) {
  if (static_content >= tree.nodes.size()) return false;
  for (auto c = tree.nodes[static_content].first_child; c && *c < tree.nodes.size();
       c = tree.nodes[*c].next_sibling)
    if (kind(tree.nodes[*c]) == K::RetrieveMarker) return true;
  return false;
}

const MarkerEntry* choose_marker(const std::vector<MarkerEntry>& entries,
                                 RetrievePosition position) {
  // For entries a (starts within page), b (does not), c (starts), FirstStartingWithinPage gives a
  // and LastStartingWithinPage gives c. An empty list gives null for every position.
  switch (position) {
    case RetrievePosition::FirstStartingWithinPage:
      for (const MarkerEntry& e : entries)
        if (e.starts_within_page) return &e;
      return nullptr;
    case RetrievePosition::FirstIncludingCarryover:
      // The first entry wins whatever its flags.
      return entries.empty() ? nullptr : &entries.front();
    case RetrievePosition::LastStartingWithinPage:
      for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->starts_within_page) return &*it;
      return nullptr;
    case RetrievePosition::LastEndingWithinPage:
      for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->ends_within_page) return &*it;
      return nullptr;
  }
  // Reached only for a position value outside the four handled ones.
  return nullptr;
}

Result<std::optional<AreaId>> layout_static_content(const LayoutContext& context,
                                                    const model::FoTree& tree, NodeId node,
                                                    AreaTree& areas, AreaId page,
                                                    const Rect& region, AreaKind region_kind,
                                                    LayoutState& state, MarkerMap& markers) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  // A node of another kind is not an error; it yields no area.
  if (kind(n) != K::StaticContent) return std::optional<AreaId>{};

  AreaTraits traits;
  if (const model::PropertyList* list = properties(n)) {
    traits.color = get_color(*list, PropertyId::Color);
    traits.background_color = get_background(*list, PropertyId::BackgroundColor);
  }
  // The region area is appended under the page; if adding it fails, nothing more is added.
  auto id = add_linked(areas, region_kind, region.x, region.y, region.width, region.height,
                       areas.share(traits), page);
  if (!id) return model::fail(id.error());

  // Children stack downward from the region's top, with y measured inside the region area.
  std::int32_t y = 0;
  // Each stacked child moves y to the bottom it reports, so the next child starts below it. A
  // failure leaves y as it was.
  auto stack = [&](NodeId child) -> Result<void> {
    auto r = stack_child(context, tree, child, areas, *id, y, region.width, state, markers);
    if (!r) return model::fail(r.error());
    y = *r;
    return {};
  };
  for (auto c = n.first_child; c; c = tree.nodes[*c].next_sibling) {
    if (*c >= tree.nodes.size()) return model::fail(node_not_found(*c));
    const model::RetrieveMarkerFields* retrieve = retrieve_fields(tree.nodes[*c]);
    if (!retrieve) {
      // Ordinary children stack in place, in document order.
      if (auto r = stack(*c); !r) return model::fail(r.error());
      continue;
    }
    // Without any marker on the page a retrieve-marker is skipped; an unknown class, or no
    // marker at the position asked for, gives nothing.
    if (markers.empty()) continue;
    auto cls = markers.find(retrieve->retrieve_class_name);
    if (cls == markers.end()) continue;
    const MarkerEntry* chosen = choose_marker(cls->second, retrieve->retrieve_position);
    if (!chosen || chosen->marker >= tree.nodes.size()) continue;
    const NodeId marker = chosen->marker;  // the map is not to be held on to meanwhile
    // The marker's children stack as if they stood in the retrieve-marker's place.
    for (auto m = tree.nodes[marker].first_child; m; m = tree.nodes[*m].next_sibling)
      if (auto r = stack(*m); !r) return model::fail(r.error());
  }
  return std::optional<AreaId>{*id};
}

}  // namespace tolvar::layout
