/*
 * Tests that turn a double into an invoice amount in Spanish words (pesos, cents over 100,
 * "M.N."), into three-digit word groups, and into "$" money text with thousands commas. The cases
 * fix how cents round, the MENOS word for negatives, and the long-scale names past nine digits
 * (MIL MILLONES, BILLON, TRILLON). They also fix what comes back for values with no name or no
 * words. Each test only compares returned strings with expected ones, and no state is shared
 * between tests.
 */
#include "util/importe.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(ImporteConLetra, WritesAmountsInWords) {
  const struct { double amount; const char* words; } cases[] = {
      {0, "(CERO PESOS 00/100 M.N.)"},
      {0.001, "(CERO PESOS 00/100 M.N.)"},
      {0.5, "(CERO PESOS 50/100 M.N.)"},
      {0.125, "(CERO PESOS 13/100 M.N.)"},
      {2.675, "(DOS PESOS 67/100 M.N.)"},
      {1000.005, "(UN MIL PESOS 01/100 M.N.)"},
      {1, "(UN PESOS 00/100 M.N.)"},
      {11, "(ONCE PESOS 00/100 M.N.)"},
      {16, "(DIECISEIS PESOS 00/100 M.N.)"},
      {20, "(VEINTE PESOS 00/100 M.N.)"},
      {21, "(VEINTIUN PESOS 00/100 M.N.)"},
      {22, "(VEINTIDOS PESOS 00/100 M.N.)"},
      {30, "(TREINTA PESOS 00/100 M.N.)"},
      {31, "(TREINTA Y UN PESOS 00/100 M.N.)"},
      {99, "(NOVENTA Y NUEVE PESOS 00/100 M.N.)"},
      {100, "(CIEN PESOS 00/100 M.N.)"},
      {101, "(CIENTO UN PESOS 00/100 M.N.)"},
      {110, "(CIENTO DIEZ PESOS 00/100 M.N.)"},
      {115, "(CIENTO QUINCE PESOS 00/100 M.N.)"},
      {500, "(QUINIENTOS PESOS 00/100 M.N.)"},
      {1000, "(UN MIL PESOS 00/100 M.N.)"},
      {1234.56, "(UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N.)"},
      {21000, "(VEINTIUN MIL PESOS 00/100 M.N.)"},
      {100000, "(CIEN MIL PESOS 00/100 M.N.)"},
      {1000000, "(UN MILLON PESOS 00/100 M.N.)"},
      {1001000, "(UN MILLON UN MIL PESOS 00/100 M.N.)"},
      {2500000.50, "(DOS MILLONES QUINIENTOS MIL PESOS 50/100 M.N.)"},
      {21000000, "(VEINTIUN MILLONES PESOS 00/100 M.N.)"},
      {101001001, "(CIENTO UN MILLONES UN MIL UN PESOS 00/100 M.N.)"},
      {101000001, "(CIENTO UN MILLONES UN PESOS 00/100 M.N.)"},
      {999999999.99,
       "(NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS "
       "NOVENTA Y NUEVE PESOS 99/100 M.N.)"},
      // Beyond the nine-digit layout.
      {999999999.995, "(MIL MILLONES PESOS 00/100 M.N.)"},  // the cents carry into the billions
      {1e9, "(MIL MILLONES PESOS 00/100 M.N.)"},
      {1001000000, "(MIL UN MILLONES PESOS 00/100 M.N.)"},
      {2000001000.25, "(DOS MIL MILLONES UN MIL PESOS 25/100 M.N.)"},
      {21000000000, "(VEINTIUN MIL MILLONES PESOS 00/100 M.N.)"},
      {1e12, "(UN BILLON PESOS 00/100 M.N.)"},
      {3000000000000, "(TRES BILLONES PESOS 00/100 M.N.)"},
      {1000001000000, "(UN BILLON UN MILLON PESOS 00/100 M.N.)"},
      {1e18, "(UN TRILLON PESOS 00/100 M.N.)"},
      // Negative amounts.
      {-1, "(MENOS UN PESOS 00/100 M.N.)"},
      {-1234.5, "(MENOS UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS 50/100 M.N.)"},
      {-0.5, "(MENOS CERO PESOS 50/100 M.N.)"},
      {-0.001, "(CERO PESOS 00/100 M.N.)"},
      {-2e9, "(MENOS DOS MIL MILLONES PESOS 00/100 M.N.)"},
  };
  // std::fixed makes a failure print the amount with six decimals instead of in exponent form, so
  // 999999999.995 shows as entered.
  for (const auto& c : cases) EXPECT_EQ(tz::ImporteConLetra(c.amount), c.words) << std::fixed << c.amount;
}

