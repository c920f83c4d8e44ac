/*
 * Tests the reader that turns formatting-object XML into an FoTree arena, using read, which calls
 * parse_fo_document with a default TreeBuilder. Most tests are tables of documents and expected
 * strings. For each one, outcome either dumps every parentless node in arena order in a compact
 * bracket form, or returns "!" followed by the error text. Before dumping, expect_consistent
 * checks parent links, child order and the id map. Other tests pin exact field values, the order
 * in which errors of one element are reported, source locations, the thousand-level nesting limit,
 * node counts, linear build time and random malformed input. A disabled benchmark times reading
 * against a byte scan and against the bare pull parser.
 */
#include "model/xml/reader.hpp"

#include "model/xml/pull_parser.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tolvar::model {
namespace {

// The fo prefix bound to the formatting-object namespace. Together with "<fo:root " and ">" it
// makes a 54-character prefix, which is why many expected columns start just past 54.
const std::string kFoNs = "xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"";

// Wraps body in a root that binds kFoNs, so any body is read as children of node 0.
std::string fo(const std::string& body) { return "<fo:root " + kFoNs + ">" + body + "</fo:root>"; }
// Adds a block around body, so text in body lands under node 1 and the first text node is node 2.
std::string in_block(const std::string& body) { return fo("<fo:block>" + body + "</fo:block>"); }

// Every test reads through this one entry point, with a fresh default TreeBuilder each time.
Result<FoTree> read(std::string_view doc) { return parse_fo_document(TreeBuilder{}, doc); }

// Checks the links of every node against each other and the arena order.
void expect_consistent(const FoTree& t) {
  // Runs over every arena index, not only reachable ones, so orphaned or misplaced nodes are
  // checked too.
  for (NodeId i = 0; i < t.nodes.size(); ++i) {
    // Starting previous at the parent's own index makes the first child also prove that it lies
    // after its parent.
    NodeId previous = i;
    t.for_each_child(i, [&](NodeId c) {
      EXPECT_EQ(t.nodes[c].parent, std::optional<NodeId>(i));
      EXPECT_GT(c, previous);  // children come after their parent and in arena order
      previous = c;
    });
    // Text nodes must be leaves.
    if (t.nodes[i].kind.is(FoNodeKind::Text)) {
      EXPECT_FALSE(t.nodes[i].first_child);
    }
    // Each node that carries an id must be the one the ids map returns for that id. Duplicates are
    // rejected at read time, so the mapping runs one way.
    if (t.nodes[i].id) {
      EXPECT_EQ(t.ids.at(*t.nodes[i].id), i);
    }
  }
}

// A compact form of the tree: kind names, "#id", text in quotes, children in brackets, and the
// captured markup of a foreign object in braces. Top-level nodes are separated by spaces.
void dump(const FoTree& t, NodeId n, std::string& out) {
  // Text nodes print as the quoted string and stop there. Elements print their name, then "#id" if
  // present, even for an empty id as in "block#". Then comes the captured foreign markup in braces
  // if it is non-empty, then the children.
  const FoNode& node = t.nodes[n];
  if (const std::string* text = node.kind.text()) {
    out += "'" + *text + "'";
    return;
  }
  out += node.kind.element_name();
  if (node.id) out += "#" + *node.id;
  // An instream-foreign-object with nothing captured prints no braces, which keeps
  // "root[instream-foreign-object]" distinct from an empty capture.
  if (const auto* f = node.kind.get<ForeignObjectFields>(); f && !f->foreign_xml.empty())
    out += "{" + f->foreign_xml + "}";
  // Elements without children print no brackets, so "root" means a root with no children.
  if (node.first_child) {
    out += "[";
    bool first = true;
    // Children are joined by single spaces, for example "root[block['x' inline['y'] 'z']]".
    t.for_each_child(n, [&](NodeId c) {
      if (!first) out += " ";
      first = false;
      dump(t, c, out);
    });
    out += "]";
  }
}

// The tree's dump, or "!" and the error's display text.
std::string outcome(std::string_view doc) {
  // Errors short-circuit before the consistency check, because there is no tree to check.
  auto r = read(doc);
  if (!r) return "!" + r.error().to_string();
  expect_consistent(*r);
  std::string out;
  // Parentless nodes are the document's roots. Two fo:root elements in one input give "root root",
  // and input with no formatting object gives the empty string.
  for (NodeId i = 0; i < r->nodes.size(); ++i) {
    if (r->nodes[i].parent) continue;
    if (!out.empty()) out += " ";
    dump(*r, i, out);
  }
  return out;
}

// One table row: an input document and either its dump or "!" plus the error's to_string text.
struct Case {
  std::string doc;
  std::string expected;
};

TEST(ReadFoDocument, TreesFromSmallDocuments) {
  // Covers entity and character references decoded in text, trimming of white space that keeps
  // no-break spaces out of the result, CDATA kept verbatim and untrimmed, comments splitting text
  // into two nodes, and text dropped where the enclosing kind keeps none. It also shows that the
  // namespace URI is compared exactly after its references are decoded, so &#111; matches but a
  // different case or a trailing space does not. Malformed or foreign input is read leniently
  // rather than rejected.
  const Case cases[] = {
      {fo("<fo:block id=\"a\">hello</fo:block>"), "root[block#a['hello']]"},
      {fo("<fo:page-sequence master-reference=\"A\">skip<fo:flow flow-name=\"b\">dropped"
          "<fo:block>x<fo:inline>y</fo:inline>z</fo:block></fo:flow></fo:page-sequence>"),
       "root[page-sequence[flow[block['x' inline['y'] 'z']]]]"},
      {in_block("a &amp; b"), "root[block['a & b']]"},
      {in_block("&#169; 2024"), "root[block['\xC2\xA9 2024']]"},
      {in_block("  hello  "), "root[block['hello']]"},
      {in_block("   "), "root[block]"},
      {in_block("<![CDATA[  a  ]]>"), "root[block['  a  ']]"},
      {in_block("<![CDATA[]]>"), "root[block]"},
      {in_block("<![CDATA[&amp;]]>"), "root[block['&amp;']]"},
      {in_block("a<!-- c -->b"), "root[block['a' 'b']]"},
      {in_block("a\n   b"), "root[block['a\n   b']]"},
      {in_block("a\r\nb"), "root[block['a\r\nb']]"},  // line ends are not normalised
      {in_block("&#160;&#160;"), "root[block]"},
      {in_block("&#160;x&#160;"), "root[block['x']]"},
      {in_block("\xEF\xBB\xBFx"), "root[block['\xEF\xBB\xBFx']]"},  // U+FEFF is not white space
      {in_block("&#X41;&#+65;&#x+41;"), "root[block['AAA']]"},
      {in_block("&amp;lt;"), "root[block['&lt;']]"},
      {in_block("Hello <fo:inline>world</fo:inline>"), "root[block['Hello' inline['world']]]"},
      {fo("<fo:wrapper>dropped</fo:wrapper>"), "root[wrapper]"},
      {fo("<fo:basic-link>l</fo:basic-link><fo:bookmark-title>t</fo:bookmark-title>"
          "<fo:marker marker-class-name=\"m\">m</fo:marker><fo:footnote-body>f</fo:footnote-body>"
          "<fo:list-block>no</fo:list-block>"),
       "root[basic-link['l'] bookmark-title['t'] marker['m'] footnote-body['f'] list-block]"},
      // Text inside an element of another namespace belongs to the enclosing block, and the
      // block stays current after it.
      {in_block("<b>bold</b><fo:inline>i</fo:inline>"), "root[block['bold' inline['i']]]"},
      {in_block("<x:foo>t</x:foo>"), "root[block['t']]"},  // unbound prefix: skipped
      {"<root xmlns=\"http://www.w3.org/1999/XSL/Format\"><block>d</block></root>",
       "root[block['d']]"},
      {"<f:root xmlns:f=\"http://www.w3.org/1999/XSL/Format\"><f:block/></f:root>", "root[block]"},
      {"<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/FORMAT\"><fo:block/></fo:root>", ""},
      {"<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format&#x20;\"/>", ""},
      {"<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/F&#111;rmat\"/>", "root"},
      // Leniency: all of these read.
      {"", ""},
      {"plain text", ""},
      {"<html/>", ""},
      {"<fo:root " + kFoNs + "><fo:block>open", "root[block['open']]"},
      {fo("") + "<fo:root " + kFoNs + "/>", "root root"},
      {"text before " + fo("") + " after", "root"},
      {fo("<!-- a -- b -->"), "root"},
      {in_block("\x01\x7F"), "root[block['\x01\x7F']]"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE fo:root [<!ENTITY e \"v\">]>" + fo(""),
       "root"},
      {"\xEF\xBB\xBF" + fo(""), "root"},
      {"<svg a=1 a='2'/>", ""},  // attributes of elements that are not formatting objects: unread
      {fo("<fo:block id=\"x>y\"/>"), "root[block#x>y]"},
      {fo("<fo:block id=\"A\"/><fo:block id=\"a\"/>"), "root[block#A block#a]"},
      {fo("<fo:block id=\"\"/>"), "root[block#]"},
  };
  // Streaming the document into the failure message shows which row failed, since every row shares
  // this one assertion.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.doc), c.expected) << c.doc;
}

TEST(ReadFoDocument, TextKeepsNulCharacters) {
  // Node 2 is the text inside the block (root 0, block 1). The &#0; reference is decoded into a
  // real NUL byte.
  auto r = read(in_block("a&#0;b"));
  ASSERT_TRUE(r);
  // Building the expected string with an explicit length of 3 keeps the NUL; a plain literal would
  // stop at it.
  EXPECT_EQ(*r->nodes[2].kind.text(), std::string("a\0b", 3));
}

TEST(ReadFoDocument, LanguageAndFieldsOfKinds) {
  // The root's xml:lang becomes the tree's language.
  auto r = read("<fo:root " + kFoNs + " xml:lang=\"de\"/>");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->language, "de");
  // Across three roots the spellings xml:lang and xml-lang both count. The second root sets "fr",
  // and the third, with no language, leaves it unchanged.
  r = read(fo("") + "<fo:root " + kFoNs + " xml-lang=\"fr\"/><fo:root " + kFoNs + "/>");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->language, "fr");  // a later root with a language replaces it; one without does not
  // A document with no language attribute leaves language empty.
  EXPECT_FALSE(read(fo(""))->language);

