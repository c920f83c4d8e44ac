#include "layout/footnote.hpp"

#include "layout/block.hpp"
#include "layout/fo_access.hpp"
#include "layout/inline.hpp"

namespace tolvar::layout {

namespace {

// The nearest Page at or above `at` along the parent links.
std::optional<AreaId> page_of(const AreaTree& areas, std::optional<AreaId> at) {
  // Parent links never form a cycle; the bound only keeps a broken tree from looping.
  for (std::size_t steps = 0; at && *at < areas.areas.size() && steps < areas.areas.size();
       ++steps) {
    if (areas.areas[*at].kind == AreaKind::Page) return at;
    at = areas.areas[*at].parent;
  }
  return std::nullopt;
}

}  // namespace

Result<void> layout_footnote(const model::FoTree& tree, NodeId footnote, AreaTree& areas,
                             AreaId block, std::optional<AreaId> block_parent,
                             std::int32_t content_width, std::int32_t line_height,
                             const AreaTraits& block_traits, std::int32_t indent,
                             LayoutState& state) {
  if (footnote >= tree.nodes.size()) return model::fail(node_not_found(footnote));
  std::optional<NodeId> mark, body;  // the last of each counts
  for (auto c = tree.nodes[footnote].first_child; c && *c < tree.nodes.size();
       c = tree.nodes[*c].next_sibling) {
    if (kind(tree.nodes[*c]) == K::Inline) mark = *c;
    else if (kind(tree.nodes[*c]) == K::FootnoteBody) body = *c;
  }

  if (mark) {
    if (auto r = layout_inline(tree, *mark, areas, block, content_width, line_height,
                               areas.share(run_copy_of_block_traits(block_traits)), indent);
        !r)
      return r;
  }
  if (!body) return {};

  // Made now, linked to the page only when the page's footnotes are placed.
  const AreaId note =
      areas.add_fresh(AreaKind::Footnote, 0, 0, content_width, kFootnoteEmptyHeight);
  static const LayoutContext kDefaultContext = LayoutContext::make();
  const LayoutContext& context = state.context ? *state.context : kDefaultContext;
  // Markers are read only by a static content's own retrieve-markers, never below a block.
  MarkerMap no_markers;
  auto end = stack_children(context, tree, *body, areas, note, content_width, state, no_markers);
  if (!end) return model::fail(end.error());
  if (*end > 0) areas.areas[note].height = *end;
  // A block on no page (in a flow outside a page-sequence, or in another footnote's body)
  // leaves its note unshown.
  if (auto page = page_of(areas, block_parent)) areas.register_footnote(*page, note);
  return {};
}

Result<void> place_footnotes(AreaTree& areas, AreaId page, const Rect& body) {
  auto registered = areas.footnotes.find(page);
  if (registered == areas.footnotes.end() || registered->second.empty()) return {};
  const std::vector<AreaId>& notes = registered->second;

  std::int32_t total = kFootnoteSpace;
  for (AreaId id : notes)
    if (id < areas.areas.size()) total = wadd(total, areas.areas[id].height);
  const std::int32_t top = wsub(wadd(body.y, body.height), total);

  AreaTraits rule;
  rule.border_width = {kFootnoteRule, 0, 0, 0};
  rule.border_style = {BorderStyle::Solid, BorderStyle::None, BorderStyle::None, BorderStyle::None};
  rule.border_color = {model::Color::black(), model::Color::black(), model::Color::black(),
                       model::Color::black()};
  auto separator = add_linked(areas, AreaKind::FootnoteSeparator, body.x, top, body.width / 3,
                              kFootnoteRule, areas.share(rule), page);
  if (!separator) return model::fail(separator.error());

  std::int32_t y = wadd(top, kFootnoteSpace);
  for (AreaId id : notes) {
    if (id >= areas.areas.size()) continue;
    Area& a = areas.areas[id];
    a.x = body.x;
    a.y = y;
    a.width = body.width;
    y = wadd(y, a.height);
    if (auto r = link(areas, page, id); !r) return r;
  }
  return {};
}

}  // namespace tolvar::layout
