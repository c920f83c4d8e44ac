// The plain value types that every stage exchanges, and PropertyValue, the one tagged value a
// formatting object's property is held in.
//
// Text forms: every type has `to_string()` (a fresh string) and `append_to(out)` (appends to
// one buffer, for building messages without temporaries). Length and Percentage have two forms:
// the plain one ("12.5pt", "50%") from `to_string()`, the detailed one ("Length(12.5pt)",
// "Percentage(50%)") from `to_detail_string()`.
//
// Copies are deep everywhere: copying a PropertyValue or an Expression copies its whole tree, and
// no change to one copy ever shows in another.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tolvar::model {

// Owning pointer that copies its pointee: recursive values (expression trees, pairs) stay
// independent after a copy. A moved-from Box may only be destroyed or assigned to.
template <class T>
class Box {
 public:
  explicit Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() {}  // not defaulted: a defaulted one is defined at once, where T may be incomplete

  const T& operator*() const { return *p_; }
  T& operator*() { return *p_; }
  const T* operator->() const { return p_.get(); }
  T* operator->() { return p_.get(); }
  const T* get() const { return p_.get(); }
  T* get() { return p_.get(); }

  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

// A signed count of millipoints (1 pt = 1000).
struct Length {
  std::int32_t millipoints = 0;

  // Points as a 64-bit float: millipoints / 1000.0 (dividing, not multiplying by 0.001, keeps
  // 5669 at 5.669 exactly).
  double points() const { return static_cast<double>(millipoints) / 1000.0; }

  std::string to_string() const;         // "12.5pt"
  std::string to_detail_string() const;  // "Length(12.5pt)"
  void append_to(std::string& out) const;
  void append_detail_to(std::string& out) const;

  friend auto operator<=>(const Length&, const Length&) = default;
};

// Length divided by a whole number, truncated toward zero. Callers divide by a positive count;
// outside that domain the result is still defined: a divisor of 0 gives 0 and the one
// overflowing case (most negative / -1) saturates to the largest Length.
Length operator/(Length a, std::int32_t divisor);

// A fraction: 150% is 1.5.
struct Percentage {
  double fraction = 0.0;

  std::string to_string() const;         // "50%"
  std::string to_detail_string() const;  // "Percentage(50%)"
  void append_to(std::string& out) const;
  void append_detail_to(std::string& out) const;

  friend bool operator==(const Percentage&, const Percentage&) = default;
};

// Four 8-bit channels; alpha 255 is opaque.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  static constexpr Color black() { return Color{0, 0, 0, 255}; }
  static constexpr Color transparent() { return Color{0, 0, 0, 0}; }

  // The 32-bit form: red in the lowest byte, alpha in the highest.
  constexpr std::uint32_t to_u32() const {
    return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16) |
           (std::uint32_t{a} << 24);
  }
  static constexpr Color from_u32(std::uint32_t v) {
    return Color{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                 static_cast<std::uint8_t>((v >> 16) & 0xFF),
                 static_cast<std::uint8_t>((v >> 24) & 0xFF)};
  }

  std::string to_string() const;  // "Color(#FF0000)", "Color(#FF000080)"
  void append_to(std::string& out) const;

  friend bool operator==(const Color&, const Color&) = default;
};

struct Point {
  Length x;
  Length y;

  std::string to_string() const;  // "Point(50pt, 50pt)"
  void append_to(std::string& out) const;

  friend bool operator==(const Point&, const Point&) = default;
};

struct ColorStop {
  double offset = 0.0;  // 0 to 1 along the gradient
  Color color;

  std::string to_string() const;  // "ColorStop { offset: 0.0, color: Color(#FF0000) }"
  void append_to(std::string& out) const;

  friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

// Gradient points measure the filled box in thousandths of a percent (100000 = whole width or
// height), kept in Length fields.
struct Gradient {
  struct Linear {
    Point start_point;
    Point end_point;
    std::vector<ColorStop> color_stops;
    friend bool operator==(const Linear&, const Linear&) = default;
  };
  struct Radial {
    Point center;
    double radius = 0.5;
    std::vector<ColorStop> color_stops;
    friend bool operator==(const Radial&, const Radial&) = default;
  };

  std::variant<Linear, Radial> value;

