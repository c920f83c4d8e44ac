/*
 * Tests the number text helpers: parse_number_text and parse_integer_text (what they accept, what
 * they reject, and the exact values they give), round_to_millipoints, the plain, detail and
 * fixed-precision forms of a double, the millipoint forms and the integer forms. Every test runs
 * once under the "C" locale and once under a locale whose decimal point is a comma, so any
 * dependence on the process locale shows up as a failure. Formatting and parsing are also checked
 * against each other: formatted text must parse back to the same bits, and the millipoint forms
 * must match the double forms.
 */
#include "base/number_text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <stdexcept>
#include <string>

namespace tolvar::base {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every number test runs twice: under the "C" locale and under one whose decimal separator is a
// comma. The helpers must give identical results under both. The second locale must exist
// (scripts/install-deps generates it); a missing locale fails the test instead of skipping it.
class NumberText : public ::testing::TestWithParam<const char*> {
 protected:
  // Both the C locale and the C++ global locale are set, so the helpers are tested whichever of
  // the two they might consult.
  void SetUp() override {
    const char* name = GetParam();
    ASSERT_NE(std::setlocale(LC_ALL, name), nullptr)
        << "locale " << name << " is not available; run scripts/install-deps";
    try {
      std::locale::global(std::locale(name));
    } catch (const std::runtime_error& e) {
      FAIL() << "std::locale(\"" << name << "\") failed: " << e.what();
    }
    if (std::strcmp(name, "C") != 0) {
      // Without this check, a locale that exists but uses '.' would let the comma case pass
      // without testing anything.
      ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "locale " << name;
    }
  }
  // Both locales go back to "C", so later tests in the same binary are not affected.
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
};

INSTANTIATE_TEST_SUITE_P(Locales, NumberText, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) {
                           // A test name may not contain '.' or '-', so the parameter
                           // "de_DE.UTF-8" is given the name "CommaDecimal".
                           return std::string(info.param[0] == 'C' ? "C" : "CommaDecimal");
                         });

// NaN never compares equal, so it gets its own branch. EXPECT_EQ treats 0.0 and -0.0 as equal, so
// the sign bit is compared separately.
void expect_same_double(double got, double want, const std::string& what) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what;
    return;
  }
  EXPECT_EQ(got, want) << what;
  EXPECT_EQ(std::signbit(got), std::signbit(want)) << what << " (sign of zero)";
}