  // The fo-prefixed master-name and the xmlns:x binding must not disturb the typed fields. "+3"
  // parses to 3, and the separator "éx" keeps only its first character, é.
  r = read(fo("<fo:page-sequence master-reference=\"A\" id=\"p\" format=\"i\" grouping-separator=\"\xC3\xA9x\" "
              "grouping-size=\"+3\" fo:master-name=\"z\" xmlns:x=\"u\"/>"));
  ASSERT_TRUE(r);
  // Node 1 is the page-sequence, the first child of root 0.
  const FoNode& ps = r->nodes[1];
  ASSERT_TRUE(ps.kind.is(FoNodeKind::PageSequence));
  const auto* f = ps.kind.get<PageSequenceFields>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->master_reference, "A");
  EXPECT_EQ(f->format, "i");
  EXPECT_EQ(f->grouping_separator, std::optional<char32_t>(U'\u00e9'));
  EXPECT_EQ(f->grouping_size, std::optional<std::uint64_t>(3));
  EXPECT_EQ(ps.id, "p");
  // A page-sequence keeps a property list, while the root does not.
  EXPECT_TRUE(ps.kind.properties.has_value());
  EXPECT_FALSE(r->nodes[0].kind.properties.has_value());  // root keeps no property list
}

TEST(ReadFoDocument, ErrorTexts) {
  const std::string at1 = "XML parsing error at line 1, column ";
  // The error texts are pinned byte for byte. Parser and attribute errors are prefixed with a line
  // and column, and attribute errors add a byte position within the tag. Entity errors carry their
  // own location. Kind and id errors carry no location and name the node indexes, for example node
  // 1 for the first block and node 3 for the second, because the text 't' is node 2.
  const Case cases[] = {
      // The parser's own errors.
      {in_block("x</fo:inline>"),
       "!" + at1 + "78: XML parsing error: ill-formed document: expected `</fo:block>`, but `</fo:inline>` was found"},
      {"</x>", "!" + at1 + "5: XML parsing error: ill-formed document: close tag `</x>` does not match any open tag"},
      {in_block("x & y"),
       "!" + at1 + "70: XML parsing error: ill-formed document: entity or character reference not closed: `;` not found before end of input"},
      {"<?xml version", "!" + at1 + "14: XML parsing error: syntax error: XML declaration not closed: `?>` not found before end of input"},
      {"<?pi", "!" + at1 + "5: XML parsing error: syntax error: processing instruction not closed: `?>` not found before end of input"},
      {"<a><!x>", "!" + at1 + "6: XML parsing error: syntax error: unknown or missed symbol in markup"},
      {"<a", "!" + at1 + "3: XML parsing error: syntax error: tag not closed: `>` not found before end of input"},
      // Attribute syntax, reported for formatting objects only.
      {"<fo:block " + kFoNs + " id=\"1\" id=\"2\">",
       "!" + at1 + "70: Attribute parsing error: position 61: duplicated attribute, previous declaration at position 54"},
      {fo("<fo:block id=\"1\" id=\"2\"/>"),
       "!" + at1 + "80: Attribute parsing error: position 16: duplicated attribute, previous declaration at position 9"},
      {fo("<fo:block checked/>"),
       "!" + at1 + "74: Attribute parsing error: position 16: attribute key must be directly followed by `=` or space"},
      {fo("<fo:block a= />"),
       "!" + at1 + "70: Attribute parsing error: position 12: `=` must be followed by an attribute value"},
      {fo("<fo:block a=1/>"),
       "!" + at1 + "70: Attribute parsing error: position 11: attribute value must be enclosed in `\"` or `'`"},
      // Value decoding.
      {fo("<fo:block id=\"a&foo;\"/>"),
       "!" + at1 + "78: Attribute value decode error: at 2..5: unrecognized entity `foo`"},
      {fo("<fo:block id=\"a&b\"/>"),
       "!" + at1 + "75: Attribute value decode error: Error while escaping character at range 1..3: Cannot find ';' after '&'"},
      {fo("<fo:block id=\"&#X41;\"/>"),
       "!" + at1 + "78: Attribute value decode error: invalid character reference: invalid digit found in string"},
      {fo("<fo:block id=\"&#0;\"/>"),
       "!" + at1 + "76: Attribute value decode error: invalid character reference: 0x0 character is not permitted in XML"},
      {fo("<fo:block id=\"&#xD800;\"/>"),
       "!" + at1 + "80: Attribute value decode error: invalid character reference: `55296` is not a valid codepoint"},
      // Invalid UTF-8.
      {fo("<fo:block id=\"a\xFF\"/>"),
       "!" + at1 + "74: Attribute value decode error: cannot decode input using UTF-8: invalid utf-8 sequence of 1 bytes from index 1"},
      {fo("<fo:block a\xC3=\"1\"/>"),
       "!" + at1 + "73: Invalid UTF-8 in attribute name: incomplete utf-8 byte sequence from index 1"},
      {fo("<fo:bl\xE2\x82ock/>"),
       "!" + at1 + "67: Invalid UTF-8 in local name: invalid utf-8 sequence of 2 bytes from index 2"},
      {fo("<f\xF0\x9F\x98o:block/>"),
       "!" + at1 + "67: Invalid UTF-8 in prefix: invalid utf-8 sequence of 3 bytes from index 1"},
      {fo("<bl\xC3/>"), "!" + at1 + "61: Invalid UTF-8 in element name: incomplete utf-8 byte sequence from index 2"},
      {fo("<bl\xC3>x</bl\xC3>"), "!" + at1 + "60: Invalid UTF-8 in element name: incomplete utf-8 byte sequence from index 2"},
      {in_block("ab\xE2\x82"), "!" + at1 + "68: Invalid UTF-8 in text: incomplete utf-8 byte sequence from index 2"},
      {in_block("<![CDATA[\xC3]]>"), "!" + at1 + "78: Invalid UTF-8 in CDATA: incomplete utf-8 byte sequence from index 0"},
      // Reference decoding in text.
      {in_block("x &unknown; y"),
       "!Entity resolution error at line 1, column 78: Unknown entity: &unknown;"},
      {in_block("a & b; c"), "!Entity resolution error at line 1, column 73: Unknown entity: & b;"},
      {"<!DOCTYPE r [<!ENTITY e \"v\">]><r>&e;</r>",
       "!Entity resolution error at line 1, column 37: Unknown entity: &e;"},
      {"&nbsp;", "!Entity resolution error at line 1, column 7: Unknown entity: &nbsp;"},  // outside root
      {fo("<fo:flow flow-name=\"b\">&nbsp;</fo:flow>"),
       "!Entity resolution error at line 1, column 84: Unknown entity: &nbsp;"},  // dropped text too
      {in_block("&#xD800;"), "!Entity resolution error at line 1, column 73: Invalid hexadecimal character reference: #xD800"},
      {in_block("&#x110000;"), "!Entity resolution error at line 1, column 75: Invalid hexadecimal character reference: #x110000"},
      {in_block("&#4294967296;"), "!Entity resolution error at line 1, column 78: Invalid decimal character reference: #4294967296"},
      {in_block("&foo bar;"), "!Entity resolution error at line 1, column 74: Unknown entity: &foo bar;"},
      // Kinds and ids.
      {fo("<fo:single-page-master-reference/>"),
       "!Invalid element: Unknown FO element: single-page-master-reference"},
      {fo("<fo:Block/>"), "!Invalid element: Unknown FO element: Block"},
      {fo("<fo:page-sequence/>"), "!Missing required attribute master-reference on element page-sequence"},
      {fo("<fo:flow fo:flow-name=\"x\"/>"), "!Missing required attribute flow-name on element flow"},
      {fo("<fo:block id=\"a\">t</fo:block><fo:block id=\"a\"/>"),
       "!Duplicate ID 'a': already used by node 1 (attempted reuse at node 3)"},
  };
  // As above, streaming c.doc identifies the failing row.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.doc), c.expected) << c.doc;
}

