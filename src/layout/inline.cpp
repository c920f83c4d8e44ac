/*
 * Lays out the inline-level content of a block as Text and Leader areas. layout_block_child
 * handles one child of a block by its kind. Text and page numbers become runs directly. Inlines
 * and links go through inline_children and layout_inline, which recurse with a shared traits
 * handle passed down. Leaders and footnotes are handed to their own functions. The boolean it
 * returns tells the block whether the text-indent is used up, so the caller gives the indent only
 * to the first child that makes something. A page-number citation is written as "0" and recorded
 * in the state's pending list with its area and ref-id.
 */
#include "layout/inline.hpp"

#include <cmath>

#include "base/number_text.hpp"

#include "layout/fo_access.hpp"
#include "layout/footnote.hpp"

namespace tolvar::layout {

using model::PropertyId;

namespace {

// Default traits when the node has no property list.
AreaTraits own_traits(const model::FoNode& node) {
  const model::PropertyList* list = properties(node);
  return list ? AreaTraits::from_properties(*list) : AreaTraits{};
}

// The children of an fo:inline or fo:basic-link directly in a block: the first gets the indent.
Result<bool> inline_children(const model::FoTree& tree, const model::FoNode& node,
                             AreaTree& areas, const InlineFrame& f, SharedTraits t,
                             std::int32_t indent) {
  bool any = false;
  for (auto c = node.first_child; c; c = tree.nodes[*c].next_sibling) {
    if (auto r = layout_inline(tree, *c, areas, f.block, f.content_width, f.line_height, t,
                               any ? 0 : indent);
        !r)
      return model::fail(r.error());
    // Set after the first child whatever that child made, so only the first child gets the indent
    // even if it produced no area.
    any = true;
  }
  return any;  // an inline without children leaves the indent to the next child
}

}  // namespace

Result<AreaId> make_run(AreaTree& areas, AreaId parent, SharedTraits traits,
                        std::string_view text, std::int32_t indent, std::int32_t width,
                        std::int32_t line_height) {
  // Example: a width of 400000 and an indent of 20000 give a run at x 20000 that is 380000 wide.
  auto id = add_linked(areas, AreaKind::Text, indent, 0, wsub(width, indent), line_height, traits,
                       parent);
  if (!id) return id;
  areas.areas[*id].content = AreaContent::text(std::string(text));
  return id;
}

Result<void> layout_inline(const model::FoTree& tree, NodeId node, AreaTree& areas, AreaId parent,
                           std::int32_t width, std::int32_t line_height, SharedTraits traits,
                           std::int32_t indent) {
  if (node >= tree.nodes.size()) return model::fail(node_not_found(node));
  const model::FoNode& n = tree.nodes[node];
  // Only text and fo:inline make areas here. Every other kind returns without an area and without
  // an error.
  switch (kind(n)) {
    case K::Text: {
      auto r = make_run(areas, parent, traits, text_of(n), indent, width, line_height);
      if (!r) return model::fail(r.error());
      return {};
    }
    case K::Inline: {
      // Nested inlines keep the outer traits (a link destination too) and change the colour.
      SharedTraits t = traits;
      if (const model::PropertyList* list = properties(n)) {
        if (auto c = get_color(*list, PropertyId::Color)) {
          AreaTraits changed = traits.get();
          changed.color = c;
          // A new shared traits value is made only when a colour is set; otherwise the children
          // share the handle they were given.
          t = areas.share(changed);
        }
      }
      // Unlike inline_children, every nested child here receives the same indent.
      for (auto c = n.first_child; c; c = tree.nodes[*c].next_sibling)
        if (auto r = layout_inline(tree, *c, areas, parent, width, line_height, t, indent); !r)
          return r;
      return {};
    }
    default:
      return {};  // page numbers, links, leaders and blocks inside an inline make nothing
  }
}

// Example: a content width of 100000 with the 5000 pattern gives 20 dots; a content width of 2000
// gives a quotient of 0.4, which floors to 0, and so 1 dot.
std::uint32_t dot_count(std::int32_t content_width, std::int32_t pattern_width) {
  if (pattern_width <= 0) pattern_width = 5000;
  // Kept in this form: 0.3 / 0.1 is just below 3 and gives 2 dots.
  const double q = (content_width / 1000.0) / (pattern_width / 1000.0);
  const double f = std::floor(q);
  if (f >= 10000.0) return 10000;
  if (f >= 1.0) return static_cast<std::uint32_t>(f);
  return 1;  // also for a negative or NaN quotient
}

Result<void> layout_leader(const model::PropertyList* leader, AreaTree& areas, AreaId parent,
                           std::int32_t width, std::int32_t line_height,
                           const AreaTraits& block_traits) {
  // A leader without a pattern is laid out as space.
  std::string pattern = "space";
  if (leader)
    if (auto s = get_string(*leader, PropertyId::LeaderPattern)) pattern = *s;
  const bool dots = pattern == "dots";
  AreaTraits t = run_copy_of_block_traits(block_traits);
  if (!dots && pattern == "rule" && leader) {
    t.rule_thickness = get_length(*leader, PropertyId::RuleThickness);
    if (auto s = get_string(*leader, PropertyId::RuleStyle)) t.rule_style.emplace(*s);
  }
  t.leader_pattern = std::move(pattern);
  // Dots become a Text area filled with dots; a rule or space becomes a Leader area with no
  // content.
  auto id = add_linked(areas, dots ? AreaKind::Text : AreaKind::Leader, 0, 0, width, line_height,
                       areas.share(t), parent);
  if (!id) return model::fail(id.error());
  if (dots) {
    std::int32_t pw = 5000;
    if (leader) pw = length_or(*leader, PropertyId::LeaderPatternWidth, 5000);
    areas.areas[*id].content = AreaContent::text(dots_text(dot_count(width, pw)));
  }
  return {};
}

Result<bool> layout_block_child(const model::FoTree& tree, NodeId child, AreaTree& areas,
                                const InlineFrame& f, std::int32_t indent, LayoutState& state) {
  if (child >= tree.nodes.size()) return model::fail(node_not_found(child));
  const model::FoNode& n = tree.nodes[child];
  auto run = [&](SharedTraits t, std::string_view text) {
    return make_run(areas, f.block, t, text, indent, f.content_width, f.line_height);
  };
  // A run straight in the block takes the block's alignment.
  auto aligned = [&](AreaTraits t) {
    t.text_align = f.text_align;
    return areas.share(t);
  };
  switch (kind(n)) {
    case K::Text: {
      // The frame's run traits already carry the block's alignment, so plain text needs no call to
      // aligned.
      auto r = run(f.run_traits, text_of(n));
      if (!r) return model::fail(r.error());
      return true;
    }
    case K::Inline:
      // The fo:inline's own properties alone give the traits; the block's traits and alignment are
      // not merged in.
      return inline_children(tree, n, areas, f, areas.share(own_traits(n)), indent);
    case K::BasicLink: {
      AreaTraits t = own_traits(n);
      t.text_align = f.text_align;
      // When both destinations are present, the internal one wins.
      if (const std::string* d = internal_destination(n)) t.link_destination = *d;
      else if (const std::string* e = external_destination(n)) t.link_destination = *e;
      return inline_children(tree, n, areas, f, areas.share(t), indent);
    }
    case K::PageNumber: {
      std::string number;
      base::append_uint(number, state.page_counter);
      auto r = run(aligned(own_traits(n)), number);
      if (!r) return model::fail(r.error());
      return true;
    }
    case K::PageNumberCitation: {
      // "0" until the whole document is laid out and the cited page is known.
      auto r = run(aligned(own_traits(n)), "0");
      if (!r) return model::fail(r.error());
      const std::string* ref = ref_id(n);
      // The area id is kept so that the "0" can be replaced later; a missing ref-id is recorded as
      // an empty string.
      state.pending_citations.push_back(PendingCitation{*r, ref ? *ref : std::string()});
      return true;
    }
    case K::Leader: {
      // The leader uses up the indent without using it.
      if (auto r = layout_leader(properties(n), areas, f.block, f.content_width, f.line_height,
                                 f.block_traits.get());
          !r)
        return model::fail(r.error());
      return true;
    }
    case K::Footnote: {
      // The footnote takes the indent's place whether or not it has a mark.
      if (auto r = layout_footnote(tree, child, areas, f.block, areas.areas[f.block].parent,
                                   f.content_width, f.line_height, f.block_traits.get(), indent,
                                   state);
          !r)
        return model::fail(r.error());
      return true;
    }
    default:
      // Blocks and other kinds make nothing here and leave the indent for the next child.
      return false;
  }
}

}  // namespace tolvar::layout
