/*
 * Places the children of a flow in a RegionBody area, either down one column beside left and right
 * floats or across several equal columns. fill_region picks the mode from column-count. The
 * single-column path carries a SingleColumn cursor, its y and its FloatLists, from child to child
 * through flow_child. The multi-column path carries a ColumnState through layout_block_in_columns.
 * Floats are kept with their top, bottom and width so that later blocks are narrowed beside them
 * or cleared below them, and the state's page counter decides which side inside and outside floats
 * take.
 */
#include "layout/flow.hpp"

#include <algorithm>
#include <string_view>

#include "layout/block.hpp"
#include "layout/fo_access.hpp"

namespace tolvar::layout {

using model::PropertyId;

namespace {

// Unknown stands for a missing or unrecognised float value; callers then make no float area.
enum class Side { Left, Right, Unknown };

Side float_side(const model::FoNode& node, bool odd_page) {
  const model::PropertyList* list = properties(node);
  if (!list) return Side::Unknown;
  auto s = get_string(*list, PropertyId::Float);
  if (!s) return Side::Unknown;
  if (*s == "left" || *s == "start") return Side::Left;
  if (*s == "right" || *s == "end") return Side::Right;
  // On an odd page inside is left and outside is right; an even page swaps them.
  if (*s == "inside") return odd_page ? Side::Left : Side::Right;
  if (*s == "outside") return odd_page ? Side::Right : Side::Left;
  return Side::Unknown;
}

// Adds the widths of floats whose span [top, bottom) contains y: two 50000-wide left floats at
// that y give 100000. Because bottom is exclusive, a block starting exactly at a float's bottom is
// not narrowed.
std::int32_t intrusion(const std::vector<FloatBox>& list, std::int32_t y) {
  std::int32_t sum = 0;
  for (const FloatBox& f : list)
    if (f.top <= y && y < f.bottom) sum = wadd(sum, f.width);
  return sum;
}

// The cursor of a single-column flow.
struct SingleColumn {
  AreaId region;
  // The full body width, before any float narrows it.
  std::int32_t width;
  bool odd_page;
  // The next free vertical position, measured from the region's top.
  std::int32_t y = 0;
  // Floats still open on each side; flow_child prunes them as y moves past.
  FloatLists lists;
};

Result<void> flow_child(const LayoutContext& context, const model::FoTree& tree, NodeId child,
                        AreaTree& areas, SingleColumn& col, LayoutState& state,
                        MarkerMap& markers) {
  if (child >= tree.nodes.size()) return model::fail(node_not_found(child));
  const model::FoNode& n = tree.nodes[child];
  // Floats lying wholly above the cursor are dropped before each child, so the lists hold only
  // floats that can still narrow or clear something.
  auto gone = [&](const FloatBox& f) { return f.bottom <= col.y; };
  std::erase_if(col.lists.left, gone);
  std::erase_if(col.lists.right, gone);

  const bool is_float = kind(n) == K::Float;
  // Only children that are not floats apply their clear property; a float is placed at the current
  // y without clearing.
  if (!is_float)
    if (const model::PropertyList* list = properties(n))
      col.y = clear_floats(col.lists, clear_code(*list), col.y);

  if (is_float) {
    if (float_side(n, col.odd_page) == Side::Unknown) {
      // A float on no known side stands for its children, laid out in its place.
      for (auto c = n.first_child; c; c = tree.nodes[*c].next_sibling)
        if (auto r = flow_child(context, tree, *c, areas, col, state, markers); !r) return r;
      return {};
    }
    // y is not advanced, so the blocks that follow run beside the float.
    auto r = layout_float(context, tree, child, areas, col.region, col.y, col.width, col.odd_page,
                          col.lists, state, markers);
    if (!r) return model::fail(r.error());
    return {};
  }

  if (is_placed_kind(n)) {
    // Placed objects use the full column at x offset 0 and ignore floats; y advances by their
    // extent only when an area was made.
    auto r = layout_placed_object(context, tree, child, areas, col.region, col.y, 0, state,
                                  markers);
    if (!r) return model::fail(r.error());
    if (*r) col.y = wadd(col.y, placed_extent(tree, child, areas, **r));
    return {};
  }

  // L and R are measured only at the block's top, and the block keeps that width for its whole
  // height.
  const std::int32_t L = intrusion(col.lists.left, col.y);
  const std::int32_t R = intrusion(col.lists.right, col.y);
  // A 400000 body with a 100000 left float gives a 300000-wide block, which is then moved right by
  // 100000.
  auto r = layout_block(tree, child, areas, col.region, col.y, wsub(wsub(col.width, L), R), state);
  if (!r) return model::fail(r.error());
  if (*r) {
    Area& a = areas.areas[**r];
    if (L > 0) a.x = wadd(a.x, L);
    // y follows the bottom of the area as laid out, so whatever spacing the block applied is
    // counted; when no area is made, y stays put.
    col.y = wadd(a.y, a.height);
  }
  return {};
}

// Fills a RegionBody area with the flow's children, in columns or in one column.
Result<void> fill_region(const LayoutContext& context, const model::FoTree& tree,
                         const model::FoNode& flow, AreaTree& areas, AreaId region,
                         const Rect& body, LayoutState& state, MarkerMap& markers) {
  std::int32_t count = 1;
  // 12000 is 12 points in the thousandths used throughout.
  std::int32_t gap = 12000;
  if (const model::PropertyList* list = properties(flow)) {
    // A missing column-count, or any value below 1, becomes 1.
    count = std::max<std::int32_t>(get_integer(*list, PropertyId::ColumnCount).value_or(1), 1);
    gap = length_or(*list, PropertyId::ColumnGap, 12000);
  }
  if (count > 1) {
    ColumnState cs;
    cs.column_height = body.height;
    cs.column_count = count;
    cs.column_gap = gap;
    // Body 500000, gap 12000 and 3 columns give (500000 - 24000) / 3 = 158666, truncated.
    cs.column_width = wsub(body.width, wmul(gap, count - 1)) / count;
    for (auto c = flow.first_child; c; c = tree.nodes[*c].next_sibling) {
      auto r = layout_block_in_columns(context, tree, *c, areas, region, cs, state, markers);
      if (!r) return model::fail(r.error());
    }
    return {};
  }
  // An odd page counter means an odd page; the column starts at the region's top with no floats.
  SingleColumn col{region, body.width, state.page_counter % 2 == 1, 0, {}};
  for (auto c = flow.first_child; c; c = tree.nodes[*c].next_sibling)
    if (auto r = flow_child(context, tree, *c, areas, col, state, markers); !r) return r;
  return {};
}

}  // namespace

std::int32_t clear_floats(const FloatLists& lists, ClearValue code, std::int32_t y) {
  // Start and end clear the same lists as left and right, because start floats are filed as left
  // and end floats as right; any other code leaves y unchanged. Clearing both at y 50000 past a
  // left float ending at 80000 returns 80000.
  const bool left = code == ClearValue::Left || code == ClearValue::Start || code == ClearValue::Both;
  const bool right = code == ClearValue::Right || code == ClearValue::End || code == ClearValue::Both;
  if (left)
    for (const FloatBox& f : lists.left) y = std::max(y, f.bottom);
  if (right)
    for (const FloatBox& f : lists.right) y = std::max(y, f.bottom);
  return y;
}

// Checks children in order and returns the first positive value among width,
// inline-progression-dimension and, for an external graphic, content-width. Unset slots are empty
// and are skipped, as are children without properties. With nothing found, 400000 available gives
// 133333.
std::int32_t float_width(const model::FoTree& tree, NodeId node, std::int32_t available_width) {
  if (node < tree.nodes.size()) {
    // The loop also stops at a child id out of range rather than read past the node array.
    for (auto c = tree.nodes[node].first_child; c && *c < tree.nodes.size(); c = tree.nodes[*c].next_sibling) {
      const model::FoNode& child = tree.nodes[*c];
      const model::PropertyList* list = properties(child);
      if (!list) continue;
      std::optional<std::int32_t> w[4] = {get_length(*list, PropertyId::Width),
                                          get_length(*list, PropertyId::InlineProgressionDimension)};
      if (kind(child) == K::ExternalGraphic) {
        w[2] = get_length(*list, PropertyId::ContentWidth);
        w[3] = w[0];
      }
      for (const auto& v : w)
        if (v && *v > 0) return *v;
    }
  }
  return available_width / 3;
}

namespace {

// The flow's RegionBody area over `body` under `parent` (none outside a page), filled with the
// flow's content.
Result<AreaId> layout_flow_region(const LayoutContext& context, const model::FoTree& tree,
                                  NodeId flow, AreaTree& areas, std::optional<AreaId> parent,
                                  const Rect& body, LayoutState& state, MarkerMap& markers) {
  if (flow >= tree.nodes.size()) return model::fail(node_not_found(flow));
  const model::FoNode& f = tree.nodes[flow];
  AreaTraits traits;
  // Only the flow's color goes into the region's traits.
  if (const model::PropertyList* list = properties(f))
    traits.color = get_color(*list, PropertyId::Color);
  auto id = add_linked(areas, AreaKind::RegionBody, body.x, body.y, body.width, body.height,
                       areas.share(traits), parent);
  if (!id) return id;
  if (auto r = fill_region(context, tree, f, areas, *id, body, state, markers); !r)
    return model::fail(r.error());
  return *id;
}

}  // namespace

Result<AreaId> layout_flow(const LayoutContext& context, const model::FoTree& tree, NodeId flow,
                           AreaTree& areas, AreaId page, const Rect& body, LayoutState& state,
                           MarkerMap& markers) {
  return layout_flow_region(context, tree, flow, areas, page, body, state, markers);
}

Result<AreaId> layout_flow_outside_page(const LayoutContext& context, const model::FoTree& tree,
                                        NodeId flow, AreaTree& areas,
                                        std::optional<AreaId> parent, LayoutState& state,
                                        MarkerMap& markers) {
  // Measured against the default page less two one-inch margins.
  const Rect body{72000, 72000, wsub(context.page_width, 144000),
                  wsub(context.page_height, 144000)};
  // With the default A4 context this gives a 451276 by 697890 body at (72000, 72000).
  return layout_flow_region(context, tree, flow, areas, parent, body, state, markers);
}

Result<std::optional<AreaId>> layout_block_in_columns(const LayoutContext& context,
                                                      const model::FoTree& tree, NodeId node,
                                                      AreaTree& areas, AreaId region,
                                                      ColumnState& cs, LayoutState& state,
                                                      MarkerMap& markers) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  // Column 2 with width 158666 and gap 12000 starts 2 * 170666 = 341332 to the right.
  const std::int32_t column_offset = wmul(cs.current_column, wadd(cs.column_width, cs.column_gap));
  if (is_placed_kind(n)) {
    // Placed where the column stands; no break test and no move to another column.
    auto r = layout_placed_object(context, tree, node, areas, region, cs.current_y, column_offset,
                                  state, markers);
    // No height test applies, so a placed object can run past the column's bottom; the cursor
    // advances only when an area was made.
    if (r && *r) cs.current_y = wadd(cs.current_y, placed_extent(tree, node, areas, **r));
    return r;
  }
  // Any other kind makes nothing and leaves the column state unchanged.
  if (!is_block_kind(n)) return std::optional<AreaId>{};

