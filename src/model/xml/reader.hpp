// XSL-FO text to a formatting-object tree.
#pragma once

#include <cstddef>
#include <string_view>

#include "model/error.hpp"
#include "model/tree/fo_tree.hpp"

namespace tolvar::model {

inline constexpr std::string_view kXslFoNamespace = "http://www.w3.org/1999/XSL/Format";

// Reads a whole document (UTF-8 bytes) into a tree, consuming the builder. Every input error
// comes back as an error value with its location; no partial tree is returned.
Result<FoTree> parse_fo_document(TreeBuilder builder, std::string_view document);

// The line and column of a byte offset, both from 1: lines count line feeds, columns count
// characters from the line's start (a byte order mark at the start is not counted).
SourceLocation location_at(std::string_view document, std::size_t offset);

}  // namespace tolvar::model