TEST(ReadFoDocument, ErrorsOfOneElementComeInOrder) {
  // Attribute syntax before properties, properties before the kind, the kind before the id.
  EXPECT_EQ(outcome(fo("<fo:block id=\"a\"/><fo:title id=\"a\" x=1 column-count=\"0\"/>")),
            "!XML parsing error at line 1, column 112: Attribute parsing error: position 18: "
            "attribute value must be enclosed in `\"` or `'`");
  // With the unquoted x=1 removed, the zero column-count fails property validation before the
  // unknown kind title or the repeated id "a" is looked at.
  auto r = read(fo("<fo:block id=\"a\"/><fo:title id=\"a\" column-count=\"0\"/>"));
  ASSERT_FALSE(r);
  // Only the error's kind is checked here, and its text is printed on failure.
  EXPECT_TRUE(r.error().is<TolvarError::PropertyValidation>()) << r.error().to_string();
  // With neither the attribute nor the property fault, the unknown kind is reported rather than
  // the repeated id.
  EXPECT_EQ(outcome(fo("<fo:block id=\"a\"/><fo:title id=\"a\"/>")),
            "!Invalid element: Unknown FO element: title");
  // A bad value on the root fails the document too.
  r = read("<fo:root " + kFoNs + " column-count=\"0\"/>");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<TolvarError::PropertyValidation>());
}