  BlockSettings s = BlockSettings::read(properties(n));
  const std::int32_t sb = s.space_before, sa = s.space_after;
  // The space-before is added to the shared cursor first; a move to the next column resets y to 0
  // and drops it.
  cs.current_y = wadd(cs.current_y, sb);
  std::int32_t y = cs.current_y;
  auto next_column = [&] {
    cs.current_column += 1;
    y = 0;
  };
  // A break-before of always, page, even-page or odd-page only moves to the next column. In the
  // last column it is ignored.
  const bool breaks = s.break_before == BreakValue::Always || s.break_before == BreakValue::Page ||
                      s.break_before == BreakValue::EvenPage ||
                      s.break_before == BreakValue::OddPage;
  if (breaks && cs.current_column + 1 < cs.column_count) next_column();
  // Fit test: with sb and sa of 6000, H 20000 and y already 6000, the sum 38000 must not exceed
  // the column height. In the last column the block is placed even if it overflows.
  const std::int32_t H = s.height();
  // y already holds the space-before, so it counts twice here.
  if (wadd(wadd(wadd(sb, sa), y), H) > cs.column_height && cs.current_column + 1 < cs.column_count)
    next_column();
  const std::int32_t x =
      wadd(s.start_indent, wmul(cs.current_column, wadd(cs.column_width, cs.column_gap)));
  // Both indents come off the column width, while only the start indent shifts x.
  const std::int32_t width = wsub(wsub(cs.column_width, s.start_indent), s.end_indent);
  // The cursor moves by the settings' height H rather than by the height of the area that is made.
  cs.current_y = wadd(y, H);
  auto r = make_block(tree, node, areas, region, s, x, y, width, state);
  if (!r) return model::fail(r.error());
  return std::optional<AreaId>{*r};
}

