/*
 * Turns an XML byte buffer into events one call at a time. next_event looks at the byte at pos_
 * and hands off to text or, through markup, to the readers for start tags, end tags, comments,
 * CDATA, DOCTYPE and processing instructions. Each reader moves pos_ past what it consumed, or
 * calls stop, which records the error offset and ends the parse. Start tags push their name onto
 * open_ and end tags must match its top; an empty-element tag sets pending_end_, so the next call
 * gives its end event before any more input is read. Attributes of regular tags are collected on
 * the way; for any other tag XmlAttributeIterator walks the raw text, and append_attribute_value
 * decodes a value's references.
 */
#include "model/xml/pull_parser.hpp"

#include <algorithm>
#include <cstring>

#include "base/number_text.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "model/xml/byte_scan.hpp"

namespace tolvar::model {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string decimal(std::uint64_t v) {
  std::string s;
  base::append_uint(s, v);
  return s;
}

// `at` must not exceed s.size(), or the unsigned subtraction wraps; the size test keeps compare
// from reading past the end.
bool starts_with_at(std::string_view s, std::size_t at, std::string_view prefix) {
  return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

// Tag bytes that stop the quote-aware scan for ">".
struct TagStops {
  bool stop[256] = {};
  constexpr TagStops() { stop['>'] = stop['"'] = stop['\''] = true; }
};
constexpr TagStops tag_stops;

// Whether any of the eight bytes at `p` stops the tag scan: the zero-byte test on a whole word,
// so that the runs of names and blanks between quotes go eight bytes at a step.
bool word_has_tag_stop(const char* p) {
  // XOR with a byte repeated eight times turns each matching byte into zero, and the classic
  // zero-byte test then reports whether any lane is zero. The caller must have eight readable
  // bytes at `p`.
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  const auto has_zero_byte = [](std::uint64_t x) { return ((x - ones) & ~x & highs) != 0; };
  std::uint64_t w;
  // memcpy gives an unaligned load without undefined behaviour.
  std::memcpy(&w, p, sizeof w);
  return has_zero_byte(w ^ (ones * '>')) || has_zero_byte(w ^ (ones * '"')) ||
         has_zero_byte(w ^ (ones * '\''));
}

// XML white space, and the bytes that end an attribute key (white space and "="): looked up
// rather than compared four or five times per byte.
struct KeyBytes {
  bool ws[256] = {};
  bool key_end[256] = {};
  constexpr KeyBytes() {
    // A blank both is white space and ends a key; "=" only ends a key.
    for (unsigned char c : {' ', '\t', '\r', '\n'}) ws[c] = key_end[c] = true;
    key_end['='] = true;
  }
  bool is_ws(char c) const { return ws[static_cast<unsigned char>(c)]; }
  bool ends_key(char c) const { return key_end[static_cast<unsigned char>(c)]; }
};
constexpr KeyBytes key_bytes;

// Bytes that end an element name in a regular tag (XML blanks, quotes, ">" and "/"), and those
// that end a key there (the same and "=").
struct RegularBytes {
  bool name_end[256] = {};
  bool key_end[256] = {};
  constexpr RegularBytes() {
    // "=" is not a name end, so only the key table stops on it.
    for (unsigned char c : {' ', '\t', '\r', '\n', '"', '\'', '>', '/'}) name_end[c] = key_end[c] = true;
    key_end['='] = true;
  }
  bool ends_name(char c) const { return name_end[static_cast<unsigned char>(c)]; }
  bool ends_key(char c) const { return key_end[static_cast<unsigned char>(c)]; }
};
constexpr RegularBytes regular_bytes;

// Scans over a tag's bytes, with the index in a local: a member index would be written back on
// every byte, since a char store may alias it.
std::size_t skip_ws(std::string_view s, std::size_t p) {
  while (p < s.size() && key_bytes.is_ws(s[p])) ++p;
  return p;
}
std::size_t skip_to_ws(std::string_view s, std::size_t p) {
  while (p < s.size() && !key_bytes.is_ws(s[p])) ++p;
  return p;
}
std::size_t skip_key(std::string_view s, std::size_t p) {
  while (p < s.size() && !key_bytes.ends_key(s[p])) ++p;
  return p;
}

// Keys of one length mostly differ in their first byte: looking at it first saves a memcmp.
bool same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}

const std::string kSyntax = "syntax error: ";
const std::string kIllFormed = "ill-formed document: ";

}  // namespace