// Past the last named group the integer part is written as digits, and non-finite input gives an
// empty string rather than words.
TEST(ImporteConLetra, NeverWritesGarbageForExtremeValues) {
  // No Spanish name for 10^308: the digits say it.
  const std::string huge = tz::ImporteConLetra(1e308);
  EXPECT_EQ(huge.substr(0, 5), "(1000");
  EXPECT_TRUE(huge.ends_with("0 PESOS 00/100 M.N.)")) << huge;
  // One byte for the opening parenthesis, then the 309 digits of 1e308 as held, then the suffix,
  // which starts with its own space.
  EXPECT_EQ(huge.size(), 1 + 309 + std::string(" PESOS 00/100 M.N.)").size());
  EXPECT_EQ(tz::ImporteConLetra(std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_EQ(tz::ImporteConLetra(std::numeric_limits<double>::infinity()), "");
  // The last named group (10^60) still reads in words: 2^200 = 1,606,938,044,258,990,28x,... at 18 digits.
  EXPECT_EQ(tz::ImporteConLetra(std::ldexp(1.0, 200)).substr(0, 72),
            "(UN DECILLON SEISCIENTOS SEIS MIL NOVECIENTOS TREINTA Y OCHO NONILLONES ");
}

// CentenaConLetra appends to the accumulator instead of replacing it, so each case starts from "X
// " and checks that the prefix survives. Every word it adds ends in a space. Only exactly three
// digit characters are read: "12", "1a3" and "1234" add nothing, and neither does "000".
TEST(CentenaConLetra, AppendsTheWordsOfThreeDigits) {
  const struct { const char* group; const char* words; } cases[] = {
      {"000", ""},          {"001", "UN "},         {"010", "DIEZ "},
      {"015", "QUINCE "},   {"020", "VEINTE "},     {"029", "VEINTINUEVE "},
      {"045", "CUARENTA Y CINCO "},                 {"100", "CIEN "},
      {"101", "CIENTO UN "}, {"110", "CIENTO DIEZ "}, {"119", "CIENTO DIECINUEVE "},
      {"121", "CIENTO VEINTIUN "}, {"200", "DOSCIENTOS "}, {"999", "NOVECIENTOS NOVENTA Y NUEVE "},
      {"12", ""},           {"1a3", ""},            {"1234", ""},  // not a group of three digits
  };
  for (const auto& c : cases) {
    std::string acc = "X ";
    tz::CentenaConLetra(c.group, acc);
    EXPECT_EQ(acc, std::string("X ") + c.words) << c.group;
  }
}

// Text is read as a number with a decimal point. Anything unreadable, including a blank or a comma
// decimal, prints as "$ 0.00", and only the empty text prints as empty. Rounding follows the
// double, so "2.675" gives 2.67 and "0.125" gives 0.13.
TEST(FormatoMoneda, FormatsAmountTexts) {
  const struct { const char* text; const char* money; } cases[] = {
      {"", ""},
      {"1234.5", "$ 1,234.50"},
      {"1000000", "$ 1,000,000.00"},
      {"abc", "$ 0.00"},
      {"-1234.5", "$ -1,234.50"},
      {"0.125", "$ 0.13"},
      {"2.675", "$ 2.67"},
      {"12,50", "$ 0.00"},  // a comma is not a decimal mark here
      {" ", "$ 0.00"},      // only an empty text prints as nothing
      {"0", "$ 0.00"},
      {"999.995", "$ 1,000.00"},
      {"123456789012.345678", "$ 123,456,789,012.35"},
  };
  for (const auto& c : cases) EXPECT_EQ(tz::FormatoMonedaTexto(c.text), c.money) << '"' << c.text << '"';
  // A negative amount that rounds to zero cents prints without a minus sign.
  EXPECT_EQ(tz::FormatoMoneda(-0.001), "$ 0.00");
  EXPECT_EQ(tz::FormatoMoneda(12.0), "$ 12.00");
}

}  // namespace
