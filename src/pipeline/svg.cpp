#include <algorithm>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/number_text.hpp"
#include "base/unicode.hpp"
#include "layout/context.hpp"
#include "layout/driver.hpp"
#include "model/xml/reader.hpp"
#include "pipeline/pipelines.hpp"
#include "render/image_info.hpp"
#include "render/svg/page_writer.hpp"

namespace tolvar::pipeline {
namespace {

using layout::AreaId;
using layout::AreaKind;
using layout::AreaTree;

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
constexpr std::string_view kSvgOpen =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")";

void put_points(std::string& out, std::int64_t millipoints) {
  base::append_millipoints_shortest(out, millipoints);
}

// `<svg ... width="W" height="H" viewBox="0 0 W H">`
void put_svg_open(std::string& out, std::int64_t width, std::int64_t height) {
  out += kSvgOpen;
  out += " width=\"";
  put_points(out, width);
  out += "\" height=\"";
  put_points(out, height);
  out += "\" viewBox=\"0 0 ";
  put_points(out, width);
  out += ' ';
  put_points(out, height);
  out += "\">";
}

// Every image area of the arena that holds bytes, on a page or not, inspected and encoded once
// before any page is drawn; the first image that cannot be inspected ends the conversion.
Result<render::svg::ImageUris> image_uris(const AreaTree& areas) {
  render::svg::ImageUris uris;
  for (AreaId id = 0; id < areas.areas.size(); ++id) {
    const layout::Area& a = areas.areas[id];
    if (a.kind != AreaKind::Image) continue;
    const std::vector<std::uint8_t>* bytes = a.content.as_image();
    if (!bytes) continue;
    auto info = render::ImageInfo::from_bytes(*bytes);
    if (!info) return model::fail(std::move(info.error()));
    const std::string_view media =
        info->format == render::ImageFormat::Jpeg ? "image/jpeg" : "image/png";
    std::string uri;
    uri.reserve(19 + media.size() + base::base64_encoded_size(bytes->size()));
    uri += "data:";
    uri += media;
    uri += ";base64,";
    base::append_base64(uri, *bytes);
    uris.insert_or_assign(id, std::move(uri));
  }
  return uris;
}

// Calls f for each line of s, split at line feeds, without the carriage return that ends a
// line; a final line feed makes no empty last line.
template <class F>
void for_each_line(std::string_view s, F&& f) {
  while (!s.empty()) {
    const std::size_t nl = s.find('\n');
    std::string_view line = s.substr(0, nl);
    s = nl == std::string_view::npos ? std::string_view{} : s.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
  }
}

struct PageText {
  std::string text;
  std::int64_t width, height;
};

// Several pages in one document: each page's elements in a group of its own, moved down by the
// height of the pages above it, inside an outer element as wide as the widest page and as high
// as all of them.
std::string assemble_pages(const std::vector<PageText>& pages) {
  std::int64_t width = pages.front().width, height = 0;
  std::size_t bytes = 256;
  for (const PageText& p : pages) {
    width = std::max(width, p.width);
    height += p.height;
    bytes += p.text.size() + p.text.size() / 8 + 64;
  }
  std::string out;
  out.reserve(bytes);
  out += kDeclaration;
  out += '\n';
  put_svg_open(out, width, height);
  out += '\n';
  std::int64_t above = 0;
  std::uint64_t k = 0;
  std::string body;
  for (const PageText& p : pages) {
    out += "  <g id=\"page-";
    base::append_uint(out, ++k);
    out += "\" transform=\"translate(0,";
    put_points(out, above);
    out += ")\">\n";
    // The page's lines without its own opening and closing lines, joined, then each written
    // indented on a line of its own.
    std::vector<std::string_view> lines;
    for_each_line(p.text, [&](std::string_view l) { lines.push_back(l); });
    std::size_t first = 0, last = lines.size();
    if (first < last && base::trim_ws(lines[first]).starts_with("<svg")) ++first;
    if (first < last && base::trim_ws(lines[last - 1]) == "</svg>") --last;
    body.clear();
    for (std::size_t i = first; i < last; ++i) {
      if (i > first) body += '\n';
      body += lines[i];
    }
    for_each_line(body, [&](std::string_view l) {
      out += "    ";
      out += l;
      out += '\n';
    });
    out += "  </g>\n";
    above += p.height;
  }
  out += "</svg>\n";
  return out;
}

}  // namespace

Result<std::string> write_svg_document(const AreaTree& areas, std::size_t size_hint) {
  auto uris = image_uris(areas);
  if (!uris) return model::fail(std::move(uris.error()));
  const std::vector<AreaId>& pages = areas.page_ids();
  if (pages.empty()) {
    std::string out(kDeclaration);
    out += R"(<svg xmlns="http://www.w3.org/2000/svg"/>)";
    return out;
  }
  if (pages.size() == 1) {
    // The one page's text is the document after the declaration: written in place.
    const layout::Area& page = areas.areas[pages[0]];
    std::string start;
    start.reserve(size_hint);
    start += kDeclaration;
    start += '\n';
    put_svg_open(start, page.width, page.height);
    start += '\n';
    render::svg::ElementList elements(std::move(start));
    render::svg::render_svg_page(areas, pages[0], elements, *uris);
    std::string out = std::move(elements).take_text();
    out += "</svg>";
    return out;
  }
  std::vector<PageText> texts;
  texts.reserve(pages.size());
  for (const AreaId id : pages) {
    const layout::Area& page = areas.areas[id];
    std::string start;
    put_svg_open(start, page.width, page.height);
    start += '\n';
    render::svg::ElementList elements(std::move(start));
    render::svg::render_svg_page(areas, id, elements, *uris);
    std::string text = std::move(elements).take_text();
    text += "</svg>";
    texts.push_back({std::move(text), page.width, page.height});
  }
  return assemble_pages(texts);
}

Result<std::string> convert_fo_to_svg(std::string_view fo) {
  // As for text: the formatting-object tree goes as soon as the layout is done.
  auto areas = [&]() -> Result<AreaTree> {
    auto tree = model::parse_fo_document(model::TreeBuilder{}, fo);
    if (!tree) return model::fail(std::move(tree.error()));
    return layout::layout(layout::LayoutContext::make(), *tree);
  }();
  if (!areas) return model::fail(std::move(areas.error()));
  // The SVG of a document is about as long as the document itself: reserved up front, so that
  // megabytes of output are not copied again and again as the text grows.
  return write_svg_document(*areas, fo.size() + fo.size() / 2);
}

}  // namespace tolvar::pipeline
