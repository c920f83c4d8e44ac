// What a formatting-object node is: its element kind, the structural attributes that the layout
// reads directly, and (for most kinds) its validated property list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "model/error.hpp"
#include "model/properties/property_list.hpp"
#include "model/values.hpp"

namespace tolvar::model {

// One attribute of a start tag: the qualified name as written and the decoded value.
struct XmlAttribute {
  std::string name;
  std::string value;
  friend bool operator==(const XmlAttribute&, const XmlAttribute&) = default;
};

// The same while the reader holds one start tag: views into the document, or into the buffer
// of decoded values for the values that held references. Nothing is copied per attribute.
struct XmlAttributeView {
  std::string_view name;
  std::string_view value;
};

enum class PagePosition : std::uint8_t { First, Last, Rest, Any };
enum class OddOrEven : std::uint8_t { Odd, Even, Any };
enum class BlankOrNotBlank : std::uint8_t { Blank, NotBlank, Any };
enum class RetrievePosition : std::uint8_t {
  FirstStartingWithinPage,
  FirstIncludingCarryover,
  LastStartingWithinPage,
  LastEndingWithinPage,
};

// The further fields of the kinds that have any. Kinds with the same fields share a struct.
struct MasterNameFields {  // SimplePageMaster (required), PageSequenceMaster ("" when absent)
  std::string master_name;
  friend bool operator==(const MasterNameFields&, const MasterNameFields&) = default;
};
struct RepeatableAlternativesFields {
  std::optional<std::int32_t> maximum_repeats;
  friend bool operator==(const RepeatableAlternativesFields&, const RepeatableAlternativesFields&) = default;
};
struct ConditionalReferenceFields {
  std::string master_reference;
  PagePosition page_position = PagePosition::Any;
  OddOrEven odd_or_even = OddOrEven::Any;
  BlankOrNotBlank blank_or_not_blank = BlankOrNotBlank::Any;
  friend bool operator==(const ConditionalReferenceFields&, const ConditionalReferenceFields&) = default;
};
struct PageSequenceFields {
  std::string master_reference;
  std::string format = "1";
  std::optional<char32_t> grouping_separator;
  std::optional<std::uint64_t> grouping_size;
  friend bool operator==(const PageSequenceFields&, const PageSequenceFields&) = default;
};
struct FlowNameFields {  // Flow, StaticContent
  std::string flow_name;
  friend bool operator==(const FlowNameFields&, const FlowNameFields&) = default;
};
struct ExternalGraphicFields {
  std::string src;
  std::optional<std::string> content_width;
  std::optional<std::string> content_height;
  std::optional<std::string> scaling;
  friend bool operator==(const ExternalGraphicFields&, const ExternalGraphicFields&) = default;
};
struct ForeignObjectFields {  // InstreamForeignObject
  std::optional<std::string> content_width;
  std::optional<std::string> content_height;
  std::optional<std::string> scaling;
  std::string foreign_xml;  // the captured markup, filled at the element's end tag
  friend bool operator==(const ForeignObjectFields&, const ForeignObjectFields&) = default;
};
struct LinkFields {  // BasicLink, Bookmark
  std::optional<std::string> internal_destination;
  std::optional<std::string> external_destination;
  friend bool operator==(const LinkFields&, const LinkFields&) = default;
};
struct RefIdFields {  // PageNumberCitation (required), PageNumberCitationLast ("" when absent)
  std::string ref_id;
  friend bool operator==(const RefIdFields&, const RefIdFields&) = default;
};
struct MarkerFields {
  std::string marker_class_name;
  friend bool operator==(const MarkerFields&, const MarkerFields&) = default;
};
struct RetrieveMarkerFields {
  std::string retrieve_class_name;
  RetrievePosition retrieve_position = RetrievePosition::FirstStartingWithinPage;
  friend bool operator==(const RetrieveMarkerFields&, const RetrieveMarkerFields&) = default;
};
struct ColorProfileFields {
  std::string src;
  std::string color_profile_name;
  friend bool operator==(const ColorProfileFields&, const ColorProfileFields&) = default;
};
struct MultiCaseFields {
  std::string starting_state = "visible";
  friend bool operator==(const MultiCaseFields&, const MultiCaseFields&) = default;
};
struct CharacterFields {
  char32_t character = 0xFFFD;
  friend bool operator==(const CharacterFields&, const CharacterFields&) = default;
};
struct BidiOverrideFields {
  std::string direction = "ltr";
  friend bool operator==(const BidiOverrideFields&, const BidiOverrideFields&) = default;
};
struct ChangeBarFields {  // ChangeBarBegin, ChangeBarEnd
  std::string change_bar_class = "default";
  friend bool operator==(const ChangeBarFields&, const ChangeBarFields&) = default;
};
struct TextFields {  // text nodes
  std::string text;
  friend bool operator==(const TextFields&, const TextFields&) = default;
};

class FoNodeKind {
 public:
  // The variants, in their specified order.
  enum Tag : std::uint8_t {
    Root,
    LayoutMasterSet,
    SimplePageMaster,
    RepeatablePageMasterAlternatives,
    ConditionalPageMasterReference,
    RegionBody,
    RegionBefore,
    RegionAfter,
    RegionStart,
    RegionEnd,
    PageSequence,
    Flow,
    StaticContent,
    Block,
    Inline,
    ListBlock,
    ListItem,
    ListItemLabel,
    ListItemBody,
    Table,
    TableColumn,
    TableHeader,
    TableFooter,
    TableBody,
    TableRow,
    TableCell,
    ExternalGraphic,
    InstreamForeignObject,
    BasicLink,
    BookmarkTree,
    Bookmark,
    BookmarkTitle,
    PageNumberCitation,
    PageNumberCitationLast,
    Leader,
    Marker,
    RetrieveMarker,
    Footnote,
    FootnoteBody,
    Float,
    PageNumber,
    BlockContainer,
    InlineContainer,
    TableAndCaption,
    TableCaption,
    PageSequenceMaster,
    Declarations,
    ColorProfile,
    MultiSwitch,
    MultiCase,
    MultiToggle,
    MultiProperties,
    MultiPropertySet,
    Wrapper,
    Character,
    BidiOverride,
    InitialPropertySet,
    ChangeBarBegin,
    ChangeBarEnd,
    Text,
  };
  static constexpr std::size_t element_kind_count = Text;  // 59

