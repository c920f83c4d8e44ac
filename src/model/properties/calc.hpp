// Readers for percentages and calc() expressions. They are strict: each gives its value or a
// Parse error, and their callers decide whether to fall back to another reading of the text.
#pragma once

#include <string_view>

#include "model/error.hpp"
#include "model/values.hpp"

namespace tolvar::model {

// Deepest chain of operators or nested parentheses accepted inside one calc(); deeper text fails
// with "Expression too deeply nested" instead of exhausting the stack.
inline constexpr int kMaxExpressionDepth = 256;

// "50%" -> 0.5. Surrounding white space is ignored.
Result<double> parse_percentage(std::string_view text);

// "calc(...)" -> the expression inside. Surrounding white space is ignored.
Result<Expression> parse_calc(std::string_view text);

// The arithmetic inside calc(); expects text already trimmed.
Result<Expression> parse_expression(std::string_view text);

}  // namespace tolvar::model
