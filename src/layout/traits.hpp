// Presentation traits of an area, resolved from a formatting object's property list, and the
// small readers of single properties that the layout uses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "layout/value_access.hpp"
#include "model/properties/property_list.hpp"
#include "model/values.hpp"

namespace tolvar::layout {

enum class BorderStyle : std::uint8_t {
  None = 0, Solid = 1, Dashed = 2, Dotted = 3, Double = 4,
  Groove = 5, Ridge = 6, Inset = 7, Outset = 8, Hidden = 9,
};

enum class BreakValue : std::uint8_t {
  Always = 1, Page = 2, Column = 3, EvenPage = 4, OddPage = 5, Auto = 6,
};

enum class KeepKind : std::uint8_t { Auto = 0, Always = 1, Integer = 2 };

struct Keep {
  KeepKind kind = KeepKind::Auto;
  std::int32_t value = 0;  // the strength of an Integer keep
  bool operator==(const Keep&) const = default;
};

struct Keeps {
  Keep keep_together;
  Keep keep_with_next;
  Keep keep_with_previous;
  bool operator==(const Keeps&) const = default;
  bool all_auto() const {
    return keep_together.kind == KeepKind::Auto && keep_with_next.kind == KeepKind::Auto &&
           keep_with_previous.kind == KeepKind::Auto;
  }
};

enum class ClearValue : std::uint8_t { Left = 0, Right = 1, Both = 2, Start = 3, End = 4, None = 5 };

struct TextDecoration {
  bool underline = false;
  bool overline = false;
  bool line_through = false;
  bool operator==(const TextDecoration&) const = default;
};

// Codes of `font_style`, `overflow` and `text_align`.
inline constexpr std::uint8_t kFontStyleOther = 3;
inline constexpr std::uint8_t kOverflowHidden = 1, kOverflowScroll = 2, kOverflowAuto = 3,
                              kOverflowOther = 4;
inline constexpr std::uint8_t kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2,
                              kAlignJustify = 3, kAlignOther = 4;

struct AreaTraits {
  std::optional<model::Color> color;
  std::optional<model::Color> background_color;  // never with alpha 0
  std::optional<std::string> font_family;
  std::optional<std::int32_t> font_size;
  std::optional<std::uint16_t> font_weight;
  std::uint8_t font_style = kFontStyleOther;
  std::optional<std::int32_t> line_height;
  std::optional<std::int32_t> letter_spacing;
  std::optional<std::int32_t> word_spacing;
  // Per side: top, right, bottom, left.
  std::optional<std::array<std::int32_t, 4>> border_width;
  std::optional<std::array<BorderStyle, 4>> border_style;
  std::optional<std::array<model::Color, 4>> border_color;
  // Corners: before-start, before-end, after-end, after-start.
  std::optional<std::array<std::int32_t, 4>> border_radius;
  std::uint8_t overflow = kOverflowOther;
  std::uint8_t text_align = kAlignOther;
  std::optional<double> opacity;
  std::optional<std::string> link_destination;
  std::optional<std::string> leader_pattern;
  std::optional<std::string> rule_style;
  std::optional<std::int32_t> rule_thickness;
  std::optional<TextDecoration> text_decoration;

  static AreaTraits from_properties(const model::PropertyList& list);
  // Equal traits give equal hashes (for sharing equal traits between areas).
  std::size_t hash() const;
  static AreaTraits from_properties(const PropertyReader& props);
  bool operator==(const AreaTraits&) const = default;
};

std::optional<std::int32_t> resolve_font_size(const model::PropertyList& list,
                                              const model::PropertyValue& value);
std::optional<BorderStyle> border_style_code(std::string_view text);
std::optional<BreakValue> break_code(const model::PropertyValue& value);
Keeps keeps_from_properties(const model::PropertyList& list);
Keeps keeps_from_properties(const PropertyReader& props);
ClearValue clear_code(const model::PropertyList& list);
std::string dots_text(std::uint32_t n);

// The copy of a block's traits that its text runs and leaders take: everything but the box
// (background, borders, corner radii, overflow, opacity), which the block's own area draws, so
// that a box is drawn once and a run does not paint it again inside it.
AreaTraits run_copy_of_block_traits(const AreaTraits& block);

}  // namespace tolvar::layout
