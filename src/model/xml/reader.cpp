#include "model/xml/reader.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "model/properties/validation.hpp"
#include "model/properties/value_parser.hpp"
#include "model/xml/byte_scan.hpp"
#include "model/xml/pull_parser.hpp"
#include "model/xml/references.hpp"

namespace tolvar::model {

SourceLocation location_at(std::string_view document, std::size_t offset) {
  offset = std::min(offset, document.size());
  const std::string_view before = document.substr(0, offset);
  const std::size_t lf = before.rfind('\n');
  std::size_t line_start = lf == std::string_view::npos ? 0 : lf + 1;
  if (line_start == 0 && before.starts_with("\xEF\xBB\xBF")) line_start = 3;
  const auto lines = static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
  const std::uint64_t column = 1 + base::count_chars(before.substr(line_start));
  return SourceLocation{1 + lines, column};
}

namespace {

// Prefix bindings with their scopes: each prefix maps to a stack of namespace names, and each
// open element remembers how many bindings it pushed.
class Namespaces {
 public:
  void bind(std::string_view prefix, std::string uri) {
    bound_.emplace_back(prefix);
    stacks_[bound_.back()].push_back(std::move(uri));
    ++changes_;
  }
  // Whether `prefix` is bound to the formatting-object namespace. Nearly every element asks about
  // the prefix the one before it asked about, with no binding made or released in between: the
  // last answer is kept for that case, so the map (and the string its key needs) is skipped.
  bool in_fo_namespace(std::string_view prefix) {
    if (last_valid_ && last_changes_ == changes_ && last_prefix_ == prefix) return last_answer_;
    auto it = stacks_.find(std::string(prefix));
    last_answer_ = it != stacks_.end() && !it->second.empty() && it->second.back() == kXslFoNamespace;
    last_prefix_.assign(prefix);
    last_changes_ = changes_;
    last_valid_ = true;
    return last_answer_;
  }
  std::size_t mark() const { return bound_.size(); }
  void release(std::size_t mark) {
    if (bound_.size() > mark) ++changes_;
    while (bound_.size() > mark) {
      stacks_[bound_.back()].pop_back();
      bound_.pop_back();
    }
  }

 private:
  std::unordered_map<std::string, std::vector<std::string>> stacks_;
  std::vector<std::string> bound_;
  std::uint64_t changes_ = 0;  // bindings made or released so far
  bool last_valid_ = false;
  std::uint64_t last_changes_ = 0;
  std::string last_prefix_;
  bool last_answer_ = false;
};

struct OpenElement {
  std::size_t bindings_mark;
  bool made_node;
};

// Appends decoded text to a capture with "&", "<" and ">" escaped again, so the captured markup
// stays well-formed.
void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

// About the number of nodes a document makes, so that the arena is reserved once and not moved
// while it grows (a move touches every node): one per start tag, and one per run of text that
// does not end in a blank, plus a margin. The cap keeps a document of nothing but "<" from reserving more than
// it could fill.
std::size_t estimated_nodes(std::string_view doc) {
  std::size_t n = 0;
  const char* const begin = doc.data();
  const char* const end = begin + doc.size();
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))); ++p) {
    if (p + 1 < end && p[1] != '/' && p[1] != '!' && p[1] != '?') ++n;
    if (p > begin && p[-1] != '>' && !base::is_xml_ws(p[-1])) ++n;
  }
  return std::min(n + n / 8, doc.size() / 8) + 16;  // runs ending in a blank are missed
}

// A text run trimmed of Unicode white space. Most runs are words or a line break between tags;
// a run whose ends are printable ASCII needs no look at its ends' characters.
std::string_view trimmed_text(std::string_view run) {
  const auto printable = [](char c) { return c > ' ' && c < '\x7F'; };
  if (!run.empty() && printable(run.front()) && printable(run.back())) return run;
  return base::trim_ws(run);
}

class Reader {
 public:
  Reader(TreeBuilder builder, std::string_view document)
      : b_(std::move(builder)),
        doc_(document),
        parser_(document),
        entities_(predefined_entities()),
        valid_utf8_(base::is_valid_utf8(document)) {
    b_.nodes.reserve(b_.nodes.size() + estimated_nodes(document));
  }

  Result<FoTree> run() {
    for (;;) {
      auto event = parser_.next_event();
      if (!event)
        return fail(xml_error("XML parsing error: " + event.error()));
      if (event->kind == XmlEventKind::EndOfInput) return finish();
      if (auto r = handle(*event); !r) return fail(std::move(r.error()));
    }
  }

