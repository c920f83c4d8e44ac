/*
 * Turns an FO element's local name and start-tag attributes into the node's kind. A compile-time
 * table (kKinds) gives each element its tag, whether it keeps a property list, and the one
 * attribute it must have; a hashed name table built from kKinds finds that entry. make_node_kind
 * looks up the entry, checks the required attribute, builds the kind's extra fields from the
 * attributes with their defaults, and only then writes into `out`. For kinds that keep properties
 * it moves the property list in. node_kind_from_element does the same for owned attributes by
 * lending them out as views.
 */
#include "model/tree/fo_node_kind.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/utf8.hpp"

namespace tolvar::model {
namespace {

using K = FoNodeKind;

// One row of kKinds; make_node_kind rejects an element whose `required` attribute is absent, and
// it only moves the property list in when keeps_properties is true.
struct KindInfo {
  std::string_view name;
  K::Tag tag;
  bool keeps_properties;
  std::string_view required;  // the required attribute, or empty
};

// In variant order; element_info() below finds them by name.
constexpr std::array<KindInfo, K::element_kind_count> kKinds{{
    {"root", K::Root, false, ""},
    {"layout-master-set", K::LayoutMasterSet, false, ""},
    {"simple-page-master", K::SimplePageMaster, true, "master-name"},
    {"repeatable-page-master-alternatives", K::RepeatablePageMasterAlternatives, false, ""},
    {"conditional-page-master-reference", K::ConditionalPageMasterReference, false, "master-reference"},
    {"region-body", K::RegionBody, true, ""},
    {"region-before", K::RegionBefore, true, ""},
    {"region-after", K::RegionAfter, true, ""},
    {"region-start", K::RegionStart, true, ""},
    {"region-end", K::RegionEnd, true, ""},
    {"page-sequence", K::PageSequence, true, "master-reference"},
    {"flow", K::Flow, true, "flow-name"},
    {"static-content", K::StaticContent, true, "flow-name"},
    {"block", K::Block, true, ""},
    {"inline", K::Inline, true, ""},
    {"list-block", K::ListBlock, true, ""},
    {"list-item", K::ListItem, true, ""},
    {"list-item-label", K::ListItemLabel, true, ""},
    {"list-item-body", K::ListItemBody, true, ""},
    {"table", K::Table, true, ""},
    {"table-column", K::TableColumn, true, ""},
    {"table-header", K::TableHeader, true, ""},
    {"table-footer", K::TableFooter, true, ""},
    {"table-body", K::TableBody, true, ""},
    {"table-row", K::TableRow, true, ""},
    {"table-cell", K::TableCell, true, ""},
    {"external-graphic", K::ExternalGraphic, true, "src"},
    {"instream-foreign-object", K::InstreamForeignObject, true, ""},
    {"basic-link", K::BasicLink, true, ""},
    {"bookmark-tree", K::BookmarkTree, true, ""},
    {"bookmark", K::Bookmark, true, ""},
    {"bookmark-title", K::BookmarkTitle, true, ""},
    {"page-number-citation", K::PageNumberCitation, true, "ref-id"},
    {"page-number-citation-last", K::PageNumberCitationLast, true, ""},
    {"leader", K::Leader, true, ""},
    {"marker", K::Marker, true, "marker-class-name"},
    {"retrieve-marker", K::RetrieveMarker, true, "retrieve-class-name"},
    {"footnote", K::Footnote, true, ""},
    {"footnote-body", K::FootnoteBody, true, ""},
    {"float", K::Float, true, ""},
    {"page-number", K::PageNumber, true, ""},
    {"block-container", K::BlockContainer, true, ""},
    {"inline-container", K::InlineContainer, true, ""},
    {"table-and-caption", K::TableAndCaption, true, ""},
    {"table-caption", K::TableCaption, true, ""},
    {"page-sequence-master", K::PageSequenceMaster, false, ""},
    {"declarations", K::Declarations, false, ""},
    {"color-profile", K::ColorProfile, false, ""},
    {"multi-switch", K::MultiSwitch, true, ""},
    {"multi-case", K::MultiCase, true, ""},
    {"multi-toggle", K::MultiToggle, true, ""},
    {"multi-properties", K::MultiProperties, true, ""},
    {"multi-property-set", K::MultiPropertySet, true, ""},
    {"wrapper", K::Wrapper, true, ""},
    {"character", K::Character, true, ""},
    {"bidi-override", K::BidiOverride, true, ""},
    {"initial-property-set", K::InitialPropertySet, true, ""},
    {"change-bar-begin", K::ChangeBarBegin, true, ""},
    {"change-bar-end", K::ChangeBarEnd, false, ""},
}};

// Checked at compile time so that kKinds[tag] is the row for that tag; tag_name and the `tag`
// field of each row depend on it.
constexpr bool in_variant_order() {
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (kKinds[i].tag != static_cast<K::Tag>(i)) return false;
  return true;
}
static_assert(in_variant_order());

// Element names to their entries: an open-addressing table built at compile time. A lookup
// hashes four bytes of the name and usually compares one candidate; every element of a document
// goes through here.
constexpr std::size_t kNameBits = 8;
// Marks an empty slot; kKinds has 59 rows, so every real index fits below it.
constexpr std::uint8_t kNoKind = 0xFF;

// Packs the low byte of the length with the first, middle and last bytes, then keeps the top
// kNameBits bits of the product. For "block" that is 5, 'b', name[2] = 'o' and 'k', giving a slot
// from 0 to 255. The name must be non-empty, because byte(n - 1) would read outside it;
// element_info checks this before calling.
constexpr std::size_t name_slot(std::string_view name) {
  const std::size_t n = name.size();
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])); };
  const std::uint32_t x = (static_cast<std::uint32_t>(n) & 0xFF) | byte(0) << 8 | byte(n / 2) << 16 | byte(n - 1) << 24;
  return (x * 0x9E3779B1u) >> (32 - kNameBits);  // Fibonacci hashing: the top bits mix all four
}

