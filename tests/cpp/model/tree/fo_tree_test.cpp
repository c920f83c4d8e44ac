/*
 * Tests the flat FO node store and the code that fills it. FoTree's static helpers add nodes to a
 * caller-owned vector and link them by index through parent, first_child and next_sibling.
 * register_id maps element ids to node numbers in an IdRegistry, and TreeBuilder sends text and
 * foreign-object markup into the node it is building. node_kind_from_element turns an element name
 * and its raw attributes into a tagged FoNodeKind with optional typed fields. The tests build
 * small trees by hand, then check child order, error texts for bad indices, which kinds accept
 * text, required attributes, and how attribute strings become typed fields.
 */
#include "model/tree/fo_tree.hpp"

#include <gtest/gtest.h>

namespace tolvar::model {
namespace {

// Builds a node of any element tag with an empty property list and no per-kind fields (monostate),
// so tests can skip attribute parsing.
FoNode element(FoNodeKind::Tag tag) {
  FoNode n;
  n.kind = FoNodeKind(tag, PropertyList{}, std::monostate{});
  return n;
}

// Node ids are vector positions: add_node returns the index the node landed at, so the root added
// to an empty vector is 0 and the three blocks become 1, 2 and 3.
TEST(FoTree, AppendChildKeepsOrderAndChecksIndices) {
  std::vector<FoNode> nodes;
  const NodeId root = FoTree::add_node(nodes, element(FoNodeKind::Root));
  EXPECT_EQ(root, 0u);
  for (int i = 0; i < 3; ++i) {
    const NodeId c = FoTree::add_node(nodes, element(FoNodeKind::Block));
    // ASSERT rather than EXPECT, because a failed link would make every later index check
    // meaningless.
    ASSERT_TRUE(FoTree::append_child(nodes, root, c));
  }
  // children starts at first_child and follows next_sibling, so the list shows the order of the
  // append calls.
  EXPECT_EQ(FoTree::children(nodes, root), (std::vector<NodeId>{1, 2, 3}));
  EXPECT_EQ(nodes[2].parent, std::optional<NodeId>(0));
  EXPECT_EQ(nodes[1].next_sibling, std::optional<NodeId>(2));
  // The last appended child ends the sibling chain with no next_sibling.
  EXPECT_FALSE(nodes[3].next_sibling);

  // A node linked by hand (without the last-child index) is appended after its real last child.
  nodes.push_back(element(FoNodeKind::Block));
  nodes.push_back(element(FoNodeKind::Block));
  nodes[3].first_child = 4;
  // Node 3 was a leaf under the root; after this call it has children 4 and then 5.
  ASSERT_TRUE(FoTree::append_child(nodes, 3, 5));
  EXPECT_EQ(FoTree::children(nodes, 3), (std::vector<NodeId>{4, 5}));

  // Here both the parent (99) and the child (6) are out of range, since the vector holds nodes 0
  // to 5. The error names the child, so the child is checked before the parent.
  EXPECT_EQ(FoTree::append_child(nodes, 99, 6).error(), "Child node 6 does not exist");
  // With a valid child (0) and a parent one past the end, the error names the parent.
  EXPECT_EQ(FoTree::append_child(nodes, 6, 0).error(), "Parent node 6 does not exist");
  // An id past the end gives an empty list rather than failing.
  EXPECT_TRUE(FoTree::children(nodes, 6).empty());
  // Node 5 exists but has no first_child, so its list is empty.
  EXPECT_TRUE(FoTree::children(nodes, 5).empty());
  // node_id_text formats any id as Node(n), whether or not a node exists at that index.
  EXPECT_EQ(node_id_text(7), "Node(7)");
}

TEST(FoTree, ChildrenOfACycleEnd) {
  std::vector<FoNode> nodes(3);
  ASSERT_TRUE(FoTree::append_child(nodes, 0, 1));
  ASSERT_TRUE(FoTree::append_child(nodes, 0, 1));  // appending twice makes 1 its own sibling
  // The only demand is that the walk ends: even when the sibling chain loops, children returns no
  // more entries than there are nodes.
  EXPECT_LE(FoTree::children(nodes, 0).size(), nodes.size());
}

// register_id keys on the exact string, so case and a trailing space make "a", "A" and "a " three
// separate entries.
TEST(FoTree, RegisterIdRejectsDuplicatesExactly) {
  IdRegistry ids;
  ASSERT_TRUE(FoTree::register_id(ids, "a", 3));
  ASSERT_TRUE(FoTree::register_id(ids, "A", 4));
  ASSERT_TRUE(FoTree::register_id(ids, "a ", 5));
  // Reusing "a" fails with a Generic error that names both the first owner (3) and the node trying
  // to reuse it (7).
  auto r = FoTree::register_id(ids, "a", 7);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "Duplicate ID 'a': already used by node 3 (attempted reuse at node 7)");
  EXPECT_TRUE(r.error().is<TolvarError::Generic>());
  // The failed attempt leaves the first mapping and the entry count unchanged.
  EXPECT_EQ(ids.at("a"), 3u);
  EXPECT_EQ(ids.size(), 3u);
  // find returns nullptr for an id that was never registered; at is used only on ids the test
  // registered.
  EXPECT_EQ(ids.find("b"), nullptr);
  // Registers 5000 distinct ids, each mapped to its own node number, then reads all of them back,
  // so no entry may be lost as the registry grows.
  for (NodeId i = 0; i < 5000; ++i) ASSERT_TRUE(FoTree::register_id(ids, "id" + std::to_string(i), i));
  for (NodeId i = 0; i < 5000; ++i) ASSERT_EQ(ids.at("id" + std::to_string(i)), i);
}

TEST(TreeBuilder, TextGoesOnlyToKindsThatTakeIt) {
  // The test sets current directly after each add_node; it names the node that add_text attaches
  // to.
  TreeBuilder b;
  b.add_text("before any node");  // dropped
  // With no current node, text creates nothing at all.
  EXPECT_TRUE(b.nodes.empty());
  const FoNodeKind::Tag takes[] = {FoNodeKind::Block, FoNodeKind::Inline, FoNodeKind::BasicLink,
                                   FoNodeKind::BookmarkTitle, FoNodeKind::Marker,
                                   FoNodeKind::FootnoteBody};
  // For each kind that takes text, every add_text call appends its own text node as a child. Two
  // calls give two new nodes, at indices before and before+1, instead of one merged node.
  for (FoNodeKind::Tag tag : takes) {
    b.current = FoTree::add_node(b.nodes, element(tag));
    const std::size_t before = b.nodes.size();
    b.add_text("x");
    b.add_text("y");
    ASSERT_EQ(b.nodes.size(), before + 2);
    EXPECT_EQ(FoTree::children(b.nodes, *b.current), (std::vector<NodeId>{before, before + 1}));
    // The second child holds exactly "y", which shows the two strings are kept apart.
    EXPECT_EQ(*b.nodes[before + 1].kind.text(), "y");
  }
  const FoNodeKind::Tag drops[] = {FoNodeKind::Flow, FoNodeKind::Wrapper, FoNodeKind::PageSequence,
                                   FoNodeKind::InstreamForeignObject, FoNodeKind::TableCell};
  // For these kinds text is dropped and no node is added; on failure the streamed tag_name tells
  // which kind broke the rule.
  for (FoNodeKind::Tag tag : drops) {
    b.current = FoTree::add_node(b.nodes, element(tag));
    const std::size_t before = b.nodes.size();
    b.add_text("x");
    EXPECT_EQ(b.nodes.size(), before) << FoNodeKind::tag_name(tag);
  }
}

// finish_foreign_object moves foreign_buffer into the foreign_xml field of the node at
// foreign_target, then clears both the target and the buffer.
TEST(TreeBuilder, FinishForeignObjectFillsOnlyForeignObjects) {
  TreeBuilder b;
  // The target is built through node_kind_from_element so that it carries ForeignObjectFields,
  // which a node made by element() lacks.
  auto ifo = node_kind_from_element("instream-foreign-object", {}, PropertyList{});
  ASSERT_TRUE(ifo);
  FoNode n;
  n.kind = std::move(*ifo);
  const NodeId target = FoTree::add_node(b.nodes, std::move(n));
  b.foreign_target = target;
  b.foreign_buffer = "<svg></svg>";
  b.finish_foreign_object();
  EXPECT_FALSE(b.foreign_target);
  EXPECT_TRUE(b.foreign_buffer.empty());
  EXPECT_EQ(b.nodes[target].kind.get<ForeignObjectFields>()->foreign_xml, "<svg></svg>");

  // When the target is a Block, which has no ForeignObjectFields, the buffer is still emptied.
  const NodeId block = FoTree::add_node(b.nodes, element(FoNodeKind::Block));
  b.foreign_target = block;
  b.foreign_buffer = "<x/>";
  b.finish_foreign_object();  // not a foreign object: the markup is dropped
  EXPECT_TRUE(b.foreign_buffer.empty());
  // A target past the end of the vector is not an error; the call only clears the target.
  b.foreign_target = 99;
  b.finish_foreign_object();
  EXPECT_FALSE(b.foreign_target);
}

// Turns a brace list into the vector that node_kind_from_element takes, so cases can write their
// attributes inline.
std::vector<XmlAttribute> attrs(std::initializer_list<XmlAttribute> a) { return a; }

TEST(NodeKind, NamesRequiredAttributesAndPropertyLists) {
  // There are 59 element tags; any other name, the empty string included, gives an "Invalid
  // element" error.
  EXPECT_EQ(FoNodeKind::element_kind_count, 59u);
  EXPECT_EQ(node_kind_from_element("title", {}, {}).error().to_string(),
            "Invalid element: Unknown FO element: title");
  EXPECT_EQ(node_kind_from_element("single-page-master-reference", {}, {}).error().to_string(),
            "Invalid element: Unknown FO element: single-page-master-reference");
  EXPECT_EQ(node_kind_from_element("", {}, {}).error().to_string(), "Invalid element: Unknown FO element: ");
  // Each listed element needs the listed attribute; the loop checks that leaving it out is an
  // error.
  struct Required { const char* element; const char* attribute; };
  const Required required[] = {
      {"simple-page-master", "master-name"}, {"conditional-page-master-reference", "master-reference"},
      {"page-sequence", "master-reference"}, {"flow", "flow-name"}, {"static-content", "flow-name"},
      {"external-graphic", "src"}, {"page-number-citation", "ref-id"},
      {"marker", "marker-class-name"}, {"retrieve-marker", "retrieve-class-name"}};
  for (const Required& r : required) {
    // The prefixed name "fo:" + attribute does not count, so the required attribute is matched
    // under its plain name only.
    auto k = node_kind_from_element(r.element, attrs({{"fo:" + std::string(r.attribute), "x"}}), {});
    ASSERT_FALSE(k) << r.element;
    EXPECT_EQ(k.error().to_string(), "Missing required attribute " + std::string(r.attribute) +
                                         " on element " + r.element);
    // Presence is enough: an empty value passes the check.
    EXPECT_TRUE(node_kind_from_element(r.element, attrs({{r.attribute, ""}}), {})) << r.element;
  }
  // Every name maps to its own variant, in order, and the property list is kept or dropped.
  const char* dropped[] = {"root", "layout-master-set", "repeatable-page-master-alternatives",
                           "conditional-page-master-reference", "page-sequence-master",
                           "declarations", "color-profile", "change-bar-end"};
  std::size_t kept = 0;
  // Tags 0 to 58 are the element kinds. tag_name gives each one's element name, and passing every
  // required attribute at once lets each parse succeed and round-trip to the same tag.
  for (std::size_t t = 0; t < FoNodeKind::element_kind_count; ++t) {
    const auto tag = static_cast<FoNodeKind::Tag>(t);
    const std::string name(FoNodeKind::tag_name(tag));
    std::vector<XmlAttribute> all;
    for (const Required& r : required) all.push_back({r.attribute, "v"});
    auto k = node_kind_from_element(name, all, {});
    ASSERT_TRUE(k) << name;
    EXPECT_EQ(k->tag, tag) << name;
    // Names in dropped get no property list and every other kind keeps one, so 59 − 8 = 51 kept.
    const bool drops = std::find(std::begin(dropped), std::end(dropped), name) != std::end(dropped);
    EXPECT_EQ(k->properties.has_value(), !drops) << name;
    kept += k->properties.has_value();
  }
  EXPECT_EQ(kept, 51u);
  // The text tag has the fixed name #text.
  EXPECT_EQ(FoNodeKind::tag_name(FoNodeKind::Text), "#text");
}

TEST(NodeKind, FieldsFromAttributes) {
  // get parses one element and returns its kind; ps and cpmr add the required master-reference
  // first, so only the attribute under test varies.
  auto get = [](const char* element, std::vector<XmlAttribute> a) {
    auto k = node_kind_from_element(element, a, {});
    EXPECT_TRUE(k) << element;
    return std::move(*k);
  };
  auto ps = [&](std::vector<XmlAttribute> a) {
    a.insert(a.begin(), {"master-reference", "A"});
    return *get("page-sequence", a).get<PageSequenceFields>();
  };
  // format defaults to "1" when absent, but an empty value is kept as empty.
  EXPECT_EQ(ps({}).format, "1");
  EXPECT_EQ(ps({{"format", ""}}).format, "");
  EXPECT_FALSE(ps({}).grouping_separator);
  // An empty grouping-separator counts as absent; "," becomes the code point U','.
  EXPECT_FALSE(ps({{"grouping-separator", ""}}).grouping_separator);
  EXPECT_EQ(ps({{"grouping-separator", ","}, {"grouping-size", "3"}}).grouping_separator, U',');
  // grouping_size is an unsigned 64-bit parse that allows one leading +, so "+3" gives 3 and
  // "18446744073709551615" gives UINT64_MAX.
  EXPECT_EQ(ps({{"grouping-size", "3"}}).grouping_size, 3u);
  EXPECT_EQ(ps({{"grouping-size", "+3"}}).grouping_size, 3u);
  EXPECT_EQ(ps({{"grouping-size", "18446744073709551615"}}).grouping_size, UINT64_MAX);
  // A minus sign (even on zero), surrounding space, an empty or sign-only value, a hex prefix, or
  // a value one past UINT64_MAX all leave the field empty instead of wrapping or clamping.
  for (const char* bad : {"-3", "-0", "3 ", " 3", "+", "", "18446744073709551616", "0x3"})
    EXPECT_FALSE(ps({{"grouping-size", bad}}).grouping_size) << bad;
  EXPECT_EQ(ps({{"grouping-size", "1"}, {"grouping-size", "2"}}).grouping_size, 1u);  // first wins

  // maximum_repeats is a signed 32-bit parse that allows one + or − sign, and both INT32 limits
  // parse exactly.
  auto repeats = [&](const char* v) {
    return get("repeatable-page-master-alternatives", {{"maximum-repeats", v}})
        .get<RepeatableAlternativesFields>()->maximum_repeats;
  };
  EXPECT_EQ(repeats("-2"), -2);
  EXPECT_EQ(repeats("+7"), 7);
  EXPECT_EQ(repeats("2147483647"), INT32_MAX);
  EXPECT_EQ(repeats("-2147483648"), INT32_MIN);
  // A keyword, a lone or doubled sign, trailing space, an empty value or 2147483648 (one past
  // INT32_MAX) gives no value.
  for (const char* bad : {"no-limit", "+", "-", "+-5", "5 ", "2147483648", ""})
    EXPECT_FALSE(repeats(bad)) << bad;

  auto cpmr = [&](std::vector<XmlAttribute> a) {
    a.insert(a.begin(), {"master-reference", "A"});
    return *get("conditional-page-master-reference", a).get<ConditionalReferenceFields>();
  };
  // Keywords match case-sensitively, so "First" is not recognised and the field ends up Any.
  EXPECT_EQ(cpmr({{"page-position", "First"}}).page_position, PagePosition::Any);
  EXPECT_EQ(cpmr({{"page-position", "rest"}, {"odd-or-even", "even"}, {"blank-or-not-blank", "not-blank"}}),
            (ConditionalReferenceFields{"A", PagePosition::Rest, OddOrEven::Even, BlankOrNotBlank::NotBlank}));
  // A leading space also makes " last" unrecognised, giving Any, while odd and blank parse
  // normally.
  EXPECT_EQ(cpmr({{"page-position", " last"}, {"odd-or-even", "odd"}, {"blank-or-not-blank", "blank"}}),
            (ConditionalReferenceFields{"A", PagePosition::Any, OddOrEven::Odd, BlankOrNotBlank::Blank}));

  auto retrieve = [&](const char* v) {
    return get("retrieve-marker", {{"retrieve-class-name", "c"}, {"retrieve-position", v}})
        .get<RetrieveMarkerFields>()->retrieve_position;
  };
  EXPECT_EQ(retrieve("last-ending-within-page"), RetrievePosition::LastEndingWithinPage);
  EXPECT_EQ(retrieve("first-including-carryover"), RetrievePosition::FirstIncludingCarryover);
  EXPECT_EQ(retrieve("last-starting-within-page"), RetrievePosition::LastStartingWithinPage);
  // A wrongly cased keyword ends up as FirstStartingWithinPage.
  EXPECT_EQ(retrieve("Last-ending-within-page"), RetrievePosition::FirstStartingWithinPage);

  // character takes the first code point of its value: missing or empty gives U+FFFD and "ab"
  // gives 'a'.
  EXPECT_EQ(get("character", {}).get<CharacterFields>()->character, U'\uFFFD');
  EXPECT_EQ(get("character", {{"character", ""}}).get<CharacterFields>()->character, U'\uFFFD');
  EXPECT_EQ(get("character", {{"character", "ab"}}).get<CharacterFields>()->character, U'a');
  // A four-byte UTF-8 sequence is decoded as one whole code point, not as its first byte.
  EXPECT_EQ(get("character", {{"character", "\xF0\x9F\x98\x80x"}}).get<CharacterFields>()->character, U'\U0001F600');
  // These absent attributes fall back to fixed defaults, and the missing ref-id and master-name
  // become empty strings.
  EXPECT_EQ(get("change-bar-end", {}).get<ChangeBarFields>()->change_bar_class, "default");
  EXPECT_EQ(get("bidi-override", {}).get<BidiOverrideFields>()->direction, "ltr");
  EXPECT_EQ(get("multi-case", {}).get<MultiCaseFields>()->starting_state, "visible");
  EXPECT_EQ(get("page-number-citation-last", {}).get<RefIdFields>()->ref_id, "");
  EXPECT_EQ(get("page-sequence-master", {}).get<MasterNameFields>()->master_name, "");
  EXPECT_EQ(*get("color-profile", {{"src", "s"}}).get<ColorProfileFields>(), (ColorProfileFields{"s", ""}));
  EXPECT_EQ(*get("external-graphic", {{"src", "a.png"}, {"scaling", "uniform"}}).get<ExternalGraphicFields>(),
            (ExternalGraphicFields{"a.png", std::nullopt, std::nullopt, "uniform"}));
  // The empty internal-destination is kept as an empty string, while the unset second field stays
  // nullopt.
  EXPECT_EQ(*get("basic-link", {{"internal-destination", ""}}).get<LinkFields>(),
            (LinkFields{"", std::nullopt}));
  // Only the plain master-name is read, so the prefixed one does not replace the empty value.
  EXPECT_EQ(get("simple-page-master", {{"master-name", ""}, {"fo:master-name", "x"}})
                .get<MasterNameFields>()->master_name, "");
  // get<T> returns nullptr when the kind carries no fields of type T.
  EXPECT_EQ(get("block", {}).get<FlowNameFields>(), nullptr);
}

}  // namespace
}  // namespace tolvar::model
