#include "render/pdf/renderer.hpp"

#include <cmath>
#include <map>

#include "base/int_math.hpp"
#include "base/number_text.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "render/image_info.hpp"
#include "render/pdf/image_xobject.hpp"
#include "render/pdf/operators.hpp"

namespace tolvar::render::pdf {

namespace {

using base::wadd;
using base::wsub;
using layout::Area;
using layout::AreaId;
using layout::AreaKind;
using layout::AreaTraits;
using IndexMap = std::unordered_map<AreaId, std::size_t>;

constexpr double kEpsilon = 0x1p-52;  // the 64-bit float's machine epsilon

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Graphics states: one per distinct opacity other than 1, shared by every area within epsilon
// of it (the first such state, in the order states were made).
class OpacityStates {
 public:
  // The index of the state for an area's opacity, made when none fits; none for an opaque area.
  std::optional<std::size_t> state_for(const std::optional<double>& o, PdfDocument& doc) {
    if (!o || !(std::fabs(*o - 1) > kEpsilon)) return std::nullopt;
    const double v = *o;
    std::optional<std::size_t> found;
    // States lie at least epsilon apart, so few stand within twice epsilon of v. An infinite
    // opacity is within epsilon of nothing, so it matches no state (each gets its own, as a scan
    // would find) and is not searched for.
    for (auto it = std::isfinite(v) ? by_value_.lower_bound(v - 2 * kEpsilon) : by_value_.end();
         it != by_value_.end() && !(it->first > v + 2 * kEpsilon); ++it) {
      const PdfExtGState& s = doc.ext_g_states[it->second];
      if (std::fabs(s.fill_opacity - v) < kEpsilon && std::fabs(s.stroke_opacity - v) < kEpsilon &&
          (!found || it->second < *found))
        found = it->second;
    }
    if (!found) {
      found = doc.ext_g_states.size();
      doc.ext_g_states.push_back(PdfExtGState{v, v});
      by_value_.emplace(v, *found);
    }
    return found;
  }

 private:
  std::multimap<double, std::size_t> by_value_;  // state opacity -> index
};

// Draws the areas of one page into its content stream.
class PageWriter {
 public:
  PageWriter(const layout::AreaTree& tree, const IndexMap& image_map, const IndexMap& gs_map,
             const FontMap& font_map, PdfDocument& doc, PdfPage& page)
      : areas_(tree.areas), id_pages_(tree.id_pages), image_map_(image_map), gs_map_(gs_map),
        font_map_(font_map), doc_(doc), page_(page), out_(page.content), P_(page.height) {}

  // The page area's background (the whole page), then everything on the page.
  void page(AreaId id) {
    const Area& p = areas_[id];
    if (p.traits.background_color) background(id, p.traits, 0, wsub(P_, p.height), p.width, p.height);
    children(id, 0, 0);
  }

  // The children of `area` and, below them, their descendants; (x0, y0) is the absolute top-left
  // corner of `area` (millipoints, y downwards from the page's top).
  void children(AreaId area, std::int32_t x0, std::int32_t y0) {
    // A link out of the arena ends the list.
    for (auto c = areas_[area].first_child; c && *c < areas_.size(); c = areas_[*c].next_sibling)
      child(*c, x0, y0);
  }