TEST(ReadFoDocument, NamespacesAndForeignObjects) {
  // A default namespace on the foreign root, which is copied into the capture as written.
  const std::string svg_ns = "xmlns=\"http://www.w3.org/2000/svg\"";
  const std::string ifo = "<fo:instream-foreign-object>";
  const std::string end_ifo = "</fo:instream-foreign-object>";
  // Foreign markup is re-serialised rather than copied. Self-closing tags are written as a start
  // and end pair, comments, CDATA and processing instructions are dropped, text outside foreign
  // elements is dropped, and text is trimmed before decoding and then re-escaped. A formatting
  // object directly inside the object becomes a child node instead of captured markup. Namespace
  // bindings are scoped, so a rebound prefix or default namespace is back to its outer binding
  // once its element closes.
  const Case cases[] = {
      {fo(ifo + "<svg width=\"10\"><rect x=\"1\"/></svg>" + end_ifo),
       "root[instream-foreign-object{<svg width=\"10\"><rect x=\"1\"></rect></svg>}]"},
      // Unprefixed formatting objects after a foreign object with its own default namespace.
      {"<root xmlns=\"http://www.w3.org/1999/XSL/Format\"><instream-foreign-object><svg " + svg_ns +
           "><rect x=\"1\"/></svg></instream-foreign-object><block>after</block></root>",
       "root[instream-foreign-object{<svg " + svg_ns + "><rect x=\"1\"></rect></svg>} block['after']]"},
      {fo(ifo + "<svg>a &lt; b &amp; c &gt; d</svg>" + end_ifo),
       "root[instream-foreign-object{<svg>a &lt; b &amp; c &gt; d</svg>}]"},
      // XML trim before decoding: an encoded line feed stays, a no-break space is kept.
      {fo(ifo + "<t>  &#10;x&#160; \n</t>" + end_ifo), "root[instream-foreign-object{<t>\nx\xC2\xA0</t>}]"},
      {fo(ifo + "<svg/><svg/>" + end_ifo), "root[instream-foreign-object{<svg></svg><svg></svg>}]"},
      {fo(ifo + "<svg><!-- c --><![CDATA[d]]><?p?></svg>" + end_ifo),
       "root[instream-foreign-object{<svg></svg>}]"},
      {fo(ifo + "<svg><fo:block a='1'>x</fo:block></svg>" + end_ifo),
       "root[instream-foreign-object{<svg><fo:block a='1'>x</fo:block></svg>}]"},
      {fo(ifo + "<svg>&nbsp;<g>k</g></svg>" + end_ifo), "root[instream-foreign-object{<svg><g>k</g></svg>}]"},
      {fo(ifo + "dropped<svg/>" + end_ifo), "root[instream-foreign-object{<svg></svg>}]"},
      // A formatting object directly inside the object ends the capture at its end tag.
      {fo(ifo + "<fo:block>b</fo:block><svg/>" + end_ifo), "root[instream-foreign-object[block['b']]]"},
      {fo(ifo + "<svg/><fo:block/><svg/>" + end_ifo), "root[instream-foreign-object{<svg></svg>}[block]]"},
      // A capture still open at the end of input is discarded.
      {"<fo:root " + kFoNs + ">" + ifo + "<svg>", "root[instream-foreign-object]"},
      // Duplicate attributes on foreign elements go unreported; they are copied as written.
      {fo(ifo + "<svg a='1' a='2' xmlns:fo='x'><fo:block/></svg><fo:block/>" + end_ifo),
       "root[instream-foreign-object{<svg a='1' a='2' xmlns:fo='x'><fo:block></fo:block></svg>}[block]]"},
      // A prefix rebound inside an element is back to its old binding after it.
      {fo("<fo:block xmlns:fo=\"other\"><fo:block/></fo:block><fo:block/>"), "root[block]"},
      {fo("<x xmlns:fo=\"other\"><fo:block/></x><fo:block/>"), "root[block]"},
      {fo("<fo:wrapper xmlns=\"http://www.w3.org/1999/XSL/Format\"><block/></fo:wrapper><block/>"),
       "root[wrapper[block]]"},
  };
  // Every row runs the consistency check inside outcome as well as the string comparison.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.doc), c.expected) << c.doc;
  // "a & b" inside the foreign markup is still a parser error.
  EXPECT_EQ(outcome(fo(ifo + "<svg>a & b</svg>" + end_ifo)).substr(0, 70),
            "!XML parsing error at line 1, column 93: XML parsing error: ill-formed");
}

