#include "model/properties/calc.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "base/number_text.hpp"
#include "base/unicode.hpp"

namespace tolvar::model {
namespace {

// The expression's text form, or "error: " and the Parse message.
std::string calc(std::string_view text) {
  auto r = parse_calc(text);
  if (r) return r->to_string();
  EXPECT_TRUE(r.error().is<TolvarError::Parse>()) << r.error().to_string();
  return "error: " + r.error().get_if<TolvarError::Parse>()->message;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Case {
  std::string input;
  std::string expected;
};

TEST(Calc, ExpressionsAndMessages) {
  const Case cases[] = {
      {"calc(100% - 10pt)", "Sub(Percentage(Percentage(100%)), Literal(Length(10pt)))"},
      {"calc(10pt + 2pt * 3)", "Add(Literal(Length(10pt)), Mul(Literal(Length(2pt)), 3.0))"},
      {"calc((10pt + 2pt) * 3)", "Mul(Add(Literal(Length(10pt)), Literal(Length(2pt))), 3.0)"},
      // Left to right for both operator classes.
      {"calc(1in - 2cm - 3mm)",
       "Sub(Sub(Literal(Length(72pt)), Literal(Length(56.693pt))), Literal(Length(8.504pt)))"},
      {"calc(1pt - 2pt + 3pt)",
       "Add(Sub(Literal(Length(1pt)), Literal(Length(2pt))), Literal(Length(3pt)))"},
      {"calc(10pt / 4 * 2)", "Mul(Div(Literal(Length(10pt)), 4.0), 2.0)"},
      {"  calc( ((1pt)) )  ", "Literal(Length(1pt))"},
      {"calc(2.5mm)", "Literal(Length(7.087pt))"},
      {"calc(0.0025pt)", "Literal(Length(0.003pt))"},  // 2.5 millipoints: half away from zero
      {"calc(99999999999pt)", "Literal(Length(2147483.647pt))"},  // saturates
      {"calc(50%%)", "Percentage(Percentage(50%))"},
      {"calc(1e2 %)", "Percentage(Percentage(100%))"},
      {"calc(10pt / nan)", "Div(Literal(Length(10pt)), NaN)"},  // NaN is not zero
      {"calc(10pt * 1e400)", "Mul(Literal(Length(10pt)), inf)"},
      {"calc(1pt+(2pt))", "Add(Literal(Length(1pt)), Literal(Length(2pt)))"},
      // Messages.
      {"10pt", "error: Expression must be wrapped in calc(): 10pt"},
      {" calc(1pt ", "error: Expression must be wrapped in calc(): calc(1pt"},
      {"calc)", "error: Expression must be wrapped in calc(): calc)"},
      {"calc()", "error: Invalid length: "},
      {"calc(12)", "error: Invalid length: 12"},
      {"calc(pt)", "error: Invalid length: pt"},
      {"calc(12px)", "error: Unknown unit: px"},
      {"calc(12PT)", "error: Unknown unit: PT"},
      {"calc(1pt))", "error: Unknown unit: pt)"},  // unbalanced: no strip, no split
      {"calc((1pt)", "error: Invalid length: (1pt"},
      {"calc(-5pt)", "error: Invalid length: "},      // the sign is an operator
      {"calc(1e-3pt)", "error: Unknown unit: e"},     // split at the exponent's sign
      {"calc(1.2.3pt)", "error: Invalid number: 1.2.3"},
      {"calc(5\u00bdpt)", "error: Invalid number: 5\u00bd"},  // U+00BD is numeric (No)
      {"calc(\u0661pt)", "error: Invalid number: \u0661"},    // so is ARABIC-INDIC DIGIT ONE
      {"calc(5\u00e9pt)", "error: Unknown unit: \u00e9pt"},
      {"calc(%)", "error: Invalid percentage: %"},
      {"calc(x%%)", "error: Invalid percentage: x%%"},
      {"calc(10pt / 0)", "error: Division by zero"},
      {"calc(10pt / 0.0e3)", "error: Division by zero"},
      {"calc(10pt / -2)", "error: Right side of / must be a number: "},  // "-" splits first
      {"calc(10pt * 2pt)", "error: Right side of * must be a number: 2pt"},
      {"calc(10pt * (2))", "error: Right side of * must be a number: (2)"},
      // The first error from the left wins.
      {"calc(1pt + 2px + 3qq)", "error: Unknown unit: px"},
      {"calc(1qq * x / 0)", "error: Unknown unit: qq"},
      {"calc(1pt * x / 0)", "error: Right side of * must be a number: x"},
  };
  for (const auto& c : cases) EXPECT_EQ(calc(c.input), c.expected) << c.input;
}

TEST(Calc, ParseExpressionTakesTrimmedText) {
  auto r = parse_expression("1pt + 50%");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind(), Expression::Kind::Add);
  EXPECT_EQ(r->to_string(), "Add(Literal(Length(1pt)), Percentage(Percentage(50%)))");
}

TEST(Calc, Percentages) {
  const std::pair<std::string, std::string> cases[] = {
      {" 12.5% ", "0.125"},
      {"50%", "0.5"},
      {"-20 %", "-0.2"},
      {"1e2%", "1"},
      {"\u00a050%\u2003", "0.5"},  // Unicode white space is trimmed
      {"nan%", "NaN"},
      {"12.5", "error: Percentage must end with '%': 12.5"},
      {"", "error: Percentage must end with '%': "},
      {"% x", "error: Percentage must end with '%': % x"},
      {"x%", "error: Invalid percentage value: x%"},
      {"50%%", "error: Invalid percentage value: 50%%"},
      {"%", "error: Invalid percentage value: %"},
  };
  for (const auto& [input, expected] : cases) {
    auto r = parse_percentage(input);
    const std::string got =
        r ? base::fmt_plain(*r) : "error: " + r.error().get_if<TolvarError::Parse>()->message;
    EXPECT_EQ(got, expected) << input;
  }
  EXPECT_EQ(parse_percentage("5").error().to_string(),
            "Parse error: Percentage must end with '%': 5");
}

// Chains and nesting up to 256 levels parse; one more fails with a Parse error rather than
// exhausting the stack.
TEST(Calc, DepthLimit) {
  const std::string deep = "error: Expression too deeply nested";
  const auto chain = [&](std::string_view op, int n) {
    return "calc(1pt" + repeat(op, n) + ")";
  };
  const auto nest = [&](int n) { return "calc(" + repeat("(", n) + "1pt" + repeat(")", n) + ")"; };

  EXPECT_NE(calc(chain("+1pt", 256)), deep);
  EXPECT_EQ(calc(chain("+1pt", 257)), deep);
  EXPECT_NE(calc(chain(" - 1pt", 256)), deep);
  EXPECT_EQ(calc(chain(" - 1pt", 257)), deep);
  EXPECT_NE(calc(chain("*2", 256)), deep);
  EXPECT_EQ(calc(chain("/2", 257)), deep);
  EXPECT_EQ(calc(nest(256)), "Literal(Length(1pt))");
  EXPECT_EQ(calc(nest(257)), deep);

  // Levels add up along a path: parentheses around a chain, a nest inside a chain's operand.
  const auto mixed = [&](int parens, int ops) {
    return "calc(" + repeat("(", parens) + "1pt" + repeat("+1pt", ops) + repeat(")", parens) +
           ")";
  };
  EXPECT_NE(calc(mixed(200, 56)), deep);
  EXPECT_EQ(calc(mixed(200, 57)), deep);
  const auto right_nest = [&](int n) {
    return "calc(1pt+" + repeat("(", n) + "2pt" + repeat(")", n) + ")";
  };
  EXPECT_EQ(calc(right_nest(255)), "Add(Literal(Length(1pt)), Literal(Length(2pt)))");
  EXPECT_EQ(calc(right_nest(256)), deep);

  // The cap is certain before any operand is read, so it is the error reported.
  EXPECT_EQ(calc("calc(x" + repeat("+1pt", 257) + ")"), deep);

  // The full tree of a 256-level chain is kept, and prints and copies without trouble.
  auto r = parse_calc(chain("+1pt", 256));
  ASSERT_TRUE(r);
  Expression copy = *r;
  EXPECT_EQ(copy, *r);
  EXPECT_EQ(copy.to_string().size(), r->to_string().size());
}

// The parser folds each operator chain in one pass. This is the plain recursive reading (split
// at the last depth-0 operator, parse left then right, strip one pair of parentheses per
// level); the two must agree on every text.
Result<Expression> reference(std::string_view e, int level) {
  e = base::trim_ws(e);
  if (e.empty()) return parse_expression(e);
  for (const std::string_view ops : {std::string_view("+-"), std::string_view("*/")}) {
    std::ptrdiff_t depth = 0;
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < e.size(); ++i) {
      if (e[i] == '(') ++depth;
      else if (e[i] == ')') --depth;
      else if (depth == 0 && ops.find(e[i]) != std::string_view::npos) last = i;
    }
    if (last == std::string_view::npos) continue;
    if (level + 1 > kMaxExpressionDepth) return fail(TolvarError::parse("Expression too deeply nested"));
    auto left = reference(e.substr(0, last), level + 1);
    if (!left) return left;
    const char op = e[last];
    const std::string_view right = base::trim_ws(e.substr(last + 1));
    if (op == '+' || op == '-') {
      auto r = reference(right, level + 1);
      if (!r) return r;
      return op == '+' ? Expression::add(*left, *r) : Expression::sub(*left, *r);
    }
    const auto f = base::parse_number_text(right);
    if (!f) {
      return fail(TolvarError::parse(std::string("Right side of ") + op +
                                     " must be a number: " + std::string(right)));
    }
    if (op == '/' && *f == 0.0) return fail(TolvarError::parse("Division by zero"));
    return op == '*' ? Expression::mul(*left, *f) : Expression::div(*left, *f);
  }
  if (e.size() > 1 && e.front() == '(' && e.back() == ')') {
    if (level + 1 > kMaxExpressionDepth) return fail(TolvarError::parse("Expression too deeply nested"));
    return reference(e.substr(1, e.size() - 2), level + 1);
  }
  return parse_expression(e);  // a percentage or a literal
}

// Mostly well-formed expressions, some with a stray piece, so that both trees and every error
// path are compared.
std::string random_expression(std::mt19937& rng, int depth) {
  const auto pick = [&](std::initializer_list<std::string_view> from) {
    return std::string(from.begin()[rng() % from.size()]);
  };
  std::string e;
  const int terms = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < terms; ++i) {
    if (i > 0) {
      const std::string op = pick({"+", " - ", "*", " / ", "-"});
      e += op;
      if (op.find_first_of("*/") != std::string::npos) {
        e += pick({"2", "0.5", "0", "-0", "nan", "1e3", "x", ""});
        continue;
      }
    }
    if (depth < 3 && rng() % 3 == 0) e += "(" + random_expression(rng, depth + 1) + ")";
    else e += pick({"1pt", "3mm", "2.5in", "50%", "7%%", "1cm", "12", "\u00bdpt", "1e2pt", ""});
  }
  if (rng() % 4 == 0) {
    const size_t at = rng() % (e.size() + 1);
    e.insert(at, pick({"(", ")", "%", " ", "+", "x", "\u2003"}));
  }
  return e;
}