 private:
  void child(AreaId id, std::int32_t x0, std::int32_t y0) {
    const Area& k = areas_[id];
    const AreaTraits& t = k.traits;
    const std::int32_t ax = wadd(x0, k.x), at = wadd(y0, k.y), w = k.width, h = k.height;
    const std::int32_t top = wsub(P_, at), bottom = wsub(top, h);

    const bool clip = t.overflow == layout::kOverflowHidden || t.overflow == layout::kOverflowScroll;
    if (clip) push_clip_rect(out_, ax, bottom, w, h);
    if (t.background_color) background(id, t, ax, bottom, w, h);
    if (t.border_width && t.border_style && t.border_color) {
      segment(id, [&] {
        write_borders(out_, ax, bottom, w, h,
                      BorderSides{*t.border_width, *t.border_color, *t.border_style},
                      t.border_radius);
      });
    }
    switch (k.kind) {
      case AreaKind::Leader:
        if (!t.leader_pattern) {
          if (t.link_destination) link(*t.link_destination, ax, bottom, wadd(ax, w), top);
          children(id, ax, at);
        } else if (*t.leader_pattern == "rule") {
          rule(t, ax, at, w, h);
        }
        break;
      case AreaKind::Text:
        if (!t.leader_pattern || *t.leader_pattern == "dots") {
          // A dot leader holds its row of dots as text and is drawn as any run.
          if (const std::string* text = k.content.as_text()) text_run(t, *text, ax, top, w);
        } else if (*t.leader_pattern == "rule") {
          rule(t, ax, at, w, h);
        }
        break;
      case AreaKind::Image:
        if (auto it = image_map_.find(id); it != image_map_.end())
          draw_image(out_, it->second, ax, bottom, w, h);
        children(id, ax, at);
        break;
      default:
        children(id, ax, at);
        break;
    }
    if (clip) pop_clip(out_);
  }

  void background(AreaId id, const AreaTraits& t, std::int32_t x, std::int32_t y, std::int32_t w,
                  std::int32_t h) {
    segment(id, [&] {
      set_fill_color(out_, *t.background_color);
      fill_rect(out_, x, y, w, h, t.border_radius);
    });
  }

  // A background or border drawing, under the area's graphics state when it has one; a drawing
  // that writes nothing leaves nothing, not even the state.
  template <class Draw>
  void segment(AreaId id, Draw&& draw) {
    const std::size_t start = out_.size();
    const auto gs = gs_map_.empty() ? gs_map_.end() : gs_map_.find(id);
    const bool state = gs != gs_map_.end();
    if (state) {
      out_ += "q\n/GS";
      base::append_uint(out_, gs->second);
      out_ += " gs\n";
    }
    const std::size_t body = out_.size();
    draw();
    if (out_.size() == body) out_.resize(start);
    else if (state) out_ += "Q\n";
  }

  void text_run(const AreaTraits& t, const std::string& text, std::int32_t ax, std::int32_t top,
                std::int32_t w) {
    const std::int32_t s = t.font_size.value_or(12000);
    const std::int32_t baseline = wsub(top, s);
    // Spacing is part of the graphics state: it must end with the run.
    const bool spaced = has_text_spacing(t.letter_spacing, t.word_spacing);
    if (spaced) out_ += "q\n";
    set_fill_color(out_, t.color.value_or(Color::black()));
    if (const std::size_t* font = embedded_font(t)) {
      write_cid_text(out_, static_cast<std::uint32_t>(*font + 2), text, ax, baseline, s,
                     t.letter_spacing, t.word_spacing);
      note_drawn_chars(*font, text);
    } else {
      write_base14_text(out_, text, ax, baseline, s, t.letter_spacing, t.word_spacing);
    }
    if (spaced) out_ += "Q\n";
    if (t.link_destination) link(*t.link_destination, ax, baseline, wadd(ax, w), top);
  }

  const std::size_t* embedded_font(const AreaTraits& t) {
    if (font_map_.empty() || !t.font_family) return nullptr;
    auto it = font_map_.find(base::unicode_lower(*t.font_family));
    return it == font_map_.end() ? nullptr : &it->second;
  }

  // The characters a run draws in an embedded font; those beyond U+FFFF show as glyph 0 and
  // are not recorded.
  void note_drawn_chars(std::size_t font, std::string_view text) {
    if (doc_.used_chars.size() <= font) doc_.used_chars.resize(font + 1);
    auto& used = doc_.used_chars[font];
    for (std::size_t i = 0; i < text.size();) {
      const base::Utf8Decoded d = base::decode_utf8(text, i);
      i += d.len;
      if (d.cp <= 0xFFFF) used.insert(d.cp);
    }
  }

