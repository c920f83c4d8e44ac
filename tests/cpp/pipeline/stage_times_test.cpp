/*
 * Two disabled benchmarks time the text and PDF conversions stage by stage, on a document read
 * from the file that TOLVAR_BENCH_FO names; they skip when the variable is unset. Each stage runs
 * seven times and the fastest run is kept, which damps noise from the machine. The figures are
 * printed, and nothing about time is asserted. The text benchmark also times freeing the two
 * trees. Both benchmarks end by timing the whole pipeline call, so the sum of the stages can be
 * compared with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "layout/context.hpp"
#include "layout/driver.hpp"
#include "model/xml/reader.hpp"
#include "pipeline/pipelines.hpp"
#include "render/pdf/renderer.hpp"

namespace tolvar::pipeline {
namespace {

// The document named by the environment variable TOLVAR_BENCH_FO (bench/gen_bench.py writes
// one), or nothing.
std::optional<std::string> bench_document() {
  const char* path = std::getenv("TOLVAR_BENCH_FO");
  if (path == nullptr) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  // EXPECT rather than ASSERT: an unreadable path records a failure, and the function still
  // returns, giving an empty document.
  EXPECT_TRUE(in) << path;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where convert_to_text spends its time, stage by stage: figures only, no assertion on time.
// Run with --gtest_also_run_disabled_tests --gtest_filter='*StageTimes*' and the environment
// variable TOLVAR_BENCH_FO naming a document.
TEST(ConvertFoToText, DISABLED_StageTimes) {
  const std::optional<std::string> bench = bench_document();
  if (!bench) GTEST_SKIP() << "TOLVAR_BENCH_FO names no document";
  const std::string& doc = *bench;

  using clock = std::chrono::steady_clock;
  auto seconds = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  // Each minimum starts at 1e9 seconds so that the first run always replaces it.
  double read = 1e9, lay = 1e9, write = 1e9, free_areas = 1e9, free_tree = 1e9, whole = 1e9;
  std::size_t areas = 0, bytes = 0;
  for (int i = 0; i < 7; ++i) {
    const auto t0 = clock::now();
    // Both trees are held through unique_ptr so that their destruction can be timed on its own by
    // the reset calls below, rather than at the end of the loop body.
    auto tree = std::make_unique<Result<model::FoTree>>(
        model::parse_fo_document(model::TreeBuilder{}, doc));
    ASSERT_TRUE(*tree) << (*tree).error().to_string();
    const auto t1 = clock::now();
    auto area_tree = std::make_unique<Result<layout::AreaTree>>(
        layout::layout(layout::LayoutContext::make(), **tree));
    ASSERT_TRUE(*area_tree) << (*area_tree).error().to_string();
    const auto t2 = clock::now();
    const std::string text = join_text_pages(**area_tree, doc.size() / 2);  // as the pipeline
    const auto t3 = clock::now();
    // The area count is read before the tree is freed. The area tree is freed first, then the
    // formatting-object tree, each between its own pair of clock readings.
    areas = (*area_tree)->areas.size();
    area_tree.reset();
    const auto t4 = clock::now();
    tree.reset();
    const auto t5 = clock::now();
    read = std::min(read, seconds(t0, t1));
    lay = std::min(lay, seconds(t1, t2));
    write = std::min(write, seconds(t2, t3));
    free_areas = std::min(free_areas, seconds(t3, t4));
    free_tree = std::min(free_tree, seconds(t4, t5));
    bytes = text.size();
  }
  for (int i = 0; i < 7; ++i) {
    const auto t0 = clock::now();
    auto text = convert_fo_to_text(doc);
    ASSERT_TRUE(text);
    whole = std::min(whole, seconds(t0, clock::now()));
  }
  std::printf("document: %.2f MB, %zu areas, %zu bytes of text\n", doc.size() / 1e6, areas, bytes);
  std::printf("read %.1f ms, layout %.1f ms, write %.1f ms, freeing the area tree %.1f ms and "
              "the formatting-object tree %.1f ms; whole conversion %.1f ms\n",
              read * 1e3, lay * 1e3, write * 1e3, free_areas * 1e3, free_tree * 1e3, whole * 1e3);
}

// Where convert_to_pdf spends its time after the layout, as above.
TEST(ConvertFoToPdf, DISABLED_PdfStageTimes) {
  const std::optional<std::string> bench = bench_document();
  if (!bench) GTEST_SKIP() << "TOLVAR_BENCH_FO names no document";
  const std::string& doc = *bench;
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::time_point a, clock::time_point b) {
    // The duration is already in milliseconds, so no scaling is needed when printing.
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  // Parsing and layout run once outside the loop; only rendering and writing the file are timed.
  auto tree = model::parse_fo_document(model::TreeBuilder{}, doc);
  ASSERT_TRUE(tree);
  auto areas = layout::layout(layout::LayoutContext::make(), *tree);
  ASSERT_TRUE(areas);
  double render = 1e9, write = 1e9, whole = 1e9;
  std::size_t content = 0, file = 0;
  for (int i = 0; i < 7; ++i) {
    const auto t0 = clock::now();
    auto pdf = render::pdf::PdfRenderer{}.render(*areas);
    ASSERT_TRUE(pdf);
    const auto t1 = clock::now();
    auto bytes = pdf->to_bytes();
    ASSERT_TRUE(bytes);
    const auto t2 = clock::now();
    render = std::min(render, ms(t0, t1));
    write = std::min(write, ms(t1, t2));
    // Reset on every run, so the printed figure is one run's content size, not a sum over seven
    // runs.
    content = 0;
    for (const auto& p : pdf->pages) content += p.content.size();
    file = bytes->size();
  }
  for (int i = 0; i < 7; ++i) {
    const auto t0 = clock::now();
    ASSERT_TRUE(convert_fo_to_pdf(doc));
    whole = std::min(whole, ms(t0, clock::now()));
  }
  std::printf("%zu areas, %zu bytes of content, %zu bytes of file\n", areas->areas.size(),
              content, file);
  std::printf("render %.1f ms, file writer %.1f ms; whole conversion %.1f ms\n", render, write,
              whole);
}

}  // namespace
}  // namespace tolvar::pipeline
