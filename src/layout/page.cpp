/*
 * Builds one page area per page-sequence. PageGeometry::from_master turns the named
 * simple-page-master's page size, margins, region-body margins and outer region extents into five
 * rectangles, and PageContent::choose picks the flow and the static contents to show.
 * layout_page_sequence then adds the page area and collects the flow's markers only when some
 * static content retrieves them. It lays out the before, after, start and end regions, then the
 * flow into the body rectangle, then places footnotes in the body. The marker map is cleared per
 * page, and the page counter advances only when every step succeeds.
 */
#include "layout/page.hpp"

#include <algorithm>

#include "layout/flow.hpp"
#include "layout/fo_access.hpp"
#include "layout/footnote.hpp"
#include "layout/static_content.hpp"

namespace tolvar::layout {

using model::PropertyId;

namespace {

// Finds the simple-page-master among the layout-master-sets that are children of node 0.
const model::FoNode* find_master(std::string_view name, const model::FoTree& tree) {
  // An empty tree has no node 0 to search, so no master is found and the caller falls back to the
  // default page.
  if (tree.nodes.empty()) return nullptr;
  // Each sibling index is bounds-checked before use, so an index past the end ends the walk. The
  // first matching master in document order wins, across all sets.
  for (auto s = tree.nodes[0].first_child; s && *s < tree.nodes.size(); s = tree.nodes[*s].next_sibling) {
    const model::FoNode& set = tree.nodes[*s];
    if (kind(set) != K::LayoutMasterSet) continue;
    for (auto m = set.first_child; m && *m < tree.nodes.size(); m = tree.nodes[*m].next_sibling) {
      const model::FoNode& master = tree.nodes[*m];
      if (kind(master) != K::SimplePageMaster) continue;
      // A master with no name is skipped.
      const std::string* mn = master_name(master);
      if (mn && *mn == name) return &master;
    }
  }
  return nullptr;
}

// Gives `fallback` when the node has no property list at all; otherwise length_or decides.
std::int32_t node_length_or(const model::FoNode& node, PropertyId id, std::int32_t fallback) {
  const model::PropertyList* list = properties(node);
  if (!list) return fallback;
  return length_or(*list, id, fallback);
}

}  // namespace

PageGeometry PageGeometry::from_master(std::string_view master_reference,
                                       const model::FoTree& tree, std::int32_t default_width,
                                       std::int32_t default_height) {
  PageGeometry g;
  const model::FoNode* master = find_master(master_reference, tree);
  if (!master) {
    g.page_width = default_width;
    g.page_height = default_height;
    // The body is inset by 72000 on every side, so width and height each lose 144000. For example,
    // a 612000 by 792000 page gives a body at (72000, 72000) of 468000 by 648000. The outer
    // regions stay zero-sized.
    g.body = {72000, 72000, wsub(default_width, 144000), wsub(default_height, 144000)};
    return g;
  }
  const std::int32_t W = node_length_or(*master, PropertyId::PageWidth, default_width);
  const std::int32_t H = node_length_or(*master, PropertyId::PageHeight, default_height);
  // Page margins default to 72000 each when unset, as on the fallback page; the region margins and
  // extents read below default to 0.
  const std::int32_t mt = node_length_or(*master, PropertyId::MarginTop, 72000);
  const std::int32_t mb = node_length_or(*master, PropertyId::MarginBottom, 72000);
  const std::int32_t ml = node_length_or(*master, PropertyId::MarginLeft, 72000);
  const std::int32_t mr = node_length_or(*master, PropertyId::MarginRight, 72000);

  std::int32_t bmt = 0, bmb = 0, bml = 0, bmr = 0, eb = 0, ea = 0, es = 0, ee = 0;
  for (auto c = master->first_child; c && *c < tree.nodes.size(); c = tree.nodes[*c].next_sibling) {
    const model::FoNode& r = tree.nodes[*c];
    switch (kind(r)) {  // the last region of each kind counts
      case K::RegionBody:
        bmt = node_length_or(r, PropertyId::MarginTop, 0);
        bmb = node_length_or(r, PropertyId::MarginBottom, 0);
        bml = node_length_or(r, PropertyId::MarginLeft, 0);
        bmr = node_length_or(r, PropertyId::MarginRight, 0);
        break;
      case K::RegionBefore: eb = node_length_or(r, PropertyId::Extent, 0); break;
      case K::RegionAfter: ea = node_length_or(r, PropertyId::Extent, 0); break;
      case K::RegionStart: es = node_length_or(r, PropertyId::Extent, 0); break;
      case K::RegionEnd: ee = node_length_or(r, PropertyId::Extent, 0); break;
      default: break;
    }
  }

  // Document lengths reach the 32-bit limits, so every step wraps (never corrected).
  const std::int32_t CW = wsub(wsub(W, ml), mr);
  // The height between the page margins also loses the before and after extents, so start, end and
  // body fit between those two bands. CW keeps the full width, so before and after span across
  // start and end.
  const std::int32_t CH = wsub(wsub(wsub(wsub(H, mt), mb), eb), ea);
  const std::int32_t top = wadd(mt, eb);
  g.page_width = W;
  g.page_height = H;
  g.before = {ml, mt, CW, eb};
  // The after region ends at the bottom margin, starting `ea` above it.
  g.after = {ml, wsub(wsub(H, mb), ea), CW, ea};
  g.start = {ml, top, es, CH};
  // The end region sits flush against the right margin and is `ee` wide.
  g.end = {wsub(wsub(W, mr), ee), top, ee, CH};
  // The body is inset horizontally by the start and end extents plus its own margins, and
  // vertically below the before band by its own margins. With W 612000, page margins 72000, es
  // 36000 and the rest 0, x = 108000 and width = 468000 - 36000 = 432000.
  g.body = {wadd(wadd(ml, es), bml), wadd(top, bmt), wsub(wsub(wsub(wsub(CW, es), ee), bml), bmr),
            wsub(wsub(CH, bmt), bmb)};
  return g;
}

PageContent PageContent::choose(const model::FoTree& tree, NodeId page_sequence) {
  PageContent pc;
  // An out-of-range sequence yields empty content.
  if (page_sequence >= tree.nodes.size()) return pc;
  for (auto c = tree.nodes[page_sequence].first_child; c && *c < tree.nodes.size();
       c = tree.nodes[*c].next_sibling) {
    const model::FoNode& n = tree.nodes[*c];
    if (kind(n) == K::Flow) {
      // Each match overwrites the earlier one, which is why the last matching child counts.
      pc.flow = *c;
    } else if (kind(n) == K::StaticContent) {
      const std::string* name = flow_name(n);
      // A static content without a flow-name cannot be matched to a region and is dropped.
      if (!name) continue;
      if (*name == "xsl-region-before") pc.before = *c;
      else if (*name == "xsl-region-after") pc.after = *c;
      else if (*name == "xsl-region-start") pc.start = *c;
      else if (*name == "xsl-region-end") pc.end = *c;
    }
  }
  return pc;
}

Result<AreaId> layout_page_sequence(const LayoutContext& context, const model::FoTree& tree,
                                    NodeId node, AreaTree& areas, LayoutState& state,
                                    MarkerMap& markers) {
  // Fails before any area is added.
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& seq = tree.nodes[node];
  const std::string* ref = master_reference(seq);
  // A missing master-reference is passed as an empty view. When no master matches, from_master
  // falls back to the context's page size.
  PageGeometry g = PageGeometry::from_master(ref ? std::string_view(*ref) : std::string_view(),
                                             tree, context.page_width, context.page_height);

  AreaTraits page_traits;
  if (const model::PropertyList* list = properties(seq))
    page_traits.background_color = get_background(*list, PropertyId::BackgroundColor);
  // The page is added unlinked at the origin with the full page size; regions and flow are then
  // attached under page_id.
  const AreaId page_id = areas.add_fresh(AreaKind::Page, 0, 0, g.page_width, g.page_height,
                                         areas.share(page_traits));

  if (seq.id) state.register_id(*seq.id);

  const PageContent content = PageContent::choose(tree, node);

  // Markers of an earlier page must not be retrieved here, so the map starts empty for each page.
  markers.clear();
  // The regions in the order they are laid out.
  struct Region {
    std::optional<NodeId> node;
    // Refers into g, which lives through the whole call.
    const Rect& rect;
    AreaKind kind;
  };
  // The array order is the order the region areas are appended under the page.
  const Region regions[] = {{content.before, g.before, AreaKind::RegionBefore},
                            {content.after, g.after, AreaKind::RegionAfter},
                            {content.start, g.start, AreaKind::RegionStart},
                            {content.end, g.end, AreaKind::RegionEnd}};
  // Only a static content's retrieve-markers read the markers, so a page without any is spared
  // the walk through its whole flow.
  if (content.flow && std::ranges::any_of(regions, [&](const Region& r) {
        return r.node && retrieves_markers(tree, *r.node);
      }))
    collect_markers(tree, *content.flow, markers);

  for (const Region& region : regions) {
    if (!region.node) continue;
    auto r = layout_static_content(context, tree, *region.node, areas, page_id, region.rect,
                                   region.kind, state, markers);
    // The first failing region aborts the page; areas already added stay in the tree and the page
    // counter is left unchanged.
    if (!r) return model::fail(r.error());
  }

  if (content.flow) {
    auto r = layout_flow(context, tree, *content.flow, areas, page_id, g.body, state, markers);
    if (!r) return model::fail(r.error());
  }

  // Footnote placement comes after the flow and uses the body rectangle. It runs even when the
  // sequence has no flow.
  if (auto r = place_footnotes(areas, page_id, g.body); !r) return model::fail(r.error());

  // Reached only when every step succeeded.
  state.page_counter += 1;
  return page_id;
}

}  // namespace tolvar::layout
