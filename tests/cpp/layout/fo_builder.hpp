// Test helpers: formatting-object trees built in code, and a one-line-per-area dump of pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "layout/area_tree.hpp"
#include "layout/context.hpp"
#include "layout/driver.hpp"
#include "model/tree/fo_tree.hpp"
#include "model/xml/reader.hpp"

namespace tolvar::layout::testing {

using model::FoNodeKind;
using model::PropertyId;
using model::PropertyValue;
using Props = std::vector<std::pair<PropertyId, PropertyValue>>;

// Converts points to the integer thousandths of a point that lengths and areas use; the cast
// truncates toward zero, so pt(400) is 400000 and anything below a thousandth of a point is lost.
inline PropertyValue pt(double points) {
  return model::Length{static_cast<std::int32_t>(points * 1000)};
}
inline PropertyValue str(const char* s) { return PropertyValue::string(s); }
inline PropertyValue integer(std::int32_t v) { return PropertyValue::integer(v); }

// One node to be added: kind, properties, id, further fields and children.
struct N {
  FoNodeKind::Tag tag = FoNodeKind::Root;
  Props props;
  std::vector<N> children;
  std::optional<std::string> id;
  FoNodeKind::Fields fields;
  // When false, add gives the node no property list at all rather than an empty one; text, root
  // and the master set are built this way.
  bool keeps_properties = true;

