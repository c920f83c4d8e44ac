/*
 * Renders each error variant as the text users read, and compares errors. to_string visits the
 * variant with one lambda per alternative; the variants that carry a location print it through
 * SourceLocation::to_string. Equality checks the variant code first. XmlParse then compares its
 * fields, and every other variant compares its display text.
 */
#include "model/error.hpp"

#include "base/number_text.hpp"

namespace tolvar::model {
namespace {

// The overload-set helper for std::visit: one callable that inherits every lambda's call operator,
// with a deduction guide so the lambdas' types need not be named.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

bool same_fields(const TolvarError::XmlParse& a, const TolvarError::XmlParse& b) {
  return a.message == b.message && a.detail == b.detail && a.location == b.location;
}

}  // namespace

std::string SourceLocation::to_string() const {
  if (line == 0 && column == 0) return "unknown location";
  std::string s = "line ";
  base::append_uint(s, line);
  s += ", column ";
  base::append_uint(s, column);
  return s;
}

std::string TolvarError::to_string() const {
  using E = TolvarError;
  return std::visit(
      Overloaded{
          [](const E::XmlParse& e) {
            return "XML parsing error at " + e.location.to_string() + ": " + e.message;
          },
          [](const E::Xml& e) { return "XML parsing error: " + e.message; },
          [](const E::EntityResolution& e) {
            return "Entity resolution error at " + e.location.to_string() + ": " + e.message;
          },
          [](const E::InvalidPropertyValue& e) {
            return "Invalid property value for " + e.property + ": " + e.message;
          },
          [](const E::UnknownProperty& e) { return "Unknown property: " + e.message; },
          [](const E::InvalidElement& e) { return "Invalid element: " + e.message; },
          [](const E::InvalidNesting& e) {
            // The text names the child before the parent, although the struct stores the parent
            // first.
            return "Invalid element nesting: " + e.child + " cannot be a child of " + e.parent;
          },
          [](const E::MissingAttribute& e) {
            return "Missing required attribute " + e.attribute + " on element " + e.element;
          },
          [](const E::PropertyValidation& e) {
            return "Property validation error for " + e.property + ": " + e.value + " - " +
                   e.message;
          },
          [](const E::Io& e) { return "I/O error: " + e.message; },
          [](const E::Parse& e) { return "Parse error: " + e.message; },
          [](const E::Generic& e) { return e.message; },
      },
      value_);
}

bool TolvarError::operator==(const TolvarError& other) const {
  if (code() != other.code()) return false;
  // XmlParse compares its fields directly, including detail, which the display text leaves out.
  // The other side's get_if cannot be null here because the codes already matched.
  if (const auto* a = get_if<XmlParse>()) return same_fields(*a, *other.get_if<XmlParse>());
  // Every other variant is fully described by its display text and code.
  return to_string() == other.to_string();
}

}  // namespace tolvar::model
