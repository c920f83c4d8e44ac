#include "base/number_text.hpp"

#include <gtest/gtest.h>

namespace tolvar::base {
namespace {

TEST(NumberText, PlainAndDetailForms) {
  struct Case { double v; const char* plain; const char* detail; };
  const Case cases[] = {
      {12.5, "12.5", "12.5"},
      {12.0, "12", "12.0"},
      {1e20, "100000000000000000000", "1e20"},
      {1e23, "100000000000000000000000", "1e23"},
      {-0.0, "-0", "-0.0"},
      {1.5e-5, "0.000015", "1.5e-5"},
      {std::nan(""), "NaN", "NaN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fmt_plain(c.v), c.plain);
    EXPECT_EQ(fmt_detail(c.v), c.detail);
  }
}

TEST(NumberText, FixedPrecisionTiesToEven) {
  EXPECT_EQ(fmt_fixed(0.125, 2), "0.12");
  EXPECT_EQ(fmt_fixed(0.375, 2), "0.38");
  EXPECT_EQ(fmt_fixed(-0.0004, 3), "-0.000");
}

}  // namespace
}  // namespace tolvar::base
