/*
 * Builds the text forms of the model's value types, each appending to one caller-owned string;
 * each to_string starts from an empty string and calls append_to. Composite types print their
 * parts through the parts' own append_to, so a PropertyValue holding a gradient or an expression
 * recurses through Gradient, Point, ColorStop and Expression into one buffer. Length and
 * Percentage have a plain form and a detailed form that wraps it in the type name; Expression and
 * PropertyValue embed the detailed one. Length also gets a division that stays defined for every
 * divisor.
 */
#include "model/values.hpp"

#include <limits>

#include "base/number_text.hpp"
#include "base/unicode.hpp"

namespace tolvar::model {

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";

// Two uppercase hex digits, high nibble first: 0xA5 gives "A5", 0x08 gives "08".
void append_hex_byte(std::string& out, std::uint8_t v) {
  out += kHexUpper[v >> 4];
  out += kHexUpper[v & 0x0F];
}

template <class T>
void append_joined(std::string& out, const std::vector<T>& items) {
  // Writes ", " only between items; an empty vector appends nothing.
  bool first = true;
  for (const T& item : items) {
    if (!first) out += ", ";
    first = false;
    item.append_to(out);
  }
}

}  // namespace

// ---- Length ----------------------------------------------------------------------------------

void Length::append_to(std::string& out) const {
  // points() divides by 1000, so 12500 millipoints print as 12.5 points.
  out += base::fmt_plain(points());
  out += "pt";
}
void Length::append_detail_to(std::string& out) const {
  out += "Length(";
  append_to(out);
  out += ')';
}
std::string Length::to_string() const {
  std::string s;
  append_to(s);
  return s;
}
std::string Length::to_detail_string() const {
  std::string s;
  append_detail_to(s);
  return s;
}

// Truncation toward zero: -7500 / 2 gives -3750, and 7 / 2 gives 3.
Length operator/(Length a, std::int32_t divisor) {
  // Integer division by zero is undefined in C++, so it is answered with a zero Length.
  if (divisor == 0) return Length{0};
  // INT32_MIN / -1 would be 2^31, which does not fit in int32 and is undefined, so the result
  // saturates.
  if (divisor == -1 && a.millipoints == std::numeric_limits<std::int32_t>::min())
    return Length{std::numeric_limits<std::int32_t>::max()};
  return Length{a.millipoints / divisor};  // C++ division truncates toward zero
}

// ---- Percentage ------------------------------------------------------------------------------

void Percentage::append_to(std::string& out) const {
  // The fraction is scaled to percent: 1.5 prints as 150 followed by '%'.
  out += base::fmt_plain(fraction * 100.0);
  out += '%';
}
void Percentage::append_detail_to(std::string& out) const {
  out += "Percentage(";
  append_to(out);
  out += ')';
}
std::string Percentage::to_string() const {
  std::string s;
  append_to(s);
  return s;
}
std::string Percentage::to_detail_string() const {
  std::string s;
  append_detail_to(s);
  return s;
}

// ---- Color, Point, ColorStop, Gradient -------------------------------------------------------

void Color::append_to(std::string& out) const {
  out += "Color(#";
  append_hex_byte(out, r);
  append_hex_byte(out, g);
  append_hex_byte(out, b);
  // Alpha is written only when not opaque: {255,0,0,255} gives "Color(#FF0000)", {255,0,0,128}
  // gives "Color(#FF000080)".
  if (a != 255) append_hex_byte(out, a);
  out += ')';
}
std::string Color::to_string() const {
  std::string s;
  append_to(s);
  return s;
}

void Point::append_to(std::string& out) const {
  out += "Point(";
  // Coordinates use the plain Length form, without the Length( ) wrapper.
  x.append_to(out);
  out += ", ";
  y.append_to(out);
  out += ')';
}
std::string Point::to_string() const {
  std::string s;
  append_to(s);
  return s;
}

void ColorStop::append_to(std::string& out) const {
  out += "ColorStop { offset: ";
  // The offset is a double and uses fmt_detail, not the plain length form.
  out += base::fmt_detail(offset);
  out += ", color: ";
  color.append_to(out);
  out += " }";
}
std::string ColorStop::to_string() const {
  std::string s;
  append_to(s);
  return s;
}

void Gradient::append_to(std::string& out) const {
  if (const Linear* l = linear()) {
    out += "Linear { start_point: ";
    l->start_point.append_to(out);
    out += ", end_point: ";
    l->end_point.append_to(out);
    out += ", color_stops: [";
    append_joined(out, l->color_stops);
    out += "] }";
  } else {
    // The variant has only Linear and Radial, so when linear() is null it holds Radial.
    const Radial& r = std::get<Radial>(value);
    out += "Radial { center: ";
    r.center.append_to(out);
    out += ", radius: ";
    out += base::fmt_detail(r.radius);
    out += ", color_stops: [";
    append_joined(out, r.color_stops);
    out += "] }";
  }
}
std::string Gradient::to_string() const {
  std::string s;
  append_to(s);
  return s;
}

// ---- Expression ------------------------------------------------------------------------------

