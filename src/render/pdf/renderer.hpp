// The PDF renderer: turns an area tree into a PdfDocument. Every resource a page can name (image
// XObjects, opacity graphics states, embedded fonts) is prepared from the whole arena first; then
// each page area's tree is drawn into its content stream, in PDF user space (points, y upwards,
// origin at the page's bottom-left corner).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "layout/area_tree.hpp"
#include "model/error.hpp"
#include "render/pdf/document.hpp"

namespace tolvar::render::pdf {

// Lower-cased font family -> index into PdfDocument::fonts.
using FontMap = std::unordered_map<std::string, std::size_t>;

struct PdfRenderer {
  // Lower-cased font-family name -> path of a TrueType file. Empty as the pipeline builds it, and
  // then every run is written in the standard font.
  std::unordered_map<std::string, std::string> font_paths;
  // Held, not used by the render: every page takes its size from its page area.
  std::int32_t default_page_width = 595276;
  std::int32_t default_page_height = 841890;

  model::Result<PdfDocument> render(const layout::AreaTree& tree) const;
};

// Embedded fonts, called by `render` only when `font_paths` is not empty. The first loads every
// mapped font that the arena's areas name into `doc.fonts` (with an empty set in
// `doc.used_chars` each) and returns the map the pages look families up in; a font that cannot
// be loaded is left out. The second runs once the pages are written, with the characters each
// font draws gathered in `doc.used_chars`.
FontMap load_embedded_fonts(const PdfRenderer& renderer, const layout::AreaTree& tree,
                            PdfDocument& doc);
void finish_embedded_fonts(const PdfRenderer& renderer, PdfDocument& doc);

}  // namespace tolvar::render::pdf