 private:
  Result<void> handle(const XmlEvent& event) {
    switch (event.kind) {
      case XmlEventKind::StartTag: return start_tag(event);
      case XmlEventKind::EndTag: return end_tag(event.name);
      case XmlEventKind::Text: return text(event.text);
      case XmlEventKind::CData: return cdata(event.text);
      default: return {};  // comments, processing instructions and declarations
    }
  }

  bool capturing() const { return b_.foreign_depth > 0; }

  TolvarError xml_error(std::string message) const {
    return TolvarError::XmlParse{std::move(message), std::nullopt,
                                 location_at(doc_, parser_.position())};
  }

  // The UTF-8 error text of a piece, or nothing when it is valid.
  std::optional<std::string> check(std::string_view piece) const {
    if (valid_utf8_) return std::nullopt;
    return base::check_utf8(piece);
  }

  // The tag's attributes as written, errors included, read once for both the namespace step and
  // the attribute step of a formatting object. Most tags come with them read by the parser.
  void read_raw_attributes(const XmlEvent& tag) {
    raw_attributes_.clear();
    if (tag.attributes) {
      raw_attributes_.assign(tag.attributes->begin(), tag.attributes->end());
      return;
    }
    XmlAttributeIterator it(tag.text);
    while (auto a = it.next()) raw_attributes_.push_back(*a);
  }

  void bind_namespaces() {
    for (const auto& a : raw_attributes_) {
      if (!a) continue;  // reported in the attribute step of a formatting object, if anywhere
      const std::string_view name = a->name;
      if (!name.starts_with("xmlns")) continue;
      std::string_view prefix;
      if (name.size() == 5) prefix = {};
      else if (name[5] == ':') prefix = name.substr(6);
      else continue;
      std::string uri;
      if (append_attribute_value(uri, a->value)) continue;
      ns_.bind(prefix, std::move(uri));
    }
  }

  void begin_capture_element(std::string_view tag) {
    b_.foreign_buffer += '<';
    b_.foreign_buffer += tag;
    b_.foreign_buffer += '>';
  }

  Result<void> start_tag(const XmlEvent& event) {
    const std::string_view name = event.name, tag = event.text;
    open_.push_back({ns_.mark(), false});
    read_raw_attributes(event);
    bind_namespaces();
    if (capturing()) {
      begin_capture_element(tag);
      ++b_.foreign_depth;
      return {};
    }
    std::string_view prefix, local = name;
    if (const char* colon = find_byte(name.data(), name.data() + name.size(), ':')) {
      prefix = name.substr(0, static_cast<std::size_t>(colon - name.data()));
      local = name.substr(prefix.size() + 1);
      if (auto e = check(prefix)) return fail(xml_error("Invalid UTF-8 in prefix: " + *e));
      if (auto e = check(local)) return fail(xml_error("Invalid UTF-8 in local name: " + *e));
    } else if (auto e = check(name)) {
      return fail(xml_error("Invalid UTF-8 in element name: " + *e));
    }
    if (!ns_.in_fo_namespace(prefix)) {
      if (b_.foreign_target) {
        begin_capture_element(tag);
        b_.foreign_depth = 1;
      }
      return {};
    }
    return formatting_object(local, tag);
  }

  // The attributes of a formatting object, as views: names and values without references point
  // into the document, decoded values into decoded_.
  Result<void> collect_attributes(std::string_view tag) {
    attributes_.clear();
    decoded_.clear();
    // Decoding never lengthens a value ("&lt;" is one byte, "&#128;" two), so with room for the
    // whole tag decoded_ never moves and the views into it stay valid.
    decoded_.reserve(tag.size());
    const bool has_references = contains_byte(tag, '&');  // one search instead of one per value
    for (const auto& a : raw_attributes_) {
      if (!a) return fail(xml_error("Attribute parsing error: " + a.error().to_string()));
      const std::string_view name = a->name;
      if (auto e = check(name)) return fail(xml_error("Invalid UTF-8 in attribute name: " + *e));
      if (name.size() > 4 && name.starts_with("xmlns")) continue;
      const std::string_view raw = a->value;
      if (auto e = check(raw))
        return fail(xml_error("Attribute value decode error: cannot decode input using UTF-8: " + *e));
      std::string_view value = raw;
      if (has_references && contains_byte(raw, '&')) {
        const std::size_t from = decoded_.size();
        if (auto e = append_attribute_value(decoded_, raw))
          return fail(xml_error("Attribute value decode error: " + *e));
        value = std::string_view(decoded_).substr(from);
      }
      attributes_.push_back({name, value});
    }
    return {};
  }

