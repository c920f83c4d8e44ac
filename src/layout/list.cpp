/*
 * Lays out a list-block as one Block area with its list-items stacked downward from y 0. Each item
 * makes a label block and a body block side by side at the same top. The label is distance less
 * separation wide, and the body starts at distance. An item's height is the taller of its label's
 * and body's stacked content, at least 12pt, and is given to both blocks. layout_list_item returns
 * the y below the item, including its space-after, and the list passes that y on to the next item.
 * The list's height is set only at the end, from the final y.
 */
#include "layout/list.hpp"

#include "layout/block.hpp"
#include "layout/fo_access.hpp"

namespace tolvar::layout {

using model::PropertyId;

namespace {

constexpr std::int32_t kMinItemHeight = 12000;
constexpr std::int32_t kMinListHeight = 10000;
constexpr std::int32_t kMinBodyWidth = 10000;

// Gives the value unless it is below the floor.
template <class T>
T larger(T value, T floor) { return value > floor ? value : floor; }

}  // namespace

Result<AreaId> layout_list_block(const LayoutContext& context, const model::FoTree& tree,
                                 NodeId node, AreaTree& areas, std::optional<AreaId> parent,
                                 LayoutState& state, MarkerMap& markers) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  std::int32_t distance = 24000, separation = 6000, space_after = 0;
  AreaTraits traits;  // no borders: only the colours are read
  if (const model::PropertyList* list = properties(n)) {
    distance = length_or(*list, PropertyId::ProvisionalDistanceBetweenStarts, 24000);
    separation = length_or(*list, PropertyId::ProvisionalLabelSeparation, 6000);
    space_after = length_or(*list, PropertyId::SpaceAfter, 0);
    traits.color = get_color(*list, PropertyId::Color);
    traits.background_color = get_background(*list, PropertyId::BackgroundColor);
  }
  // The parent's width when it has a usable one, else the default page's less two inches.
  std::int32_t width = wsub(context.page_width, 144000);
  if (parent && *parent < areas.areas.size() && areas.areas[*parent].width > 0)
    width = areas.areas[*parent].width;

  // The height is only a placeholder until the items are stacked.
  auto id = add_linked(areas, AreaKind::Block, 0, 0, width, kMinListHeight, areas.share(traits),
                       parent);
  if (!id) return id;
  // With the defaults, the label is 18000 wide and the body starts at 24000.
  const ListGeometry geometry{width, wsub(distance, separation), distance};
  std::int32_t y = 0;
  for (auto c = n.first_child; c; c = tree.nodes[*c].next_sibling) {
    if (*c >= tree.nodes.size()) return model::fail(node_not_found(*c));
    // Children other than list-items are skipped, but their ids are still checked first.
    if (kind(tree.nodes[*c]) != K::ListItem) continue;
    auto next = layout_list_item(context, tree, *c, areas, *id, y, geometry, state, markers);
    if (!next) return model::fail(next.error());
    y = *next;
  }
  // Example: items ending at y 30000 with a space-after of 6000 give 36000. An empty list still
  // gets 10000.
  areas.areas[*id].height = larger(wadd(y, space_after), kMinListHeight);
  return id;
}

Result<std::int32_t> layout_list_item(const LayoutContext& context, const model::FoTree& tree,
                                      NodeId node, AreaTree& areas, AreaId list,
                                      std::int32_t y, const ListGeometry& g,
                                      LayoutState& state, MarkerMap& markers) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  std::int32_t sb = 0, sa = 0;
  if (const model::PropertyList* p = properties(n)) {
    sb = length_or(*p, PropertyId::SpaceBefore, 0);
    sa = length_or(*p, PropertyId::SpaceAfter, 0);
  }
  // Space-before adds to the previous item's space-after rather than collapsing with it. A
  // space-after of 6000 followed by a space-before of 4000 leaves a gap of 10000.
  const std::int32_t top = wadd(y, sb);
  // Label and body read nothing of their own elements: default traits, no borders.
  auto label = add_linked(areas, AreaKind::Block, 0, top, g.label_width, kMinItemHeight, {}, list);
  if (!label) return model::fail(label.error());
  // The 10pt floor can make the body reach past the list's right edge when the list is narrow.
  const std::int32_t body_width = larger(wsub(g.list_width, g.body_start), kMinBodyWidth);
  auto body = add_linked(areas, AreaKind::Block, g.body_start, top, body_width, kMinItemHeight, {},
                         list);
  if (!body) return model::fail(body.error());

  // Both heights start at the minimum, so an item with no label or no body is still 12pt tall.
  std::int32_t label_height = kMinItemHeight, body_height = kMinItemHeight;
  for (auto c = n.first_child; c; c = tree.nodes[*c].next_sibling) {
    if (*c >= tree.nodes.size()) return model::fail(node_not_found(*c));
    const K::Tag k = kind(tree.nodes[*c]);
    if (k != K::ListItemLabel && k != K::ListItemBody) continue;
    // A second label or body starts again at the top of the same area and replaces the height.
    const bool is_label = k == K::ListItemLabel;
    auto end = stack_children(context, tree, *c, areas, is_label ? *label : *body,
                              is_label ? g.label_width : body_width, state, markers);
    if (!end) return model::fail(end.error());
    (is_label ? label_height : body_height) = larger(*end, kMinItemHeight);
  }
  const std::int32_t h = larger(label_height, body_height);
  // Both blocks get the taller height, so the label and the body end level.
  areas.areas[*label].height = h;
  areas.areas[*body].height = h;
  return wadd(wadd(top, h), sa);
}

}  // namespace tolvar::layout
