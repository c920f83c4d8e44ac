/*
 * Turns fo:block and fo:block-container nodes into Block areas, and stacks blocks, lists, tables
 * and graphics inside containers. layout_block reads BlockSettings, offsets the block by its
 * indents and space-before, and hands it to make_block. make_block shares the traits in the
 * AreaTree, adds the linked area, copies keeps, breaks, widows and orphans onto it, and lays out
 * its children inside an InlineFrame. stack_children walks a container's children from y 0, and
 * stack_child sends each one to the block layout or to layout_placed_object, moving y down by the
 * extent of what was made. The AreaTree and LayoutState are shared by every call and grow as it
 * goes.
 */
#include "layout/block.hpp"

#include "layout/fo_access.hpp"
#include "layout/inline.hpp"
#include "layout/table.hpp"

namespace tolvar::layout {

using model::PropertyId;

// A node without properties gets the defaults: zero spaces and indents, no keeps, auto breaks, and
// widows and orphans of 2.
BlockSettings BlockSettings::read(const model::PropertyList* list) {
  BlockSettings s;
  if (!list) return s;
  const PropertyReader props(*list);
  s.traits = AreaTraits::from_properties(props);
  s.space_before = length_or(props, PropertyId::SpaceBefore, 0);
  s.space_after = length_or(props, PropertyId::SpaceAfter, 0);
  s.start_indent = length_or(props, PropertyId::StartIndent, 0);
  s.end_indent = length_or(props, PropertyId::EndIndent, 0);
  s.text_indent = length_or(props, PropertyId::TextIndent, 0);
  Keeps k = keeps_from_properties(props);
  if (!k.all_auto()) s.keeps = k;
  // An unrecognised break value falls back to auto.
  if (auto v = lookup(props, PropertyId::BreakBefore))
    s.break_before = break_code(*v).value_or(BreakValue::Auto);
  if (auto v = lookup(props, PropertyId::BreakAfter))
    s.break_after = break_code(*v).value_or(BreakValue::Auto);
  s.widows = get_integer(props, PropertyId::Widows).value_or(2);
  s.orphans = get_integer(props, PropertyId::Orphans).value_or(2);
  return s;
}

bool is_block_kind(const model::FoNode& node) {
  auto k = kind(node);
  return k == K::Block || k == K::BlockContainer;
}

bool is_placed_kind(const model::FoNode& node) {
  auto k = kind(node);
  return k == K::ListBlock || k == K::Table || k == K::ExternalGraphic;
}

Result<std::optional<AreaId>> layout_block(const model::FoTree& tree, NodeId node,
                                           AreaTree& areas, AreaId parent, std::int32_t y,
                                           std::int32_t available_width, LayoutState& state) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  // Other kinds give an empty result, not an error.
  if (!is_block_kind(n)) return std::optional<AreaId>{};
  BlockSettings s = BlockSettings::read(properties(n));
  // For y 100, space-before 6000, start-indent 20000, end-indent 10000 and 500000 available, the
  // block goes at x 20000 and y 6100, 470000 wide.
  auto r = make_block(tree, node, areas, parent, s, s.start_indent, wadd(y, s.space_before),
                      wsub(wsub(available_width, s.start_indent), s.end_indent), state);
  if (!r) return model::fail(r.error());
  return std::optional<AreaId>{*r};
}

Result<AreaId> make_block(const model::FoTree& tree, NodeId node, AreaTree& areas, AreaId parent,
                          const BlockSettings& s, std::int32_t x, std::int32_t y,
                          std::int32_t width, LayoutState& state) {
  const model::FoNode& n = tree.nodes[node];
  const SharedTraits traits = areas.share(s.traits);
  auto id = add_linked(areas, AreaKind::Block, x, y, width, s.height(), traits, parent);
  if (!id) return id;
  Area& a = areas.areas[*id];  // used before the arena grows again
  a.keeps = s.keeps;
  a.break_before = s.break_before;
  a.break_after = s.break_after;
  a.widows = s.widows;
  a.orphans = s.orphans;

  // Runs take the block's traits without its box, and its alignment with "other" turned into
  // left.
  const bool other = s.traits.text_align == kAlignOther;
  // Keyed by the address of the shared traits; since equal traits share one address, the run
  // traits are derived and shared once per distinct block traits.
  auto [it, added] = state.block_runs.try_emplace(&traits.get());
  if (added) {
    AreaTraits t = run_copy_of_block_traits(s.traits);
    if (other) t.text_align = kAlignLeft;
    it->second = areas.share(t);
  }
  InlineFrame frame{*id, width, s.height(), traits, it->second,
                    other ? kAlignLeft : s.traits.text_align};
  // The text-indent goes to the first inline-level child that makes something.
  bool first = true;
  for (auto c = n.first_child; c; c = tree.nodes[*c].next_sibling) {
    // used says whether the child made something; until one does, each child is offered the
    // text-indent.
    auto used = layout_block_child(tree, *c, areas, frame, first ? s.text_indent : 0, state);
    if (!used) return model::fail(used.error());
    if (*used) first = false;
  }
  // Reached only when every child laid out, so a failed block registers no id.
  if (n.id) state.register_id(*n.id);
  return *id;
}

Result<std::optional<AreaId>> layout_placed_object(const LayoutContext& context,
                                                   const model::FoTree& tree, NodeId node,
                                                   AreaTree& areas, AreaId parent, std::int32_t y,
                                                   std::int32_t x_offset, LayoutState& state,
                                                   MarkerMap& markers) {
  auto r = layout_node(context, tree, node, areas, parent, state, markers);
  if (!r || !*r) return r;
  Area& a = areas.areas[**r];
  // The placed area's own y is replaced; its x is kept and shifted.
  a.y = y;
  a.x = wadd(a.x, x_offset);
  return r;
}

std::int32_t placed_extent(const model::FoTree& tree, NodeId node, const AreaTree& areas,
                           AreaId placed) {
  if (kind(tree.nodes[node]) == K::Table) return table_extent(areas, placed);
  return areas.areas[placed].height;
}

Result<std::int32_t> stack_child(const LayoutContext& context, const model::FoTree& tree,
                                 NodeId child, AreaTree& areas, AreaId parent, std::int32_t y,
                                 std::int32_t width, LayoutState& state, MarkerMap& markers) {
  if (child >= tree.nodes.size()) return model::fail(node_not_found(child));
  Result<std::optional<AreaId>> r =
      is_placed_kind(tree.nodes[child])
          ? layout_placed_object(context, tree, child, areas, parent, y, 0, state, markers)
          : layout_block(tree, child, areas, parent, y, width, state);
  if (!r) return model::fail(r.error());
  // A block at y 6100 that is 12000 high moves y to 18100.
  if (*r) y = wadd(areas.areas[**r].y, placed_extent(tree, child, areas, **r));
  return y;
}

Result<std::int32_t> stack_children(const LayoutContext& context, const model::FoTree& tree,
                                    NodeId container, AreaTree& areas, AreaId parent,
                                    std::int32_t width, LayoutState& state, MarkerMap& markers) {
  std::int32_t y = 0;
  for (auto c = tree.nodes[container].first_child; c; c = tree.nodes[*c].next_sibling) {
    auto r = stack_child(context, tree, *c, areas, parent, y, width, state, markers);
    // The first error stops stacking; the areas already made stay in the tree.
    if (!r) return r;
    y = *r;
  }
  return y;
}

}  // namespace tolvar::layout
