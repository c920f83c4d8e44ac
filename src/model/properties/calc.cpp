/*
 * Parses calc() expressions and bare percentages, returning Expression trees or Parse errors.
 * parse_at handles one trimmed piece: it splits on depth-0 additive operators first, then
 * multiplicative ones, so * and / bind tighter. Failing both, it strips one pair of outer
 * parentheses, and otherwise reads a percentage or a length literal. parse_chain does the
 * splitting and calls parse_at for each piece with a level that counts splits and strips, so
 * nesting stops at kMaxExpressionDepth.
 */
#include "model/properties/calc.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "base/number_text.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace tolvar::model {
namespace {

using base::parse_number_text;
using base::trim_ws;

// Joins the two parts into one Parse error message, for example "Unknown unit: " and "px".
std::unexpected<TolvarError> parse_fail(std::string_view head, std::string_view tail = {}) {
  std::string m;
  m.reserve(head.size() + tail.size());
  m.append(head).append(tail);
  return fail(TolvarError::parse(std::move(m)));
}

std::unexpected<TolvarError> too_deep() { return parse_fail("Expression too deeply nested"); }

bool is_additive(char c) { return c == '+' || c == '-'; }
bool is_multiplicative(char c) { return c == '*' || c == '/'; }

// A literal: a number followed by one of the absolute units calc() knows.
Result<Expression> parse_literal(std::string_view e) {
  const std::string_view t = trim_ws(e);
  size_t end = 0;
  // The number is the longest leading run of digits, dots and signs, and whatever follows is the
  // unit.
  while (end < t.size()) {
    const auto d = base::decode_utf8(t, end);
    const bool numeric = d.status == base::Utf8Status::Ok &&
                         (d.cp == '.' || d.cp == '+' || d.cp == '-' || base::is_unicode_numeric(d.cp));
    if (!numeric) break;
    end += d.len;
  }
  // Fails when there is no number or no unit, for example "pt" or "12" alone.
  if (end == 0 || end == t.size()) return parse_fail("Invalid length: ", t);
  const std::string_view number = t.substr(0, end);
  const auto n = parse_number_text(number);
  if (!n) return parse_fail("Invalid number: ", number);
  const std::string_view unit = t.substr(end);
  double factor;
  if (unit == "pt") factor = 1000.0;
  else if (unit == "mm") factor = 2834.645669;
  else if (unit == "cm") factor = 28346.45669;
  else if (unit == "in") factor = 72000.0;
  else return parse_fail("Unknown unit: ", unit);
  // For example, 12pt gives 12 * 1000 = 12000 millipoints, and 1in gives 72000.
  return Expression(Length{base::round_to_millipoints(*n * factor)});
}

Result<Expression> parse_at(std::string_view e, int level);

// Splits e at every depth-0 operator of one class and folds the pieces to the left. This is the
// same tree (and the same first error) as splitting recursively at the last operator, without
// rescanning the prefix once per operator; each operator still counts as one level.
Result<Expression> parse_chain(std::string_view e, int level, size_t count, bool additive) {
  // Each operator uses one level, so a chain of count operators needs count levels left. At level
  // 0 that allows up to kMaxExpressionDepth operators, which is also the size of pos.
  if (count > static_cast<size_t>(kMaxExpressionDepth - level)) return too_deep();
  const int m = static_cast<int>(count);
  std::array<size_t, kMaxExpressionDepth> pos{};
  int k = 0;
  std::ptrdiff_t depth = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    const char c = e[i];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && (additive ? is_additive(c) : is_multiplicative(c))) pos[size_t(k++)] = i;
  }
  // Trace for 1pt+2pt-3pt: the operators sit at 3 and 7, so m = 2. The head 1pt is parsed at level
  // + 2, then 2pt is added at level + 2 and 3pt is subtracted at level + 1, giving (1pt + 2pt) -
  // 3pt.
  auto acc = parse_at(trim_ws(e.substr(0, pos[0])), level + m);
  if (!acc) return acc;
  for (int j = 0; j < m; ++j) {
    const size_t from = pos[size_t(j)] + 1;
    const size_t to = j + 1 < m ? pos[size_t(j + 1)] : e.size();
    const std::string_view right = trim_ws(e.substr(from, to - from));
    const char op = e[pos[size_t(j)]];
    if (additive) {
      auto r = parse_at(right, level + m - j);
      if (!r) return r;
      acc = op == '+' ? Expression::add(std::move(*acc), std::move(*r))
                      : Expression::sub(std::move(*acc), std::move(*r));
    } else {
      // The right side of * or / must be a bare number. So 2pt*3 parses, but 3*2pt fails because
      // its head 3 has no unit.
      const auto f = parse_number_text(right);
      if (!f) {
        std::string m1 = "Right side of ";
        m1 += op;
        m1 += " must be a number: ";
        return parse_fail(m1, right);
      }
      if (op == '/' && *f == 0.0) return parse_fail("Division by zero");  // NaN passes
      acc = op == '*' ? Expression::mul(std::move(*acc), *f) : Expression::div(std::move(*acc), *f);
    }
  }
  return acc;
}

