// The layout entry: dispatch outside flows, errors, deep nesting and the growth of layout time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "fo_builder.hpp"
#include "model/xml/reader.hpp"

namespace tolvar::layout {
namespace {

using namespace testing;
using P = PropertyId;
using T = FoNodeKind;

TEST(Layout, DispatchOutsideFlows) {
  struct Case {
    const char* name;
    N doc;
    const char* want;
    std::size_t area_count;
    bool empty_tree = false;
  };
  const Case cases[] = {
      {"empty tree", N{}, "", 0, true},
      {"a block under root makes nothing", root({block({}, {text("x")})}), "", 0},
      {"a block-container under root stands for its children",
       root({el(T::BlockContainer, {}, {block(), sequence("none", {})})}),
       "Page 0 0 595276 841890\n", 1},
      {"two page-sequences make two pages",
       root({sequence("none", {}), sequence("none", {flow({block({}, {el(T::PageNumber)})})})}),
       "Page 0 0 595276 841890\n"
       "Page 0 0 595276 841890\n"
       "  RegionBody 72000 72000 451276 697890\n"
       "    Block 0 0 451276 12000\n"
       "      Text 0 0 451276 12000 '2'\n",
       5},
      // The list and the table make their areas, linked to nothing.
      {"lists, tables and graphics under root show nothing",
       root({el(T::ListBlock), el(T::Table), el(T::ExternalGraphic)}), "", 2},
      {"node 0 that is not root", block({}, {text("x")}), "", 0},
      {"masters and static content alone make nothing",
       root({masters({master("m")}),
             sequence("m", {el(T::StaticContent, {}, {block({}, {text("header")})})})}),
       "Page 0 0 595276 841890\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::FoTree tree = c.empty_tree ? model::FoTree{} : build(c.doc);
    auto r = layout(LayoutContext::make(), tree);
    ASSERT_TRUE(r);
    EXPECT_EQ(dump_pages(*r), c.want);
    EXPECT_EQ(r->areas.size(), c.area_count);
  }
}

TEST(Layout, NodeOutsideTheTreeIsAnError) {
  model::FoTree tree = build(root({}));
  AreaTree areas;
  LayoutState state;
  MarkerMap markers;
  auto r = layout_node(LayoutContext::make(), tree, 7, areas, std::nullopt, state, markers);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<model::TolvarError::Generic>());
  EXPECT_EQ(r.error().to_string(), "Node Node(7) not found");

  // A dangling child link ends the run and drops the partial result.
  model::FoTree broken = build(root({sequence("none", {flow({block()})})}));
  broken.nodes[3].next_sibling = 99;
  auto b = layout(LayoutContext::make(), broken);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().to_string(), "Node Node(99) not found");

  // Links that the page-sequence only searches end the search instead.
  model::FoTree no_flow = build(root({masters({master("m")}), sequence("m", {flow({block()})})}));
  no_flow.nodes[1].first_child = 99;  // the master set
  no_flow.nodes[3].first_child = 98;  // the page-sequence
  auto n = layout(LayoutContext::make(), no_flow);
  ASSERT_TRUE(n);
  EXPECT_EQ(dump_pages(*n), "Page 0 0 595276 841890\n");

  // Linking under an area that does not exist.
  model::FoTree flow_only = build(flow({block()}));
  auto f = layout_node(LayoutContext::make(), flow_only, 0, areas, AreaId{42}, state, markers);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().to_string(), "Parent area 42 does not exist");
}

TEST(Layout, CitationsWaitWithZeroUntilTheEnd) {
  model::FoTree tree = build(flow({block({}, {citation("x")})}));
  AreaTree areas;
  LayoutState state;
  MarkerMap markers;
  auto r = layout_node(LayoutContext::make(), tree, 0, areas, std::nullopt, state, markers);
  ASSERT_TRUE(r);
  ASSERT_EQ(state.pending_citations.size(), 1u);
  EXPECT_EQ(state.pending_citations[0].ref_id, "x");
  EXPECT_EQ(*areas.areas[state.pending_citations[0].area].content.as_text(), "0");
  // Content laid out outside any page registers the number of the page to come.
  model::FoTree under_root = build(root({flow({block().with_id("late")})}));
  auto u = layout(LayoutContext::make(), under_root);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->id_pages.at("late"), 1u);
}

// Nests `depth` nodes made by `wrap` around `inner`.
N nest(int depth, N inner, const std::function<N(N)>& wrap) {
  for (int i = 0; i < depth; ++i) inner = wrap(std::move(inner));
  return inner;
}

TEST(Layout, ThousandLevelsOfNesting) {
  constexpr int kDepth = 998;  // with root and the innermost node: the reader's 1000 levels
  // Block-containers under root.
  N doc = root({nest(kDepth, sequence("none", {flow({block({}, {text("deep")})})}),
                     [](N n) { return el(T::BlockContainer, {}, {std::move(n)}); })});
  AreaTree t = run(doc);
  EXPECT_EQ(pages(t).size(), 1u);

  // Inlines inside a block; the innermost text still gets its run.
  N inl = nest(kDepth - 4, text("deep"), [](N n) { return el(T::Inline, {}, {std::move(n)}); });
  AreaTree t2 = run(root({sequence("none", {flow({block({}, {std::move(inl)})})})}));
  EXPECT_NE(dump_pages(t2).find("'deep'"), std::string::npos);

  // Floats on no side inside a flow, each standing for its children.
  N fl = nest(kDepth - 3, block(), [](N n) { return el(T::Float, {}, {std::move(n)}); });
  AreaTree t3 = run(root({sequence("none", {flow({std::move(fl)})})}));
  EXPECT_NE(dump_pages(t3).find("    Block 0 0 451276 12000\n"), std::string::npos);
}

// Lays out a flow of n blocks read from XSL-FO text; returns the seconds taken by the layout.
double time_blocks(int n) {
  std::string doc = R"(<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format">)"
                    R"(<fo:page-sequence master-reference="m"><fo:flow flow-name="b">)";
  for (int i = 0; i < n; ++i)
    doc += R"(<fo:block space-before="1pt">Block text <fo:inline color="red">x</fo:inline>)"
           "</fo:block>";
  doc += "</fo:flow></fo:page-sequence></fo:root>";
  auto tree = model::parse_fo_document(model::TreeBuilder{}, doc);
  EXPECT_TRUE(tree);
  if (!tree) return 0;
  auto start = std::chrono::steady_clock::now();
  auto r = layout(LayoutContext::make(), *tree);
  auto end = std::chrono::steady_clock::now();
  EXPECT_TRUE(r);
  EXPECT_EQ(r->areas.size(), std::size_t(3 * n + 2));
  return std::chrono::duration<double>(end - start).count();
}

// A benchmark, not a test: run with --gtest_also_run_disabled_tests to see the figures.
TEST(Layout, DISABLED_TimeGrowsLinearly) {
  double small = time_blocks(20000);
  double large = time_blocks(200000);
  std::printf("20,000 blocks: %.3f s; 200,000 blocks: %.3f s; ratio %.1f\n", small, large,
              large / small);
}

}  // namespace
}  // namespace tolvar::layout
