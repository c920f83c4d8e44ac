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

namespace {

// The sign and whole points of v; returns the thousandths left over.
std::uint32_t append_whole_points(std::string& out, std::int64_t v) {
  std::uint64_t a = static_cast<std::uint64_t>(v);
  if (v < 0) {
    out += '-';
    a = 0u - a;
  }
  append_uint(out, a / 1000);
  return static_cast<std::uint32_t>(a % 1000);
}

}  // namespace

void append_millipoints_fixed3(std::string& out, std::int32_t v) {
  const std::uint32_t f = append_whole_points(out, v);
  const char d[4] = {'.', char('0' + f / 100), char('0' + f / 10 % 10), char('0' + f % 10)};
  out.append(d, 4);
}

void append_millipoints_shortest(std::string& out, std::int64_t v) {
  const std::uint32_t f = append_whole_points(out, v);
  if (f == 0) return;
  char d[4] = {'.', char('0' + f / 100), char('0' + f / 10 % 10), char('0' + f % 10)};
  std::size_t n = 4;
  while (d[n - 1] == '0') --n;
  out.append(d, n);
}

}  // namespace tolvar::base
