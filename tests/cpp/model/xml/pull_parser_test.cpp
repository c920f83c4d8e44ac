/*
 * Tests the streaming XML reader and its helpers. XmlPullParser walks a text buffer and returns
 * one event per next_event call until EndOfInput or an error text, with position() giving the byte
 * offset reached and depth() the number of open elements. XmlAttributeIterator splits a start
 * tag's raw text into name, value and offset. A start-tag event may already carry the attributes
 * read while scanning, and the tests require these to match the iterator's output.
 * append_attribute_value decodes entity and character references in a raw value. Events and
 * attributes are flattened into compact strings so each case is one comparison.
 */
#include "model/xml/pull_parser.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolvar::model {
namespace {

// Every event as a short token; an error as "!" + its text + "@" + the position.
std::string events(std::string_view doc) {
  XmlPullParser p(doc);
  std::string out;
  // The guard stops a parser that never reaches EndOfInput after 1000 events and marks it with
  // "(no end)".
  for (int guard = 0; guard < 1000; ++guard) {
    auto e = p.next_event();
    // On error, position() is the byte offset in doc where the parser stopped.
    if (!e) return out + "!" + e.error() + "@" + std::to_string(p.position());
    auto put = [&](const char* tag, std::string_view v) { out += tag; out += '('; out += v; out += ')'; };
    switch (e->kind) {
      // A start tag shows its name and raw inner text, without the angle brackets or a
      // self-closing slash; a self-closing tag also yields its own E event.
      case XmlEventKind::StartTag: put("S", std::string(e->name) + "|" + std::string(e->text)); break;
      case XmlEventKind::EndTag: put("E", e->name); break;
      case XmlEventKind::Text: put("T", e->text); break;
      case XmlEventKind::CData: put("C", e->text); break;
      case XmlEventKind::Comment: put("M", e->text); break;
      case XmlEventKind::ProcessingInstruction: put("P", e->text); break;
      case XmlEventKind::Declaration: put("D", e->text); break;
      case XmlEventKind::Doctype: put("O", e->text); break;
      case XmlEventKind::EndOfInput: return out;
    }
  }
  return out + "(no end)";
}

TEST(XmlPullParser, EventSequences) {
  struct Case { std::string doc; std::string expected; };
  // Text and tag contents stay raw: &amp; is not decoded, \r\n is kept, and a '>' or "/>" inside
  // quotes does not end a tag. A DOCTYPE's internal subset is skipped over quoted strings,
  // comments and PIs up to its "]>". Only the target "xml" gives a Declaration. Several top-level
  // elements, trailing text and open elements at end of input are all accepted.
  const Case cases[] = {
      {"", ""},
      {"\xEF\xBB\xBF<a/>", "S(a|a)E(a)"},
      {"x\xEF\xBB\xBF", "T(x\xEF\xBB\xBF)"},  // a BOM is skipped only at the very start
      {"<a b='1'>x &amp; y</a>", "S(a|a b='1')T(x &amp; y)E(a)"},
      {"<rect x=\"1\" />", "S(rect|rect x=\"1\" )E(rect)"},
      {"<a x=\"p>q\" y='/>'>t</a>", "S(a|a x=\"p>q\" y='/>')T(t)E(a)"},
      {"<a>\r\n</a >", "S(a|a)T(\r\n)E(a)"},
      {"<a>a<!-- c -- d -->b</a>", "S(a|a)T(a)M( c -- d )T(b)E(a)"},
      {"<a><![CDATA[ <x> & ]]></a>", "S(a|a)C( <x> & )E(a)"},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>",
       "D(xml version='1.0' encoding='ISO-8859-1')S(a|a)E(a)"},
      {"<?xml?><?xml-stylesheet x?><?pi?>", "D(xml)P(xml-stylesheet x)P(pi)"},
      {"<!DOCTYPE r [<!ENTITY e \"v>\"><!-- ] > --><?p > ?>]><r/>",
       "O(DOCTYPE r [<!ENTITY e \"v>\"><!-- ] > --><?p > ?>])S(r|r)E(r)"},
      {"<!doctype html><p/>", "O(doctype html)S(p|p)E(p)"},
      {"<a/><b/>tail", "S(a|a)E(a)S(b|b)E(b)T(tail)"},  // several top-level elements
      {"<a><b>open", "S(a|a)S(b|b)T(open)"},            // elements left open
      {"<a>x</a><a x='1'b=\"2\"/>", "S(a|a)T(x)E(a)S(a|a x='1'b=\"2\")E(a)"},
      {"a;&#0;b&x;", "T(a;&#0;b&x;)"},
      {"<x:a\n xmlns:x='u'></x:a>", "S(x:a|x:a\n xmlns:x='u')E(x:a)"},
  };
  for (const Case& c : cases) EXPECT_EQ(events(c.doc), c.expected) << c.doc;
}

