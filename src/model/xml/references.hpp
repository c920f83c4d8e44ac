// Entity and character references in text runs.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/error.hpp"

namespace tolvar::model {

// Entity name to replacement text. A document only ever has the five predefined entities: a
// document type declaration adds nothing.
using EntityTable = std::map<std::string, std::string, std::less<>>;

EntityTable predefined_entities();

// Decodes `text` into `out` (appending). On failure returns the message of the first failing
// reference; `out` then holds a partial result. The reader uses this form to decode straight
// into a node's string and to compute the error's location only when there is an error.
std::optional<std::string> append_resolved_references(std::string& out, std::string_view text,
                                                      const EntityTable& entities);

// Replaces the references of one run of text; errors are EntityResolution at `location`.
Result<std::string> resolve_references(std::string_view text, const EntityTable& entities,
                                       SourceLocation location);

}  // namespace tolvar::model
