// Number text: the one place where numbers are read from and written as text. Everything here is
// independent of the process locale (std::to_chars / std::from_chars only).
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/int_math.hpp"

namespace tolvar::base {

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool ascii_ieq(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Number text: an optional sign, digits with an optional fraction and exponent, or inf, infinity
// and nan in any case. Check the grammar, then convert the unsigned part.
inline std::optional<double> parse_number_text(std::string_view s) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) { neg = s[0] == '-'; s.remove_prefix(1); }
  if (ascii_ieq(s, "inf") || ascii_ieq(s, "infinity")) return neg ? -inf : inf;
  if (ascii_ieq(s, "nan")) return std::numeric_limits<double>::quiet_NaN();
  size_t j = 0, ndigits = 0;
  long long mag = 0;   // value = 0.d1d2... x 10^(mag + exponent), d1 the first non-zero digit
  bool seen = false;
  for (; j < s.size() && is_ascii_digit(s[j]); ++j, ++ndigits) {
    if (s[j] != '0') seen = true;
    if (seen) ++mag;
  }
  if (j < s.size() && s[j] == '.')
    for (++j; j < s.size() && is_ascii_digit(s[j]); ++j, ++ndigits)
      if (!seen) { if (s[j] != '0') seen = true; else --mag; }
  if (ndigits == 0) return std::nullopt;
  long long e = 0;
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    bool eneg = false;
    if (++j < s.size() && (s[j] == '+' || s[j] == '-')) { eneg = s[j] == '-'; ++j; }
    size_t start = j;
    for (; j < s.size() && is_ascii_digit(s[j]); ++j)
      if (e < 1'000'000'000) e = e * 10 + (s[j] - '0');   // saturate: far beyond any double
    if (j == start) return std::nullopt;
    if (eneg) e = -e;
  }
  if (j != s.size()) return std::nullopt;
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range) v = (mag + e > 0) ? inf : 0.0;  // v was left unset
  else if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return neg ? -v : v;
}

// Integer text: an optional sign and decimal digits within the signed 32-bit range.
inline std::optional<int32_t> parse_integer_text(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) { neg = s[0] == '-'; s.remove_prefix(1); }
  if (s.empty()) return std::nullopt;
  int64_t acc = 0;
  for (char c : s) {
    if (!is_ascii_digit(c)) return std::nullopt;
    acc = acc * 10 + (c - '0');
    if (acc > 2147483648LL) return std::nullopt;
  }
  if (neg) acc = -acc;
  if (acc > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(acc);
}

// Millipoints from a product: halves away from zero, saturating at the int32 limits, NaN -> 0.
inline int32_t round_to_millipoints(double x) { return round_sat_i32(x); }

// Shortest round-trip digits of a finite, non-zero v: |v| = d[0].d[1]... x 10^exp.
struct Shortest { char d[24]; int n = 0; int exp = 0; };
inline Shortest shortest_digits(double v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  Shortest g;
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p) if (*p != '.') g.d[g.n++] = *p;
  if (++p < r.ptr && *p == '+') ++p;
  std::from_chars(p, r.ptr, g.exp);                // exponent text is "+23" or "-05"
  return g;
}
inline void append_fixed(std::string& s, const Shortest& g) {
  int point = g.exp + 1;                           // digits before the decimal point
  if (point <= 0) { s += "0."; s.append(size_t(-point), '0'); s.append(g.d, size_t(g.n)); }
  else if (point >= g.n) { s.append(g.d, size_t(g.n)); s.append(size_t(point - g.n), '0'); }
  else { s.append(g.d, size_t(point)); s += '.'; s.append(g.d + point, size_t(g.n - point)); }
}
inline std::string fmt_plain(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  std::string s = std::signbit(v) ? "-" : "";
  if (v == 0) return s + "0";
  append_fixed(s, shortest_digits(v));
  return s;
}
inline std::string fmt_detail(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  std::string s = std::signbit(v) ? "-" : "";
  if (v == 0) return s + "0.0";
  Shortest g = shortest_digits(v);
  if (g.exp >= 16 || g.exp < -4) {
    s += g.d[0];
    if (g.n > 1) { s += '.'; s.append(g.d + 1, size_t(g.n - 1)); }
    char e[8];
    s += 'e';
    s.append(e, std::to_chars(e, e + sizeof e, g.exp).ptr);
  } else {
    size_t from = s.size();
    append_fixed(s, g);
    if (s.find('.', from) == std::string::npos) s += ".0";
  }
  return s;
}

// Integer text: decimal digits with a "-" for negative values, no padding.
inline void append_int(std::string& out, int64_t v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
inline void append_uint(std::string& out, uint64_t v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
inline std::string fmt_int(int64_t v) {
  std::string s;
  append_int(s, v);
  return s;
}

// Fixed precision ("{:.N}"): the exact binary value rounded to `precision` decimals, exact ties
// to the even digit. Non-finite values are written as 0 in the same form.
std::string fmt_fixed(double v, int precision);
void append_fixed_precision(std::string& out, double v, int precision);

// Millipoints written in points, exactly as the double v / 1000 would be in the forms above, but
// from the integer's own digits (writers format millions of these): with three decimals
// ("72.000", "-0.500"), and in the shortest form ("595.276", "612", "-1.5"). The shortest form
// also takes sums beyond the int32 range (the height of many pages), written exactly.
void append_millipoints_fixed3(std::string& out, std::int32_t v);
void append_millipoints_shortest(std::string& out, std::int64_t v);

}  // namespace tolvar::base