TEST(Calc, AgreesWithRecursiveReading) {
  std::mt19937 rng(12345);
  int trees = 0;
  for (int n = 0; n < 20000; ++n) {
    const std::string e = random_expression(rng, 0);
    const auto want = reference(e, 0);
    const auto got = parse_expression(base::trim_ws(e));
    ASSERT_EQ(got.has_value(), want.has_value()) << e;
    if (got) {
      ASSERT_EQ(got->to_string(), want->to_string()) << e;
      if (got->kind() != Expression::Kind::Literal) ++trees;
    } else {
      ASSERT_EQ(got.error().to_string(), want.error().to_string()) << e;
    }
  }
  EXPECT_GT(trees, 2000);  // the generator must reach the interesting cases
}

TEST(Calc, LongInputReturnsPromptly) {
  const auto start = std::chrono::steady_clock::now();
  const std::string deep = "error: Expression too deeply nested";
  EXPECT_EQ(calc("calc(1pt" + repeat("+1pt", 100000) + ")"), deep);
  EXPECT_EQ(calc("calc(1pt" + repeat(" * 2", 100000) + ")"), deep);
  EXPECT_EQ(calc("calc(" + repeat("(", 100000) + "1pt" + repeat(")", 100000) + ")"), deep);
  // Parentheses that never close keep every operator below depth 0: one long literal.
  EXPECT_EQ(calc("calc(" + repeat("(1pt+", 100000) + ")").substr(0, 22), "error: Invalid length:");
  EXPECT_EQ(calc("calc(" + repeat("1pt)+", 100000) + "1pt)").substr(0, 20), "error: Unknown unit:");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tolvar::model