TEST(XmlPullParser, ErrorTextsAndPositions) {
  const std::string syntax = "syntax error: ";
  const std::string ill = "ill-formed document: ";
  struct Case { std::string doc; std::string expected; };
  // Unclosed constructs stop at end of input ("<?xml version" stops at 13, its length), and
  // close-tag errors stop just past the '>'. Unknown markup stops right after "<!", so
  // "<a><!x></a>" reports 5. "<?xmlx" counts as a PI, not a declaration. A reference missing its
  // ';' is reported at the end of the text run that holds it, so "<a>x & y</a>" reports 8.
  const Case cases[] = {
      {"<a><!x></a>", "S(a|a)!" + syntax + "unknown or missed symbol in markup@5"},
      {"<!-", "!" + syntax + "unknown or missed symbol in markup@2"},
      {"<?pi x", "!" + syntax + "processing instruction not closed: `?>` not found before end of input@6"},
      {"<?>", "!" + syntax + "processing instruction not closed: `?>` not found before end of input@3"},
      {"<?xml version", "!" + syntax + "XML declaration not closed: `?>` not found before end of input@13"},
      {"<?xml", "!" + syntax + "XML declaration not closed: `?>` not found before end of input@5"},
      {"<?xml?", "!" + syntax + "XML declaration not closed: `?>` not found before end of input@6"},
      {"<?xmlx", "!" + syntax + "processing instruction not closed: `?>` not found before end of input@6"},
      {"<a><!-- x --", "S(a|a)!" + syntax + "comment not closed: `-->` not found before end of input@12"},
      {"<!DOCTYPE r [ >", "!" + syntax + "DOCTYPE not closed: `>` not found before end of input@15"},
      {"<!DOCTYPE r '>", "!" + syntax + "DOCTYPE not closed: `>` not found before end of input@14"},
      {"<![CDATA[x]]", "!" + syntax + "CDATA not closed: `]]>` not found before end of input@12"},
      {"<a", "!" + syntax + "tag not closed: `>` not found before end of input@2"},
      {"<", "!" + syntax + "tag not closed: `>` not found before end of input@1"},
      {"<a></a", "S(a|a)!" + syntax + "tag not closed: `>` not found before end of input@6"},
      {"<a b='x>", "!" + syntax + "attribute value not closed: `'` not found before end of input@8"},
      {"<a b=\"x>", "!" + syntax + "attribute value not closed: `\"` not found before end of input@8"},
      {"<!DOCTYPE>", "!" + ill + "`<!DOCTYPE>` declaration does not contain a name of a document type@10"},
      {"<!DOCTYPE [ ]>", "!" + ill + "`<!DOCTYPE>` declaration does not contain a name of a document type@11"},
      {"</x>", "!" + ill + "close tag `</x>` does not match any open tag@4"},
      {"<a/></a>", "S(a|a)E(a)!" + ill + "close tag `</a>` does not match any open tag@8"},
      {"<fo:block>x</fo:inline>",
       "S(fo:block|fo:block)T(x)!" + ill + "expected `</fo:block>`, but `</fo:inline>` was found@23"},
      {"<a>x & y</a>", "S(a|a)!" + ill + "entity or character reference not closed: `;` not found before end of input@8"},
      {"<a>&a&b;</a>", "S(a|a)!" + ill + "entity or character reference not closed: `;` not found before end of input@8"},
      {"x &amp", "!" + ill + "entity or character reference not closed: `;` not found before end of input@6"},
  };
  for (const Case& c : cases) EXPECT_EQ(events(c.doc), c.expected) << c.doc;
  // "a & b; c" passes the parser's check; the reader decides about the reference.
  EXPECT_EQ(events("<a>a & b; c</a>"), "S(a|a)T(a & b; c)E(a)");
}

