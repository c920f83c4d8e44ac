#include <string>

#include "layout/context.hpp"
#include "layout/driver.hpp"
#include "model/xml/reader.hpp"
#include "pipeline/pipelines.hpp"
#include "render/pdf/renderer.hpp"

namespace tolvar::pipeline {

Result<std::string> convert_fo_to_pdf(std::string_view fo) {
  // Each stage's input is dropped as soon as the next stage's result stands (the tree after the
  // layout, the area tree after rendering), so that no two large intermediate values are held
  // beyond need; nothing of them shows in the output.
  auto doc = [&]() -> Result<render::pdf::PdfDocument> {
    auto areas = [&]() -> Result<layout::AreaTree> {
      auto tree = model::parse_fo_document(model::TreeBuilder{}, fo);
      if (!tree) return model::fail(std::move(tree.error()));
      return layout::layout(layout::LayoutContext::make(), *tree);
    }();
    if (!areas) return model::fail(std::move(areas.error()));
    // No font files: every font family falls back to the standard font.
    render::pdf::PdfRenderer renderer;
    renderer.default_page_width = 595276;
    renderer.default_page_height = 841890;
    return renderer.render(*areas);
  }();
  if (!doc) return model::fail(std::move(doc.error()));
  return doc->to_bytes();
}

}  // namespace tolvar::pipeline