// Linear probing into 256 slots with 59 names, so empty slots always remain and every probe
// sequence ends. longest_probe counts the slots inspected for the worst inserted name.
struct NameTable {
  std::array<std::uint8_t, std::size_t{1} << kNameBits> slots{};  // index into kKinds, or kNoKind
  std::size_t longest_probe = 0;
  constexpr NameTable() {
    for (auto& s : slots) s = kNoKind;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
      std::size_t i = name_slot(kKinds[k].name), probe = 1;
      for (; slots[i] != kNoKind; i = (i + 1) % slots.size()) ++probe;
      slots[i] = static_cast<std::uint8_t>(k);
      longest_probe = std::max(longest_probe, probe);
    }
  }
};
constexpr NameTable kNames;
// Holds only for the element names; an unknown name may walk further, until it reaches an empty
// slot.
static_assert(kNames.longest_probe <= 2, "choose another hash: names collide too often");

// The full string compare after the hash keeps an unknown name that hashes onto a known slot from
// matching. Reaching an empty slot means no such element.
const KindInfo* element_info(std::string_view name) {
  if (name.empty()) return nullptr;
  for (std::size_t i = name_slot(name);; i = (i + 1) % kNames.slots.size()) {
    const std::uint8_t k = kNames.slots[i];
    if (k == kNoKind) return nullptr;
    if (kKinds[k].name == name) return &kKinds[k];
  }
}

// Scans the start tag's attributes in order; the first exact (qualified) name match counts. A
// present but empty value is returned as "", not the fallback.
class Attributes {
 public:
  explicit Attributes(std::span<const XmlAttributeView> a) : a_(a) {}
  std::optional<std::string_view> find(std::string_view name) const {
    for (const XmlAttributeView& x : a_)
      if (x.name == name) return x.value;
    return std::nullopt;
  }
  std::optional<std::string> optional(std::string_view name) const {
    const auto v = find(name);
    return v ? std::optional<std::string>(*v) : std::nullopt;
  }
  std::string or_default(std::string_view name, std::string_view fallback) const {
    return std::string(find(name).value_or(fallback));
  }

 private:
  std::span<const XmlAttributeView> a_;
};

