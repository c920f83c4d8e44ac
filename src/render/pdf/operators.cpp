/*
 * Formats page content-stream operators into the caller's string. Millipoint integers are written
 * as points with three decimals, and colour channels come from a text table built once. Text goes
 * out either as Windows-1252 bytes in a literal string, escaped only when needed, or as hex UTF-16
 * units for embedded fonts. Both text writers share begin_text and append_text_spacing_ops.
 * write_borders builds on rounded_rect_path, stroke_line and the dash setters. Most numbers are
 * followed by a space, so the operator can be appended right after them.
 */
#include "render/pdf/operators.hpp"

#include <algorithm>

#include "base/number_text.hpp"
#include "base/utf8.hpp"
#include "render/pdf/strings.hpp"

namespace tolvar::render::pdf {

namespace {

using base::append_millipoints_fixed3;

// Points with three decimals, then one space.
void num3(std::string& out, std::int32_t v) {
  // For example, 12345 millipoints becomes "12.345 ".
  append_millipoints_fixed3(out, v);
  out += ' ';
}

void pt3(std::string& out, double points) {
  base::append_fixed_precision(out, points, 3);
  out += ' ';
}

// A colour channel c as the float c / 255 with three decimals: "1.000", "0.502".
struct ChannelTable {
  // Five characters per entry with no terminator: every c / 255 lies between 0 and 1, so its text
  // is always one digit, a point and three decimals.
  char text[256][5];
  ChannelTable() {
    for (int c = 0; c < 256; ++c) {
      std::string s;
      // The division is done in float, then widened, so the digits follow the float value; 128
      // gives "0.502".
      base::append_fixed_precision(s, static_cast<double>(static_cast<float>(c) / 255.0f), 3);
      std::copy_n(s.data(), 5, text[c]);
    }
  }
};

void append_channels(std::string& out, Color c) {
  // Built once, on the first call.
  static const ChannelTable table;
  // Three five-character channels, each followed by a space, appended as 18 bytes in one call.
  char b[18];
  std::copy_n(table.text[c.r], 5, b);
  b[5] = ' ';
  std::copy_n(table.text[c.g], 5, b + 6);
  b[11] = ' ';
  std::copy_n(table.text[c.b], 5, b + 12);
  b[17] = ' ';
  out.append(b, 18);
}

// Windows-1252 bytes 0x80-0x9F for the characters outside Latin-1 that it shows.
struct WinAnsiExtra { char32_t cp; unsigned char byte; };
constexpr WinAnsiExtra kWinAnsiExtra[] = {  // sorted by code point
    {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F},
    {0x017D, 0x8E}, {0x017E, 0x9E}, {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82},
    {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B}, {0x203A, 0x9B},
    {0x20AC, 0x80}, {0x2122, 0x99},
};

char win_ansi_byte(char32_t cp) {
  // ASCII and Latin-1 map to the same byte. Code points 0x80-0x9F fall through to the table, which
  // lacks them, so they become '?'.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  const auto* end = std::end(kWinAnsiExtra);
  // Binary search over the table sorted by code point; for example, U+20AC finds byte 0x80.
  const auto* it = std::lower_bound(std::begin(kWinAnsiExtra), end, cp,
                                    [](const WinAnsiExtra& e, char32_t c) { return e.cp < c; });
  return it != end && it->cp == cp ? static_cast<char>(it->byte) : '?';
}

// "BT", the font line, the spacing lines and the position line of a text object.
void begin_text(std::string& out, std::string_view font, std::int32_t x, std::int32_t y,
                std::int32_t size, std::optional<std::int32_t> ls, std::optional<std::int32_t> ws) {
  out += "BT\n/";
  out += font;
  out += ' ';
  // The font size uses the shortest form, unlike the fixed three decimals of the path operators.
  base::append_millipoints_shortest(out, size);
  out += " Tf\n";
  // Tc and Tw must come before Td inside the text object; nothing is written when neither spacing
  // is shown.
  append_text_spacing_ops(out, ls, ws);
  base::append_millipoints_shortest(out, x);
  out += ' ';
  base::append_millipoints_shortest(out, y);
  out += " Td\n";
}

constexpr char kHex[] = "0123456789ABCDEF";

// The four uppercase hex digits of the low 16 bits; for example, 0x00E9 gives "00E9".
void append_hex4(std::string& out, std::uint32_t unit) {
  const char b[4] = {kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                     kHex[unit & 0xF]};
  out.append(b, 4);
}

bool spacing_shown(std::optional<std::int32_t> v) { return v && *v != 0; }

// For example, 1500 becomes "1.5000 Tc\n".
void append_spacing(std::string& out, std::int32_t v, const char* op) {
  append_millipoints_fixed3(out, v);  // four decimals: the fourth is always 0
  out += '0';
  out += op;
}

}  // namespace

void append_win_ansi(std::string& out, std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      // A run of ASCII at once.
      std::size_t j = i + 1;
      while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) < 0x80) ++j;
      out.append(utf8.data() + i, j - i);
      i = j;
      continue;
    }
    // The decoder's length skips a whole invalid sequence, which becomes a single '?'.
    const base::Utf8Decoded d = base::decode_utf8(utf8, i);
    out += d.status == base::Utf8Status::Ok ? win_ansi_byte(d.cp) : '?';
    i += d.len;
  }
}

