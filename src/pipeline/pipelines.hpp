// The conversions behind the Python methods. They know nothing of Python: each takes the
// document's UTF-8 text, builds every stage anew and returns a value or the first error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/error.hpp"

namespace tolvar::layout {
struct AreaTree;
}

namespace tolvar::pipeline {

using model::Result;

inline constexpr std::string_view kVersionText = "tolvar-python 0.1.0";

// Reads the document into a tree and returns the number of its nodes (elements and text).
Result<std::uint64_t> count_fo_nodes(std::string_view fo);

// Reads, lays out and writes the document as plain text: the pages in order, each after the
// first behind a form feed and a "--- Page N ---" header, the end trimmed to one line feed.
Result<std::string> convert_fo_to_text(std::string_view fo);

// Reads, lays out, renders and serialises the document as the bytes of a PDF file.
Result<std::string> convert_fo_to_pdf(std::string_view fo);

// The joining step of convert_fo_to_text on its own, for an area tree already laid out.
// `size_hint` is a guess of the text's length, reserved up front (0: none).
std::string join_text_pages(const layout::AreaTree& areas, std::size_t size_hint = 0);

}  // namespace tolvar::pipeline
