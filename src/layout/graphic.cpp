/*
 * Turns an external graphic into one area. The src text is reduced to a path, and the file is read
 * whole only if it is a regular file. The bytes are decoded for their pixel size at 750
 * millipoints per pixel, and that size is then replaced or scaled by content-width, content-height
 * and scaling. Attribute text takes precedence over the property list, and a fit keyword in either
 * dimension switches from replacing the size to scaling it against the width and height box. A
 * file that is read but fails to decode still gives an Image area holding its bytes, at the
 * fallback size.
 */
#include "layout/graphic.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "base/int_math.hpp"
#include "base/number_text.hpp"
#include "base/unicode.hpp"
#include "image/decode.hpp"
#include "layout/fo_access.hpp"

namespace tolvar::layout {

using model::PropertyId;

// Example: "  url('a.png') " is trimmed, loses "url(" and ")", is trimmed again and loses its
// quotes, giving a.png.
std::string graphic_path(std::string_view src) {
  std::string_view t = base::trim_ws(src);
  if (t.size() > 4 && t.starts_with("url(") && t.ends_with(")"))
    t = base::trim_ws(t.substr(4, t.size() - 5));
  auto quote = [](char c) { return c == '\'' || c == '"'; };
  while (!t.empty() && quote(t.front())) t.remove_prefix(1);
  while (!t.empty() && quote(t.back())) t.remove_suffix(1);
  return std::string(t);
}

std::optional<std::vector<std::uint8_t>> read_regular_file(const std::string& path) {
  // c_str() would cut the path at a NUL and name another file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // Non-blocking, so that opening a FIFO without a writer returns at once; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A missing file or a refused permission ends here with nothing.
  if (fd < 0) return std::nullopt;
  // Closes the descriptor on every return from here on, including the refusal after fstat.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Directories, FIFOs and devices are all refused, so only a regular file is ever read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  // The size is only a hint: the file may change while it is read.
  if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A read of zero bytes is the end of the file.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // Only the bytes actually read are kept, so a file that changes size while it is read gives
    // what was there at read time.
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

// Example: "10mm" gives 10 × 2834.645669 = 28346.45669, rounded to 28346; "12pt" gives 12000;
// "10PT" fails because the unit is compared case for case.
std::optional<std::int32_t> parse_length_with_unit(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  struct Unit { std::string_view name; double factor; };
  static constexpr Unit kUnits[] = {
      {"pt", 1000}, {"mm", 2834.645669}, {"cm", 28346.45669}, {"in", 72000}, {"px", 750}};
  const std::string_view unit = text.substr(text.size() - 2);
  const Unit* found = nullptr;
  for (const Unit& u : kUnits)
    if (u.name == unit) found = &u;
  if (!found) return std::nullopt;
  const std::string_view number = text.substr(0, text.size() - 2);
  // A decimal number only: the words inf and nan that the shared reader also takes are not one.
  const std::size_t first = !number.empty() && (number[0] == '+' || number[0] == '-') ? 1 : 0;
  // After an optional sign, the first character must be a digit or a point, so "pt" alone, "-inf"
  // and "nan" all fail here.
  if (first >= number.size() || !(base::is_ascii_digit(number[first]) || number[first] == '.'))
    return std::nullopt;
  const auto value = base::parse_number_text(number);
  if (!value) return std::nullopt;
  return base::round_sat_i32(*value * found->factor);
}

namespace {

struct Size {
  std::int32_t width;
  std::int32_t height;
};

bool is_fit_keyword(const std::optional<std::string_view>& t) {
  return t && (*t == "scale-to-fit" || *t == "scale-up-to-fit" || *t == "scale-down-to-fit");
}

// The attribute's text, else the property's text when the property is a string.
std::optional<std::string_view> content_text(const std::optional<std::string>& attribute,
                                             const model::PropertyList* props, PropertyId id) {
  // The attribute wins even when its text is "auto" or cannot be parsed; the property list is then
  // consulted later, in content_length.
  if (attribute) return std::string_view(*attribute);
  return props ? get_string(*props, id) : std::nullopt;
}

std::int32_t content_length(const std::optional<std::string_view>& text,
                            const model::PropertyList* props, PropertyId id,
                            std::int32_t intrinsic) {
  // "auto" or unparsable text falls back to the property's length, then to the intrinsic size.
  // Each dimension is settled on its own, so the aspect ratio is not kept.
  if (text && *text != "auto")
    if (auto v = parse_length_with_unit(*text)) return *v;
  if (props)
    if (auto v = get_length(*props, id)) return *v;
  return intrinsic;
}

Size graphic_size(Size intrinsic, const std::optional<std::string>& content_width,
                  const std::optional<std::string>& content_height,
                  const std::optional<std::string>& scaling, const model::PropertyList* props) {
  const auto cw = content_text(content_width, props, PropertyId::ContentWidth);
  const auto ch = content_text(content_height, props, PropertyId::ContentHeight);
  if (!is_fit_keyword(cw) && !is_fit_keyword(ch))
    return {content_length(cw, props, PropertyId::ContentWidth, intrinsic.width),
            content_length(ch, props, PropertyId::ContentHeight, intrinsic.height)};

  // The box to fit into is the width and height properties, each falling back to the intrinsic
  // size.
  const std::optional<std::int32_t> width = props ? get_length(*props, PropertyId::Width) : std::nullopt;
  const std::optional<std::int32_t> height = props ? get_length(*props, PropertyId::Height) : std::nullopt;
  const double bw = width.value_or(intrinsic.width);
  const double bh = height.value_or(intrinsic.height);
  const double iw = intrinsic.width;
  const double ih = intrinsic.height;
  // The mode is content-width's text whenever there is one, even if only content-height holds the
  // keyword. A mode other than the two limited ones leaves the factor unchanged.
  const std::string_view mode = cw ? *cw : *ch;
  // Keeps a zero intrinsic size from dividing by zero.
  constexpr double kEpsilon = 2.220446049250313e-16;
  // Example: an intrinsic width of 75000 (100 px) fitted to a 150000 box gives sx = 150 / 75 = 2.
  const double sx = (bw / 1000) / std::max(iw / 1000, kEpsilon);
  const double sy = (bh / 1000) / std::max(ih / 1000, kEpsilon);
  auto limit = [mode](double f) {
    // Up-to-fit never shrinks the image and down-to-fit never enlarges it.
    if (mode == "scale-up-to-fit") return std::max(f, 1.0);
    if (mode == "scale-down-to-fit") return std::min(f, 1.0);
    return f;
  };
  double fx, fy;
  if (scaling && *scaling == "non-uniform") {
    fx = limit(sx);
    fy = limit(sy);
  } else {
    // Uniform scaling takes the smaller factor so that the aspect ratio is kept. With sx 2 and sy
    // 1.5, both factors become 1.5.
    fx = fy = limit(std::min(sx, sy));
  }
  return {base::round_sat_i32(iw / 1000 * fx * 1000), base::round_sat_i32(ih / 1000 * fy * 1000)};
}

}  // namespace

Result<AreaId> layout_external_graphic(std::string_view src,
                                       const std::optional<std::string>& content_width,
                                       const std::optional<std::string>& content_height,
                                       const std::optional<std::string>& scaling,
                                       const model::PropertyList* properties, AreaTree& areas,
                                       AreaId parent) {
  // The file is read even when both sizes are given explicitly, because the area's kind and
  // content depend on whether it could be read.
  std::optional<std::vector<std::uint8_t>> bytes = read_regular_file(graphic_path(src));
  Size intrinsic{kFallbackImageSize, kFallbackImageSize};
  if (bytes)
    if (auto px = image::decode_image(*bytes))
      intrinsic = {base::round_sat_i32(px->width * 750.0), base::round_sat_i32(px->height * 750.0)};
  const Size size = graphic_size(intrinsic, content_width, content_height, scaling, properties);
  auto id = add_linked(areas, bytes ? AreaKind::Image : AreaKind::Block, 0, 0, size.width,
                       size.height, SharedTraits(), parent);
  // The bytes move into the area only when it was added.
  if (id && bytes) areas.areas[*id].content = AreaContent::image(std::move(*bytes));
  return id;
}

Result<std::optional<AreaId>> layout_external_graphic_node(const model::FoNode& node,
                                                           AreaTree& areas,
                                                           std::optional<AreaId> parent) {
  const auto* f = node.kind.get<model::ExternalGraphicFields>();
  // A node without external-graphic fields also gives no area rather than an error.
  if (!parent || !f) return std::optional<AreaId>{};
  auto id = layout_external_graphic(f->src, f->content_width, f->content_height, f->scaling,
                                    properties(node), areas, *parent);
  if (!id) return model::fail(id.error());
  return std::optional<AreaId>{*id};
}

}  // namespace tolvar::layout