void push_clip_rect(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w,
                    std::int32_t h) {
  out += "q\n";
  num3(out, x);
  num3(out, y);
  num3(out, w);
  num3(out, h);
  // The rectangle becomes the clip without being painted. The "q" saves the state that pop_clip's
  // "Q" restores, so every call must be paired with one.
  out += "re W n\n";
}

void pop_clip(std::string& out) { out += "Q\n"; }

void draw_image(std::string& out, std::size_t index, std::int32_t x, std::int32_t y,
                std::int32_t w, std::int32_t h) {
  out += "q\n";
  // The matrix [w 0 0 h x y] maps the image's unit square onto the box.
  num3(out, w);
  out += "0 0 ";
  num3(out, h);
  num3(out, x);
  num3(out, y);
  out += "cm\n/Im";
  base::append_uint(out, index);
  out += " Do\nQ\n";
}

bool has_text_spacing(std::optional<std::int32_t> letter_spacing,
                      std::optional<std::int32_t> word_spacing) {
  return spacing_shown(letter_spacing) || spacing_shown(word_spacing);
}

void append_text_spacing_ops(std::string& out, std::optional<std::int32_t> letter_spacing,
                             std::optional<std::int32_t> word_spacing) {
  // A whole millipoint is 0.001 pt, above the 0.0001 pt below which spacing is left out.
  if (spacing_shown(letter_spacing)) append_spacing(out, *letter_spacing, " Tc\n");
  if (spacing_shown(word_spacing)) append_spacing(out, *word_spacing, " Tw\n");
}

std::string text_spacing_ops(std::optional<std::int32_t> letter_spacing,
                             std::optional<std::int32_t> word_spacing) {
  std::string s;
  append_text_spacing_ops(s, letter_spacing, word_spacing);
  return s;
}

void write_base14_text(std::string& out, std::string_view text, std::int32_t x, std::int32_t y,
                       std::int32_t size, std::optional<std::int32_t> letter_spacing,
                       std::optional<std::int32_t> word_spacing) {
  begin_text(out, "F1", x, y, size, letter_spacing, word_spacing);
  out += '(';
  // Marks where the encoded text starts, so the escape check looks only at this run.
  const std::size_t from = out.size();
  append_win_ansi(out, text);
  // Most runs need no escaping: they are written once, in place.
  const std::string_view bytes(out.data() + from, out.size() - from);
  if (bytes.find_first_of("\\()\r\n") != std::string_view::npos) {
    std::string escaped = escape_pdf_string(bytes);
    // `bytes` points into `out`, so the escaped copy must be built before `out` is truncated.
    out.resize(from);
    out += escaped;
  }
  out += ") Tj\nET\n";
}

void write_cid_text(std::string& out, std::uint32_t font_number, std::string_view text,
                    std::int32_t x, std::int32_t y, std::int32_t size,
                    std::optional<std::int32_t> letter_spacing,
                    std::optional<std::int32_t> word_spacing) {
  std::string font = "F";
  base::append_uint(font, font_number);
  begin_text(out, font, x, y, size, letter_spacing, word_spacing);
  out += '<';
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Decoded d = base::decode_utf8(text, i);
    i += d.len;
    const char32_t cp = d.cp;  // U+FFFD for invalid UTF-8
    // BMP code points, U+FFFD among them, go out as one unit.
    if (cp <= 0xFFFF) {
      append_hex4(out, cp);
    } else {
      // For example, U+1F600 gives v = 0xF600, high unit D83D and low unit DE00.
      const std::uint32_t v = cp - 0x10000;
      append_hex4(out, 0xD800 + (v >> 10));
      append_hex4(out, 0xDC00 + (v & 0x3FF));
    }
  }
  out += "> Tj\nET\n";
}

void set_stroke_color(std::string& out, Color c) {
  append_channels(out, c);
  out += "RG\n";
}

void set_fill_color(std::string& out, Color c) {
  append_channels(out, c);
  out += "rg\n";
}

void set_line_width(std::string& out, std::int32_t width) {
  num3(out, width);
  out += "w\n";
}

void set_dash(std::string& out, std::span<const double> lengths) {
  out += '[';
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    if (i > 0) out += ' ';
    base::append_fixed_precision(out, lengths[i], 3);
  }
  // An empty array turns dashing off, so lines are solid.
  out += "] 0.000 d\n";
}

