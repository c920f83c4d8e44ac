// The formatting-object tree: an arena of nodes linked by index, the id registry, and the
// builder state that the XML reader fills.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/error.hpp"
#include "model/tree/fo_node_kind.hpp"

namespace tolvar::model {

// Index of a node in the arena.
using NodeId = std::uint64_t;

// "Node(7)".
std::string node_id_text(NodeId id);

struct FoNode {
  std::optional<NodeId> parent;
  std::optional<NodeId> first_child;
  std::optional<NodeId> next_sibling;
  // The last child appended through FoTree::append_child or TreeBuilder::add_text, so that
  // appending costs O(1). Children are still read through first_child and next_sibling.
  std::optional<NodeId> last_child;
  std::optional<std::string> id;  // the element's attribute named exactly "id"
  FoNodeKind kind;
};

// Element ids to the nodes that carry them. An open-addressing table: documents register an id
// on many of their elements, and a node-based map spends most of the reading time allocating.
// Looked up only, never iterated, so nothing depends on its order.
class IdRegistry {
 public:
  // The node registered for `id`, or null.
  const NodeId* find(std::string_view id) const;
  bool contains(std::string_view id) const { return find(id) != nullptr; }
  // The node registered for `id`; std::out_of_range when there is none.
  NodeId at(std::string_view id) const;
  // Registers `id` for `node` unless it is taken; returns the registered node and whether the
  // new one was inserted. `id` is moved from only when it is inserted.
  std::pair<NodeId, bool> insert(std::string&& id, NodeId node);
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  static constexpr std::size_t kEmpty = SIZE_MAX;
  struct Slot {
    std::size_t hash = 0;
    std::size_t entry = kEmpty;  // index into entries_
  };
  std::size_t probe(std::string_view id, std::size_t hash) const;
  void grow();
  // Slots hold only hashes and indices, so probing stays within a compact array; the ids are
  // kept in insertion order beside it.
  std::vector<Slot> slots_;  // size 0 or a power of two, at most 3/4 full
  std::vector<std::pair<std::string, NodeId>> entries_;
};

struct FoTree {
  std::vector<FoNode> nodes;  // in the order of their start tags (text nodes where their run ends)
  std::optional<std::string> language;
  IdRegistry ids;

  // Appends the node to the arena, links unchanged; returns its index.
  static NodeId add_node(std::vector<FoNode>& nodes, FoNode node);

  // Links `child` as the last child of `parent`. Fails with "Child node {} does not exist" or
  // "Parent node {} does not exist" (the child is checked first); the caller makes the message
  // a Generic error.
  static std::expected<void, std::string> append_child(std::vector<FoNode>& nodes, NodeId parent,
                                                       NodeId child);

  // Records `id` for `node`; fails with Generic "Duplicate ID '{}': already used by node {}
  // (attempted reuse at node {})" and leaves the registry unchanged if the id is taken.
  static Result<void> register_id(IdRegistry& ids, std::string id, NodeId node);

  // The node's children in document order; empty for a node outside the arena.
  static std::vector<NodeId> children(const std::vector<FoNode>& nodes, NodeId node);
  std::vector<NodeId> children(NodeId node) const { return children(nodes, node); }

  // Calls f(NodeId) for each child of `node` in document order, without allocating.
  template <class F>
  void for_each_child(NodeId node, F&& f) const {
    if (node >= nodes.size()) return;
    std::size_t steps = 0;  // a chain longer than the arena has a cycle: stop
    for (auto c = nodes[node].first_child; c && *c < nodes.size() && steps++ < nodes.size();
         c = nodes[*c].next_sibling)
      f(*c);
  }

  const FoNode* node(NodeId id) const { return id < nodes.size() ? &nodes[id] : nullptr; }
};

// The reader's working state. Each document starts from an empty builder.
struct TreeBuilder {
  std::optional<NodeId> current;         // the node that receives new children
  std::optional<NodeId> foreign_target;  // the instream-foreign-object being captured
  std::vector<FoNode> nodes;
  std::optional<std::string> language;
  IdRegistry ids;
  std::string foreign_buffer;
  std::uint64_t foreign_depth = 0;  // foreign elements open inside the capture

  // Adds a text node under the current node when that node takes text; otherwise drops it
  // (without copying the text).
  void add_text(std::string_view text);

  // Ends the capture: the captured markup moves into the target's foreign_xml when the target
  // is an instream-foreign-object, and is dropped otherwise.
  void finish_foreign_object();
};

}  // namespace tolvar::model