XmlPullParser::XmlPullParser(std::string_view input) : in_(input) {
  // A leading UTF-8 byte order mark is skipped, so the first event starts after it.
  if (starts_with_at(in_, 0, "\xEF\xBB\xBF")) pos_ = 3;
  open_.reserve(16);
}

// pos_ is set to the error offset so that position() reports it, and done_ makes every later call
// give the end of input.
std::unexpected<std::string> XmlPullParser::stop(std::string message, std::size_t at) {
  pos_ = at;
  done_ = true;
  return std::unexpected(std::move(message));
}

std::expected<XmlEvent, std::string> XmlPullParser::next_event() {
  if (pending_end_) {
    // The end event reuses the name pushed by start_tag, a view into the input, and pops it just
    // as end_tag would.
    pending_end_ = false;
    XmlEvent e{XmlEventKind::EndTag, open_.back(), {}};
    open_.pop_back();
    return e;
  }
  // Elements still open here raise no error: the end of input simply ends the parse.
  if (done_ || pos_ >= in_.size()) {
    done_ = true;
    return XmlEvent{};
  }
  if (in_[pos_] == '<') return markup();
  return text();
}

std::expected<XmlEvent, std::string> XmlPullParser::text() {
  const char* begin = in_.data() + pos_;
  const char* end = in_.data() + in_.size();
  const char* lt = find_byte(begin, end, '<');
  if (lt == nullptr) lt = end;
  // Every "&" needs its ";" before the next "&" or the end of the run.
  for (const char* amp = find_byte(begin, lt, '&'); amp != nullptr;) {
    // Scans to the first ";", "&" or the run's end. For "a &b c<" no ";" comes before "<", and for
    // "&a&b;" another "&" comes first: both are errors placed at the run's end.
    const char* p = amp + 1;
    while (p < lt && *p != ';' && *p != '&') ++p;
    if (p == lt || *p == '&')
      return stop(kIllFormed +
                      "entity or character reference not closed: `;` not found before end of input",
                  static_cast<std::size_t>(lt - in_.data()));
    // Checking resumes after the ";", so references are validated but left undecoded.
    amp = find_byte(p + 1, lt, '&');
  }
  // pos_ stops on the "<" (or the end), which the next call then reads as markup.
  pos_ = static_cast<std::size_t>(lt - in_.data());
  return XmlEvent{XmlEventKind::Text, {}, std::string_view(begin, static_cast<std::size_t>(lt - begin))};
}

std::expected<XmlEvent, std::string> XmlPullParser::markup() {
  // A "<" as the last byte cannot start any markup.
  if (pos_ + 1 >= in_.size())
    return stop(kSyntax + "tag not closed: `>` not found before end of input", in_.size());
  switch (in_[pos_ + 1]) {
    case '/': return end_tag();
    case '!': return bang();
    case '?': return question();
    default: return start_tag();
  }
}

// Scans a start tag from `begin` (its name) that is regular: a name, then attributes written
// key="value" or key='value' with XML blanks around keys and "=", no key twice, and ">" or "/>".
// The attributes go to attributes_ as the attribute iterator would give them for the tag's raw
// text. Returns the offset of the ending ">", or npos as soon as anything else turns up; the
// caller then scans the tag the general way, which gives the same end or the error.
std::size_t XmlPullParser::read_regular_tag(std::size_t begin) {
  constexpr std::size_t kMostAttributes = 16;  // beyond that the iterator's duplicate check scales better
  // The vector is reused, so the span handed out with the previous start tag stops holding its
  // attributes from here on.
  attributes_.clear();
  const std::string_view s = in_;
  std::size_t p = begin;
  while (p < s.size() && !regular_bytes.ends_name(s[p])) ++p;
  // An empty name ("<>", "< a") or a name running to the end of input is left to the general scan.
  if (p == begin || p == s.size()) return npos;
  for (;;) {
    if (s[p] == '>') return p;
    // A "/" counts only when ">" follows at once; the returned offset is that of the ">".
    if (s[p] == '/') return p + 1 < s.size() && s[p + 1] == '>' ? p + 1 : npos;
    // A quote straight after the name or after a value, as in a="1"'2', is not regular.
    if (s[p] == '"' || s[p] == '\'') return npos;
    // After the name or a value: blanks, then the end or the next key.
    const std::size_t key_at = skip_ws(s, p);
    if (key_at == s.size()) return npos;
    // Blanks before the end: loop back so the checks above handle ">" or "/".
    if (s[key_at] == '>' || s[key_at] == '/') {
      p = key_at;
      continue;
    }
    std::size_t q = key_at;
    while (q < s.size() && !regular_bytes.ends_key(s[q])) ++q;
    // An empty key, such as "=" right after the blanks, or a key running to the end of input falls
    // back.
    if (q == key_at || q == s.size()) return npos;
    const std::string_view key = s.substr(key_at, q - key_at);
    q = skip_ws(s, q);
    if (q == s.size() || s[q] != '=') return npos;
    q = skip_ws(s, q + 1);
    if (q == s.size() || (s[q] != '"' && s[q] != '\'')) return npos;
    const char* const close = find_byte(s.data() + q + 1, s.data() + s.size(), s[q]);
    // The seventeenth attribute falls back, which also caps the linear duplicate check below at
    // sixteen keys.
    if (close == nullptr || attributes_.size() == kMostAttributes) return npos;
    for (const XmlRawAttribute& a : attributes_)
      if (same_key(a.name, key)) return npos;
    const std::size_t close_at = static_cast<std::size_t>(close - s.data());
    // The position is counted from the element name's first byte, the same origin the iterator
    // uses since its tag text starts there.
    attributes_.push_back({key, s.substr(q + 1, close_at - q - 1), key_at - begin});
    p = close_at + 1;
    // A value closing on the last byte leaves no ">" to find.
    if (p == s.size()) return npos;
  }
}

