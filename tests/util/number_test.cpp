/*
 * Tests the number helpers. parseNumber reads decimal-point text into a double, and parseDecimal
 * reads it into an exact Decimal made of a sign, a digit string and a power-of-ten exponent.
 * formatFixed, formatFixedWidth and formatDecimal print these with a set count of decimals and
 * optional thousands commas. Doubles are first expanded to 18 significant digits by
 * decimalFromDouble and then rounded half away from zero, while Decimal values round on the digits
 * as written. The cases fix which texts are refused and how results near zero, NaN, infinity and
 * the largest double print.
 */
#include "util/number.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Surrounding blanks, a leading sign, a missing integer or fraction part and an exponent are all
// accepted. An underflow such as 1e-400 reads as zero.
TEST(Number, ParsesAmountsWrittenWithADecimalPoint) {
  const struct { const char* text; double value; } cases[] = {
      {"0", 0.0},          {"1234.5", 1234.5},   {"  12.50 ", 12.5},  {"\t7\n", 7.0},
      {"+3", 3.0},         {"-1234.5", -1234.5}, {".5", 0.5},         {"5.", 5.0},
      {"1e3", 1000.0},     {"1.5E-2", 0.015},    {"000123.4500", 123.45},
      {"1e-400", 0.0},     // too small for a double: zero, not an error
      {"-0", 0.0},
  };
  for (const auto& c : cases) {
    const auto v = tz::parseNumber(c.text);
    ASSERT_TRUE(v.has_value()) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(*v, c.value) << '"' << c.text << '"';
  }
}

// Both parsers refuse the same texts: commas, repeated signs, incomplete exponents, hex, inf and
// nan words, 1e400, which overflows a double, and embedded blanks. parseNumberOr turns a refusal
// into its fallback, which is 0.0 unless another value is given.
TEST(Number, RejectsTextThatIsNotSuchANumber) {
  for (const char* text : {"", " ", "abc", "12,50", "1,234.50", "1.2.3", "--1", "+-1", "1e", "1e+",
                           ".", "-", "0x10", "inf", "nan", "1e400", "12 3", "1_000", "$5", "5 %"}) {
    EXPECT_FALSE(tz::parseNumber(text).has_value()) << '"' << text << '"';
    EXPECT_FALSE(tz::parseDecimal(text).has_value()) << '"' << text << '"';
  }
  EXPECT_EQ(tz::parseNumberOr("abc"), 0.0);
  EXPECT_EQ(tz::parseNumberOr("12,50", -1.0), -1.0);
}