void set_border_dash(std::string& out, BorderStyle style) {
  static constexpr double kDashed[] = {6, 3}, kDotted[] = {1, 2};
  switch (style) {
    case BorderStyle::Dashed: set_dash(out, kDashed); break;
    case BorderStyle::Dotted: set_dash(out, kDotted); break;
    default: set_dash(out, {}); break;
  }
}

void stroke_line(std::string& out, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                 std::int32_t y2) {
  num3(out, x1);
  num3(out, y1);
  out += "m ";
  num3(out, x2);
  num3(out, y2);
  out += "l S\n";
}

void fill_rect(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               const std::optional<Radii>& radii) {
  if (radii) {
    rounded_rect_path(out, x, y, w, h, *radii, PathPaint::Fill);
    return;
  }
  num3(out, x);
  num3(out, y);
  num3(out, w);
  num3(out, h);
  out += "re f\n";
}

void rounded_rect_path(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h, const Radii& radii, PathPaint paint) {
  // This factor places the control points so that each cubic curve is close to a quarter circle.
  constexpr double k = 0.552284749831;
  const double X = x / 1000.0, Y = y / 1000.0, W = w / 1000.0, H = h / 1000.0;
  const double R = X + W, T = Y + H;
  double c[4];
  // Each radius is capped at half the width and half the height. For example, w = 10000, h = 4000
  // and radius 5000 give 2.0 points.
  for (int i = 0; i < 4; ++i) c[i] = std::min({radii[i] / 1000.0, W / 2, H / 2});
  auto point = [&](double px, double py) { pt3(out, px); pt3(out, py); };
  auto curve = [&](double ax, double ay, double bx, double by, double ex, double ey) {
    point(ax, ay);
    point(bx, by);
    point(ex, ey);
    out += "c ";
  };
  // Starts on the bottom edge just after the bottom-left corner (radii[3]) and runs
  // counter-clockwise: bottom-right, top-right, top-left, bottom-left.
  point(X + c[3], Y);
  out += "m ";
  point(R - c[2], Y);
  out += "l ";
  // A zero radius skips its curve, leaving a square corner.
  if (c[2] > 0) curve(R - c[2] + k * c[2], Y, R, Y + c[2] - k * c[2], R, Y + c[2]);
  point(R, T - c[1]);
  out += "l ";
  if (c[1] > 0) curve(R, T - c[1] + k * c[1], R - c[1] + k * c[1], T, R - c[1], T);
  point(X + c[0], T);
  out += "l ";
  if (c[0] > 0) curve(X + c[0] - k * c[0], T, X, T - c[0] + k * c[0], X, T - c[0]);
  point(X, Y + c[3]);
  out += "l ";
  if (c[3] > 0) curve(X, Y + c[3] - k * c[3], X + c[3] - k * c[3], Y, X + c[3], Y);
  out += paint == PathPaint::Fill ? "f\n" : "S\n";
}

void write_borders(std::string& out, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, const BorderSides& s, const std::optional<Radii>& radii) {
  const auto invisible = [](BorderStyle st) {
    return st == BorderStyle::None || st == BorderStyle::Hidden;
  };
  // One path needs radii present and the same colour, style and width on every side, with a
  // positive width.
  const bool alike = radii && s.colors[0] == s.colors[1] && s.colors[0] == s.colors[2] &&
                     s.colors[0] == s.colors[3] && s.styles[0] == s.styles[1] &&
                     s.styles[0] == s.styles[2] && s.styles[0] == s.styles[3] &&
                     s.widths[0] == s.widths[1] && s.widths[0] == s.widths[2] &&
                     s.widths[0] == s.widths[3] && s.widths[0] > 0;
  if (alike) {
    // When the shared style is none or hidden, no side is drawn.
    if (invisible(s.styles[0])) return;
    set_stroke_color(out, s.colors[0]);
    set_line_width(out, s.widths[0]);
    set_border_dash(out, s.styles[0]);
    rounded_rect_path(out, x, y, w, h, *radii, PathPaint::Stroke);
    // The dash is reset after each stroke, so later strokes start solid.
    set_dash(out, {});
    return;
  }
  using base::wadd;
  const std::int32_t r = wadd(x, w), t = wadd(y, h);
  // Edges in BorderSides order (top, right, bottom, left), each as x1 y1 x2 y2 along the box's
  // outline.
  const std::int32_t edges[4][4] = {{x, t, r, t}, {r, y, r, t}, {x, y, r, y}, {x, y, x, t}};
  for (int i = 0; i < 4; ++i) {
    // A side with zero or negative width, or with an invisible style, is skipped on its own.
    if (s.widths[i] <= 0 || invisible(s.styles[i])) continue;
    set_stroke_color(out, s.colors[i]);
    set_line_width(out, s.widths[i]);
    set_border_dash(out, s.styles[i]);
    stroke_line(out, edges[i][0], edges[i][1], edges[i][2], edges[i][3]);
    set_dash(out, {});
  }
}

}  // namespace tolvar::render::pdf