  // Callable only on a temporary, so it chains onto a builder call such as
  // block().with_id("late").
  N&& with_id(std::string i) && { id = std::move(i); return std::move(*this); }
};

inline N el(FoNodeKind::Tag tag, Props props = {}, std::vector<N> children = {}) {
  // Fields start as monostate; the builders below replace them with the fields their kind needs.
  return N{tag, std::move(props), std::move(children), std::nullopt, std::monostate{}, true};
}
inline N text(std::string t) {
  N n{FoNodeKind::Text, {}, {}, std::nullopt, model::TextFields{std::move(t)}, false};
  return n;
}
inline N root(std::vector<N> children) {
  N n = el(FoNodeKind::Root, {}, std::move(children));
  n.keeps_properties = false;
  return n;
}
inline N masters(std::vector<N> children) {
  N n = el(FoNodeKind::LayoutMasterSet, {}, std::move(children));
  n.keeps_properties = false;
  return n;
}
inline N master(std::string name, Props props = {}, std::vector<N> regions = {}) {
  N n = el(FoNodeKind::SimplePageMaster, std::move(props), std::move(regions));
  // The master name is held in the node's fields, not in its properties, and the regions become
  // ordinary children.
  n.fields = model::MasterNameFields{std::move(name)};
  return n;
}
inline N sequence(std::string ref, std::vector<N> children, Props props = {}) {
  N n = el(FoNodeKind::PageSequence, std::move(props), std::move(children));
  model::PageSequenceFields f;
  f.master_reference = std::move(ref);
  // Page-sequence fields are boxed, unlike the master, flow and citation fields, which are stored
  // directly.
  n.fields = model::Box<model::PageSequenceFields>(std::move(f));
  return n;
}
inline N flow(std::vector<N> children, Props props = {}, std::string name = "xsl-region-body") {
  N n = el(FoNodeKind::Flow, std::move(props), std::move(children));
  n.fields = model::FlowNameFields{std::move(name)};
  return n;
}
inline N block(Props props = {}, std::vector<N> children = {}) {
  return el(FoNodeKind::Block, std::move(props), std::move(children));
}
inline N link(std::optional<std::string> internal, std::optional<std::string> external,
              std::vector<N> children, Props props = {}) {
  N n = el(FoNodeKind::BasicLink, std::move(props), std::move(children));
  n.fields = model::Box<model::LinkFields>(model::LinkFields{std::move(internal), std::move(external)});
  return n;
}
inline N citation(std::string ref) {
  N n = el(FoNodeKind::PageNumberCitation);
  n.fields = model::RefIdFields{std::move(ref)};
  return n;
}

// Numbers nodes in pre-order: a node is pushed before its children, so its index is the vector
// size before the push, and its children are chained through first_child and next_sibling. For
// root({masters({master("m")}), sequence(...)}) that gives root 0, master set 1, master 2 and
// page-sequence 3.
inline model::NodeId add(model::FoTree& t, const N& n, std::optional<model::NodeId> parent) {
  std::optional<model::PropertyList> props;
  if (n.keeps_properties) {
    props.emplace();
    for (const auto& [id, v] : n.props) props->set(id, v);
  }
  model::FoNode node;
  node.parent = parent;
  node.id = n.id;
  node.kind = FoNodeKind(n.tag, std::move(props), n.fields);
  model::NodeId me = t.nodes.size();
  t.nodes.push_back(std::move(node));
  std::optional<model::NodeId> last;
  for (const N& c : n.children) {
    model::NodeId cid = add(t, c, me);
    // Indexes into t.nodes again instead of keeping a reference, because the recursive add may
    // grow the vector and move its elements.
    if (last) t.nodes[*last].next_sibling = cid;
    else t.nodes[me].first_child = cid;
    last = cid;
  }
  return me;
}

inline model::FoTree build(const N& top) {
  model::FoTree t;
  // The top node becomes index 0 with no parent, whatever its kind.
  add(t, top, std::nullopt);
  return t;
}

inline const char* kind_name(AreaKind k) {
  switch (k) {
    case AreaKind::Page: return "Page";
    case AreaKind::RegionBody: return "RegionBody";
    case AreaKind::RegionBefore: return "RegionBefore";
    case AreaKind::RegionAfter: return "RegionAfter";
    case AreaKind::Block: return "Block";
    case AreaKind::Leader: return "Leader";
    case AreaKind::Text: return "Text";
    case AreaKind::Image: return "Image";
    case AreaKind::Footnote: return "Footnote";
    case AreaKind::FootnoteSeparator: return "FootnoteSeparator";
    case AreaKind::Float: return "Float";
    case AreaKind::RegionStart: return "RegionStart";
    case AreaKind::RegionEnd: return "RegionEnd";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

// "Kind x y w h" per area in link order, indented by depth, with "'text'" for text content.
inline void dump_area(const AreaTree& t, AreaId id, int depth, std::string& out) {
  const Area& a = t.areas[id];
  // Two spaces for each level of depth.
  out.append(size_t(depth) * 2, ' ');
  out += kind_name(a.kind);
  for (std::int32_t v : {a.x, a.y, a.width, a.height}) {
    out += ' ';
    out += std::to_string(v);
  }
  // Only areas whose content is text get the quoted suffix.
  if (const std::string* s = a.content.as_text()) out += " '" + *s + "'";
  out += '\n';
  // Children are visited in the area tree's link order.
  for (AreaId c : t.children(id)) dump_area(t, c, depth + 1, out);
}

inline std::vector<AreaId> pages(const AreaTree& t) {
  std::vector<AreaId> out;
  // Scans every area by index, so pages are listed in the order they were created; areas not
  // reachable from a page never appear in dump_pages.
  for (AreaId i = 0; i < t.areas.size(); ++i)
    if (t.areas[i].kind == AreaKind::Page) out.push_back(i);
  return out;
}

inline std::string dump_pages(const AreaTree& t) {
  std::string out;
  for (AreaId p : pages(t)) dump_area(t, p, 0, out);
  return out;
}

inline AreaTree run(const N& top) {
  model::FoTree tree = build(top);
  auto r = layout(LayoutContext::make(), tree);
  // Turns a layout error into an exception carrying its message, so a failed run ends the test
  // with the reason.
  if (!r) throw std::runtime_error(r.error().to_string());
  return std::move(*r);
}

// A document of one A4 page without margins whose flow holds `content`.
inline N one_page(std::vector<N> content, Props flow_props = {}, Props master_props = {}) {
  return root({masters({master("m", std::move(master_props), {el(FoNodeKind::RegionBody)})}),
               sequence("m", {flow(std::move(content), std::move(flow_props))})});
}

// The areas inside the body region of a 400pt wide page without margins, from depth 0.
inline std::string region_dump(std::vector<N> content) {
  // Only the page width is set. The page's first child is taken to be the body region, and at(0)
  // throws if no page was made.
  AreaTree t = run(one_page(std::move(content), {}, {{model::PropertyId::PageWidth, pt(400)}}));
  std::string out;
  for (AreaId c : t.children(*t.areas[pages(t).at(0)].first_child)) dump_area(t, c, 0, out);
  return out;
}

// A document read from XSL-FO text; `body` is what stands inside fo:root.
inline model::FoTree read_fo(const std::string& body) {
  // Wraps body in fo:root with the XSL-FO namespace, so callers write only what goes inside the
  // root.
  std::string doc = R"(<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format">)" + body +
                    "</fo:root>";
  auto tree = model::parse_fo_document(model::TreeBuilder{}, doc);
  if (!tree) throw std::runtime_error(tree.error().to_string());
  return std::move(*tree);
}

inline AreaTree lay_fo(const std::string& body) {
  // read_fo throws on a reading error and this line throws on a layout error, so callers get
  // either an area tree or an exception.
  auto areas = layout(LayoutContext::make(), read_fo(body));
  if (!areas) throw std::runtime_error(areas.error().to_string());
  return std::move(*areas);
}

}  // namespace tolvar::layout::testing