  Gradient(Linear l) : value(std::move(l)) {}  // NOLINT: implicit on purpose
  Gradient(Radial r) : value(std::move(r)) {}  // NOLINT: implicit on purpose

  const Linear* linear() const { return std::get_if<Linear>(&value); }
  const Radial* radial() const { return std::get_if<Radial>(&value); }

  std::string to_string() const;  // "Linear { start_point: ... }" / "Radial { center: ... }"
  void append_to(std::string& out) const;

  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// A calc() expression tree. Alternatives in code order: 0 Literal (a Length), 1 Percentage,
// 2 Add, 3 Sub, 4 Mul, 5 Div. Nothing evaluates it; it is parsed, kept, copied and shown.
// Copying, printing and dropping recurse, which the parser's depth cap keeps bounded.
struct Expression {
  struct Binary {
    Box<Expression> left;
    Box<Expression> right;
    friend bool operator==(const Binary&, const Binary&) = default;
  };
  struct Scaled {
    Box<Expression> operand;
    double factor = 1.0;  // the multiplier of Mul, the divisor of Div
    friend bool operator==(const Scaled&, const Scaled&) = default;
  };
  struct Add : Binary {};
  struct Sub : Binary {};
  struct Mul : Scaled {};
  struct Div : Scaled {};

  enum class Kind : std::uint8_t { Literal, Percentage, Add, Sub, Mul, Div };

  std::variant<Length, Percentage, Add, Sub, Mul, Div> value;

  Expression(Length v) : value(v) {}          // NOLINT: implicit on purpose
  Expression(Percentage v) : value(v) {}      // NOLINT
  Expression(Add v) : value(std::move(v)) {}  // NOLINT
  Expression(Sub v) : value(std::move(v)) {}  // NOLINT
  Expression(Mul v) : value(std::move(v)) {}  // NOLINT
  Expression(Div v) : value(std::move(v)) {}  // NOLINT

  static Expression add(Expression l, Expression r) {
    return Add{{Box<Expression>(std::move(l)), Box<Expression>(std::move(r))}};
  }
  static Expression sub(Expression l, Expression r) {
    return Sub{{Box<Expression>(std::move(l)), Box<Expression>(std::move(r))}};
  }
  static Expression mul(Expression e, double factor) {
    return Mul{{Box<Expression>(std::move(e)), factor}};
  }
  static Expression div(Expression e, double divisor) {
    return Div{{Box<Expression>(std::move(e)), divisor}};
  }

  Kind kind() const { return static_cast<Kind>(value.index()); }

  std::string to_string() const;  // "Add(Literal(Length(10pt)), Percentage(Percentage(5%)))"
  void append_to(std::string& out) const;

  friend bool operator==(const Expression&, const Expression&) = default;
};

// The font-size keywords, codes 0 to 8 in this order.
enum class RelativeFontSize : std::uint8_t {
  Larger, Smaller, XxSmall, XSmall, Small, Medium, Large, XLarge, XxLarge
};
std::string_view to_string(RelativeFontSize v);  // the variant name, "XxSmall"

// The value of one property.
//
// Alternatives, in code order (`kind()` gives it):
//   Length, Color, Gradient, Enum, String (std::string), Percentage, Integer, Number, Boolean,
//   List, Pair, RelativeFontSize, Expression, Auto, None, Inherit.
// Length, Color, Gradient, Percentage, RelativeFontSize and Expression are the namespace types
// above; the others are nested here. Integer, Number, Boolean and Enum are one-field structs so
// that an int, a double or a string literal can never pick the wrong alternative.
//
//   PropertyValue v = Length{12000};
//   if (auto* len = v.get_if<Length>()) use(len->millipoints);
//   if (v.is<PropertyValue::Auto>()) ...
//   PropertyValue::string("serif"), PropertyValue::number(1.5), PropertyValue::integer(2)
class PropertyValue {
 public:
  struct Enum {
    std::uint16_t code = 0;
    friend bool operator==(const Enum&, const Enum&) = default;
  };
  using String = std::string;
  struct Integer {
    std::int32_t value = 0;
    friend bool operator==(const Integer&, const Integer&) = default;
  };
  struct Number {
    double value = 0.0;
    friend bool operator==(const Number&, const Number&) = default;
  };
  struct Boolean {
    bool value = false;
    friend bool operator==(const Boolean&, const Boolean&) = default;
  };
  using List = std::vector<PropertyValue>;
  struct Pair;  // two owned values, first and second (defined after this class)
  struct Auto {
    friend bool operator==(const Auto&, const Auto&) = default;
  };
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  struct Inherit {
    friend bool operator==(const Inherit&, const Inherit&) = default;
  };