TEST(XmlPullParser, NestingIsLimitedToAThousandLevels) {
  std::string ok, deep;
  // ok opens 1000 nested elements and never closes them, which gives 1000 StartTag events and then
  // EndOfInput at depth 1000.
  for (int i = 0; i < 1000; ++i) ok += "<a>";
  deep = ok + "<a/>";
  XmlPullParser p(ok);
  std::size_t starts = 0;
  for (auto e = p.next_event(); e && e->kind != XmlEventKind::EndOfInput; e = p.next_event()) ++starts;
  EXPECT_EQ(starts, 1000u);
  EXPECT_EQ(p.depth(), 1000u);

  XmlPullParser q(deep);
  std::expected<XmlEvent, std::string> e;
  // The loop ends on the first error, which stays in e.
  do e = q.next_event(); while (e && e->kind != XmlEventKind::EndOfInput);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), "element nesting deeper than 1000 levels");
  EXPECT_EQ(q.position(), deep.size());  // just past the tag that would open level 1001
}

// Renders each attribute as name@offset=value, with offsets counted from the start of the tag
// text, where the element name begins. With skip_errors, iteration goes on after an error instead
// of stopping.
std::string attributes(std::string_view tag, bool skip_errors = false) {
  XmlAttributeIterator it(tag);
  std::string out;
  while (auto a = it.next()) {
    if (!*a) {
      out += "!" + a->error().to_string() + ";";
      if (!skip_errors) break;
      continue;
    }
    out += std::string((*a)->name) + "@" + std::to_string((*a)->position) + "=" +
           std::string((*a)->value) + ";";
  }
  return out;
}

TEST(XmlAttributeIterator, AttributesAndErrors) {
  struct Case { std::string tag; std::string expected; };
  // Values stay raw and offsets point at the name, so id is at 9 in "fo:block id". A key followed
  // by anything but '=' or spaces fails: at the end for "a b", or at the next name for "a b
  // c='1'". A duplicate error gives both offsets, and names compare as bytes.
  const Case cases[] = {
      {"a", ""},
      {"a  ", ""},
      {"fo:block id=\"1\" b = 'x y'\n", "id@9=1;b@16=x y;"},
      {"a x='1'y=\"2\"", "x@2=1;y@7=2;"},
      {"a x='&amp;'", "x@2=&amp;;"},
      {"fo:block id=\"1\" id=\"2\"",
       "id@9=1;!position 16: duplicated attribute, previous declaration at position 9;"},
      {"a b", "!position 3: attribute key must be directly followed by `=` or space;"},
      {"a b   ", "!position 6: attribute key must be directly followed by `=` or space;"},
      {"a b c='1'", "!position 4: attribute key must be directly followed by `=` or space;"},
      {"a b=", "!position 4: `=` must be followed by an attribute value;"},
      {"a b=  ", "!position 6: `=` must be followed by an attribute value;"},
      {"a b=1", "!position 4: attribute value must be enclosed in `\"` or `'`;"},
      {"a b='1", "!position 6: missing closing quote `'` in attribute value;"},
      {"a b=\"1", "!position 6: missing closing quote `\"` in attribute value;"},
      {"a B='1' b='2'", "B@2=1;b@8=2;"},  // names compare as raw bytes
  };
  for (const Case& c : cases) EXPECT_EQ(attributes(c.tag), c.expected) << c.tag;
}

TEST(XmlAttributeIterator, ResumesAfterErrorsWhenAsked) {
  struct Case { std::string tag; std::string expected; };
  // After a bad unquoted value the iterator skips to the next whitespace, so in "b= xmlns='u'" the
  // skip swallows xmlns and nothing follows. A key with no '=' is dropped and reading restarts at
  // the next name. A quote left open ends at the next matching quote, giving b the value "1
  // xmlns=".
  const Case cases[] = {
      {"svg a=1 xmlns='u'",
       "!position 6: attribute value must be enclosed in `\"` or `'`;xmlns@8=u;"},
      {"svg a='1' a='2' xmlns='u'",
       "a@4=1;!position 10: duplicated attribute, previous declaration at position 4;xmlns@16=u;"},
      {"svg a='1' a=2 xmlns='u'",
       "a@4=1;!position 10: duplicated attribute, previous declaration at position 4;xmlns@14=u;"},
      {"svg b xmlns='u'",
       "!position 6: attribute key must be directly followed by `=` or space;xmlns@6=u;"},
      {"svg b= xmlns='u'",
       "!position 7: attribute value must be enclosed in `\"` or `'`;"},
      {"svg b='1 xmlns='u'", "b@4=1 xmlns=;!position 18: attribute key must be directly followed by `=` or space;"},
  };
  for (const Case& c : cases) EXPECT_EQ(attributes(c.tag, true), c.expected) << c.tag;
}

