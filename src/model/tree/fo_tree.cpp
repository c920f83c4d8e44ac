/*
 * Keeps the formatting-object tree as a flat vector of nodes linked by index, and maps element ids
 * to node indices in an open-addressing table. Nodes enter the arena through add_node or add_text
 * and are linked by link_last, which append_child and add_text share and which keeps each parent's
 * last_child current. The registry keeps its entries in insertion order beside a power-of-two slot
 * array that insert and grow hold under three-quarters full. Walks over sibling chains stop at an
 * out-of-range index or after as many steps as the arena has nodes.
 */
#include "model/tree/fo_tree.hpp"

#include <functional>
#include <stdexcept>

#include "base/number_text.hpp"

namespace tolvar::model {
namespace {

// Decimal text of v, used for node_id_text and for every error message here.
std::string decimal(std::uint64_t v) {
  std::string s;
  base::append_uint(s, v);
  return s;
}

// Links an in-range child under an in-range parent.
void link_last(std::vector<FoNode>& nodes, NodeId parent, NodeId child) {
  nodes[child].parent = parent;
  FoNode& p = nodes[parent];
  if (!p.first_child) {
    p.first_child = child;
  } else {
    // The last-child index is kept by every append; a node linked by hand has none, so walk.
    NodeId last = *p.first_child;
    // A last_child outside the arena is ignored, and the chain is walked from first_child instead.
    if (p.last_child && *p.last_child < nodes.size()) {
      last = *p.last_child;
    } else {
      // The step count caps the walk at the arena size, so a sibling cycle ends it; an
      // out-of-range next_sibling stops it at the last valid node.
      std::size_t steps = 0;
      while (nodes[last].next_sibling && *nodes[last].next_sibling < nodes.size() &&
             steps++ < nodes.size())
        last = *nodes[last].next_sibling;
    }
    nodes[last].next_sibling = child;
  }
  // Set on both branches, so a parent's first child is also its last.
  p.last_child = child;
}

}  // namespace

std::string node_id_text(NodeId id) { return "Node(" + decimal(id) + ")"; }

NodeId FoTree::add_node(std::vector<FoNode>& nodes, FoNode node) {
  nodes.push_back(std::move(node));
  // The index the node landed at, so the first node added is 0.
  return nodes.size() - 1;
}

std::expected<void, std::string> FoTree::append_child(std::vector<FoNode>& nodes, NodeId parent,
                                                      NodeId child) {
  // The child is checked first, so when both are out of range the message names the child.
  if (child >= nodes.size()) return std::unexpected("Child node " + decimal(child) + " does not exist");
  if (parent >= nodes.size())
    return std::unexpected("Parent node " + decimal(parent) + " does not exist");
  link_last(nodes, parent, child);
  return {};
}

// Linear probing from hash & mask, ending at the slot holding id or at the first empty one;
// insert's 3/4 limit keeps an empty slot, so the loop ends. The stored hash is compared first to
// skip most string comparisons.
std::size_t IdRegistry::probe(std::string_view id, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].entry != kEmpty &&
         (slots_[i].hash != hash || entries_[slots_[i].entry].first != id))
    i = (i + 1) & mask;
  return i;
}

const NodeId* IdRegistry::find(std::string_view id) const {
  // With no slots the mask would wrap to SIZE_MAX and index past the array.
  if (slots_.empty()) return nullptr;
  const Slot& s = slots_[probe(id, std::hash<std::string_view>{}(id))];
  return s.entry != kEmpty ? &entries_[s.entry].second : nullptr;
}

NodeId IdRegistry::at(std::string_view id) const {
  const NodeId* n = find(id);
  if (n == nullptr) throw std::out_of_range("IdRegistry::at");
  return *n;
}

void IdRegistry::grow() {
  std::vector<Slot> old = std::move(slots_);
  // The first growth gives 16 slots and later ones double, so the size stays a power of two and
  // hash & mask is a valid index.
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  // Entries stay in place; slots are placed again from their stored hashes, so no id is hashed
  // again.
  for (const Slot& s : old) {
    if (s.entry == kEmpty) continue;
    std::size_t i = s.hash & mask;  // the keys are distinct: only an empty slot is needed
    while (slots_[i].entry != kEmpty) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

std::pair<NodeId, bool> IdRegistry::insert(std::string&& id, NodeId node) {
  // Growth happens before the search: with 16 slots, the 13th entry gives 13*4 = 52 > 48 and the
  // table doubles to 32. An insert of a taken id may grow the table too.
  if ((entries_.size() + 1) * 4 > slots_.size() * 3) grow();
  const std::size_t hash = std::hash<std::string_view>{}(id);
  Slot& s = slots_[probe(id, hash)];
  if (s.entry != kEmpty) return {entries_[s.entry].second, false};
  // The new entry's index is entries_.size() before the emplace below.
  s = Slot{hash, entries_.size()};
  entries_.emplace_back(std::move(id), node);
  return {node, true};
}

Result<void> FoTree::register_id(IdRegistry& ids, std::string id, NodeId node) {
  auto [existing, inserted] = ids.insert(std::move(id), node);
  // id still holds its text here, because insert returns before moving from it when the id is
  // taken.
  if (!inserted)
    return fail(TolvarError::generic("Duplicate ID '" + id + "': already used by node " +
                                     decimal(existing) + " (attempted reuse at node " +
                                     decimal(node) + ")"));
  return {};
}

std::vector<NodeId> FoTree::children(const std::vector<FoNode>& nodes, NodeId node) {
  std::vector<NodeId> out;
  if (node >= nodes.size()) return out;
  // The out.size() bound ends a sibling cycle after as many children as the arena has nodes.
  for (auto c = nodes[node].first_child; c && *c < nodes.size() && out.size() < nodes.size();
       c = nodes[*c].next_sibling)
    out.push_back(*c);
  return out;
}

void TreeBuilder::add_text(std::string_view text) {
  if (!current || *current >= nodes.size() || !nodes[*current].kind.accepts_text()) return;
  // Kept as an index, because emplace_back may reallocate nodes; link_last works by index only.
  const NodeId parent = *current;
  // Made in place: a node is large, and documents have about as many texts as elements.
  FoNode& node = nodes.emplace_back();
  node.kind.tag = FoNodeKind::Text;
  node.kind.fields.emplace<TextFields>(std::string(text));
  link_last(nodes, parent, nodes.size() - 1);
}

void TreeBuilder::finish_foreign_object() {
  const std::optional<NodeId> target = foreign_target;
  // The capture state is cleared before the target check, so an absent or invalid target still
  // ends the capture.
  foreign_target.reset();
  std::string markup = std::move(foreign_buffer);
  // A moved-from string is valid but unspecified; clear() leaves the buffer empty for the next
  // capture.
  foreign_buffer.clear();
  if (!target || *target >= nodes.size()) return;
  if (auto* f = nodes[*target].kind.get<ForeignObjectFields>()) f->foreign_xml = std::move(markup);
}

}  // namespace tolvar::model
