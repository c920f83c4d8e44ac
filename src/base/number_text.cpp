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

void append_points(std::string& out, int64_t millipoints) {
  // Done on the integer: cheaper than the shortest form of a double, and never "-0".
  uint64_t m = static_cast<uint64_t>(millipoints);
  if (millipoints < 0) {
    out += '-';
    m = 0 - m;
  }
  append_uint(out, m / 1000);
  unsigned frac = static_cast<unsigned>(m % 1000);
  if (frac == 0) return;
  char d[4] = {'.', char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10)};
  std::size_t n = 4;
  while (d[n - 1] == '0') --n;
  out.append(d, n);
}

}  // namespace tolvar::base