std::expected<XmlEvent, std::string> XmlPullParser::start_tag() {
  const std::size_t begin = pos_ + 1;
  std::size_t gt = read_regular_tag(begin);
  const bool regular = gt != npos;
  if (!regular) {
    // The word loop needs eight readable bytes; the byte loop finishes the rest and settles which
    // stop byte was hit.
    const char* p = in_.data() + begin;
    const char* end = in_.data() + in_.size();
    // Quote-aware: a ">" inside an attribute value does not end the tag.
    for (;;) {
      while (end - p >= 8 && !word_has_tag_stop(p)) p += 8;
      while (p < end && !tag_stops.stop[static_cast<unsigned char>(*p)]) ++p;
      if (p == end) return stop(kSyntax + "tag not closed: `>` not found before end of input", in_.size());
      if (*p == '>') break;
      const char quote = *p;
      // A quoted run is skipped whole, so any ">" inside it is passed over.
      const char* close = find_byte(p + 1, end, quote);
      if (close == nullptr)
        return stop(kSyntax + (quote == '"'
                                   ? "attribute value not closed: `\"` not found before end of input"
                                   : "attribute value not closed: `'` not found before end of input"),
                    in_.size());
      p = close + 1;
    }
    gt = static_cast<std::size_t>(p - in_.data());
  }
  // For "<a x='1'/>" the byte before ">" is "/", so the tag is empty and raw becomes "a x='1'".
  // "<>" has gt equal to begin and is not empty.
  const bool empty = gt > begin && in_[gt - 1] == '/';
  std::string_view raw = in_.substr(begin, (empty ? gt - 1 : gt) - begin);
  std::string_view name = raw.substr(0, skip_to_ws(raw, 0));
  // The depth is checked before the push, so open_ never holds more than max_depth names.
  if (open_.size() >= max_depth)
    return stop("element nesting deeper than 1000 levels", gt + 1);
  // The name is a view into the input; end_tag and the pending end event compare against it later.
  open_.push_back(name);
  pending_end_ = empty;
  pos_ = gt + 1;
  XmlEvent e{XmlEventKind::StartTag, name, raw};
  // Only the fast path leaves attributes_ filled for this tag; otherwise the field stays empty and
  // the caller runs XmlAttributeIterator on raw.
  if (regular) e.attributes = std::span<const XmlRawAttribute>(attributes_);
  return e;
}

std::expected<XmlEvent, std::string> XmlPullParser::end_tag() {
  const std::size_t begin = pos_ + 2;
  // The first ">" ends an end tag; quotes are not considered here.
  const char* const close = find_byte(in_.data() + begin, in_.data() + in_.size(), '>');
  if (close == nullptr) return stop(kSyntax + "tag not closed: `>` not found before end of input", in_.size());
  const std::size_t gt = static_cast<std::size_t>(close - in_.data());
  // Trailing blanks are trimmed, but the name's leading bytes are taken exactly as written.
  std::string_view name = in_.substr(begin, gt - begin);
  while (!name.empty() && base::is_xml_ws(name.back())) name.remove_suffix(1);
  if (open_.empty())
    return stop(kIllFormed + "close tag `</" + std::string(name) + ">` does not match any open tag",
                gt + 1);
  // Names are compared byte for byte with the innermost open element; both errors point just past
  // the ">".
  if (open_.back() != name)
    return stop(kIllFormed + "expected `</" + std::string(open_.back()) + ">`, but `</" +
                    std::string(name) + ">` was found",
                gt + 1);
  open_.pop_back();
  pos_ = gt + 1;
  return XmlEvent{XmlEventKind::EndTag, name, {}};
}