  enum class Kind : std::uint8_t {
    Length, Color, Gradient, Enum, String, Percentage, Integer, Number, Boolean, List, Pair,
    RelativeFontSize, Expression, Auto, None, Inherit
  };

  // Gradient and Pair are boxed so that the common values stay small (a PropertyValue is the
  // size of a std::string plus its tag).
  using Variant = std::variant<Length, Color, Box<Gradient>, Enum, String, Percentage, Integer,
                               Number, Boolean, List, Box<Pair>, RelativeFontSize,
                               Box<Expression>, Auto, None, Inherit>;

  PropertyValue() : value_(None{}) {}
  PropertyValue(Length v) : value_(v) {}                       // NOLINT: implicit on purpose
  PropertyValue(Color v) : value_(v) {}                        // NOLINT
  PropertyValue(Gradient v) : value_(Box<Gradient>(std::move(v))) {}  // NOLINT
  PropertyValue(Enum v) : value_(v) {}                         // NOLINT
  PropertyValue(String v) : value_(std::move(v)) {}            // NOLINT
  PropertyValue(Percentage v) : value_(v) {}                   // NOLINT
  PropertyValue(Integer v) : value_(v) {}                      // NOLINT
  PropertyValue(Number v) : value_(v) {}                       // NOLINT
  PropertyValue(Boolean v) : value_(v) {}                      // NOLINT
  PropertyValue(List v) : value_(std::move(v)) {}              // NOLINT
  PropertyValue(Pair v);                                       // NOLINT
  PropertyValue(RelativeFontSize v) : value_(v) {}             // NOLINT
  PropertyValue(Expression v) : value_(Box<Expression>(std::move(v))) {}  // NOLINT
  PropertyValue(Auto v) : value_(v) {}                         // NOLINT
  PropertyValue(None v) : value_(v) {}                         // NOLINT
  PropertyValue(Inherit v) : value_(v) {}                      // NOLINT

  static PropertyValue string(std::string_view text) { return String(text); }
  static PropertyValue enumeration(std::uint16_t code) { return Enum{code}; }
  static PropertyValue integer(std::int32_t v) { return Integer{v}; }
  static PropertyValue number(double v) { return Number{v}; }
  static PropertyValue boolean(bool v) { return Boolean{v}; }
  static PropertyValue pair(PropertyValue first, PropertyValue second);

  Kind kind() const { return static_cast<Kind>(value_.index()); }

  // The payload when the value holds alternative T, else null. T is one of the alternative
  // types listed above (Gradient, Pair and Expression without their boxes).
  template <class T>
  const T* get_if() const {
    if constexpr (std::is_same_v<T, Gradient> || std::is_same_v<T, Pair> ||
                  std::is_same_v<T, Expression>) {
      const auto* boxed = std::get_if<Box<T>>(&value_);
      return boxed ? boxed->get() : nullptr;
    } else {
      return std::get_if<T>(&value_);
    }
  }
  template <class T>
  T* get_if() {
    return const_cast<T*>(static_cast<const PropertyValue*>(this)->get_if<T>());
  }
  template <class T>
  bool is() const {
    return get_if<T>() != nullptr;
  }

  const Variant& value() const { return value_; }

  // "Length(Length(12pt))", "String(\"serif\")", "Enum(86)", "Auto", ...
  std::string to_string() const;
  void append_to(std::string& out) const;

  friend bool operator==(const PropertyValue& a, const PropertyValue& b) {
    return a.value_ == b.value_;
  }

 private:
  Variant value_;
};

struct PropertyValue::Pair {
  PropertyValue first;
  PropertyValue second;
  friend bool operator==(const Pair&, const Pair&) = default;
};

inline PropertyValue::PropertyValue(Pair v) : value_(Box<Pair>(std::move(v))) {}
inline PropertyValue PropertyValue::pair(PropertyValue first, PropertyValue second) {
  return Pair{std::move(first), std::move(second)};
}

}  // namespace tolvar::model
