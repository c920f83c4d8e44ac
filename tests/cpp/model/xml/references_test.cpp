/*
 * Checks resolve_references against a table of inputs. Plain text passes through, and predefined
 * entities and decimal or hexadecimal character references decode to UTF-8. Each bad reference
 * fails with an EntityResolution error that carries the caller's source location.
 */
#include "model/xml/references.hpp"

#include <gtest/gtest.h>

namespace tolvar::model {
namespace {

TEST(ResolveReferences, DecodedTextsAndMessages) {
  const EntityTable entities = predefined_entities();
  struct Case { std::string text; std::string expected; };
  // An expected value starting with "!" stands for an error message; any other value is the
  // decoded text. A name runs from "&" to the next ";", spaces included, so "a & b; c" reports "&
  // b;", while an "&" with no later ";" is unterminated.
  const Case cases[] = {
      {"no references", "no references"},
      {"a &amp; b", "a & b"},
      {"&amp;lt;", "&lt;"},  // replacement text is not scanned again
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#65;&#x41;&#X41;&#+65;&#x+41;", "AAAAA"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#1114111;", "\xF4\x8F\xBF\xBF"},
      {"&#169; 2024", "\xC2\xA9 2024"},
      {std::string("a&#0;b"), std::string("a\0b", 3)},
      {"\xC3\xA9&amp;\xC3\xA9", "\xC3\xA9&\xC3\xA9"},
      {"&#xD800;", "!Invalid hexadecimal character reference: #xD800"},
      {"&#x110000;", "!Invalid hexadecimal character reference: #x110000"},
      {"&#x;", "!Invalid hexadecimal character reference: #x"},
      {"&#x+;", "!Invalid hexadecimal character reference: #x+"},
      {"&#x-41;", "!Invalid hexadecimal character reference: #x-41"},
      {"&#x100000000;", "!Invalid hexadecimal character reference: #x100000000"},
      {"&#x0x41;", "!Invalid hexadecimal character reference: #x0x41"},
      {"&#-65;", "!Invalid decimal character reference: #-65"},
      {"&#;", "!Invalid decimal character reference: #"},
      {"&#4294967296;", "!Invalid decimal character reference: #4294967296"},
      {"&#1a;", "!Invalid decimal character reference: #1a"},
      {"&;", "!Unknown entity: &;"},
      {"&nbsp;", "!Unknown entity: &nbsp;"},
      {"&AMP;", "!Unknown entity: &AMP;"},
      {"&foo bar;", "!Unknown entity: &foo bar;"},
      {"a & b; c", "!Unknown entity: & b;"},
      {"x & y", "!Unterminated entity reference: & y"},
      {"a&b", "!Unterminated entity reference: &b"},
  };
  const SourceLocation at{4, 12};
  for (const Case& c : cases) {
    auto r = resolve_references(c.text, entities, at);
    if (r) {
      EXPECT_EQ(*r, c.expected) << c.text;
    } else {
      // Every failure must be the EntityResolution alternative. The "!" is added back so that one
      // table holds both outcomes, and the location must come back exactly as passed in.
      EXPECT_EQ("!" + r.error().get_if<TolvarError::EntityResolution>()->message, c.expected) << c.text;
      EXPECT_EQ(r.error().get_if<TolvarError::EntityResolution>()->location, at);
    }
  }
  EXPECT_EQ(resolve_references("&nbsp;", entities, at).error().to_string(),
            "Entity resolution error at line 4, column 12: Unknown entity: &nbsp;");
}

}  // namespace
}  // namespace tolvar::model