std::expected<XmlEvent, std::string> XmlPullParser::delimited(std::string_view open,
                                                              std::string_view close,
                                                              XmlEventKind kind,
                                                              std::string_view what) {
  const std::size_t from = pos_ + open.size();
  // Only the full closer is searched for, so "--" inside a comment is accepted. For "<!---->" the
  // search starts at offset 4 and finds "-->" there, giving empty content.
  const std::size_t end = in_.find(close, from);
  if (end == npos)
    return stop(kSyntax + std::string(what) + " not closed: `" + std::string(close) +
                    "` not found before end of input",
                in_.size());
  pos_ = end + close.size();
  return XmlEvent{kind, {}, in_.substr(from, end - from)};
}

std::expected<XmlEvent, std::string> XmlPullParser::bang() {
  if (starts_with_at(in_, pos_, "<!--"))
    return delimited("<!--", "-->", XmlEventKind::Comment, "comment");
  if (starts_with_at(in_, pos_, "<![CDATA["))
    return delimited("<![CDATA[", "]]>", XmlEventKind::CData, "CDATA");
  // The keyword is compared without regard to case and needs all nine bytes of "<!DOCTYPE" to be
  // present.
  if (in_.size() - pos_ >= 9 && base::ascii_ieq(in_.substr(pos_ + 2, 7), "doctype")) return doctype();
  return stop(kSyntax + "unknown or missed symbol in markup", std::min(pos_ + 2, in_.size()));
}

std::expected<XmlEvent, std::string> XmlPullParser::doctype() {
  const std::size_t begin = pos_ + 2;
  std::size_t p = pos_ + 9;
  const std::string not_closed = kSyntax + "DOCTYPE not closed: `>` not found before end of input";
  while (p < in_.size() && base::is_xml_ws(in_[p])) ++p;
  if (p == in_.size()) return stop(not_closed, in_.size());
  // A ">" or "[" in place of the name is reported just past that byte.
  if (in_[p] == '>' || in_[p] == '[')
    return stop(kIllFormed + "`<!DOCTYPE>` declaration does not contain a name of a document type",
                p + 1);
  // The end is the first ">" outside quotes, comments, processing instructions and the internal
  // subset.
  std::size_t brackets = 0;
  // In "<!DOCTYPE a [<!ENTITY x '>'>]>" the quoted ">" is skipped, the next ">" is inside the
  // brackets, and only the last ">" ends the declaration.
  while (p < in_.size()) {
    const char c = in_[p];
    if (c == '"' || c == '\'') {
      const std::size_t close = in_.find(c, p + 1);
      // An unclosed quote, comment or instruction breaks out to the "not closed" error.
      if (close == npos) break;
      p = close + 1;
    } else if (starts_with_at(in_, p, "<!--")) {
      const std::size_t close = in_.find("-->", p + 4);
      if (close == npos) break;
      p = close + 3;
    } else if (starts_with_at(in_, p, "<?")) {
      const std::size_t close = in_.find("?>", p + 2);
      if (close == npos) break;
      p = close + 2;
    } else if (c == '[') {
      ++brackets;
      ++p;
    } else if (c == ']') {
      // A stray "]" never drops the count below zero.
      if (brackets > 0) --brackets;
      ++p;
    } else if (c == '>' && brackets == 0) {
      std::string_view content = in_.substr(begin, p - begin);
      // The content runs from the keyword up to the ">", which is excluded; pos_ moves past it.
      pos_ = p + 1;
      return XmlEvent{XmlEventKind::Doctype, {}, content};
    } else {
      ++p;
    }
  }
  return stop(not_closed, in_.size());
}