TEST_P(NumberText, ParseAcceptsTheGrammarAndGivesTheNearestDouble) {
  // 0.(400 zeros)1 is 1e-401, and with e5 this gives 1e-396, which is below denorm_min and so must
  // be 0. The second string has a 401-digit mantissa (1e400) and e-300, and must give 1e100 rather
  // than infinity, so the exponent has to be applied before the range is judged.
  const std::string tiny_times_big = "0." + std::string(400, '0') + "1e5";   // 1e-396
  const std::string big_times_tiny = "1" + std::string(400, '0') + "e-300";  // 1e100
  // Leading zeros must not count as significant digits, however many there are.
  const std::string long_zeros = std::string(2000, '0') + "7";
  struct Case { std::string text; double want; };
  const Case cases[] = {
      {"1", 1.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"1.5", 1.5},
      {"+7", 7.0},
      {"-7", -7.0},
      {"-.5e1", -5.0},
      {"1e3", 1000.0},
      {"1E3", 1000.0},
      {"1e+3", 1000.0},
      {"2.5e-3", 0.0025},
      {"0.1", 0.1},
      {"0", 0.0},
      {"-0", -0.0},
      {"-0.0e0", -0.0},
      {"00012", 12.0},
      {long_zeros, 7.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-320", 1e-320},
      // Out of range: overflow is infinity and underflow zero, with the sign kept.
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1.7976931348623159e308", kInf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"2e-324", 0.0},
      {"1e99999999999999999999", kInf},
      {"1e-99999999999999999999", 0.0},
      {"0e99999999999999999999", 0.0},
      {"-0e400", -0.0},
      {tiny_times_big, 0.0},
      {big_times_tiny, 1e100},
      // The words, in any case, with an optional sign.
      {"inf", kInf},
      {"INF", kInf},
      {"+Infinity", kInf},
      {"-iNfInItY", -kInf},
      {"-inf", -kInf},
      {"nan", kNaN},
      {"NaN", kNaN},
      {"-nan", kNaN},
      {"+NAN", kNaN},
  };
  for (const auto& c : cases) {
    const auto got = parse_number_text(c.text);
    // substr(0, 40) keeps failure messages short for the 400- and 2000-character inputs.
    ASSERT_TRUE(got.has_value()) << '"' << c.text.substr(0, 40) << '"';
    expect_same_double(*got, c.want, c.text.substr(0, 40));
  }
}

TEST_P(NumberText, ParseRejectsEverythingElse) {
  // Rejected inputs include surrounding whitespace, hex and binary prefixes, NaN payloads, partial
  // or overlong words, a comma decimal (even under the comma locale), type suffixes and non-ASCII
  // digits.
  const char* bad[] = {
      "", "-", "+", ".", "-.", "+.e1", "e5", "1e", "1e+", "1e-", " 1", "1 ", "\t1", "0x10",
      "nan(1)", "nan()", "infin", "infinit", "infinityy", "inff", "1.2.3", "1,5", "--1", "+-1",
      "1e5.5", "1_000", "1e 5", "\xd9\xa1" /* ARABIC-INDIC DIGIT ONE */, "1\xd9\xa1", "i", "n",
      "1f", "1d", "0b1", "1e5e5",
  };
  for (const char* s : bad) EXPECT_FALSE(parse_number_text(s).has_value()) << '"' << s << '"';
  // The view holds an embedded NUL as its second byte, so the parser must read the whole view and
  // not stop at the terminator.
  EXPECT_FALSE(parse_number_text(std::string_view("1\0", 2)).has_value());
}

TEST_P(NumberText, ParseInteger) {
  struct Case { std::string text; std::optional<int32_t> want; };
  // Out-of-range values give nullopt rather than a clamped value, yet 1000 leading zeros are still
  // accepted.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+5", 5},
      {"-5", -5},
      {"00012", 12},
      {std::string(1000, '0') + "1", 1},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"+2147483648", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"+-1", std::nullopt},
      {"\xd9\xa3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_integer_text(c.text), c.want) << '"' << c.text << '"';
}

TEST_P(NumberText, RoundToMillipointsHalvesAwayFromZeroAndSaturates) {
  struct Case { double v; int32_t want; };
  // 2834.645669 rounds to 2835. 2147483647.4 rounds to INT32_MAX itself, and values beyond the
  // range clamp to it. NaN gives 0.
  const Case cases[] = {
      {0.5, 1},
      {-0.5, -1},
      {1.5, 2},
      {2.5, 3},
      {-2.5, -3},
      {0.49999999999999994, 0},
      {-0.4, 0},
      {12500.0, 12500},
      {2834.645669, 2835},
      {2147483646.5, INT32_MAX},
      {2147483647.4, INT32_MAX},
      {2147483647.5, INT32_MAX},
      {-2147483647.5, INT32_MIN},
      {-2147483648.6, INT32_MIN},
      {1e300, INT32_MAX},
      {-1e300, INT32_MIN},
      {kInf, INT32_MAX},
      {-kInf, INT32_MIN},
      {kNaN, 0},
      {-kNaN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(round_to_millipoints(c.v), c.want) << c.v;
}

TEST_P(NumberText, PlainAndDetailForms) {
  // The shortest digits of DBL_MAX are 17, padded with 292 zeros to the 309-digit integer part, so
  // the plain form pads with zeros and does not print the exact binary value.
  const std::string max_plain = "17976931348623157" + std::string(292, '0');
  const std::string min_sub_plain = "0." + std::string(323, '0') + "5";
  struct Case { double v; std::string plain, detail; };
  // The plain form never uses an exponent. The detail form uses one from 1e16 upward and below
  // 1e-4, and gives whole values a ".0". Both keep the sign of -0.0 and drop the sign of NaN.
  const Case cases[] = {
      {12.5, "12.5", "12.5"},
      {12500.0 / 1000.0, "12.5", "12.5"},
      {12.0, "12", "12.0"},
      {100.0, "100", "100.0"},
      {0.75, "0.75", "0.75"},
      {595.276, "595.276", "595.276"},
      {-2147483.648, "-2147483.648", "-2147483.648"},
      {0.1, "0.1", "0.1"},
      {0.333 * 100, "33.300000000000004", "33.300000000000004"},
      {1e20, "100000000000000000000", "1e20"},
      {1e23, "100000000000000000000000", "1e23"},
      {1e16, "10000000000000000", "1e16"},
      {1.2345e16, "12345000000000000", "1.2345e16"},
      {9999999999999998.0, "9999999999999998", "9999999999999998.0"},
      {1e-4, "0.0001", "0.0001"},
      {1.5e-5, "0.000015", "1.5e-5"},
      {1e-5, "0.00001", "1e-5"},
      {-1.5e-5, "-0.000015", "-1.5e-5"},
      {std::numeric_limits<double>::max(), max_plain, "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), min_sub_plain, "5e-324"},
      {0.0, "0", "0.0"},
      {-0.0, "-0", "-0.0"},
      {kNaN, "NaN", "NaN"},
      {-kNaN, "NaN", "NaN"},
      {kInf, "inf", "inf"},
      {-kInf, "-inf", "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fmt_plain(c.v), c.plain) << c.detail;
    EXPECT_EQ(fmt_detail(c.v), c.detail) << c.detail;
  }
}

// Both forms must read back to the very same double for any finite value.
TEST_P(NumberText, FormsRoundTripThroughParse) {
  // A fixed seed makes the 20000 random bit patterns the same on every run. Non-finite patterns
  // are skipped.
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    // Half of the cases in the range where the plain and detailed forms differ most.
    if (i % 2 == 0) {
      int e = 0;
      // frexp gives a mantissa in [0.5, 1), and ldexp rescales it by 2^-70 to 2^69. This range
      // covers both switch points of the detail form, 1e-4 and 1e16 (about 2^53).
      v = std::ldexp(std::frexp(v, &e), static_cast<int>(rng() % 140) - 70);
    }
    for (const std::string& text : {fmt_plain(v), fmt_detail(v)}) {
      const auto back = parse_number_text(text);
      ASSERT_TRUE(back.has_value()) << text;
      // ASSERT stops at the first mismatch instead of reporting thousands of them.
      ASSERT_EQ(*back, v) << text;
      ASSERT_EQ(std::signbit(*back), std::signbit(v)) << text;
    }
  }
}

TEST_P(NumberText, FixedPrecision) {
  struct Case { double v; int precision; std::string want; };
  const Case cases[] = {
      {0.125, 2, "0.12"},  // exact ties go to the even digit
      {0.375, 2, "0.38"},
      {0.0625, 3, "0.062"},
      {2.5, 0, "2"},
      {1.0, 0, "1"},
      {841.89, 3, "841.890"},
      {-0.0004, 3, "-0.000"},  // a negative value rounded to zero keeps its sign
      {static_cast<double>(128.0f / 255.0f), 3, "0.502"},
      {kNaN, 3, "0.000"},
      {kInf, 2, "0.00"},
      {-kInf, 0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt_fixed(c.v, c.precision), c.want) << c.v;
  // The exact binary value of 1e308 has 309 digits; nothing may be cut off.
  const std::string big = fmt_fixed(1e308, 1);
  // 311 characters are the 309-digit integer part, the point and one decimal.
  EXPECT_EQ(big.size(), 311u);
  EXPECT_EQ(big.substr(0, 22), "1000000000000000010979");
  EXPECT_EQ(big.substr(309), ".0");
  std::string s = "x=";
  // append_fixed_precision appends after the text already in s.
  append_fixed_precision(s, 1.5, 1);
  EXPECT_EQ(s, "x=1.5");
}

TEST_P(NumberText, MillipointFormsAgreeWithTheDoubleForms) {
  struct Case { std::int32_t v; const char* fixed3; const char* shortest; };
  // The value is in thousandths of a point. fixed3 always writes three decimals, while shortest
  // drops trailing zeros and a bare point, so 612000 gives "612". INT32_MIN is written without
  // overflow on negation.
  const Case cases[] = {
      {0, "0.000", "0"},
      {500, "0.500", "0.5"},
      {-500, "-0.500", "-0.5"},
      {595276, "595.276", "595.276"},
      {841890, "841.890", "841.89"},
      {612000, "612.000", "612"},
      {-1, "-0.001", "-0.001"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483.648", "-2147483.648"},
      {std::numeric_limits<std::int32_t>::max(), "2147483.647", "2147483.647"},
  };
  for (const auto& c : cases) {
    std::string a, b;
    append_millipoints_fixed3(a, c.v);
    append_millipoints_shortest(b, c.v);
    EXPECT_EQ(a, c.fixed3);
    EXPECT_EQ(b, c.shortest);
  }
  // Against the double forms over a spread of values, including every fraction near zero.
  std::mt19937 rng(7);
  for (int i = -3000; i < 200000; ++i) {
    // The first 6000 values cover every v from -3000 to 2999 in turn. The rest are random 32-bit
    // patterns cast to int32, so they include negative values.
    const std::int32_t v = i < 3000 ? i : static_cast<std::int32_t>(rng());
    std::string a, b;
    append_millipoints_fixed3(a, v);
    append_millipoints_shortest(b, v);
    ASSERT_EQ(a, fmt_fixed(v / 1000.0, 3)) << v;
    ASSERT_EQ(b, fmt_plain(v / 1000.0)) << v;
  }
  // Sums beyond the int32 range are written exactly.
  std::string big;
  // The int64 overload writes 8418900000 millipoints as "8418900", which is beyond the int32
  // range.
  append_millipoints_shortest(big, std::int64_t{841890} * 10000);
  EXPECT_EQ(big, "8418900");
  big.clear();
  append_millipoints_shortest(big, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(big, "-9223372036854775.808");
}

TEST_P(NumberText, IntegerForms) {
  EXPECT_EQ(fmt_int(0), "0");
  EXPECT_EQ(fmt_int(-42), "-42");
  // The int64 minimum is written in full, with no overflow from negation.
  EXPECT_EQ(fmt_int(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  std::string s = "n=";
  // append_uint appends after "n=" and covers the full uint64 range.
  append_uint(s, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(s, "n=18446744073709551615");
}

}  // namespace
}  // namespace tolvar::base
