// The conversions behind the Python methods. They know nothing of Python: each takes the
// document's UTF-8 text, builds every stage anew and returns a value or the first error.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/error.hpp"

namespace tolvar::python {

using model::Result;

inline constexpr std::string_view kVersionText = "tolvar-python 0.1.0";

// Reads the document into a tree and returns the number of its nodes (elements and text).
Result<std::uint64_t> count_fo_nodes(std::string_view fo);

}  // namespace tolvar::python
