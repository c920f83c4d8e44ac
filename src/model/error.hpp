// The one error type of the whole system, and the location of an input error.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tolvar::model {

struct SourceLocation {
  std::uint64_t line = 0;
  std::uint64_t column = 0;

  std::string to_string() const;
  bool operator==(const SourceLocation&) const = default;
};

class TolvarError {
 public:
  // One struct per variant, in the order of their codes.
  struct XmlParse {
    std::string message;
    std::optional<std::string> detail;  // never set; not shown
    SourceLocation location;
  };
  struct Xml { std::string message; };
  struct EntityResolution { std::string message; SourceLocation location; };
  struct InvalidPropertyValue { std::string property; std::string message; };
  struct UnknownProperty { std::string message; };
  struct InvalidElement { std::string message; };
  struct InvalidNesting { std::string parent; std::string child; };
  struct MissingAttribute { std::string element; std::string attribute; };
  struct PropertyValidation { std::string property; std::string value; std::string message; };
  struct Io { std::string message; int os_error = 0; };  // the platform's text and error number
  struct Parse { std::string message; };
  struct Generic { std::string message; };

  using Variant = std::variant<XmlParse, Xml, EntityResolution, InvalidPropertyValue,
                               UnknownProperty, InvalidElement, InvalidNesting, MissingAttribute,
                               PropertyValidation, Io, Parse, Generic>;

  template <class V>
    requires std::is_constructible_v<Variant, V&&>
  TolvarError(V&& v) : value_(std::forward<V>(v)) {}  // NOLINT: implicit on purpose

  static TolvarError generic(std::string message) { return Generic{std::move(message)}; }
  static TolvarError parse(std::string message) { return Parse{std::move(message)}; }

  // The display text users read.
  std::string to_string() const;

  // The variant's code, 0 (XmlParse) to 11 (Generic).
  std::size_t code() const { return value_.index(); }
  const Variant& value() const { return value_; }
  template <class V> const V* get_if() const { return std::get_if<V>(&value_); }
  template <class V> bool is() const { return std::holds_alternative<V>(value_); }

  bool operator==(const TolvarError&) const;

 private:
  Variant value_;
};

template <class T>
using Result = std::expected<T, TolvarError>;

// Shorthand for returning an error from a function that returns Result<T>.
inline std::unexpected<TolvarError> fail(TolvarError e) { return std::unexpected(std::move(e)); }

}  // namespace tolvar::model
