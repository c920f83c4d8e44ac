// Colour gradients: an interpolation function object and a DeviceRGB shading dictionary
// (axial or radial) per shading.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/number_text.hpp"
#include "render/pdf/object_writers.hpp"

namespace tolvar::render::pdf {

namespace {

// Every number in these objects goes through append_fixed_precision with precision 3.
void append_fixed3(ObjectWriter& w, double v) { base::append_fixed_precision(w.out, v, 3); }

// "[r g b]", each channel / 255 computed in single precision.
void append_rgb(ObjectWriter& w, const model::Color& c) {
  const std::uint8_t channels[] = {c.r, c.g, c.b};
  w.append("[");
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) w.append(" ");
    // For example, 128 gives 128.0f / 255.0f, about 0.50196, before formatting; 255 gives exactly
    // 1.
    append_fixed3(w, static_cast<double>(static_cast<float>(channels[i]) / 255.0f));
  }
  w.append("]");
}

// One type 2 function from a's colour to b's colour with exponent 1, a straight line in RGB over
// the fixed domain 0 to 1. The stop offsets are not written here. `indent` lets the same lines sit
// inside the stitching function's array.
void append_exponential(ObjectWriter& w, std::string_view indent, const model::ColorStop& a,
                        const model::ColorStop& b) {
  w.append(indent);
  w.append("/FunctionType 2\n");
  w.append(indent);
  w.append("/Domain [0 1]\n");
  w.append(indent);
  w.append("/N 1\n");
  w.append(indent);
  w.append("/C0 ");
  append_rgb(w, a.color);
  w.append("\n");
  w.append(indent);
  w.append("/C1 ");
  append_rgb(w, b.color);
  w.append("\n");
}

}  // namespace

void write_shading_function(ObjectWriter& w, std::uint64_t n,
                            const std::vector<model::ColorStop>& stops) {
  w.begin_object(n);
  w.append("<<\n");
  // Two stops need no stitching; any other count stitches. write_shading only calls this with at
  // least two stops.
  if (stops.size() == 2) {
    append_exponential(w, "", stops[0], stops[1]);
  } else {
    // Stitching: one sub-function per pair of neighbouring stops. Offsets go as they are held.
    w.append("/FunctionType 3\n/Domain [0 1]\n/Bounds [");
    // Bounds hold only the inner offsets. Four stops give stops[1] and stops[2] as bounds, and
    // three sub-functions each encoded "0 1".
    for (std::size_t i = 1; i + 1 < stops.size(); ++i) {
      append_fixed3(w, stops[i].offset);
      w.append(" ");
    }
    w.append("]\n/Encode [");
    for (std::size_t i = 1; i < stops.size(); ++i) w.append("0 1 ");
    w.append("]\n/Functions [\n");
    for (std::size_t i = 1; i < stops.size(); ++i) {
      w.append("  <<\n");
      append_exponential(w, "    ", stops[i - 1], stops[i]);
      w.append("  >>\n");
    }
    w.append("]\n");
  }
  w.append(">>\n");
  w.end_object();
}

void write_shading(ObjectWriter& w, std::uint64_t n, const PdfShading& shading) {
  // With fewer than two stops, neither the function nor the shading object is written.
  if (shading.stops.size() < 2) return;
  write_shading_function(w, n, shading.stops);
  // The shading takes the number after its function, so the caller must reserve both n and n + 1.
  w.begin_object(n + 1);
  w.append("<<\n");
  // Kind 1 is radial: two circles centred on (cx, cy), the first of radius 0 and the second of
  // radius shading.radius times 100. Any other kind is axial from (x0, y0) to (x1, y1). Millipoint
  // coordinates become points, so cx = 50000 gives 50.
  if (shading.kind == 1) {
    const double cx = double(shading.cx) / 1000.0;
    const double cy = double(shading.cy) / 1000.0;
    w.append("/ShadingType 3\n/ColorSpace /DeviceRGB\n/Coords [");
    append_fixed3(w, cx);
    w.append(" ");
    append_fixed3(w, cy);
    w.append(" 0 ");
    append_fixed3(w, cx);
    w.append(" ");
    append_fixed3(w, cy);
    w.append(" ");
    append_fixed3(w, shading.radius * 100.0);
    w.append("]\n");
  } else {
    w.append("/ShadingType 2\n/ColorSpace /DeviceRGB\n/Coords [");
    const std::int32_t coords[] = {shading.x0, shading.y0, shading.x1, shading.y1};
    for (std::size_t i = 0; i < 4; ++i) {
      if (i > 0) w.append(" ");
      append_fixed3(w, double(coords[i]) / 1000.0);
    }
    w.append("]\n");
  }
  w.append("/Function ");
  w.append_ref(n);
  w.append("\n/Extend [true true]\n>>\n");
  w.end_object();
}

}  // namespace tolvar::render::pdf
