#include "render/svg/page_writer.hpp"

#include <cfloat>
#include <cmath>

#include "base/int_math.hpp"
#include "base/number_text.hpp"
#include "base/xml_text.hpp"

namespace tolvar::render::svg {

std::string_view ElementList::operator[](std::size_t i) const {
  // Each element is followed by its line feed and, unless it is the last, the next one's blanks.
  const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 3 : text_.size() - 1;
  return std::string_view(text_).substr(starts_[i], end - starts_[i]);
}

namespace {

using base::wadd;
using base::wsub;
using layout::Area;
using layout::AreaId;
using layout::AreaKind;
using layout::AreaTraits;
using layout::AreaTree;
using layout::BorderStyle;
using model::Color;

constexpr Color kBlack = Color::black();

void put_points(std::string& out, std::int32_t millipoints) { base::append_millipoints_shortest(out, millipoints); }

// ` name="value"` with a length in points.
void put_attr(std::string& out, std::string_view name_eq_quote, std::int32_t millipoints) {
  out += name_eq_quote;
  put_points(out, millipoints);
  out += '"';
}

void put_color(std::string& out, Color c) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char text[7] = {'#',
                        kHex[c.r >> 4], kHex[c.r & 15],
                        kHex[c.g >> 4], kHex[c.g & 15],
                        kHex[c.b >> 4], kHex[c.b & 15]};
  out.append(text, 7);
}

// x="" y="" width="" height="" (after the element's name and a blank).
void put_rect_attrs(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w,
                    std::int32_t h) {
  put_attr(out, "x=\"", x);
  put_attr(out, " y=\"", y);
  put_attr(out, " width=\"", w);
  put_attr(out, " height=\"", h);
}

// ` opacity="{}"` when the area is not opaque. NaN compares false, so it is never written.
void put_opacity(std::string& out, std::optional<double> opacity) {
  if (!opacity || !(std::fabs(*opacity - 1.0) > DBL_EPSILON)) return;
  out += " opacity=\"";
  // Only hand-made traits can be infinite; that is written as 0, a number SVG can read.
  out += std::isfinite(*opacity) ? base::fmt_plain(*opacity) : std::string("0");
  out += '"';
}

void put_background(ElementList& elements, const AreaTraits& t, std::int32_t x, std::int32_t y,
                    std::int32_t w, std::int32_t h) {
  if (!t.background_color) return;
  std::string& out = elements.begin_element();
  out += "<rect ";
  put_rect_attrs(out, x, y, w, h);
  out += " fill=\"";
  put_color(out, *t.background_color);
  out += '"';
  put_opacity(out, t.opacity);
  if (t.border_radius && (*t.border_radius)[0] > 0) put_attr(out, " rx=\"", (*t.border_radius)[0]);
  out += " />";
  elements.end_element();
}

void put_rule(ElementList& elements, const AreaTraits& t, std::int32_t x, std::int32_t y,
              std::int32_t w, std::int32_t h) {
  const std::int32_t thick = t.rule_thickness.value_or(500);
  const std::int32_t ym = wadd(wadd(y, thick / 2), wsub(h, thick) / 2);
  std::string& out = elements.begin_element();
  put_attr(out, "<line x1=\"", x);
  put_attr(out, " y1=\"", ym);
  put_attr(out, " x2=\"", wadd(x, w));
  put_attr(out, " y2=\"", ym);
  out += " stroke=\"";
  put_color(out, t.color.value_or(kBlack));
  put_attr(out, "\" stroke-width=\"", thick);
  if (t.rule_style == "dashed") out += " stroke-dasharray=\"5,5\"";
  else if (t.rule_style == "dotted") out += " stroke-dasharray=\"2,2\"";
  out += " />";
  elements.end_element();
}

void put_text(ElementList& elements, const AreaTraits& t, std::int32_t x, std::int32_t y,
              const std::string& content) {
  const std::int32_t size = t.font_size.value_or(12000);
  std::string& out = elements.begin_element();
  put_attr(out, "<text x=\"", x);
  put_attr(out, " y=\"", wadd(y, size));  // the baseline one font size below the top
  put_attr(out, " font-size=\"", size);
  out += " fill=\"";
  put_color(out, t.color.value_or(kBlack));
  out += '"';
  if (t.font_family && !t.font_family->empty()) {
    out += " font-family=\"";
    base::append_xml_escaped(out, *t.font_family);
    out += '"';
  }
  if (t.font_weight && *t.font_weight != 400) {
    out += " font-weight=\"";
    base::append_uint(out, *t.font_weight);
    out += '"';
  }
  if (t.font_style == 1 || t.font_style == 2) out += " font-style=\"italic\"";
  if (const auto& d = t.text_decoration; d && (d->underline || d->overline || d->line_through)) {
    out += " text-decoration=\"";
    bool first = true;
    for (const auto& [on, word] : {std::pair{d->underline, "underline"},
                                   std::pair{d->overline, "overline"},
                                   std::pair{d->line_through, "line-through"}}) {
      if (!on) continue;
      if (!first) out += ' ';
      out += word;
      first = false;
    }
    out += '"';
  }
  out += '>';
  base::append_xml_escaped(out, content);
  out += "</text>";
  elements.end_element();
}

void put_image(ElementList& elements, std::int32_t x, std::int32_t y, std::int32_t w,
               std::int32_t h, const std::string& uri) {
  std::string& out = elements.begin_element();
  out += "<image ";
  put_rect_attrs(out, x, y, w, h);
  out += " href=\"";
  out += uri;  // Base64 and the fixed prefix: nothing to escape
  out += "\" />";
  elements.end_element();
}

// The children of an area whose elements are being written, and whether the area opened a
// clip group that closes after them.
struct Frame {
  std::optional<AreaId> next;
  std::int32_t x, y;  // the area's absolute origin
  bool clipped;
};

// Walks with an explicit stack, so a deep area tree cannot exhaust the call stack.
class Writer {
 public:
  Writer(const AreaTree& tree, ElementList& elements, const ImageUris& uris)
      : tree_(tree), out_(elements), uris_(uris), budget_(tree.areas.size()) {}

