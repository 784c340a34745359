// Tezmora.bat: the line, its Windows-1252 bytes and its CR LF.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/ansi.h"
#include "app/bat.h"

namespace fs = std::filesystem;

namespace tz {
namespace {

// Reads raw bytes in binary mode so that a CR before LF survives for the comparison.
std::string Lee(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Cp1252, EncodesWhatTheCodePageHasAndQuestionMarksTheRest) {
  struct Caso {
    const char* utf8;
    const char* cp1252;
  };
  // Each case maps UTF-8 input to the exact Windows-1252 bytes. Every byte of malformed UTF-8,
  // including an overlong or surrogate sequence, becomes its own question mark, while a whole
  // valid character outside the code page becomes one.
  const Caso casos[] = {
      {"C:\\Facturas\\A.xml", "C:\\Facturas\\A.xml"},
      {"Año Güero ÁÉÍÓÚ ñÑ", "A\xF1o G\xFC" "ero \xC1\xC9\xCD\xD3\xDA \xF1\xD1"},
      {"€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž", "\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x88 \x89 \x8A \x8B \x8C \x8E"},
      {"‘’“”•–—˜™š›œžŸ", "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},           // U+00A0, U+00FF: the Latin-1 half
      {"\xC2\x81\xC2\x9D", "\x81\x9D"},           // unassigned bytes stand for the C1 controls
      {"Ω 中 \xF0\x9F\x98\x80", "? ? ?"},         // not in the code page
      {"a\xFF" "b\xC3", "a?b?"},                  // not UTF-8
      {"\xE0\x80\xAF", "???"},                    // overlong "/" is no slash
      {"\xED\xA0\x80", "???"},                    // encoded surrogate
  };
  for (const Caso& c : casos) EXPECT_EQ(Utf8ACp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(TezmoraBat, LineQuotesThePathsAndLeavesWordAndCopiesBare) {
  // Every argument except the destination and the copies goes inside double quotes; the
  // destination is written as a lower-case word.
  EXPECT_EQ(LineaTezmoraBat("C:\\F\\A.xml", "C:\\F\\A.pdf", "f.xml", "l.bmp", TDestino::rdFile, "1"),
            "Tezmora.exe xml=\"C:\\F\\A.xml\" pdf=\"C:\\F\\A.pdf\" reporte=\"f.xml\" "
            "logo=\"l.bmp\" destino=file copias=1");
  EXPECT_EQ(LineaTezmoraBat("", "", "", "", TDestino::rdPreview, ""),
            "Tezmora.exe xml=\"\" pdf=\"\" reporte=\"\" logo=\"\" destino=preview copias=");
  // Nothing is escaped: what the edits hold goes in as it is.
  EXPECT_EQ(LineaTezmoraBat("a\"b", "", "", "", TDestino::rdPrinter, " 2 x"),
            "Tezmora.exe xml=\"a\"b\" pdf=\"\" reporte=\"\" logo=\"\" destino=printer copias= 2 x");
}

TEST(TezmoraBat, WritesCp1252WithCrLfReplacingTheOldFile) {
  const fs::path dir = fs::temp_directory_path() / ("tz_bat_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path f = dir / kNombreBat;
  // The old content is longer than the new line, so the exact bytes expected below show that the
  // file is truncated, not overwritten in place.
  std::ofstream(f) << "an old, much longer content that must not survive\n";
  std::string error;
  // The UTF-8 ñ and € each become a single byte, and the line ends in CR LF.
  ASSERT_TRUE(EscribeTezmoraBat(f, "xml=\"Año €\"", error)) << error;
  EXPECT_EQ(Lee(f), "xml=\"A\xF1o \x80\"\r\n");

  // A path whose folders don't exist fails and reports through error rather than throwing.
  EXPECT_FALSE(EscribeTezmoraBat(dir / "no" / "such" / kNombreBat, "x", error));
  EXPECT_NE(error.find("Tezmora.bat: cannot be written"), std::string::npos) << error;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tz
