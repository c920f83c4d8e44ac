// A small XML pull parser over a byte buffer. It hands over raw runs (references undecoded,
// nothing trimmed) and raw start-tag text, is lenient where the reader must be (several top-level
// elements, elements left open at the end, "--" in comments), and gives the exact error texts
// that users read. It expands no entities, reads no DTD and fetches nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvar::model {

enum class XmlEventKind : std::uint8_t {
  StartTag,
  EndTag,
  Text,
  CData,
  Comment,
  ProcessingInstruction,
  Declaration,
  Doctype,
  EndOfInput,
};

// An attribute of a start tag as written: `position` is the byte offset of its name from the
// first byte of the element name; `value` is the raw text between the quotes.
struct XmlRawAttribute {
  std::string_view name;
  std::string_view value;
  std::size_t position = 0;
};

struct XmlEvent {
  XmlEventKind kind = XmlEventKind::EndOfInput;
  std::string_view name;  // start and end tags: the qualified name as written
  // Start tag: the raw text between "<" and ">" (or "/>"): name and attributes as written.
  // Text, CDATA, comment, processing instruction, declarations: their content.
  std::string_view text;
  // Start tag: its attributes in order when the parser read them on its way to the tag's end,
  // which it does for regular tags (blanks, key="value" pairs without duplicates), exactly as
  // XmlAttributeIterator would give them; for any other tag, nothing, and the caller iterates.
  // Valid until the next call of next_event().
  std::optional<std::span<const XmlRawAttribute>> attributes = std::nullopt;
};

class XmlPullParser {
 public:
  static constexpr std::size_t max_depth = 1000;

  explicit XmlPullParser(std::string_view input);

  // The next event, or the text of the error that stopped the parser ("syntax error: ...",
  // "ill-formed document: ..." or the nesting limit's text). After an error or the end of input
  // every further call gives the end of input.
  std::expected<XmlEvent, std::string> next_event();

  // Byte offset just past the last event, or where the parser stopped with an error.
  std::size_t position() const { return pos_; }

  // Number of elements open.
  std::size_t depth() const { return open_.size(); }

  std::string_view input() const { return in_; }

 private:
  std::expected<XmlEvent, std::string> markup();
  std::expected<XmlEvent, std::string> start_tag();
  std::size_t read_regular_tag(std::size_t begin);
  std::expected<XmlEvent, std::string> end_tag();
  std::expected<XmlEvent, std::string> bang();
  // A comment or CDATA section: its raw content up to `close`, or the "not closed" error.
  std::expected<XmlEvent, std::string> delimited(std::string_view open, std::string_view close,
                                                 XmlEventKind kind, std::string_view what);
  std::expected<XmlEvent, std::string> question();
  std::expected<XmlEvent, std::string> doctype();
  std::expected<XmlEvent, std::string> text();
  std::unexpected<std::string> stop(std::string message, std::size_t at);

  std::string_view in_;
  std::size_t pos_ = 0;
  bool done_ = false;
  bool pending_end_ = false;  // an empty-element tag still owes its end event
  std::vector<std::string_view> open_;
  std::vector<XmlRawAttribute> attributes_;  // of the last start tag read by read_regular_tag
};

// A malformed attribute; the text is built only when asked for.
struct XmlAttributeError {
  enum class Kind : std::uint8_t { KeyWithoutEquals, NoValue, Unquoted, MissingQuote, Duplicate };
  Kind kind = Kind::KeyWithoutEquals;
  std::size_t position = 0;
  std::size_t previous = 0;  // Duplicate: where the first declaration starts
  char quote = '"';          // MissingQuote

  std::string to_string() const;
};

// Walks the attributes of a raw start tag in document order. After an error the walk resumes
// where it sensibly can (after an unquoted value at the next blank, after a duplicate past its
// value), so a caller that skips errors still sees the attributes that follow.
class XmlAttributeIterator {
 public:
  explicit XmlAttributeIterator(std::string_view tag);

  // The next attribute or error; nothing at the end.
  std::optional<std::expected<XmlRawAttribute, XmlAttributeError>> next();

 private:
  std::optional<std::expected<XmlRawAttribute, XmlAttributeError>> fail(
      XmlAttributeError e, std::size_t resume);
  // Reads a value starting at pos_ (just past "="); on success sets pos_ past the closing quote.
  std::expected<std::string_view, XmlAttributeError> value();
  // After an unquoted value (pos_ at its first byte): the next blank.
  std::size_t resume_after_unquoted() const;

  std::string_view tag_;
  std::size_t pos_ = 0;
  // The names seen so far, for the duplicate check: most tags fit the inline part; the map
  // keeps a tag with thousands of attributes from costing quadratic time.
  struct Seen { std::string_view name; std::size_t position; };
  std::array<Seen, 8> seen_;
  std::size_t seen_count_ = 0;
  std::unordered_map<std::string_view, std::size_t> seen_more_;
};

// Decodes the five predefined entities and character references of a raw attribute value and
// appends the result to `out`. On failure gives the error text (without any prefix); `out` then
// holds a partial result.
std::optional<std::string> append_attribute_value(std::string& out, std::string_view raw);

}  // namespace tolvar::model
