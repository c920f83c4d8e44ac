/*
 * Builds the formatting-object tree from the UTF-8 text and returns how many nodes it holds, or
 * the parse error.
 */
#include "model/xml/reader.hpp"
#include "python/pipeline/pipelines.hpp"

namespace tolvar::python {

Result<std::uint64_t> count_fo_nodes(std::string_view fo) {
  auto tree = model::parse_fo_document(model::TreeBuilder{}, fo);
  if (!tree) return model::fail(std::move(tree.error()));
  return static_cast<std::uint64_t>(tree->nodes.size());
}

}  // namespace tolvar::python