  void rule(const AreaTraits& t, std::int32_t ax, std::int32_t at, std::int32_t w,
            std::int32_t h) {
    const std::int32_t thickness = t.rule_thickness.value_or(500);
    set_stroke_color(out_, t.color.value_or(Color::black()));
    set_line_width(out_, thickness);
    if (t.rule_style && *t.rule_style == "dashed") out_ += "[6 3] 0 d\n";
    else if (t.rule_style && *t.rule_style == "dotted") out_ += "[1 2] 0 d\n";
    else out_ += "[] 0 d\n";
    // Centred on m: half the thickness below the area's vertical middle.
    const std::int32_t m =
        wsub(wsub(wsub(P_, at), thickness), base::div_i32(wsub(h, thickness), 2));
    stroke_line(out_, ax, m, wadd(ax, w), m);
  }

  void link(const std::string& target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
            std::int32_t y2) {
    const bool uri = starts_with(target, "http://") || starts_with(target, "https://") ||
                     starts_with(target, "mailto:");
    page_.links.push_back(PdfLink{uri ? 0u : 1u, target, x1 / 1000.0, y1 / 1000.0, x2 / 1000.0,
                                  y2 / 1000.0});
    // An internal link names a destination at the top of its id's page (pages count from 1).
    if (!uri) {
      auto it = id_pages_.find(target);
      if (it != id_pages_.end() && it->second >= 1)
        doc_.named_destinations.emplace(target, static_cast<std::size_t>(it->second - 1));
    }
  }

  const std::vector<Area>& areas_;
  const std::map<std::string, std::uint64_t>& id_pages_;
  const IndexMap& image_map_;
  const IndexMap& gs_map_;
  const FontMap& font_map_;
  PdfDocument& doc_;
  PdfPage& page_;
  std::string& out_;
  const std::int32_t P_;
};

}  // namespace

model::Result<PdfDocument> PdfRenderer::render(const layout::AreaTree& tree) const {
  PdfDocument doc;
  doc.version = "1.4";
  doc.title = "TOLVAR Generated PDF";

  // Resources from the whole arena, on a page or not, in arena order: images (the first that
  // cannot be used ends the render) and opacity states.
  IndexMap image_map, gs_map;
  OpacityStates states;
  std::vector<AreaId> pages;
  for (AreaId id = 0; id < tree.areas.size(); ++id) {
    const Area& a = tree.areas[id];
    if (a.kind == AreaKind::Page) pages.push_back(id);
    if (const std::vector<std::uint8_t>* bytes = a.content.as_image();
        bytes && a.kind == AreaKind::Image) {
      auto info = ImageInfo::from_bytes(*bytes);
      if (!info) return model::fail(std::move(info.error()));
      auto image = make_image_xobject(*info);
      if (!image) return model::fail(std::move(image.error()));
      image_map.emplace(id, doc.images.size());
      doc.images.push_back(std::move(*image));
    }
    if (auto gs = states.state_for(a.traits.opacity, doc)) gs_map.emplace(id, *gs);
  }
  const FontMap font_map =
      font_paths.empty() ? FontMap{} : load_embedded_fonts(*this, tree, doc);

  // A content stream of megabytes grown by doubling is copied each time and every copy maps
  // fresh memory, so each page reserves room for its share of the arena's areas up front (about
  // 80 bytes an area is usual); room never written is never mapped.
  const std::size_t reserve = pages.empty() ? 0 : tree.areas.size() / pages.size() * 128;
  for (const AreaId id : pages) {
    const Area& p = tree.areas[id];
    PdfPage page;
    page.width = p.width;
    page.height = p.height;
    page.content.reserve(reserve);
    PageWriter(tree, image_map, gs_map, font_map, doc, page).page(id);
    doc.pages.push_back(std::move(page));
  }
  if (!font_paths.empty()) finish_embedded_fonts(*this, doc);
  return doc;
}

}  // namespace tolvar::render::pdf