  Result<void> formatting_object(std::string_view local, std::string_view tag) {
    if (auto r = collect_attributes(tag); !r) return r;
    const std::span<const XmlAttributeView> attrs(attributes_);
    std::optional<std::string_view> id;
    for (const XmlAttributeView& a : attrs)
      if (a.name == "id") {
        id = a.value;
        break;
      }
    PropertyList properties;
    if (auto r = parse_properties(reading_, properties, attrs); !r) return r;
    if (auto r = validate_properties(properties); !r) return r;
    if (local == "root")
      for (const XmlAttributeView& a : attrs)
        if (a.name == "xml:lang" || a.name == "xml-lang") {
          b_.language = std::string(a.value);
          break;
        }
    // The node is made in place in the arena. Should the kind fail, the whole document fails,
    // so the half-made node is never seen.
    FoNode& node = b_.nodes.emplace_back();
    const NodeId index = b_.nodes.size() - 1;
    if (auto r = make_node_kind(node.kind, local, attrs, properties); !r) return r;
    if (id) {
      node.id.emplace(*id);
      if (auto r = FoTree::register_id(b_.ids, std::string(*id), index); !r) return r;
    }
    if (b_.current)
      if (auto r = FoTree::append_child(b_.nodes, *b_.current, index); !r)
        return fail(TolvarError::generic(std::move(r.error())));
    if (local == "instream-foreign-object") {
      b_.foreign_target = index;
      b_.foreign_buffer.clear();
      b_.foreign_depth = 0;
    }
    b_.current = index;
    open_.back().made_node = true;
    return {};
  }

  Result<void> end_tag(std::string_view name) {
    if (open_.empty()) return {};  // the parser matches end tags, so this does not happen
    const OpenElement element = open_.back();
    open_.pop_back();
    if (capturing()) {
      --b_.foreign_depth;
      b_.foreign_buffer += "</";
      b_.foreign_buffer += name;
      b_.foreign_buffer += '>';
    } else if (element.made_node) {
      if (b_.foreign_target) b_.finish_foreign_object();
      if (b_.current && *b_.current < b_.nodes.size()) b_.current = b_.nodes[*b_.current].parent;
    }
    ns_.release(element.bindings_mark);
    return {};
  }

  Result<void> text(std::string_view run) {
    if (capturing()) {
      const std::string_view trimmed = base::trim_xml_ws(run);
      if (trimmed.empty() || check(trimmed)) return {};
      scratch_.clear();
      if (append_resolved_references(scratch_, trimmed, entities_)) return {};
      append_escaped(b_.foreign_buffer, scratch_);
      return {};
    }
    if (auto e = check(run)) return fail(xml_error("Invalid UTF-8 in text: " + *e));
    std::string_view decoded = run;
    if (contains_byte(run, '&')) {
      scratch_.clear();
      if (auto message = append_resolved_references(scratch_, run, entities_))
        return fail(TolvarError::EntityResolution{std::move(*message),
                                                  location_at(doc_, parser_.position())});
      decoded = scratch_;
    }
    const std::string_view trimmed = trimmed_text(decoded);
    if (!trimmed.empty()) b_.add_text(trimmed);
    return {};
  }

  Result<void> cdata(std::string_view content) {
    if (capturing()) return {};
    if (auto e = check(content)) return fail(xml_error("Invalid UTF-8 in CDATA: " + *e));
    if (!content.empty()) b_.add_text(content);
    return {};
  }

  Result<FoTree> finish() {
    FoTree tree;
    tree.nodes = std::move(b_.nodes);
    tree.language = std::move(b_.language);
    tree.ids = std::move(b_.ids);
    return tree;
  }

  TreeBuilder b_;
  PropertyReading reading_;  // what earlier elements of this document gave
  std::string_view doc_;
  XmlPullParser parser_;
  EntityTable entities_;
  bool valid_utf8_;
  Namespaces ns_;
  std::vector<OpenElement> open_;
  std::vector<std::expected<XmlRawAttribute, XmlAttributeError>> raw_attributes_;  // reused from tag to tag
  std::vector<XmlAttributeView> attributes_;
  std::string decoded_;                       // the decoded values of the current tag
  std::string scratch_;
};

}  // namespace

Result<FoTree> parse_fo_document(TreeBuilder builder, std::string_view document) {
  return Reader(std::move(builder), document).run();
}

}  // namespace tolvar::model