TEST(ReadFoDocument, LocationsCountLinesAndCharactersFromOne) {
  // A document, a byte offset into it, and the expected one-based line and column.
  struct Loc { std::string doc; std::size_t offset; SourceLocation expected; };
  // Columns count UTF-8 characters, not bytes. In the third row, é is 2 bytes, € is 3, the emoji
  // is 4 and x is 1, so 10 bytes are 4 characters and the column is 5. A carriage return counts as
  // a character but not as a line break, and an offset past the end clamps to the end, so offset
  // 99 in "ab" gives column 3.
  const Loc cases[] = {
      {"", 0, {1, 1}},
      {"abc", 3, {1, 4}},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x", 10, {1, 5}},  // columns count characters
      {"a\r\nb\r\ncd", 9, {3, 3}},                             // lines count line feeds only
      {"ab\n", 3, {2, 1}},
      {"\xEF\xBB\xBF" "ab", 5, {1, 3}},                         // the byte order mark is not counted
      {"ab", 99, {1, 3}},
  };
  for (const Loc& c : cases) EXPECT_EQ(location_at(c.doc, c.offset), c.expected) << c.doc;
  EXPECT_EQ(outcome("<a>\n\xC3\xA9\xC3\xA9 &bad;</a>"),
            "!Entity resolution error at line 2, column 9: Unknown entity: &bad;");
  EXPECT_EQ(outcome("<a>\r\n</b>"),
            "!XML parsing error at line 2, column 5: XML parsing error: ill-formed document: "
            "expected `</a>`, but `</b>` was found");
}

