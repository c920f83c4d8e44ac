#include <string>

#include "base/number_text.hpp"
#include "base/unicode.hpp"
#include "layout/context.hpp"
#include "layout/driver.hpp"
#include "model/xml/reader.hpp"
#include "pipeline/pipelines.hpp"
#include "render/text/page_writer.hpp"

namespace tolvar::pipeline {

std::string join_text_pages(const layout::AreaTree& areas, std::size_t size_hint) {
  std::string out;
  out.reserve(size_hint);
  std::uint64_t page_number = 0;
  for (const layout::AreaId id : areas.page_ids()) {
    if (++page_number > 1) {
      out += "\f--- Page ";
      base::append_uint(out, page_number);
      out += " ---\n\n";
    }
    render::text::write_text_area(areas, id, out);
  }
  // Only the end is trimmed: leading white space of the first page is the document's own.
  out.resize(base::trim_ws_end(out).size());
  if (!out.empty()) out += '\n';
  return out;
}

Result<std::string> convert_fo_to_text(std::string_view fo) {
  // The area tree owns copies of all it shows, so the formatting-object tree is dropped as soon
  // as the layout is done: the peak memory is lower and the text is written into memory it frees.
  auto areas = [&]() -> Result<layout::AreaTree> {
    auto tree = model::parse_fo_document(model::TreeBuilder{}, fo);
    if (!tree) return model::fail(std::move(tree.error()));
    return layout::layout(layout::LayoutContext::make(), *tree);
  }();
  if (!areas) return model::fail(std::move(areas.error()));
  // Growing a text of megabytes by doubling copies it and maps fresh memory each time, so room
  // is reserved up front: half the document's length, as a document is mostly markup (a third of
  // it is text in the benchmark). Room never written costs nothing, a buffer that large being
  // mapped lazily; a longer text still grows from there.
  return join_text_pages(*areas, fo.size() / 2);
}

}  // namespace tolvar::pipeline