// Decimal signed 32-bit with one optional sign and nothing else.
std::optional<std::int32_t> parse_int32(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Decimal unsigned 64-bit with one optional "+".
std::optional<std::uint64_t> parse_uint64(std::string_view s) {
  // The check before each step rejects any v for which v * 10 + d would exceed UINT64_MAX. At the
  // last digit of 18446744073709551615, v = 1844674407370955161 equals (MAX - 5) / 10 and is
  // accepted. A final digit 6 makes the limit 1844674407370955160, and the text is rejected.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// Absent and empty values both give nothing; otherwise only the first code point counts.
std::optional<char32_t> first_char(std::optional<std::string_view> v) {
  if (!v || v->empty()) return std::nullopt;
  return base::decode_utf8(*v, 0).cp;
}

// Byte-for-byte comparison, so "First" or an absent attribute both yield `fallback`.
template <class E, std::size_t N>
E match(std::optional<std::string_view> v, const std::pair<std::string_view, E> (&table)[N], E fallback) {
  if (v)
    for (const auto& [text, e] : table)
      if (*v == text) return e;
  return fallback;
}

K::Fields fields_of(K::Tag tag, const Attributes& at, std::string required_value) {
  switch (tag) {
    case K::SimplePageMaster: return MasterNameFields{std::move(required_value)};
    // master-name is required only for simple-page-master, so here it defaults to "".
    case K::PageSequenceMaster: return MasterNameFields{at.or_default("master-name", "")};
    case K::RepeatablePageMasterAlternatives: {
      const auto v = at.find("maximum-repeats");
      // An unparsable value gives nothing, the same as an absent attribute.
      return RepeatableAlternativesFields{v ? parse_int32(*v) : std::nullopt};
    }
    case K::ConditionalPageMasterReference: {
      static constexpr std::pair<std::string_view, PagePosition> positions[] = {
          {"first", PagePosition::First}, {"last", PagePosition::Last}, {"rest", PagePosition::Rest}};
      static constexpr std::pair<std::string_view, OddOrEven> parity[] = {
          {"odd", OddOrEven::Odd}, {"even", OddOrEven::Even}};
      static constexpr std::pair<std::string_view, BlankOrNotBlank> blank[] = {
          {"blank", BlankOrNotBlank::Blank}, {"not-blank", BlankOrNotBlank::NotBlank}};
      return Box(ConditionalReferenceFields{
          std::move(required_value), match(at.find("page-position"), positions, PagePosition::Any),
          match(at.find("odd-or-even"), parity, OddOrEven::Any),
          match(at.find("blank-or-not-blank"), blank, BlankOrNotBlank::Any)});
    }
    case K::PageSequence: {
      const auto size = at.find("grouping-size");
      // An invalid grouping-size is dropped to nothing rather than failing the element.
      return Box(PageSequenceFields{std::move(required_value), at.or_default("format", "1"),
                                    first_char(at.find("grouping-separator")),
                                    size ? parse_uint64(*size) : std::nullopt});
    }
    case K::Flow:
    case K::StaticContent: return FlowNameFields{std::move(required_value)};
    case K::ExternalGraphic:
      return Box(ExternalGraphicFields{std::move(required_value), at.optional("content-width"),
                                       at.optional("content-height"), at.optional("scaling")});
    case K::InstreamForeignObject:
      return Box(ForeignObjectFields{at.optional("content-width"), at.optional("content-height"),
                                     at.optional("scaling"), {}});
    case K::BasicLink:
    case K::Bookmark:
      return Box(LinkFields{at.optional("internal-destination"), at.optional("external-destination")});
    case K::PageNumberCitation: return RefIdFields{std::move(required_value)};
    // ref-id is required only for page-number-citation (see kKinds), so here an absent one becomes
    // "".
    case K::PageNumberCitationLast: return RefIdFields{at.or_default("ref-id", "")};
    case K::Marker: return MarkerFields{std::move(required_value)};
    case K::RetrieveMarker: {
      static constexpr std::pair<std::string_view, RetrievePosition> positions[] = {
          {"first-starting-within-page", RetrievePosition::FirstStartingWithinPage},
          {"first-including-carryover", RetrievePosition::FirstIncludingCarryover},
          {"last-starting-within-page", RetrievePosition::LastStartingWithinPage},
          {"last-ending-within-page", RetrievePosition::LastEndingWithinPage}};
      return Box(RetrieveMarkerFields{
          std::move(required_value),
          match(at.find("retrieve-position"), positions, RetrievePosition::FirstStartingWithinPage)});
    }
    case K::ColorProfile:
      return Box(ColorProfileFields{at.or_default("src", ""), at.or_default("color-profile-name", "")});
    case K::MultiCase: return MultiCaseFields{at.or_default("starting-state", "visible")};
    case K::Character:
      // An absent or empty character attribute gives U+FFFD.
      return CharacterFields{first_char(at.find("character")).value_or(char32_t{0xFFFD})};
    case K::BidiOverride: return BidiOverrideFields{at.or_default("direction", "ltr")};
    case K::ChangeBarBegin:
    case K::ChangeBarEnd: return ChangeBarFields{at.or_default("change-bar-class", "default")};
    // Kinds without extra fields, including every kind not listed above.
    default: return std::monostate{};
  }
}

}  // namespace

// Text equals kKinds.size(), so the text tag, and anything beyond the table, gives "#text".
std::string_view FoNodeKind::tag_name(Tag t) {
  if (t < kKinds.size()) return kKinds[t].name;
  return "#text";
}

// All lookups and checks come before the first write, so a failure leaves `out` and `properties`
// untouched. A required attribute that is present but empty is accepted.
Result<void> make_node_kind(FoNodeKind& out, std::string_view local_name,
                            std::span<const XmlAttributeView> attributes, PropertyList& properties) {
  const KindInfo* info = element_info(local_name);
  if (info == nullptr)
    return fail(TolvarError::InvalidElement{"Unknown FO element: " + std::string(local_name)});
  const Attributes at(attributes);
  std::string required_value;
  if (!info->required.empty()) {
    const auto v = at.find(info->required);
    if (!v) return fail(TolvarError::MissingAttribute{std::string(local_name), std::string(info->required)});
    required_value = *v;
  }
  // For kinds that do not keep properties, `properties` is neither moved from nor read.
  out.fields = fields_of(info->tag, at, std::move(required_value));
  out.tag = info->tag;
  if (info->keeps_properties) out.properties.emplace(std::move(properties));
  else out.properties.reset();
  return {};
}

// The views point into `attributes`, which outlives the call. `properties` is owned here, so kinds
// that do not keep it drop it on return.
Result<FoNodeKind> node_kind_from_element(std::string_view local_name,
                                          std::span<const XmlAttribute> attributes,
                                          PropertyList properties) {
  std::vector<XmlAttributeView> views;
  views.reserve(attributes.size());
  for (const XmlAttribute& a : attributes) views.push_back({a.name, a.value});
  FoNodeKind kind;
  if (auto r = make_node_kind(kind, local_name, views, properties); !r) return fail(std::move(r.error()));
  return kind;
}

}  // namespace tolvar::model
