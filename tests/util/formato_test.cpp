// Values a template asks to be shown as money, numbers or dates.
#include <gtest/gtest.h>

#include "util/formato.h"

namespace tz {
namespace {

struct Caso {
  const char* formato;
  const char* valor;
  const char* mostrado;
};

TEST(Formato, ShowsNumbersMoneyAndDatesAndLeavesOtherTextAlone) {
  const Caso casos[] = {
      {"money", "1234.5", "$ 1,234.50"},
      {"money", "-1234.5", "$ -1,234.50"},
      {"money", "0.005", "$ 0.005"},     // no digit of a unit price is lost
      {"money", "1160.500000", "$ 1,160.50"},
      {"money", "0.123456", "$ 0.123456"},
      {"money", "1e3", "$ 1,000.00"},
      {"money", "12345678901234567890.125", "$ 12,345,678,901,234,567,890.125"},  // exact, no binary rounding
      {"money", "", ""},
      {"money", "(retencion)", "(retencion)"},
      {"money", "12,50", "12,50"},  // not a number under the program's rules: as written
      {"number", "1234.500", "1,234.500"},
      {"number", "1000000", "1,000,000"},
      {"number:2", "2.675", "2.68"},  // the written decimal, not its binary neighbour
      {"number:0", "1234.5", "1,235"},
      {"number:6", "0.16", "0.160000"},
      {"date", "2023-05-01T10:20:30", "2023-05-01 10:20:30"},
      {"date", "2023-05-01T10:20:30.123-06:00", "2023-05-01 10:20:30.123-06:00"},
      {"date", "2023-05-01", "2023-05-01"},
      {"date", "mañana", "mañana"},
  };
  for (const Caso& c : casos) {
    const auto f = LeeFormato(c.formato);
    ASSERT_TRUE(f) << c.formato;
    EXPECT_EQ(AplicaFormato(*f, c.valor), c.mostrado) << c.formato << " " << c.valor;
  }
}

TEST(Formato, UnknownFormatsAreRefused) {
  for (const char* f : {"", "Money", "number:", "number:11", "number:-1", "number:x", "fecha"}) {
    EXPECT_FALSE(LeeFormato(f)) << f;
  }
}

}  // namespace
}  // namespace tz
