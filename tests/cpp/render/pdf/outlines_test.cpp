/*
 * Tests the outline tree. The root is object 4, and items are numbered so that a sibling list
 * comes first and each item's children follow after the whole list. The tests check the /Parent,
 * /Prev, /Next, /First, /Last and /Count links and the destinations on page objects. The writer is
 * run through PdfDocument::to_bytes and also directly through write_outline_items, and qpdf reads
 * the results back, including UTF-16 titles.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf_test_support.hpp"
#include "render/pdf/document.hpp"
#include "render/pdf/object_writers.hpp"

namespace tolvar::render::pdf {
namespace {

using testing::check_xref;
using testing::object_text;

// Every page has the same size; the outline tests only need the page count and the page object
// numbers.
PdfDocument pages_document(std::size_t count) {
  PdfDocument doc;
  doc.version = "1.4";
  doc.pages.assign(count, PdfPage{"", {}, 595276, 841890});
  return doc;
}

// Builds the exact text of a numbered dictionary object from the given body lines.
std::string obj(std::uint64_t n, const std::string& body) {
  return std::to_string(n) + " 0 obj\n<<\n" + body + ">>\nendobj\n";
}

// A and B take 5 and 6, then comes A's subtree (A1 7, A2 8, A2a 9), then B's (B1 10), so the pages
// start at 11. Pages are two numbers apart, so index 0 is 11 and index 2 is 15. The root's /Count
// covers all six items, but an item's /Count covers only its direct children.
TEST(PdfOutlines, TreeNumberingAndLinks) {
  PdfDocument doc = pages_document(3);
  doc.outlines = std::vector<OutlineItem>{
      {"A", 0, {{"A1", 2, {}}, {"A2", 3, {{"A2a", {}, {}}}}}},
      {"B", {}, {{"B1", {}, {}}}},
  };
  const std::string pdf = *doc.to_bytes();
  ASSERT_TRUE(check_xref(pdf));
  EXPECT_NE(pdf.find("/Pages 2 0 R\n/Outlines 4 0 R\n>>\n"), std::string::npos);
  EXPECT_EQ(object_text(pdf, 4), obj(4, "/Type /Outlines\n/First 5 0 R\n/Last 6 0 R\n/Count 6\n"));
  EXPECT_EQ(object_text(pdf, 5),
            obj(5, "/Title (A)\n/Parent 4 0 R\n/Next 6 0 R\n/Dest [11 0 R /XYZ 0 792 0]\n"
                   "/First 7 0 R\n/Last 8 0 R\n/Count 2\n"));
  EXPECT_EQ(object_text(pdf, 6),
            obj(6, "/Title (B)\n/Parent 4 0 R\n/Prev 5 0 R\n/First 10 0 R\n/Last 10 0 R\n"
                   "/Count 1\n"));
  EXPECT_EQ(object_text(pdf, 7),
            obj(7, "/Title (A1)\n/Parent 5 0 R\n/Next 8 0 R\n/Dest [15 0 R /XYZ 0 792 0]\n"));
  // Page 3 of three pages: no destination, the item is still written.
  EXPECT_EQ(object_text(pdf, 8),
            obj(8, "/Title (A2)\n/Parent 5 0 R\n/Prev 7 0 R\n/First 9 0 R\n/Last 9 0 R\n"
                   "/Count 1\n"));
  EXPECT_EQ(object_text(pdf, 9), obj(9, "/Title (A2a)\n/Parent 8 0 R\n"));
  EXPECT_EQ(object_text(pdf, 10), obj(10, "/Title (B1)\n/Parent 6 0 R\n"));
  EXPECT_TRUE(testing::qpdf_clean(pdf, "outline-tree"));
}

// An empty list still writes a root with /Count 0 and no /First or /Last, and the page moves from
// 4 to 5.
TEST(PdfOutlines, EmptyListStillGivesRoot) {
  PdfDocument doc = pages_document(1);
  doc.outlines = std::vector<OutlineItem>{};
  const std::string pdf = *doc.to_bytes();
  EXPECT_NE(pdf.find("/Outlines 4 0 R\n"), std::string::npos);
  EXPECT_EQ(object_text(pdf, 4), obj(4, "/Type /Outlines\n/Count 0\n"));
  EXPECT_NE(pdf.find("/Kids [5 0 R ]"), std::string::npos);
  EXPECT_TRUE(check_xref(pdf));
  EXPECT_TRUE(testing::qpdf_clean(pdf, "outline-empty"));
}

// write_outline_items numbers items from next, advances next by the count written, links them to
// parent 4 and looks up each page index in pages. Index 3 is past the three pages, so "x" gets no
// /Dest.
TEST(PdfOutlines, WriteItemsDirectly) {
  const std::vector<OutlineItem> items = {{"Ch (1)", 1, {}}, {"x", 3, {}}};
  const std::uint64_t pages[] = {20, 22, 24};
  ObjectWriter w(40);
  std::uint64_t next = 30;
  write_outline_items(w, items, next, 4, pages);
  EXPECT_EQ(next, 32u);
  EXPECT_EQ(w.out,
            obj(30, "/Title (Ch \\(1\\))\n/Parent 4 0 R\n/Next 31 0 R\n"
                    "/Dest [22 0 R /XYZ 0 792 0]\n") +
                obj(31, "/Title (x)\n/Parent 4 0 R\n/Prev 30 0 R\n"));
  // positions holds each object's byte offset in out, so the second object starts where the first
  // one's text ends.
  EXPECT_EQ(w.positions[30], 0u);
  EXPECT_EQ(w.positions[31], object_text(w.out, 30).size());

  // A single item has neither /Prev nor /Next.
  ObjectWriter one(10);
  next = 5;
  write_outline_items(one, {{"only", {}, {}}}, next, 4, {});
  EXPECT_EQ(one.out, obj(5, "/Title (only)\n/Parent 4 0 R\n"));
}

TEST(PdfOutlines, Count) {
  // Every level is counted: a, b, c, d and e make 5.
  EXPECT_EQ(count_outline_items({}), 0u);
  const std::vector<OutlineItem> tree = {{"a", {}, {{"b", {}, {{"c", {}, {}}}}, {"d", {}, {}}}},
                                         {"e", {}, {}}};
  EXPECT_EQ(count_outline_items(tree), 5u);
}

// Wide lists catch wrong first-child numbers (and quadratic numbering); a deep chain catches
// recursion.
TEST(PdfOutlines, WideAndDeep) {
  PdfDocument doc = pages_document(1);
  std::vector<OutlineItem> wide(1000);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wide[i].title = "s" + std::to_string(i);
    wide[i].children = {{"c" + std::to_string(i) + "a", {}, {}},
                        {"c" + std::to_string(i) + "b", 0, {{"g" + std::to_string(i), {}, {}}}}};
  }
  doc.outlines = wide;
  std::string pdf = *doc.to_bytes();
  ASSERT_TRUE(check_xref(pdf));
  // Item i is 5 + i; its children follow all 1000 siblings, three numbers for each earlier sibling.
  EXPECT_EQ(object_text(pdf, 5 + 7),
            obj(12, "/Title (s7)\n/Parent 4 0 R\n/Prev 11 0 R\n/Next 13 0 R\n"
                    "/First 1026 0 R\n/Last 1027 0 R\n/Count 2\n"));
  // c7b is 1005 + 3 * 7 + 1 = 1027. Its page index 0 is object 4005, which comes after the root at
  // 4 and the 4000 items from 5 to 4004.
  EXPECT_EQ(object_text(pdf, 1027),
            obj(1027, "/Title (c7b)\n/Parent 12 0 R\n/Prev 1026 0 R\n"
                      "/Dest [4005 0 R /XYZ 0 792 0]\n/First 1028 0 R\n/Last 1028 0 R\n"
                      "/Count 1\n"));
  EXPECT_EQ(object_text(pdf, 1028), obj(1028, "/Title (g7)\n/Parent 1027 0 R\n"));
  // The root's /Count includes every item at every level: 1000 times 4.
  EXPECT_NE(object_text(pdf, 4).find("/Count 4000\n"), std::string::npos);

  // A chain 2000 deep: each item's only child is the next number.
  OutlineItem chain{"leaf", {}, {}};
  // The loop nests the items one level at a time, so 2000 wrappers plus the leaf make 2001 items
  // numbered 5 to 2005. Each item's parent is the number one below it.
  for (int depth = 0; depth < 2000; ++depth) chain = OutlineItem{"d", {}, {std::move(chain)}};
  doc.outlines = std::vector<OutlineItem>{std::move(chain)};
  pdf = *doc.to_bytes();
  ASSERT_TRUE(check_xref(pdf));
  EXPECT_EQ(object_text(pdf, 1000),
            obj(1000, "/Title (d)\n/Parent 999 0 R\n/First 1001 0 R\n/Last 1001 0 R\n"
                      "/Count 1\n"));
  EXPECT_EQ(object_text(pdf, 2005), obj(2005, "/Title (leaf)\n/Parent 2004 0 R\n"));
}

// Non-ASCII titles are written as UTF-16BE hex with the FEFF mark. Parentheses inside hex need no
// escaping, and the emoji becomes a surrogate pair. qpdf must decode both titles back to the same
// UTF-8 and report the first item's destination on page 2.
TEST(PdfOutlines, NonAsciiTitlesReadBack) {
  PdfDocument doc = pages_document(2);
  doc.outlines = std::vector<OutlineItem>{
      {"\xC3\x89t\xC3\xA9 (1)", 1, {{"\xE2\x82\xAC \xF0\x9F\x98\x80", 0, {}}}}};
  const std::string pdf = *doc.to_bytes();
  EXPECT_NE(object_text(pdf, 5).find("/Title <FEFF00C9007400E90020002800310029>\n"),
            std::string::npos);
  EXPECT_NE(object_text(pdf, 6).find("/Title <FEFF20AC0020D83DDE00>\n"), std::string::npos);
  ASSERT_TRUE(check_xref(pdf));
  TOLVAR_REQUIRE_QPDF();
  EXPECT_TRUE(testing::qpdf_clean(pdf, "outline-utf16"));
  const testing::ToolRun r =
      testing::run_on_pdf(pdf, "outline-json", "qpdf --json --json-key=outlines");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("\"title\": \"\xC3\x89t\xC3\xA9 (1)\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\"title\": \"\xE2\x82\xAC \xF0\x9F\x98\x80\""), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("\"destpageposfrom1\": 2"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace tolvar::render::pdf
