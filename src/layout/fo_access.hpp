// How the layout reads formatting-object nodes: kinds, property lists, structural attributes,
// and the wrapping arithmetic that millipoint sums use.
#pragma once

#include <string>
#include <string_view>

#include "base/int_math.hpp"
#include "layout/value_access.hpp"
#include "model/tree/fo_tree.hpp"

namespace tolvar::layout {

using base::wadd;
using base::wmul;
using base::wsub;

using K = model::FoNodeKind;

// The kind tag that the layout switches on to decide what a node becomes.
inline K::Tag kind(const model::FoNode& n) { return n.kind.tag; }

// Null when the node carries no property list. Otherwise the pointer refers into the node and
// lives only as long as the node does.
inline const model::PropertyList* properties(const model::FoNode& n) {
  return n.kind.properties ? &*n.kind.properties : nullptr;
}

// Each field accessor here gives null when the node's kind holds no field set of that type, so any
// node can be asked without first checking its kind.
inline const std::string* master_name(const model::FoNode& n) {
  const auto* f = n.kind.get<model::MasterNameFields>();
  return f ? &f->master_name : nullptr;
}
inline const std::string* master_reference(const model::FoNode& n) {
  const auto* f = n.kind.get<model::PageSequenceFields>();
  return f ? &f->master_reference : nullptr;
}
inline const std::string* flow_name(const model::FoNode& n) {
  const auto* f = n.kind.get<model::FlowNameFields>();
  return f ? &f->flow_name : nullptr;
}
// Null also when the link fields exist but this destination is absent. A link may carry either
// destination, both, or neither.
inline const std::string* internal_destination(const model::FoNode& n) {
  const auto* f = n.kind.get<model::LinkFields>();
  return f && f->internal_destination ? &*f->internal_destination : nullptr;
}
inline const std::string* external_destination(const model::FoNode& n) {
  const auto* f = n.kind.get<model::LinkFields>();
  return f && f->external_destination ? &*f->external_destination : nullptr;
}
inline const std::string* ref_id(const model::FoNode& n) {
  const auto* f = n.kind.get<model::RefIdFields>();
  return f ? &f->ref_id : nullptr;
}
// An empty view for a node that holds no text. The view borrows the node's string and must not
// outlive it.
inline std::string_view text_of(const model::FoNode& n) {
  const std::string* t = n.kind.text();
  return t ? std::string_view(*t) : std::string_view();
}

}  // namespace tolvar::layout