TEST(XmlAttributeIterator, ManyAttributesStayLinear) {
  std::string tag = "a";
  // 100000 distinct attributes are followed by a repeat of the last one, so the loop counts
  // successes until the duplicate error.
  for (int i = 0; i < 100000; ++i) tag += " k" + std::to_string(i) + "=''";
  tag += " k99999=''";
  XmlAttributeIterator it(tag);
  std::size_t n = 0;
  std::optional<std::expected<XmlRawAttribute, XmlAttributeError>> a;
  while ((a = it.next()) && *a) ++n;
  EXPECT_EQ(n, 100000u);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->error().kind, XmlAttributeError::Kind::Duplicate);
  // Searching backward from tag.size() - 11 skips the appended 10-byte copy; +1 moves past its
  // leading space to the first k99999's name.
  EXPECT_EQ(a->error().previous, tag.rfind(" k99999=''", tag.size() - 11) + 1);
}

// The attributes the parser reads on its way through a start tag must be exactly those the
// iterator gives for the tag's raw text, or not given at all.
std::string attributes_text(std::string_view doc, bool* given) {
  // Returns "-" unless the first event is a start tag. It prefers the attributes the parser handed
  // over (setting given) and otherwise runs the iterator on the tag text.
  XmlPullParser p(doc);
  auto e = p.next_event();
  *given = false;
  if (!e || e->kind != XmlEventKind::StartTag) return "-";
  std::string out;
  if (e->attributes) {
    *given = true;
    for (const XmlRawAttribute& a : *e->attributes)
      out += std::string(a.name) + "=" + std::string(a.value) + "@" + std::to_string(a.position) + ";";
    return out;
  }
  XmlAttributeIterator it(e->text);
  while (auto a = it.next()) {
    if (!*a) return out + "!" + a->error().to_string();
    out += std::string((*a)->name) + "=" + std::string((*a)->value) + "@" + std::to_string((*a)->position) + ";";
  }
  return out;
}

// Always uses the iterator, to compare with what the parser handed over.
std::string iterated(std::string_view doc) {
  XmlPullParser p(doc);
  auto e = p.next_event();
  if (!e || e->kind != XmlEventKind::StartTag) return "-";
  std::string out;
  XmlAttributeIterator it(e->text);
  while (auto a = it.next()) {
    if (!*a) return out + "!" + a->error().to_string();
    out += std::string((*a)->name) + "=" + std::string((*a)->value) + "@" + std::to_string((*a)->position) + ";";
  }
  return out;
}

