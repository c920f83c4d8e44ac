// Content-stream operators of a page: text objects, spacing, colours, line width and dashes,
// lines, rectangles (plain and rounded), box borders, clipping and image placement. Each appends
// to the caller's buffer and reads nothing but its arguments. Coordinates arrive in PDF user space
// (origin at the page's bottom-left corner, y upwards) in millipoints and are written in points;
// x and y are a box's lower-left corner, w and h its size. Formatting into memory cannot fail, so
// nothing here returns an error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout/traits.hpp"
#include "model/values.hpp"

namespace tolvar::render::pdf {

using layout::BorderStyle;
using model::Color;

// Corner radii in millipoints: top-left, top-right, bottom-right, bottom-left (the order of
// `AreaTraits::border_radius` on a page).
using Radii = std::array<std::int32_t, 4>;

// Per side, in the order top, right, bottom, left.
struct BorderSides {
  std::array<std::int32_t, 4> widths{};
  std::array<Color, 4> colors{};
  std::array<BorderStyle, 4> styles{};
};

enum class PathPaint : std::uint8_t { Fill, Stroke };

// "q" and a clipping rectangle; `pop_clip` ends it.
void push_clip_rect(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w,
                    std::int32_t h);
void pop_clip(std::string& out);

// Image XObject /Im{index} scaled into the box.
void draw_image(std::string& out, std::size_t index, std::int32_t x, std::int32_t y,
                std::int32_t w, std::int32_t h);

// A text object in the standard font /F1 at baseline (x, y); the UTF-8 text is written in
// Windows-1252 ("?" for what it cannot show).
void write_base14_text(std::string& out, std::string_view text, std::int32_t x, std::int32_t y,
                       std::int32_t size, std::optional<std::int32_t> letter_spacing,
                       std::optional<std::int32_t> word_spacing);

// A text object in embedded font /F{font_number}, the text as UTF-16 code units in hex.
void write_cid_text(std::string& out, std::uint32_t font_number, std::string_view text,
                    std::int32_t x, std::int32_t y, std::int32_t size,
                    std::optional<std::int32_t> letter_spacing,
                    std::optional<std::int32_t> word_spacing);

// "Tc" and "Tw" lines for spacings that are present and not zero; either, both or neither.
bool has_text_spacing(std::optional<std::int32_t> letter_spacing,
                      std::optional<std::int32_t> word_spacing);
void append_text_spacing_ops(std::string& out, std::optional<std::int32_t> letter_spacing,
                             std::optional<std::int32_t> word_spacing);
std::string text_spacing_ops(std::optional<std::int32_t> letter_spacing,
                             std::optional<std::int32_t> word_spacing);

void set_stroke_color(std::string& out, Color c);
void set_fill_color(std::string& out, Color c);
void set_line_width(std::string& out, std::int32_t width);
// Dash lengths in points, phase 0.
void set_dash(std::string& out, std::span<const double> lengths);
// 6 3 for dashed, 1 2 for dotted, solid for every other style.
void set_border_dash(std::string& out, BorderStyle style);
void stroke_line(std::string& out, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                 std::int32_t y2);

// A filled rectangle; with radii, the rounded path (even when all are 0).
void fill_rect(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               const std::optional<Radii>& radii);
void rounded_rect_path(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h, const Radii& radii, PathPaint paint);

// One rounded outline when radii are given and all four sides are alike; otherwise each visible
// side as a straight line along the box's edge.
void write_borders(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, const BorderSides& sides, const std::optional<Radii>& radii);

// UTF-8 text as Windows-1252 bytes; characters it lacks (and invalid UTF-8) become "?". Control
// characters keep their own bytes.
void append_win_ansi(std::string& out, std::string_view utf8);

}  // namespace tolvar::render::pdf