TEST(ReadFoDocument, NestingIsLimitedToAThousandLevels) {
  // Builds levels nested copies of element, closing in reverse order so the result is well-formed.
  auto nested = [](int levels, const std::string& element) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += "<" + element + ">";
      close = "</" + element + ">" + close;
    }
    return open + close;
  };
  // Levels are counted over every element, formatting object or not.
  auto r = read("<fo:root " + kFoNs + ">" + nested(998, "fo:wrapper") + "<x/></fo:root>");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nodes.size(), 999u);
  // Root plus 999 x elements is exactly 1000 levels and reads. One more x makes 1001 levels and
  // fails.
  const std::string deep = "<fo:root " + kFoNs + ">" + nested(999, "x") + "</fo:root>";
  const std::string deeper = "<fo:root " + kFoNs + ">" + nested(1000, "x") + "</fo:root>";
  EXPECT_TRUE(read(deep));
  // The 54-character root tag plus 1000 "<x>" tags of 3 characters each puts the failing point at
  // column 3055.
  const std::size_t column = 54 + 1000 * 3 + 1;  // just past the start tag of level 1001
  EXPECT_EQ(outcome(deeper), "!XML parsing error at line 1, column " + std::to_string(column) +
                                 ": XML parsing error: element nesting deeper than 1000 levels");
}

// Counting the nodes: root, layout-master-set, simple-page-master, region-body, page-sequence,
// flow, two blocks, inline, 'Hello' and 'world' make 11. The indentation runs between tags make no
// node.
TEST(ReadFoDocument, NodeCounts) {
  // What validate reports: elements plus kept text nodes; blank runs make no node.
  const std::string doc =
      "<?xml version=\"1.0\"?>\n<fo:root " + kFoNs + ">\n  <fo:layout-master-set>\n"
      "    <fo:simple-page-master master-name=\"A4\"><fo:region-body/></fo:simple-page-master>\n"
      "  </fo:layout-master-set>\n  <fo:page-sequence master-reference=\"A4\">\n"
      "    <fo:flow flow-name=\"xsl-region-body\">\n      <fo:block>Hello <fo:inline>world</fo:inline></fo:block>\n"
      "      <fo:block/>\n    </fo:flow>\n  </fo:page-sequence>\n</fo:root>\n";
  auto r = read(doc);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nodes.size(), 11u);
  // The unclosed input still yields root, block, 'a', block and 'b', so 5 nodes.
  EXPECT_EQ(read("<fo:root " + kFoNs + "><fo:block>a<fo:block>b")->nodes.size(), 5u);
  // With no formatting-object root, nothing is built at all.
  EXPECT_EQ(read("<html><body>text</body></html>")->nodes.size(), 0u);
}

