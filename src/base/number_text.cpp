#include "base/number_text.hpp"

namespace tolvar::base {

void append_fixed_precision(std::string& out, double v, int precision) {
  if (!std::isfinite(v)) v = 0.0;
  // 1e308 in fixed form has over 300 digits before the point.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  out.append(buf, r.ptr);
}

std::string fmt_fixed(double v, int precision) {
  std::string s;
  append_fixed_precision(s, v, precision);
  return s;
}

}  // namespace tolvar::base