// 2.675 expands to 2.67499999999999982, below the half, so it gives 2.67. 1000.005 expands to
// 1000.00500000000000, an exact half, so it gives 1000.01. A result that rounds to zero has no
// minus sign, and a negative count of decimals acts as zero.
TEST(Number, FormatsFixedRoundingHalfAwayOnTheEighteenDigitExpansion) {
  const struct { double value; int decimals; bool thousands; const char* text; } cases[] = {
      {0.125, 2, false, "0.13"},       // an exact half cent goes up (printf would give 0.12)
      {-0.125, 2, false, "-0.13"},     // away from zero
      {2.675, 2, false, "2.67"},       // held as 2.67499999999999982...
      {1.005, 2, false, "1.00"},
      {1000.005, 2, false, "1000.01"}, // 1000.00499999999999545... reads 1000.00500000000000 at 18 digits
      {1000.255, 2, false, "1000.26"},
      {8.345, 2, false, "8.35"},
      {2.5, 0, false, "3"},            // not banker's rounding
      {-2.5, 0, false, "-3"},
      {0.001, 2, false, "0.00"},
      {-0.001, 2, false, "0.00"},      // rounds to zero: no sign
      {-0.0, 2, false, "0.00"},
      {999.995, 2, true, "1,000.00"},
      {1234567.891, 2, true, "1,234,567.89"},
      {-1234.5, 2, true, "-1,234.50"},
      {123.0, 2, true, "123.00"},
      {1e20, 2, true, "100,000,000,000,000,000,000.00"},
      {1234.5, 6, false, "1234.500000"},
      {0.1, 20, false, "0.10000000000000000600"},  // 18 significant digits, then zeros
      {7.0, -3, false, "7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tz::formatFixed(c.value, c.decimals, c.thousands), c.text) << c.value << " / " << c.decimals;

  // Non-finite values print as upper-case words instead of digits.
  EXPECT_EQ(tz::formatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NAN");
  EXPECT_EQ(tz::formatFixed(std::numeric_limits<double>::infinity(), 2), "INF");
  EXPECT_EQ(tz::formatFixed(-std::numeric_limits<double>::infinity(), 2), "-INF");
  // The largest double still formats (309 integer digits), no overflow anywhere.
  EXPECT_EQ(tz::formatFixed(std::numeric_limits<double>::max(), 0).size(), 309u);
}

// Width pads on the left as printf does and never cuts. The third argument is the count of
// decimals, so width 0 with 2 decimals gives "3.00".
TEST(Number, FormatsFixedWidthLikePrintf) {
  EXPECT_EQ(tz::formatFixedWidth(1234.5, 17, 6), "      1234.500000");
  EXPECT_EQ(tz::formatFixedWidth(-0.125, 17, 6), "        -0.125000");
  EXPECT_EQ(tz::formatFixedWidth(12345678901.25, 17, 6), "12345678901.250000");  // wider than asked: not cut
  EXPECT_EQ(tz::formatFixedWidth(3.0, 0, 2), "3.00");
}

// Trailing zeros are dropped from the digits and folded into the exponent, so 2.675 becomes
// 267499999999999982 × 10^-17 and 1e20 becomes 1 × 10^20. Zero and NaN both give a zero Decimal.
TEST(Number, ExpandsDoublesToEighteenSignificantDigits) {
  EXPECT_EQ(tz::decimalFromDouble(2.675), (tz::Decimal{false, "267499999999999982", -17}));
  EXPECT_EQ(tz::decimalFromDouble(-0.125), (tz::Decimal{true, "125", -3}));
  EXPECT_EQ(tz::decimalFromDouble(1e20), (tz::Decimal{false, "1", 20}));
  EXPECT_TRUE(tz::decimalFromDouble(0.0).isZero());
  EXPECT_TRUE(tz::decimalFromDouble(std::nan("")).isZero());
}

// Rounding works on the written digits, so "2.675" is a true half and gives 2.68, unlike the
// double. Leading and trailing zeros are stripped and "-0" is not negative. 1e-5000 reads as zero,
// but a huge positive exponent is refused.
TEST(Number, ReadsAndRoundsDecimalsExactly) {
  const struct { const char* text; int decimals; bool thousands; const char* out; } cases[] = {
      {"2.675", 2, false, "2.68"},  // exact: a true half cent
      {"-0.005", 2, false, "-0.01"},
      {"-0.004", 2, false, "0.00"},
      {"12345678901234567890.125", 2, true, "12,345,678,901,234,567,890.13"},
      {"0.000", 2, false, "0.00"},
      {"-0", 2, false, "0.00"},
      {"1e-5000", 2, false, "0.00"},
      {"9.999", 2, false, "10.00"},
      {"1.5e3", 0, true, "1,500"},
      {" 00042.10 ", 3, false, "42.100"},
  };
  for (const auto& c : cases) {
    const auto d = tz::parseDecimal(c.text);
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(tz::formatDecimal(*d, c.decimals, c.thousands), c.out) << c.text;
  }
  EXPECT_EQ(tz::parseDecimal("-0")->negative, false);
  EXPECT_EQ(*tz::parseDecimal("001.2300"), (tz::Decimal{false, "123", -2}));
  EXPECT_FALSE(tz::parseDecimal("1e500").has_value());  // beyond any amount
  EXPECT_FALSE(tz::parseDecimal("1e999999999999").has_value());
}

}  // namespace