TEST(XmlPullParser, AttributesReadOnTheWayMatchTheIterator) {
  struct Case { std::string doc; bool given; std::string expected; };
  // The parser hands over attributes only for tags it read cleanly. A duplicate, an unquoted
  // value, a bare key or a stray slash leaves them absent, and odd names such as "x/y" or an empty
  // name reach only the iterator.
  const Case cases[] = {
      {"<a>", true, ""},
      {"<a/>", true, ""},
      {"<fo:block font-size=\"10pt\" id='x>y'>", true, "font-size=10pt@9;id=x>y@26;"},
      {"<a\n b = \"1\"\t/>", true, "b=1@3;"},
      {"<a b='1'c=\"2\" >", true, "b=1@2;c=2@7;"},
      {"<a b='\"' c=\"'\"/>", true, "b=\"@2;c='@8;"},
      {"<a b='1' b='2'>", false, "b=1@2;!position 8: duplicated attribute, previous declaration at position 2"},
      {"<a b=1>", false, "!position 4: attribute value must be enclosed in `\"` or `'`"},
      {"<a b>", false, "!position 3: attribute key must be directly followed by `=` or space"},
      {"<a b/>", false, "!position 3: attribute key must be directly followed by `=` or space"},
      {"<a / >", false, "!position 4: attribute key must be directly followed by `=` or space"},
      {"<a x/y='1'>", false, "x/y=1@2;"},
      {"<a ='1'>", false, "=1@2;"},
      {"<a\"b\">", false, ""},
      {"<a/b>", false, ""},
  };
  for (const Case& c : cases) {
    bool given = false;
    EXPECT_EQ(attributes_text(c.doc, &given), c.expected) << c.doc;
    EXPECT_EQ(given, c.given) << c.doc;
  }

  // Tags made of the pieces that matter, in many orders: whatever the parser gives, the iterator
  // gives the same.
  const char* const pieces[] = {"a", "b", "xmlns:p", " ", "\t", "\n", "=", "'", "\"", "1", ">", "/", "&amp;"};
  // A fixed seed and a linear congruential step make the 20000 tags the same on every run. Even
  // iterations begin with two valid attributes, so problems come after good ones.
  std::uint32_t seed = 12345;
  int given_count = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string doc = "<e";
    const int n = 1 + static_cast<int>(seed % 12);
    for (int k = 0; k < n; ++k) {
      seed = seed * 1664525u + 1013904223u;
      doc += pieces[(seed >> 16) % std::size(pieces)];
    }
    if (i % 2 == 0) doc = "<e x='1' y=\"2\"" + doc.substr(2);
    doc += ">";
    bool given = false;
    const std::string read = attributes_text(doc, &given);
    if (given) {
      ++given_count;
      EXPECT_EQ(read, iterated(doc)) << doc;
    }
  }
  // At least 1000 random tags must have come with attributes from the parser, so that the
  // comparison actually runs.
  EXPECT_GT(given_count, 1000);
}

TEST(AttributeValueDecoding, ValuesAndErrorTexts) {
  struct Case { std::string raw; std::string expected; };
  // append_attribute_value appends the decoded value to out, or returns an error text. It decodes
  // the five predefined entities and decimal or lowercase-x hex references in one pass, so
  // "&amp;lt;" becomes "&lt;". Numbers are read as unsigned 32-bit and the first problem from the
  // left is reported: a sign, no digits, overflow, zero, a surrogate, or a value above 0x10FFFF.
  // Missing-';' ranges span from the '&' to the end.
  const Case cases[] = {
      {"plain  text\n", "plain  text\n"},
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&amp;lt;", "&lt;"},
      {"&#65;&#x41;&#x1F600;&#1114111;", "AA\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"a&b", "!Error while escaping character at range 1..3: Cannot find ';' after '&'"},
      {"a&b&c;", "!Error while escaping character at range 1..6: Cannot find ';' after '&'"},
      {"&;", "!at 1..1: unrecognized entity ``"},
      {"a&foo;", "!at 2..5: unrecognized entity `foo`"},
      {"&nbsp;", "!at 1..5: unrecognized entity `nbsp`"},
      {"&#X41;", "!invalid character reference: invalid digit found in string"},
      {"&#+65;", "!invalid character reference: unexpected number sign"},
      {"&#x-41;", "!invalid character reference: unexpected number sign"},
      {"&#;", "!invalid character reference: cannot parse integer from empty string"},
      {"&#x;", "!invalid character reference: cannot parse integer from empty string"},
      {"&#4294967295;", "!invalid character reference: `4294967295` is not a valid codepoint"},
      {"&#4294967296;", "!invalid character reference: number too large to fit in target type"},
      {"&#99999999999z;", "!invalid character reference: number too large to fit in target type"},
      {"&#1z99999999999;", "!invalid character reference: invalid digit found in string"},
      {"&#0;", "!invalid character reference: 0x0 character is not permitted in XML"},
      {"&#x0000;", "!invalid character reference: 0x0 character is not permitted in XML"},
      {"&#xD800;", "!invalid character reference: `55296` is not a valid codepoint"},
      {"&#x110000;", "!invalid character reference: `1114112` is not a valid codepoint"},
  };
  for (const Case& c : cases) {
    std::string out;
    auto err = append_attribute_value(out, c.raw);
    EXPECT_EQ(err ? "!" + *err : out, c.expected) << c.raw;
  }
}

}  // namespace
}  // namespace tolvar::model
