#include "model/tree/fo_node_kind.hpp"

#include <algorithm>
#include <array>

#include "base/utf8.hpp"

namespace tolvar::model {
namespace {

using K = FoNodeKind;

struct KindInfo {
  std::string_view name;
  K::Tag tag;
  bool keeps_properties;
  std::string_view required;  // the required attribute, or empty
};

// In variant order; element_info() below sorts a copy by name for the lookup.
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

constexpr bool in_variant_order() {
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (kKinds[i].tag != static_cast<K::Tag>(i)) return false;
  return true;
}
static_assert(in_variant_order());

constexpr std::array<KindInfo, K::element_kind_count> sorted_by_name() {
  auto a = kKinds;
  std::sort(a.begin(), a.end(), [](const KindInfo& x, const KindInfo& y) { return x.name < y.name; });
  return a;
}
constexpr auto kByName = sorted_by_name();

const KindInfo* element_info(std::string_view name) {
  auto it = std::lower_bound(kByName.begin(), kByName.end(), name,
                             [](const KindInfo& k, std::string_view n) { return k.name < n; });
  return it != kByName.end() && it->name == name ? &*it : nullptr;
}

class Attributes {
 public:
  explicit Attributes(std::span<const XmlAttribute> a) : a_(a) {}
  const std::string* find(std::string_view name) const {
    for (const XmlAttribute& x : a_)
      if (x.name == name) return &x.value;
    return nullptr;
  }
  std::optional<std::string> optional(std::string_view name) const {
    const std::string* v = find(name);
    return v ? std::optional<std::string>(*v) : std::nullopt;
  }
  std::string or_default(std::string_view name, std::string_view fallback) const {
    const std::string* v = find(name);
    return v ? *v : std::string(fallback);
  }

 private:
  std::span<const XmlAttribute> a_;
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

std::optional<char32_t> first_char(const std::string* v) {
  if (v == nullptr || v->empty()) return std::nullopt;
  return base::decode_utf8(*v, 0).cp;
}

template <class E, std::size_t N>
E match(const std::string* v, const std::pair<std::string_view, E> (&table)[N], E fallback) {
  if (v != nullptr)
    for (const auto& [text, e] : table)
      if (*v == text) return e;
  return fallback;
}

K::Fields fields_of(K::Tag tag, const Attributes& at, std::string required_value) {
  switch (tag) {
    case K::SimplePageMaster: return MasterNameFields{std::move(required_value)};
    case K::PageSequenceMaster: return MasterNameFields{at.or_default("master-name", "")};
    case K::RepeatablePageMasterAlternatives: {
      const std::string* v = at.find("maximum-repeats");
      return RepeatableAlternativesFields{v ? parse_int32(*v) : std::nullopt};
    }
    case K::ConditionalPageMasterReference: {
      static constexpr std::pair<std::string_view, PagePosition> positions[] = {
          {"first", PagePosition::First}, {"last", PagePosition::Last}, {"rest", PagePosition::Rest}};
      static constexpr std::pair<std::string_view, OddOrEven> parity[] = {
          {"odd", OddOrEven::Odd}, {"even", OddOrEven::Even}};
      static constexpr std::pair<std::string_view, BlankOrNotBlank> blank[] = {
          {"blank", BlankOrNotBlank::Blank}, {"not-blank", BlankOrNotBlank::NotBlank}};
      return ConditionalReferenceFields{
          std::move(required_value), match(at.find("page-position"), positions, PagePosition::Any),
          match(at.find("odd-or-even"), parity, OddOrEven::Any),
          match(at.find("blank-or-not-blank"), blank, BlankOrNotBlank::Any)};
    }
    case K::PageSequence: {
      const std::string* size = at.find("grouping-size");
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
    case K::PageNumberCitationLast: return RefIdFields{at.or_default("ref-id", "")};
    case K::Marker: return MarkerFields{std::move(required_value)};
    case K::RetrieveMarker: {
      static constexpr std::pair<std::string_view, RetrievePosition> positions[] = {
          {"first-starting-within-page", RetrievePosition::FirstStartingWithinPage},
          {"first-including-carryover", RetrievePosition::FirstIncludingCarryover},
          {"last-starting-within-page", RetrievePosition::LastStartingWithinPage},
          {"last-ending-within-page", RetrievePosition::LastEndingWithinPage}};
      return RetrieveMarkerFields{
          std::move(required_value),
          match(at.find("retrieve-position"), positions, RetrievePosition::FirstStartingWithinPage)};
    }
    case K::ColorProfile:
      return Box(ColorProfileFields{at.or_default("src", ""), at.or_default("color-profile-name", "")});
    case K::MultiCase: return MultiCaseFields{at.or_default("starting-state", "visible")};
    case K::Character:
      return CharacterFields{first_char(at.find("character")).value_or(char32_t{0xFFFD})};
    case K::BidiOverride: return BidiOverrideFields{at.or_default("direction", "ltr")};
    case K::ChangeBarBegin:
    case K::ChangeBarEnd: return ChangeBarFields{at.or_default("change-bar-class", "default")};
    default: return std::monostate{};
  }
}

}  // namespace

std::string_view FoNodeKind::tag_name(Tag t) {
  if (t < kKinds.size()) return kKinds[t].name;
  return "#text";
}

Result<FoNodeKind> node_kind_from_element(std::string_view local_name,
                                          std::span<const XmlAttribute> attributes,
                                          PropertyList properties) {
  const KindInfo* info = element_info(local_name);
  if (info == nullptr)
    return fail(TolvarError::InvalidElement{"Unknown FO element: " + std::string(local_name)});
  const Attributes at(attributes);
  std::string required_value;
  if (!info->required.empty()) {
    const std::string* v = at.find(info->required);
    if (v == nullptr)
      return fail(TolvarError::MissingAttribute{std::string(local_name), std::string(info->required)});
    required_value = *v;
  }
  K::Fields fields = fields_of(info->tag, at, std::move(required_value));
  std::optional<PropertyList> kept;
  if (info->keeps_properties) kept.emplace(std::move(properties));
  return FoNodeKind(info->tag, std::move(kept), std::move(fields));
}

}  // namespace tolvar::model