Result<std::optional<AreaId>> layout_float(const LayoutContext& context, const model::FoTree& tree,
                                           NodeId node, AreaTree& areas, AreaId region,
                                           std::int32_t y, std::int32_t available_width,
                                           bool odd_page, FloatLists& lists, LayoutState& state,
                                           MarkerMap& markers) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  const Side side = float_side(n, odd_page);
  if (side == Side::Unknown) return std::optional<AreaId>{};  // the flow splices these
  const std::int32_t width = float_width(tree, node, available_width);
  // A left float sits after the left floats open at y; a right float ends where the open right
  // floats begin. With 400000 available, width 100000 and 50000 of right floats, x is 250000.
  const std::int32_t x =
      side == Side::Left
          ? intrusion(lists.left, y)
          : wsub(wsub(available_width, width), intrusion(lists.right, y));
  const model::PropertyList* list = properties(n);
  // The height of 1000 is only a start; it is replaced once the children are stacked, and children
  // that take no height give 50000.
  auto id = add_linked(areas, AreaKind::Float, x, y, width, 1000,
                       areas.share(list ? AreaTraits::from_properties(*list) : AreaTraits{}),
                       region);
  if (!id) return model::fail(id.error());
  auto end = stack_children(context, tree, node, areas, *id, width, state, markers);
  if (!end) return model::fail(end.error());
  const std::int32_t height = *end > 0 ? *end : 50000;
  areas.areas[*id].height = height;
  (side == Side::Left ? lists.left : lists.right).push_back(FloatBox{*id, y, wadd(y, height), width});
  return std::optional<AreaId>{*id};
}

Result<std::optional<AreaId>> layout_float_outside_flow(const LayoutContext& context,
                                                        const model::FoTree& tree, NodeId node,
                                                        AreaTree& areas,
                                                        std::optional<AreaId> parent,
                                                        LayoutState& state, MarkerMap& markers) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  // Parity comes from the page counter, and the width is measured against the page width less two
  // inches. The area sits at the origin and enters no float list.
  if (float_side(n, state.page_counter % 2 == 1) == Side::Unknown) return std::optional<AreaId>{};
  const std::int32_t width = float_width(tree, node, wsub(context.page_width, 144000));
  const model::PropertyList* list = properties(n);
  auto id = add_linked(areas, AreaKind::Float, 0, 0, width, 1000,
                       areas.share(list ? AreaTraits::from_properties(*list) : AreaTraits{}),
                       parent);
  if (!id) return model::fail(id.error());
  auto end = stack_children(context, tree, node, areas, *id, width, state, markers);
  if (!end) return model::fail(end.error());
  areas.areas[*id].height = *end > 0 ? *end : 50000;
  return std::optional<AreaId>{*id};
}

}  // namespace tolvar::layout