TEST(ReadFoDocument, ManyChildrenBuildInLinearTime) {
  // The flow gets 100000 block children. Then a second block gets 50000 pairs of a text node and
  // an inline, so both long sibling lists are appended one node at a time.
  std::string doc = "<fo:root " + kFoNs + "><fo:flow flow-name=\"b\">";
  for (int i = 0; i < 100000; ++i) doc += "<fo:block/>";
  doc += "</fo:flow><fo:block>";
  for (int i = 0; i < 50000; ++i) doc += "t<fo:inline/>";
  doc += "</fo:block></fo:root>";
  const auto start = std::chrono::steady_clock::now();
  auto r = read(doc);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r);
  // Root 0, flow 1, blocks 2 to 100001, the second block at 100002, and its 100000 children from
  // 100003 onward.
  EXPECT_EQ(r->nodes.size(), 2u + 100000u + 1u + 100000u);
  EXPECT_EQ(r->children(1).size(), 100000u);
  auto kids = r->children(100002);
  ASSERT_EQ(kids.size(), 100000u);
  // The children must come back in document order, with contiguous arena indexes.
  for (std::size_t i = 0; i < kids.size(); ++i) ASSERT_EQ(kids[i], 100003 + i);
  EXPECT_LT(elapsed, std::chrono::seconds(5));  // generous: a quadratic append takes minutes
}

// Malformed input of any kind gives an error or a tree, never a crash or a hang.
TEST(ReadFoDocument, MalformedInputNeverCrashes) {
  // A well-formed document that exercises every construct the reader handles. Every prefix of it
  // and every random mutation must return without crashing.
  const std::string sample =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e 'x'>]>\n<fo:root " + kFoNs +
      " xml:lang=\"en\">\n<fo:layout-master-set><fo:simple-page-master master-name=\"A\" "
      "margin=\"1pt 2pt\"><fo:region-body/></fo:simple-page-master></fo:layout-master-set>"
      "<fo:page-sequence master-reference=\"A\"><fo:flow flow-name=\"xsl-region-body\">"
      "<fo:block id=\"b1\" font-size=\"12pt\" color=\"#ff0000\">a &amp; b &#169;<![CDATA[ c ]]>"
      "<!-- -- --><fo:inline font-weight=\"bold\">\xC3\xA9</fo:inline></fo:block>"
      "<fo:instream-foreign-object><svg xmlns=\"http://www.w3.org/2000/svg\" w='1'><g>&lt;t</g>"
      "<rect/></svg></fo:instream-foreign-object><fo:block><x:y>q</x:y></fo:block>"
      "</fo:flow></fo:page-sequence></fo:root>\n";
  // The base sample must itself read, so that the mutations start from a valid tree.
  ASSERT_TRUE(read(sample)) << read(sample).error().to_string();
  // Every truncation, including the empty prefix and the full document, is read once.
  for (std::size_t n = 0; n <= sample.size(); ++n) (void)read(std::string_view(sample).substr(0, n));

  // A fixed seed makes the random edits the same on every run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  // Markup punctuation, name letters, a valid two-byte UTF-8 character and a byte that is invalid
  // in UTF-8.
  const std::string alphabet = "<>/!?[]-=&;#x'\" \n:abfo\xC3\xA9\xFF";
  for (int round = 0; round < 2000; ++round) {
    std::string doc = sample;
    // Each round applies between 1 and 8 edits to a fresh copy of the sample.
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      // doc is never empty here, because of the reset below, so the modulo never divides by zero.
      const std::size_t at = rng() % doc.size();
      // Replace one byte, erase between 1 and 16 bytes, or insert one byte.
      switch (rng() % 3) {
        case 0: doc[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: doc.erase(at, 1 + rng() % 16); break;
        default: doc.insert(at, 1, alphabet[rng() % alphabet.size()]);
      }
      // An erase can empty a short document. Refilling it keeps the next rng() % doc.size()
      // defined.
      if (doc.empty()) doc = "<";
    }
    (void)read(doc);
  }
  for (int round = 0; round < 500; ++round) {
    // Up to 199 bytes, first fully random, then redrawn from the markup alphabet, which gives
    // tag-shaped noise.
    std::string doc(rng() % 200, '\0');
    for (char& c : doc) c = static_cast<char>(rng() % 256);
    (void)read(doc);
    for (char& c : doc) c = alphabet[rng() % alphabet.size()];
    (void)read(doc);
  }
  // 100000 unclosed blocks pass the thousand-level limit, so this read must fail rather than
  // exhaust the stack.
  std::string deep = "<fo:root " + kFoNs + ">";
  for (int i = 0; i < 100000; ++i) deep += "<fo:block>";
  EXPECT_FALSE(read(deep));
}