  void write_children(AreaId id, std::int32_t x, std::int32_t y) {
    if (id >= tree_.areas.size()) return;
    stack_.push_back({tree_.areas[id].first_child, x, y, false});
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      // Each area of a tree is reached at most once; more visits than areas means the links
      // form a cycle, which must not make the writer run forever.
      if (top.next && budget_ > 0) {
        const AreaId child = *top.next;
        // A link outside the arena ends the list; the id itself writes nothing.
        if (child >= tree_.areas.size()) {
          top.next.reset();
          continue;
        }
        top.next = tree_.areas[child].next_sibling;
        --budget_;
        write_area(child, top.x, top.y);  // may push: `top` is not used after this
        continue;
      }
      if (top.clipped) out_.push_back("</g>");
      stack_.pop_back();
    }
  }

 private:
  void write_area(AreaId id, std::int32_t ox, std::int32_t oy) {
    const Area& k = tree_.areas[id];
    const AreaTraits& t = k.traits;
    const std::int32_t x = wadd(ox, k.x), y = wadd(oy, k.y), w = k.width, h = k.height;

    const bool clipped =
        t.overflow == layout::kOverflowHidden || t.overflow == layout::kOverflowScroll;
    if (clipped) open_clip(id, x, y, w, h);
    put_background(out_, t, x, y, w, h);
    if (t.border_width && t.border_color && t.border_style)
      svg_border_rects(out_, x, y, w, h, *t.border_width, *t.border_color, *t.border_style,
                       t.opacity);

    bool children = false;
    switch (k.kind) {
      case AreaKind::Leader:
        if (!t.leader_pattern) children = true;
        else if (*t.leader_pattern == "rule") put_rule(out_, t, x, y, w, h);
        break;
      case AreaKind::Text:
        if (!t.leader_pattern || *t.leader_pattern == "dots") {
          // A dot leader's row of dots is drawn as the text it is.
          if (const std::string* s = k.content.as_text()) put_text(out_, t, x, y, *s);
        } else if (*t.leader_pattern == "rule") {
          put_rule(out_, t, x, y, w, h);
        }
        break;
      case AreaKind::Image:
        if (const auto it = uris_.find(id); it != uris_.end())
          put_image(out_, x, y, w, h, it->second);
        children = true;
        break;
      default:
        children = true;
        break;
    }
    if (children && k.first_child) {
      stack_.push_back({k.first_child, x, y, clipped});
    } else if (clipped) {
      out_.push_back("</g>");
    }
  }

  // The clip id carries the area's number, so that no two clip paths of a document share one.
  void open_clip(AreaId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    std::string& out = out_.begin_element();
    std::string name = "clip-";
    put_points(name, x);
    name += '-';
    put_points(name, y);
    name += '-';
    base::append_uint(name, id);
    out += "<g clip-path=\"url(#";
    out += name;
    out += ")\"><defs><clipPath id=\"";
    out += name;
    out += "\"><rect ";
    put_rect_attrs(out, x, y, w, h);
    out += "/></clipPath></defs>";
    out_.end_element();
  }

  const AreaTree& tree_;
  ElementList& out_;
  const ImageUris& uris_;
  std::size_t budget_;
  std::vector<Frame> stack_;
};

}  // namespace

void render_svg_children(const AreaTree& tree, AreaId area, ElementList& elements,
                         std::int32_t offset_x, std::int32_t offset_y, const ImageUris& image_uris) {
  Writer(tree, elements, image_uris).write_children(area, offset_x, offset_y);
}

void render_svg_page(const AreaTree& tree, AreaId page, ElementList& elements,
                     const ImageUris& image_uris) {
  if (page >= tree.areas.size()) return;
  const Area& p = tree.areas[page];
  put_background(elements, p.traits, 0, 0, p.width, p.height);
  render_svg_children(tree, page, elements, 0, 0, image_uris);
}

void svg_border_rects(ElementList& elements, std::int32_t x, std::int32_t y, std::int32_t w,
                      std::int32_t h, const std::array<std::int32_t, 4>& widths,
                      const std::array<Color, 4>& colors, const std::array<BorderStyle, 4>& styles,
                      std::optional<double> opacity) {
  for (int side = 0; side < 4; ++side) {
    const std::int32_t t = widths[side];
    if (t <= 0 || styles[side] == BorderStyle::None || styles[side] == BorderStyle::Hidden)
      continue;
    std::int32_t rx = x, ry = y, rw = w, rh = h;
    switch (side) {
      case 0: rh = t; break;                          // top
      case 1: rx = wsub(wadd(x, w), t); rw = t; break;  // right
      case 2: ry = wsub(wadd(y, h), t); rh = t; break;  // bottom
      default: rw = t; break;                         // left
    }
    std::string& out = elements.begin_element();
    out += "<rect ";
    put_rect_attrs(out, rx, ry, rw, rh);
    out += " fill=\"";
    put_color(out, colors[side]);
    out += "\" stroke=\"none\"";
    put_opacity(out, opacity);
    out += " />";
    elements.end_element();
  }
}

}  // namespace tolvar::render::svg
