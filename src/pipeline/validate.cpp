/*
 * Parses the formatting-object text into a tree and returns its node count, or the parser's first
 * error.
 */
#include "model/xml/reader.hpp"
#include "pipeline/pipelines.hpp"

namespace tolvar::pipeline {

Result<std::uint64_t> count_fo_nodes(std::string_view fo) {
  auto tree = model::parse_fo_document(model::TreeBuilder{}, fo);
  if (!tree) return model::fail(std::move(tree.error()));
  return static_cast<std::uint64_t>(tree->nodes.size());
}

}  // namespace tolvar::pipeline