std::expected<XmlEvent, std::string> XmlPullParser::question() {
  const std::size_t begin = pos_ + 2;
  // Only the target "xml" followed by a blank, "?" or the end is a declaration, so
  // "<?xml-stylesheet" stays a processing instruction; the test is case-sensitive.
  const bool declaration =
      starts_with_at(in_, begin, "xml") &&
      (begin + 3 == in_.size() || base::is_xml_ws(in_[begin + 3]) || in_[begin + 3] == '?');
  const std::size_t close = in_.find("?>", begin);
  if (close == npos)
    return stop(kSyntax + (declaration
                               ? "XML declaration not closed: `?>` not found before end of input"
                               : "processing instruction not closed: `?>` not found before end of input"),
                in_.size());
  std::string_view content = in_.substr(begin, close - begin);
  pos_ = close + 2;
  return XmlEvent{declaration ? XmlEventKind::Declaration : XmlEventKind::ProcessingInstruction, {},
                  content};
}

// ---- attributes -------------------------------------------------------------------------------

std::string XmlAttributeError::to_string() const {
  // Every message starts with the byte offset within the raw tag text.
  std::string s = "position " + decimal(position) + ": ";
  switch (kind) {
    case Kind::KeyWithoutEquals: s += "attribute key must be directly followed by `=` or space"; break;
    case Kind::NoValue: s += "`=` must be followed by an attribute value"; break;
    case Kind::Unquoted: s += "attribute value must be enclosed in `\"` or `'`"; break;
    case Kind::MissingQuote:
      s += "missing closing quote `";
      s += quote;
      s += "` in attribute value";
      break;
    case Kind::Duplicate: s += "duplicated attribute, previous declaration at position " + decimal(previous); break;
  }
  return s;
}

XmlAttributeIterator::XmlAttributeIterator(std::string_view tag) : tag_(tag) {
  // The walk starts at the first blank after the element name, or at the end when there is none.
  pos_ = skip_to_ws(tag_, 0);  // the element name
}

std::optional<std::expected<XmlRawAttribute, XmlAttributeError>> XmlAttributeIterator::fail(
    XmlAttributeError e, std::size_t resume) {
  // pos_ is moved to the resume point so that the next call of next() carries on from there.
  pos_ = resume;
  return std::unexpected(e);
}

std::expected<std::string_view, XmlAttributeError> XmlAttributeIterator::value() {
  using K = XmlAttributeError::Kind;
  const std::size_t len = tag_.size();
  pos_ = skip_ws(tag_, pos_);
  // Errors with no byte to point at are placed at the end of the tag; MissingQuote also records
  // which quote was open.
  if (pos_ == len) return std::unexpected(XmlAttributeError{K::NoValue, len});
  const char quote = tag_[pos_];
  // pos_ is left on the unquoted byte, which resume_after_unquoted relies on.
  if (quote != '"' && quote != '\'') return std::unexpected(XmlAttributeError{K::Unquoted, pos_});
  const char* const begin = tag_.data() + pos_ + 1;
  const char* const close = find_byte(begin, tag_.data() + len, quote);
  if (close == nullptr) return std::unexpected(XmlAttributeError{K::MissingQuote, len, 0, quote});
  pos_ = static_cast<std::size_t>(close - tag_.data()) + 1;
  return std::string_view(begin, static_cast<std::size_t>(close - begin));
}

std::optional<std::expected<XmlRawAttribute, XmlAttributeError>> XmlAttributeIterator::next() {
  using K = XmlAttributeError::Kind;
  const std::size_t len = tag_.size();
  const std::size_t key_at = skip_ws(tag_, pos_);
  // pos_ stays at the end, so every further call gives nothing again.
  if (key_at >= len) {
    pos_ = key_at;
    return std::nullopt;
  }
  const std::size_t key_end = skip_key(tag_, key_at);
  const std::string_view key = tag_.substr(key_at, key_end - key_at);
  pos_ = skip_ws(tag_, key_end);
  // A key running to the end without "=" ends the walk.
  if (pos_ == len) return fail({K::KeyWithoutEquals, len}, len);
  // For `a b="1"` the key "a" meets "b": the error points at "b", and the next call reads b="1"
  // from there.
  if (tag_[pos_] != '=') return fail({K::KeyWithoutEquals, pos_}, pos_);  // resume at that byte
  ++pos_;
  std::optional<std::size_t> previous;
  // The first eight names are searched inline; only after that is the map consulted.
  for (std::size_t i = 0; i < seen_count_ && !previous; ++i)
    if (same_key(seen_[i].name, key)) previous = seen_[i].position;
  if (!previous && !seen_more_.empty())
    if (auto it = seen_more_.find(key); it != seen_more_.end()) previous = it->second;
  if (previous) {
    XmlAttributeError dup{K::Duplicate, key_at, *previous};
    // The error reports where the first declaration starts.
    auto v = value();  // skip the duplicate's value, then go on as after that value
    if (!v) {
      // A failed value after a duplicate still gives the duplicate error; an unquoted value
      // resumes at the next blank, and any other failure ends the walk.
      const std::size_t resume = v.error().kind == K::Unquoted ? resume_after_unquoted() : len;
      return fail(dup, resume);
    }
    return std::unexpected(dup);
  }
  // Only new names are recorded, so each name keeps the position of its first declaration.
  if (seen_count_ < seen_.size()) seen_[seen_count_++] = {key, key_at};
  else seen_more_.emplace(key, key_at);
  auto v = value();
  if (!v) return fail(v.error(), v.error().kind == K::Unquoted ? resume_after_unquoted() : len);
  return XmlRawAttribute{key, *v, key_at};
}