// Inputs built to make some step quadratic read promptly.
TEST(ReadFoDocument, LargeTagsAndManyBindingsStayLinear) {
  const auto start = std::chrono::steady_clock::now();
  // A single tag with 100000 distinct attributes, none of them known properties. It must still
  // read to a plain block.
  std::string many = "<fo:root " + kFoNs + "><fo:block";
  for (int i = 0; i < 100000; ++i) many += " x" + std::to_string(i) + "='1'";
  many += "/></fo:root>";
  EXPECT_EQ(outcome(many), "root[block]");

  std::string bindings = "<fo:root " + kFoNs + ">";
  // 900 wrapper levels, each binding the same 100 prefixes, then 20000 pairs of a prefixed non-FO
  // element and a block inside the innermost wrapper. Root plus 900 wrappers plus the p7:x element
  // stays under 1000 levels.
  for (int level = 0; level < 900; ++level) {
    bindings += "<fo:wrapper";
    for (int i = 0; i < 100; ++i) bindings += " xmlns:p" + std::to_string(i) + "='u'";
    bindings += ">";
  }
  for (int i = 0; i < 20000; ++i) bindings += "<p7:x/><fo:block/>";
  auto r = read(bindings);
  ASSERT_TRUE(r);
  // The p7:x elements add no node, so only root, the wrappers and the blocks are counted.
  EXPECT_EQ(r->nodes.size(), 1u + 900u + 20000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Reading speed against a plain scan of the same bytes: figures only, no assertion on time.
// Run with --gtest_also_run_disabled_tests --gtest_filter='*ReadingSpeed*'; the environment
// variable TOLVAR_BENCH_FO names another document to time instead (bench/gen_bench.py writes one).
TEST(ReadFoDocument, DISABLED_ReadingSpeed) {
  // A synthetic document of 50000 blocks with ids, properties and an entity reference. It is used
  // unless TOLVAR_BENCH_FO names a file.
  std::string doc = "<?xml version=\"1.0\"?>\n<fo:root " + kFoNs + ">\n<fo:page-sequence master-reference=\"A\">"
                    "<fo:flow flow-name=\"xsl-region-body\">\n";
  for (int i = 0; i < 50000; ++i) {
    doc += "<fo:block id=\"b" + std::to_string(i) +
           "\" font-size=\"10pt\" space-after=\"2pt\" text-align=\"justify\">Invoice total payable "
           "within thirty days of receipt; please quote the reference &amp; thank you.</fo:block>\n";
  }
  doc += "</fo:flow></fo:page-sequence></fo:root>\n";
  if (const char* path = std::getenv("TOLVAR_BENCH_FO")) {
    // Binary mode keeps the bytes unchanged, so the timing covers exactly what is on disk.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    doc.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  using clock = std::chrono::steady_clock;
  // Runs f ten times and keeps the fastest wall-clock time in seconds, which damps one-off stalls.
  auto best = [](auto&& f) {
    double best_s = 1e9;
    for (int i = 0; i < 10; ++i) {
      const auto t0 = clock::now();
      f();
      best_s = std::min(best_s, std::chrono::duration<double>(clock::now() - t0).count());
    }
    return best_s;
  };
  // The results accumulate into sink, which is printed, so the optimiser cannot drop the timed
  // scan and decode loops.
  std::size_t sink = 0;
  const double scan = best([&] {
    std::size_t lt = 0;
    for (char c : doc) lt += c == '<';
    sink += lt;
  });
  // The XML layer alone: every event, every attribute of every start tag decoded.
  const double parsing = best([&] {
    XmlPullParser p(doc);
    std::string value;
    // Loops until an error or EndOfInput, decoding every attribute of every start tag. That
    // matches the work the reader does per element, without building a tree.
    for (auto e = p.next_event(); e && e->kind != XmlEventKind::EndOfInput; e = p.next_event()) {
      if (e->kind != XmlEventKind::StartTag) continue;
      XmlAttributeIterator it(e->text);
      while (auto a = it.next()) {
        // An attribute syntax error ends that tag's attributes; decoding does not go on past it.
        if (!*a) break;
        value.clear();
        (void)append_attribute_value(value, (*a)->value);
        sink += value.size();
      }
    }
  });
  std::size_t nodes = 0;
  const double reading = best([&] {
    auto r = read(doc);
    // ASSERT_TRUE inside the lambda only returns from the lambda. A failed read is still recorded,
    // but the remaining timed runs go on.
    ASSERT_TRUE(r);
    nodes = r->nodes.size();
  });
  // Throughput is in decimal megabytes per second of the input bytes.
  const double mb = static_cast<double>(doc.size()) / 1e6;
  std::printf("document: %.2f MB, %zu nodes (%zu)\n", mb, nodes, sink);
  std::printf("plain scan: %.2f ms (%.0f MB/s)\n", scan * 1e3, mb / scan);
  std::printf("XML layer:  %.2f ms (%.0f MB/s)\n", parsing * 1e3, mb / parsing);
  std::printf("reading:    %.2f ms (%.0f MB/s)\n", reading * 1e3, mb / reading);
}

}  // namespace
}  // namespace tolvar::model
