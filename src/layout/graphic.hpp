// External graphics: the image file named by `src` becomes one area of the image's size at 96
// pixels per inch, replaced or scaled by the graphic's size settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/driver.hpp"

namespace tolvar::layout {

// The size given to an image that cannot be read or decoded: a 50 mm square.
inline constexpr std::int32_t kFallbackImageSize = 141732;

// Lays out a graphic under `parent`: reads and sizes the file, makes the Image area (or an empty
// Block when the file cannot be read) at (0, 0) and appends it. Only linking can fail.
Result<AreaId> layout_external_graphic(std::string_view src,
                                       const std::optional<std::string>& content_width,
                                       const std::optional<std::string>& content_height,
                                       const std::optional<std::string>& scaling,
                                       const model::PropertyList* properties, AreaTree& areas,
                                       AreaId parent);

// The general dispatch's case: nothing without a parent area (and no file is read then).
Result<std::optional<AreaId>> layout_external_graphic_node(const model::FoNode& node,
                                                           AreaTree& areas,
                                                           std::optional<AreaId> parent);

// The path that `src` names: trimmed, an enclosing "url(" ")" and surrounding quotes removed.
std::string graphic_path(std::string_view src);

// The whole file, when it is a regular file that can be read; a path holding NUL names none.
std::optional<std::vector<std::uint8_t>> read_regular_file(const std::string& path);

// A number followed by a lower-case unit of pt, mm, cm, in or px, in millipoints.
std::optional<std::int32_t> parse_length_with_unit(std::string_view text);

}  // namespace tolvar::layout
