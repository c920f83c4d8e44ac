// The conversions behind the Python methods. They know nothing of Python: each takes the
// document's UTF-8 text, builds every stage anew and returns a value or the first error.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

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

// Reads, lays out and writes the document as one SVG document: every image area turned into a
// data URI first (an image that is neither PNG nor JPEG ends the conversion), then each page,
// several pages stacked one below the other in one outer element.
Result<std::string> convert_fo_to_svg(std::string_view fo);

// The writing steps of convert_fo_to_svg on their own, for an area tree already laid out.
// `size_hint` is a guess of the document's length, reserved up front (0: none).
Result<std::string> write_svg_document(const layout::AreaTree& areas, std::size_t size_hint = 0);

// What convert_file writes, chosen by the output path's extension: the text after the last "."
// of its final name ("svg" or "txt" exactly, anything else or none gives PDF).
enum class OutputFormat : std::uint8_t { Pdf, Svg, Text };
OutputFormat output_format(std::string_view output_path);

// A file that could not be read or written, with the whole message:
// "Failed to read {path}: {reason}" or "Failed to write {path}: {reason}".
struct FileError {
  std::string message;
};
// convert_file fails with the conversion's own error or with a file error.
using FileConversionError = std::variant<model::TolvarError, FileError>;

// The whole file at `path`, which must be UTF-8.
std::expected<std::string, FileError> read_text_file(std::string_view path);
// Creates or truncates the file at `path` and writes all of `bytes` into it.
std::expected<void, FileError> write_file(std::string_view path, std::string_view bytes);

// Converts the file at `input_path` into the format that `output_path` names and writes it
// there. The output file is created or truncated only once the conversion has succeeded.
std::expected<void, FileConversionError> convert_file(std::string_view input_path,
                                                      std::string_view output_path);

}  // namespace tolvar::pipeline