void Expression::append_to(std::string& out) const {
  // Add and Sub both derive from Binary, so one printer serves both and only the name differs.
  auto binary = [&out](const char* name, const Binary& b) {
    out += name;
    out += '(';
    b.left->append_to(out);
    out += ", ";
    b.right->append_to(out);
    out += ')';
  };
  // Mul and Div share this printer; for Div the factor shown is the divisor.
  auto scaled = [&out](const char* name, const Scaled& s) {
    out += name;
    out += '(';
    s.operand->append_to(out);
    out += ", ";
    out += base::fmt_detail(s.factor);
    out += ')';
  };
  // kind() is the variant index cast to Kind, so each case matches its alternative by position.
  switch (kind()) {
    case Kind::Literal:
      out += "Literal(";
      // The detailed form is nested, so 10pt prints as "Literal(Length(10pt))".
      std::get<Length>(value).append_detail_to(out);
      out += ')';
      break;
    case Kind::Percentage:
      out += "Percentage(";
      std::get<Percentage>(value).append_detail_to(out);
      out += ')';
      break;
    case Kind::Add: binary("Add", std::get<Add>(value)); break;
    case Kind::Sub: binary("Sub", std::get<Sub>(value)); break;
    case Kind::Mul: scaled("Mul", std::get<Mul>(value)); break;
    case Kind::Div: scaled("Div", std::get<Div>(value)); break;
  }
}
std::string Expression::to_string() const {
  std::string s;
  append_to(s);
  return s;
}

// ---- RelativeFontSize ------------------------------------------------------------------------

std::string_view to_string(RelativeFontSize v) {
  switch (v) {
    case RelativeFontSize::Larger: return "Larger";
    case RelativeFontSize::Smaller: return "Smaller";
    case RelativeFontSize::XxSmall: return "XxSmall";
    case RelativeFontSize::XSmall: return "XSmall";
    case RelativeFontSize::Small: return "Small";
    case RelativeFontSize::Medium: return "Medium";
    case RelativeFontSize::Large: return "Large";
    case RelativeFontSize::XLarge: return "XLarge";
    case RelativeFontSize::XxLarge: return "XxLarge";
  }
  // Reached only for a value outside the nine enumerators, such as a code of 9 cast in; it gives
  // an empty view.
  return "";
}

// ---- PropertyValue ---------------------------------------------------------------------------

void PropertyValue::append_to(std::string& out) const {
  // Writes the alternative's name, lets body append the payload, then closes the parenthesis.
  auto wrapped = [&out](const char* name, auto&& body) {
    out += name;
    out += '(';
    body();
    out += ')';
  };
  switch (kind()) {
    case Kind::Length:
      // The tag wraps the detailed form, so 12pt prints as "Length(Length(12pt))".
      wrapped("Length", [&] { std::get<Length>(value_).append_detail_to(out); });
      break;
    case Kind::Color:
      wrapped("Color", [&] { std::get<Color>(value_).append_to(out); });
      break;
    case Kind::Gradient:
      wrapped("Gradient", [&] { std::get<Box<Gradient>>(value_)->append_to(out); });
      break;
    case Kind::Enum:
      // The enum shows its numeric code, not a keyword name.
      wrapped("Enum", [&] { base::append_int(out, std::get<Enum>(value_).code); });
      break;
    case Kind::String:
      wrapped("String", [&] { base::append_quoted(out, std::get<String>(value_)); });
      break;
    case Kind::Percentage:
      wrapped("Percentage", [&] { std::get<Percentage>(value_).append_detail_to(out); });
      break;
    case Kind::Integer:
      wrapped("Integer", [&] { base::append_int(out, std::get<Integer>(value_).value); });
      break;
    case Kind::Number:
      wrapped("Number", [&] { out += base::fmt_detail(std::get<Number>(value_).value); });
      break;
    case Kind::Boolean:
      wrapped("Boolean", [&] { out += std::get<Boolean>(value_).value ? "true" : "false"; });
      break;
    case Kind::List:
      wrapped("List", [&] {
        out += '[';
        // Each element is itself a PropertyValue in its tagged form: "List([Auto, Integer(2)])".
        append_joined(out, std::get<List>(value_));
        out += ']';
      });
      break;
    case Kind::Pair:
      wrapped("Pair", [&] {
        // The box is dereferenced to reach the Pair; each half prints in its full tagged form.
        const Pair& p = *std::get<Box<Pair>>(value_);
        p.first.append_to(out);
        out += ", ";
        p.second.append_to(out);
      });
      break;
    case Kind::RelativeFontSize:
      wrapped("RelativeFontSize",
              [&] { out += model::to_string(std::get<RelativeFontSize>(value_)); });
      break;
    case Kind::Expression:
      wrapped("Expression", [&] { std::get<Box<Expression>>(value_)->append_to(out); });
      break;
    // The three keyword alternatives carry no payload and print as bare names, without
    // parentheses.
    case Kind::Auto: out += "Auto"; break;
    case Kind::None: out += "None"; break;
    case Kind::Inherit: out += "Inherit"; break;
  }
}

// One fresh string filled by append_to, so both forms always agree.
std::string PropertyValue::to_string() const {
  std::string s;
  append_to(s);
  return s;
}

}  // namespace tolvar::model