// `e` is trimmed; `level` counts the operator splits and parenthesis strips above it.
Result<Expression> parse_at(std::string_view e, int level) {
  for (;;) {
    // An empty piece goes to parse_literal, which rejects it as an invalid length.
    if (e.empty()) return parse_literal(e);
    size_t additive = 0, multiplicative = 0;
    std::ptrdiff_t depth = 0;
    for (const char c : e) {
      if (c == '(') ++depth;
      else if (c == ')') --depth;
      else if (depth == 0) {
        if (is_additive(c)) ++additive;
        else if (is_multiplicative(c)) ++multiplicative;
      }
    }
    if (additive > 0) return parse_chain(e, level, additive, true);
    if (multiplicative > 0) return parse_chain(e, level, multiplicative, false);
    // Parentheses are stripped only after no depth-0 operator was found. So (1pt)+(2pt) splits at
    // + rather than being stripped to 1pt)+(2pt.
    if (e.size() > 1 && e.front() == '(' && e.back() == ')') {
      if (level >= kMaxExpressionDepth) return too_deep();
      ++level;
      e = trim_ws(e.substr(1, e.size() - 2));
      continue;
    }
    // A trailing percent sign gives a fraction, so 50% gives 0.5. Repeated signs are all removed
    // first.
    if (e.back() == '%') {
      std::string_view n = e;
      while (!n.empty() && n.back() == '%') n.remove_suffix(1);
      const auto v = parse_number_text(trim_ws(n));
      if (!v) return parse_fail("Invalid percentage: ", e);
      return Expression(Percentage{*v / 100.0});
    }
    return parse_literal(e);
  }
}

}  // namespace

Result<double> parse_percentage(std::string_view text) {
  const std::string_view t = trim_ws(text);
  // For example, " 25 % " gives 0.25. The sign must be the last character of the trimmed text.
  if (t.empty() || t.back() != '%') return parse_fail("Percentage must end with '%': ", t);
  const auto n = parse_number_text(trim_ws(t.substr(0, t.size() - 1)));
  if (!n) return parse_fail("Invalid percentage value: ", t);
  return *n / 100.0;
}

Result<Expression> parse_calc(std::string_view text) {
  const std::string_view t = trim_ws(text);
  // Six characters is the length of calc(). The inside is trimmed and parsed at level 0, and an
  // empty inside fails as an invalid length.
  if (t.size() >= 6 && t.starts_with("calc(") && t.back() == ')')
    return parse_expression(trim_ws(t.substr(5, t.size() - 6)));
  return parse_fail("Expression must be wrapped in calc(): ", t);
}

// Starts at level 0, so the whole depth budget is available to the expression.
Result<Expression> parse_expression(std::string_view text) { return parse_at(text, 0); }

}  // namespace tolvar::model
