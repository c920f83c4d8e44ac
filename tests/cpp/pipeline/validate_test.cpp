/*
 * Checks count_fo_nodes, which reads a document and counts its elements and text nodes. It gives 0
 * for empty input and passes the reader's errors on unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "pipeline/pipelines.hpp"

namespace tolvar::pipeline {
namespace {

const std::string kFo = "xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"";

TEST(CountFoNodes, CountsElementsAndTextNodes) {
  const std::string doc =
      "<fo:root " + kFo + "><fo:block>a<!-- split -->b</fo:block>\n  <fo:block/></fo:root>";
  const auto r = count_fo_nodes(doc);
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  EXPECT_EQ(*r, 5u);  // root, two blocks, two text nodes; the white space between makes none
  EXPECT_EQ(count_fo_nodes("").value(), 0u);
}

TEST(CountFoNodes, ReadsPastNul) {
  // A NUL byte inside the text does not end the input: the error comes from the element after it.
  std::string doc = "<fo:block " + kFo + ">a";
  doc += '\0';
  doc += "b</fo:block><fo:bogus " + kFo + "/>";
  const auto r = count_fo_nodes(doc);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().to_string(), "Invalid element: Unknown FO element: bogus");
}

TEST(CountFoNodes, PassesTheReadersErrorOnUnchanged) {
  const auto r = count_fo_nodes("<a></b>");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().is<model::TolvarError::XmlParse>());
  EXPECT_EQ(r.error().to_string(),
            "XML parsing error at line 1, column 8: XML parsing error: ill-formed document: "
            "expected `</a>`, but `</b>` was found");
}

}  // namespace
}  // namespace tolvar::pipeline
