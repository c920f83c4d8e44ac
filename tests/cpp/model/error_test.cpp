/*
 * Checks the display text of every error variant and the numeric code each one reports, then how a
 * source location prints when it is unknown and when a line number is very large.
 */
#include "model/error.hpp"

#include <gtest/gtest.h>

namespace tolvar::model {
namespace {

using E = TolvarError;

TEST(TolvarError, DisplayTextsOfAllTwelveVariants) {
  const SourceLocation at{3, 7};
  struct Case { TolvarError error; const char* text; };
  const Case cases[] = {
      {E::XmlParse{"XML parsing error: bad", std::nullopt, at},
       "XML parsing error at line 3, column 7: XML parsing error: bad"},
      {E::Xml{"m"}, "XML parsing error: m"},
      {E::EntityResolution{"Unknown entity: &x;", at},
       "Entity resolution error at line 3, column 7: Unknown entity: &x;"},
      {E::InvalidPropertyValue{"color", "bad"}, "Invalid property value for color: bad"},
      {E::UnknownProperty{"Foo"}, "Unknown property: Foo"},
      {E::InvalidElement{"Unknown FO element: x"}, "Invalid element: Unknown FO element: x"},
      {E::InvalidNesting{"root", "block"},
       "Invalid element nesting: block cannot be a child of root"},
      {E::MissingAttribute{"flow", "flow-name"},
       "Missing required attribute flow-name on element flow"},
      {E::PropertyValidation{"font-size", "-1pt", "must be positive"},
       "Property validation error for font-size: -1pt - must be positive"},
      {E::Io{"No such file or directory (os error 2)", 2},
       "I/O error: No such file or directory (os error 2)"},
      {E::Parse{"Empty expression"}, "Parse error: Empty expression"},
      {E::Generic{"Node 5 not found"}, "Node 5 not found"},
      {E::Generic{""}, ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].error.to_string(), cases[i].text);
    // Only the first twelve entries get a code check, and each expects a code equal to its array
    // position, so reordering them breaks the test; the extra Generic case is left out of this
    // check.
    if (i < 12) {
      EXPECT_EQ(cases[i].error.code(), i);
    }
  }
}

TEST(SourceLocation, UnknownOnlyWhenBothAreZero) {
  EXPECT_EQ((SourceLocation{0, 0}).to_string(), "unknown location");
  EXPECT_EQ((SourceLocation{0, 5}).to_string(), "line 0, column 5");
  // The largest 64-bit value prints in full, with no wrapping or truncation.
  EXPECT_EQ((SourceLocation{18446744073709551615ull, 1}).to_string(),
            "line 18446744073709551615, column 1");
}

}  // namespace
}  // namespace tolvar::model
