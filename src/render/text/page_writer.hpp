#pragma once

// Plain-text form of a page: the text runs in tree order, a line break after each block, a
// rule of dashes under the page header and above the page footer, and short markers for
// images and footnotes. Positions, sizes, fonts and colours play no part.

#include <string>

#include "layout/area_tree.hpp"

namespace tolvar::render::text {

// Appends the text of area `area` and of everything below it to `out`. An id outside the
// arena appends nothing. Never fails; `out` is only appended to, except that a header or
// footer replaces what it just wrote by its trimmed form.
void write_text_area(const layout::AreaTree& tree, layout::AreaId area, std::string& out);

// `write_text_area` for each child of `area`, in order.
void write_text_children(const layout::AreaTree& tree, layout::AreaId area, std::string& out);

}  // namespace tolvar::render::text
