/*
 * Tests the text layer beneath the loaders. DecodificaTexto turns raw bytes into UTF-8 with CRLF
 * line ends, and EsTextoXML tells XML text from a path by its length. LeeArchivoTexto reads only
 * regular files within the size bound and reports errors, and a warning for invalid bytes, through
 * its out-parameters.
 */
#include "cfd/texto.h"

#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "binding/xml_node.h"
#include "test_files.h"

namespace {

// A BOM is dropped, every line end becomes CRLF and a missing final one is added. Bytes that are
// not UTF-8 and carry no BOM are read as Windows-1252, so 0x80 becomes the euro sign and the
// unassigned 0x81 becomes U+0081. UTF-16 is recognized by its BOM, and an invalid byte after a
// UTF-8 BOM becomes U+FFFD. Empty input stays empty, with no line end.
TEST(DecodificaTexto, EncodingsAndLineEnds) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"utf-8", "A\xC3\xB1o\r\n", "A\xC3\xB1o\r\n"},
      {"utf-8 with BOM", "\xEF\xBB\xBF" "A\xC3\xB1o", "A\xC3\xB1o\r\n"},
      {"LF only, none after the last line", "uno\ndos", "uno\r\ndos\r\n"},
      {"CR only and mixed", "a\rb\r\nc\n\nd", "a\r\nb\r\nc\r\n\r\nd\r\n"},
      {"trailing line end adds no empty line", "a\n", "a\r\n"},
      {"empty", "", ""},
      {"windows-1252", "Pe\xF1" "a \x80 \x93x\x94", "Pe\xC3\xB1" "a \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D\r\n"},
      {"windows-1252 unassigned byte", "\x81", "\xC2\x81\r\n"},
      {"utf-16 LE", std::string("\xFF\xFE" "A\0\xF1\0\r\0\n\0", 10), "A\xC3\xB1\r\n"},
      {"utf-16 BE", std::string("\xFE\xFF\0A\0\xF1", 6), "A\xC3\xB1\r\n"},
      {"utf-16 unpaired surrogate", std::string("\xFF\xFE\x00\xD8", 4), "\xEF\xBF\xBD\r\n"},
      {"invalid utf-8 after a utf-8 BOM", "\xEF\xBB\xBF" "a\xF1" "b", "a\xEF\xBF\xBD" "b\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(tz::DecodificaTexto(c.bytes), c.text) << c.name;
}

// The threshold is 256 UTF-16 code units, not bytes: 255 ASCII letters count as a path and 256 as
// text, and 200 "ñ" take 400 bytes but only 200 units.
TEST(EsTextoXML, CountsUtf16CodeUnits) {
  EXPECT_FALSE(tz::EsTextoXML(std::string(255, 'a')));
  EXPECT_TRUE(tz::EsTextoXML(std::string(256, 'a')));
  std::string enies;
  for (int i = 0; i < 200; ++i) enies += "\xC3\xB1";  // 400 bytes, 200 code units: a path
  EXPECT_FALSE(tz::EsTextoXML(enies));
}

using LeeArchivoTexto = ScratchDir;

TEST_F(LeeArchivoTexto, ReadsDecodedText) {
  const std::string path = Write("a.txt", "uno\ndos");
  // error is preset to "stale" to prove that a successful read clears it.
  std::string error = "stale";
  EXPECT_EQ(tz::LeeArchivoTexto(path, &error), "uno\r\ndos\r\n");
  EXPECT_EQ(error, "");
}

TEST_F(LeeArchivoTexto, MissingFileOrFolderGivesEmptyTextAndReason) {
  const std::string missing = (dir_ / "nada.xml").string();
  std::string error;
  EXPECT_EQ(tz::LeeArchivoTexto(missing, &error), "");
  EXPECT_EQ(error, missing + ": file not found");
  // A folder also gives empty text, with a reason naming what kind of entry it is.
  EXPECT_EQ(tz::LeeArchivoTexto(dir_.string(), &error), "");
  EXPECT_EQ(error, dir_.string() + ": not a regular file (a folder)");
}

// A FIFO given as xml= or as a side file is never opened for reading (it would block).
TEST_F(LeeArchivoTexto, ReadsRegularFilesOnly) {
  const std::string fifo = (dir_ / "tubo.xml").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(tz::LeeArchivoTexto(fifo, &error), "");
  EXPECT_EQ(error, fifo + ": not a regular file (a FIFO)");
}

TEST_F(LeeArchivoTexto, SaysHowADamagedOrUnmarkedFileWasRead) {
  // The valid "á" is kept while the lone 0xFF becomes U+FFFD, so one bad byte does not make the
  // file be read as Windows-1252.
  const std::string path = Write("a.xml", "port\xC3\xA1til\xFF");
  std::string error, aviso;
  EXPECT_EQ(tz::LeeArchivoTexto(path, &error, &aviso), "port\xC3\xA1til\xEF\xBF\xBD\r\n");
  EXPECT_EQ(aviso, path + ": 1 byte is not valid UTF-8: read as the replacement character U+FFFD");
  // aviso is reset to empty on a clean read rather than kept from the previous call.
  EXPECT_EQ(tz::LeeArchivoTexto(Write("b.xml", "sano"), &error, &aviso), "sano\r\n");
  EXPECT_EQ(aviso, "");
}

TEST_F(LeeArchivoTexto, RefusesFilesOverTheSizeBound) {
  const std::string path = Write("grande.xml", "<r>");
  std::filesystem::resize_file(path, tz::xml::kMaxDocumentBytes + 1);  // sparse: costs no disk
  std::string error;
  EXPECT_EQ(tz::LeeArchivoTexto(path, &error), "");
  EXPECT_EQ(error, path + ": the file is 64 MB, more than the 64 MB accepted");
}

}  // namespace
