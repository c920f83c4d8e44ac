// SVG form of a page: clip groups, backgrounds, border rectangles, rule lines, text and images,
// each at its area's absolute position in points. Never fails and never reads a file: images
// arrive as data URIs, looked up by area number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/xml_text.hpp"
#include "layout/area_tree.hpp"

namespace tolvar::render::svg {

// Text content and attribute values go through the XML escaping of base.
using base::escape_xml;

// Data URIs of the image areas, by area number.
using ImageUris = std::unordered_map<layout::AreaId, std::string>;

// The elements of one page in drawing order. They are kept in one text, after whatever the list
// was started with, each as a line of the page's SVG text: two blanks, the element, a line feed.
// The page text is then that text and its closing tag, made without a copy per element.
class ElementList {
 public:
  explicit ElementList(std::string start = {}) : text_(std::move(start)) {}

  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  // Element `i` (< size()) without its blanks and line feed.
  std::string_view operator[](std::size_t i) const;

  void push_back(std::string_view element) {
    begin_element() += element;
    end_element();
  }
  // An element written piece by piece: append it to the text that begin_element returns, then
  // call end_element.
  std::string& begin_element() {
    text_ += "  ";
    starts_.push_back(text_.size());
    return text_;
  }
  void end_element() { text_ += '\n'; }

  // The start text and every element line.
  const std::string& text() const { return text_; }
  std::string take_text() && { return std::move(text_); }
  void reserve(std::size_t bytes) { text_.reserve(bytes); }

 private:
  std::string text_;
  std::vector<std::size_t> starts_;  // where each element begins in text_
};

// Appends the elements of every child of area `area`, and of their descendants, to `elements`.
// `offset_x` and `offset_y` are the absolute position (millipoints, page coordinates, y downwards)
// of `area`'s own origin. An `area` outside the arena, or without children, appends nothing.
void render_svg_children(const layout::AreaTree& tree, layout::AreaId area,
                         ElementList& elements, std::int32_t offset_x, std::int32_t offset_y,
                         const ImageUris& image_uris);

// A whole page: the page area's background over the page's rectangle, then its children with
// offsets 0 and 0 (the page area's own x and y are not added).
void render_svg_page(const layout::AreaTree& tree, layout::AreaId page, ElementList& elements,
                     const ImageUris& image_uris);

// Up to four filled rectangles inside the box (x, y, w, h in absolute millipoints), one per side
// in the order top, right, bottom, left, for each side wider than 0 whose style is neither None
// nor Hidden.
void svg_border_rects(ElementList& elements, std::int32_t x, std::int32_t y, std::int32_t w,
                      std::int32_t h, const std::array<std::int32_t, 4>& widths,
                      const std::array<model::Color, 4>& colors,
                      const std::array<layout::BorderStyle, 4>& styles,
                      std::optional<double> opacity);

}  // namespace tolvar::render::svg