// Finds the first blank from pos_ onward, or gives the end of the tag when there is none.
std::size_t XmlAttributeIterator::resume_after_unquoted() const { return skip_to_ws(tag_, pos_); }

// ---- attribute values -------------------------------------------------------------------------

namespace {

// Gives -1 for anything that is not a digit in the radix; letters count only in hexadecimal.
int digit_value(char c, unsigned radix) {
  if (c >= '0' && c <= '9') return c - '0';
  if (radix == 16) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  }
  return -1;
}

// A character reference's number ("#65", "#x41"); the error text on failure.
std::expected<char32_t, std::string> char_reference(std::string_view name) {
  // The leading "#" is dropped; "#x41" leaves "41" in radix 16, giving 65.
  std::string_view digits = name.substr(1);
  unsigned radix = 10;
  if (!digits.empty() && digits[0] == 'x') {  // only a lower-case "x" marks hexadecimal
    radix = 16;
    digits.remove_prefix(1);
  }
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
    return std::unexpected(std::string("unexpected number sign"));
  // "&#;" and "&#x;" both end here.
  if (digits.empty()) return std::unexpected(std::string("cannot parse integer from empty string"));
  std::uint64_t v = 0;
  for (char c : digits) {
    const int d = digit_value(c, radix);
    if (d < 0) return std::unexpected(std::string("invalid digit found in string"));
    v = v * radix + static_cast<unsigned>(d);
    // Checking after each digit keeps v at or below 0xFFFFFFFF, so the next v * 16 + 15 still fits
    // in 64 bits.
    if (v > 0xFFFFFFFFu) return std::unexpected(std::string("number too large to fit in target type"));
  }
  if (v == 0) return std::unexpected(std::string("0x0 character is not permitted in XML"));
  // Surrogate code points and values beyond the Unicode range are refused.
  if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF)
    return std::unexpected("`" + decimal(v) + "` is not a valid codepoint");
  return static_cast<char32_t>(v);
}

}  // namespace

std::optional<std::string> append_attribute_value(std::string& out, std::string_view raw) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t amp = raw.find('&', from);
    // With no "&" left the rest is copied as is; a value without references is copied whole in one
    // step.
    if (amp == npos) {
      out.append(raw.substr(from));
      return std::nullopt;
    }
    out.append(raw.substr(from, amp - from));
    std::size_t semi = amp + 1;
    while (semi < raw.size() && raw[semi] != ';' && raw[semi] != '&') ++semi;
    // The same rule as for text: a ";" is needed before the next "&" or the end. The range runs
    // from the "&" to the value's end.
    if (semi == raw.size() || raw[semi] == '&')
      return "Error while escaping character at range " + decimal(amp) + ".." + decimal(raw.size()) +
             ": Cannot find ';' after '&'";
    std::string_view name = raw.substr(amp + 1, semi - amp - 1);
    if (!name.empty() && name[0] == '#') {
      auto c = char_reference(name);
      if (!c) return "invalid character reference: " + c.error();
      // The code point is appended as UTF-8, so "&#233;" adds two bytes.
      base::append_utf8(out, *c);
    } else if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else {
      // The range covers the entity name between "&" and ";".
      return "at " + decimal(amp + 1) + ".." + decimal(semi) + ": unrecognized entity `" +
             std::string(name) + "`";
    }
    // For "a&lt;b" the next pass starts at "b", after "a<" has been appended.
    from = semi + 1;
  }
}

}  // namespace tolvar::model
