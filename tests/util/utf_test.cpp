#include "util/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, CountsUtf16CodeUnits) {
  const struct { const char* text; std::size_t units; } cases[] = {
      {"", 0}, {"abc", 3}, {"A\xC3\xB1o", 3},            // "Año"
      {"\xF0\x9F\x98\x80", 2},                           // U+1F600 needs a surrogate pair
      {"\xE2\x82\xAC", 1},                               // euro sign
      {"\xFF", 1},                                       // invalid byte counts as one replacement
  };
  for (const auto& c : cases) EXPECT_EQ(tz::utf16Length(c.text), c.units) << c.text;
}

TEST(Utf, RoundTripsThroughUtf16) {
  const std::string text = "Pe\xC3\xB1" "a \xF0\x9F\x98\x80 \xE2\x82\xAC";
  EXPECT_EQ(tz::toUtf8(tz::toUtf16(text)), text);
}

TEST(Utf, RejectsMalformedUtf8) {
  EXPECT_TRUE(tz::isValidUtf8("A\xC3\xB1o"));
  EXPECT_FALSE(tz::isValidUtf8("A\xF1o"));            // Windows-1252 ñ
  EXPECT_FALSE(tz::isValidUtf8("\xC0\xAF"));          // overlong '/'
  EXPECT_FALSE(tz::isValidUtf8("\xED\xA0\x80"));      // encoded surrogate
  EXPECT_FALSE(tz::isValidUtf8("\xE2\x82"));          // truncated at the end
}

}  // namespace