  // The large, rare field sets are boxed so that every node stays small (a string and a byte more
  // than the text of a text node would make every node 8 bytes larger).
  using Fields = std::variant<std::monostate, MasterNameFields, RepeatableAlternativesFields,
                              Box<ConditionalReferenceFields>, Box<PageSequenceFields>, FlowNameFields,
                              Box<ExternalGraphicFields>, Box<ForeignObjectFields>, Box<LinkFields>,
                              RefIdFields, MarkerFields, Box<RetrieveMarkerFields>,
                              Box<ColorProfileFields>, MultiCaseFields, CharacterFields,
                              BidiOverrideFields, ChangeBarFields, TextFields>;

  FoNodeKind() = default;
  FoNodeKind(Tag t, std::optional<PropertyList> props, Fields f)
      : tag(t), properties(std::move(props)), fields(std::move(f)) {}

  static FoNodeKind text_node(std::string text) { return {Text, std::nullopt, TextFields{std::move(text)}}; }

  Tag tag = Root;
  // The element's validated properties, for the kinds that keep them.
  std::optional<PropertyList> properties;
  Fields fields;

  bool is(Tag t) const { return tag == t; }

  // The further fields as F (one of the *Fields structs), or null when the kind has others.
  template <class F>
  const F* get() const {
    if constexpr (is_boxed<F>) {
      const auto* boxed = std::get_if<Box<F>>(&fields);
      return boxed ? boxed->get() : nullptr;
    } else {
      return std::get_if<F>(&fields);
    }
  }
  template <class F>
  F* get() {
    return const_cast<F*>(static_cast<const FoNodeKind*>(this)->get<F>());
  }

  // The text of a text node; null for elements.
  const std::string* text() const {
    const TextFields* t = get<TextFields>();
    return t ? &t->text : nullptr;
  }

  // Whether nodes of this kind take text children.
  bool accepts_text() const {
    return tag == Block || tag == Inline || tag == BasicLink || tag == BookmarkTitle ||
           tag == Marker || tag == FootnoteBody;
  }

  // The element's local name ("block"); "#text" for text nodes.
  std::string_view element_name() const { return tag_name(tag); }
  static std::string_view tag_name(Tag t);

 private:
  template <class F>
  static constexpr bool is_boxed =
      std::is_same_v<F, ConditionalReferenceFields> || std::is_same_v<F, RetrieveMarkerFields> ||
      std::is_same_v<F, PageSequenceFields> || std::is_same_v<F, ExternalGraphicFields> ||
      std::is_same_v<F, ForeignObjectFields> || std::is_same_v<F, LinkFields> ||
      std::is_same_v<F, ColorProfileFields>;
};

// The kind of the element with this local name, from its attributes (the first exact name match
// counts) and its validated property list, which moves into the kind or is dropped. Fails with
// InvalidElement "Unknown FO element: {}" or MissingAttribute.
Result<FoNodeKind> node_kind_from_element(std::string_view local_name,
                                          std::span<const XmlAttribute> attributes,
                                          PropertyList properties);

// The same for the reader: the kind is made in `out` (typically a fresh node already in the
// tree's arena), so nothing the size of a node is built aside and moved. `out` is unchanged on
// failure; `properties` is moved from only on success.
Result<void> make_node_kind(FoNodeKind& out, std::string_view local_name,
                            std::span<const XmlAttributeView> attributes, PropertyList& properties);

}  // namespace tolvar::model
