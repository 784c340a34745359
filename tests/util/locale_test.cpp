// Numbers must read and print the same under a locale whose decimal mark is a comma:
// users run the program on machines set up for Spain, Germany, ...
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "util/importe.h"
#include "util/number.h"

namespace {

// Switches the C and C++ global locales to one with a decimal comma for the test's
// lifetime.  When no such locale is installed it tries to compile one with localedef
// into a private folder (LOCPATH), so the test runs on most machines.
class CommaLocale {
 public:
  CommaLocale() {
    previous_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"es_ES.UTF-8", "de_DE.UTF-8", "es_ES.utf8", "de_DE.utf8", "fr_FR.UTF-8"})
      if (use(name)) return;
    const auto dir = std::filesystem::path(testing::TempDir()) / "tz_locales";
    std::filesystem::create_directories(dir);
    const std::string cmd = "localedef -i es_ES -f UTF-8 '" + (dir / "es_ES.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
      setenv("LOCPATH", dir.c_str(), 1);
      // newlocale() leaks its search path when LOCPATH is set, so the C++ global
      // locale stays classic here; the C locale alone still catches printf/strtod.
      use("es_ES.UTF-8", false);
    }
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
    std::locale::global(std::locale::classic());
  }
  bool active() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

 private:
  bool use(const char* name, bool cxxToo = true) {
    if (!std::setlocale(LC_ALL, name) || std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
      std::setlocale(LC_ALL, previous_.c_str());
      return false;
    }
    if (cxxToo) {
      try {
        std::locale::global(std::locale(name));
      } catch (const std::runtime_error&) {
        // The C locale alone still catches printf/strtod.
      }
    }
    std::setlocale(LC_ALL, name);
    name_ = name;
    return true;
  }

  std::string previous_;
  std::string name_;
};

TEST(NumbersUnderACommaLocale, ReadAndPrintWithADecimalPoint) {
  CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma could be set";
  // The hazard is real under this locale: the C library now reads "1.5" as 1.
  ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << locale.name();

  EXPECT_EQ(tz::parseNumber("1234.5"), 1234.5);
  EXPECT_FALSE(tz::parseNumber("12,50").has_value());
  EXPECT_EQ(tz::formatFixed(1234.5, 2, true), "1,234.50");
  EXPECT_EQ(tz::formatFixed(0.125, 6), "0.125000");
  EXPECT_EQ(tz::formatFixedWidth(1234.5, 17, 6), "      1234.500000");
  EXPECT_EQ(tz::formatDecimal(*tz::parseDecimal("9876543.215"), 2, true), "9,876,543.22");
  EXPECT_EQ(tz::FormatoMonedaTexto("1234.5"), "$ 1,234.50");
  EXPECT_EQ(tz::FormatoMonedaTexto("12,50"), "$ 0.00");
  EXPECT_EQ(tz::FormatoMonedaTexto("-0.125"), "$ -0.13");
  EXPECT_EQ(tz::ImporteConLetra(tz::parseNumberOr("1234.56")),
            "(UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N.)");
}

}  // namespace
