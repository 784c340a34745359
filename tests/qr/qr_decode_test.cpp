// Every symbol made here is read back by zbarimg, an independent decoder, and must give
// exactly the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qr/qr_code.h"
#include "qr/qr_tables.h"
#include "zbar.h"

namespace tz {
namespace {

class QRDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::haveZbar()) FAIL() << "zbarimg is missing: scripts/setup.sh installs zbar-tools";
  }

  // Paints the symbol at 4 pixels per module, no margin (the reader gets its quiet zone
  // from zbarDecode).
  static Raster paint(TQRCode& q) {
    q.moduleWidth = 4;
    q.marginPixels = 0;
    if (!q.encode()) return {};
    const int px = q.matrix().size() * q.moduleWidth;
    q.width = q.height = px;
    Raster r(px, px);
    if (!q.paintBarcode(r)) return {};
    return r;
  }
};

constexpr TQRCodeECLevel kLevels[] = {TQRCodeECLevel::LEVEL_L, TQRCodeECLevel::LEVEL_M, TQRCodeECLevel::LEVEL_Q,
                                      TQRCodeECLevel::LEVEL_H};

// Text of n characters that stays in byte mode (no digits, no upper case).
std::string byteText(std::size_t n, unsigned seed) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz&=?_!#,;";
  std::string s;
  unsigned x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s += kChars[(x >> 16) % (sizeof kChars - 1)];
  }
  return s;
}

// Most byte-mode characters a version holds at a level.
std::size_t byteCapacity(int version, int level) {
  const int bits = qr::dataCodewords(version, level) * 8 - 4 - qr::countBits(qr::Mode::Byte, version);
  return static_cast<std::size_t>(bits / 8);
}

TEST_F(QRDecode, EveryVersionAtItsFullByteCapacity) {
  // Versions 1-20 at all four levels, 21-39 cycling through the levels: each text is the
  // most that version holds, so the search must land exactly on it.
  for (int version = 1; version <= 39; ++version) {
    for (int level = 0; level < 4; ++level) {
      if (version > 20 && level != version % 4) continue;
      TQRCode q;
      q.correctionLevel = kLevels[level];
      q.code = byteText(byteCapacity(version, level), static_cast<unsigned>(version * 4 + level));
      const Raster r = paint(q);
      ASSERT_FALSE(r.empty()) << q.lastError();
      EXPECT_EQ(q.selectedVersion(), version) << "level " << level;
      EXPECT_EQ(test::zbarDecode(r), q.code) << "version " << version << " level " << level;
    }
  }
}

TEST_F(QRDecode, Version40WhenAskedFor) {
  TQRCode q;
  q.correctionLevel = TQRCodeECLevel::LEVEL_H;
  q.autoConfigurate = false;
  q.preferredVersion = 40;
  q.code = byteText(byteCapacity(40, 3), 40);
  const Raster r = paint(q);
  ASSERT_FALSE(r.empty()) << q.lastError();
  EXPECT_EQ(q.selectedVersion(), 40);
  EXPECT_EQ(test::zbarDecode(r), q.code);
}

TEST_F(QRDecode, PayloadsOfEveryModeAndMixtureAtAllLevels) {
  std::string digits;
  for (int i = 0; i < 300; ++i) digits += static_cast<char>('0' + (i * 7) % 10);
  const std::vector<std::string> payloads = {
      "01234567",
      "0",
      digits,
      "HELLO WORLD",
      "HTTPS://EXAMPLE.MX/ABC-123 $%*+:",
      "hello, world",
      "ABCDEF1234567890123abc",
      "a123456b7890123XYZabcdefghijkLMNOPQRSTUVWXYZ",
      "12345A",
      "AB12 cd 345678 EFGHIJKLMNOPQ rs",
      "?re=AAA010101AAA&rr=XAXX010101000&tt=0000001234.500000&id=ABC",
      "Factura 123456789 del cliente XAXX010101000 por $ 1,160.00 MXN; pagada el 2024-03-15. "
      "Concepto: SERVICIOS PROFESIONALES DE CONSULTORIA 0000012345 / lote 987654321 / "
      "Referencia: abc-DEF-123-ghi-JKL-456 :: fin del texto con digitos 31415926535897932384",
  };
  for (const std::string& text : payloads)
    for (TQRCodeECLevel level : kLevels) {
      TQRCode q;
      q.code = text;
      q.correctionLevel = level;
      const Raster r = paint(q);
      ASSERT_FALSE(r.empty()) << q.lastError();
      EXPECT_EQ(test::zbarDecode(r), text) << "level " << static_cast<int>(level) << " version "
                                           << q.selectedVersion();
    }
}

TEST_F(QRDecode, SegmentationBoundariesDecode) {
  // The texts of the segmentation and version cases, read back.
  const std::vector<std::string> texts = {"a123456b", "a12345b", "ABCDEa", "ABCDEFa", "a123456" + std::string(180, 'z'),
                                          std::string(34, '7'), std::string(35, '7'), std::string(181, 'x'), "219"};
  for (const std::string& text : texts) {
    TQRCode q;
    q.code = text;
    q.correctionLevel = TQRCodeECLevel::LEVEL_M;
    const Raster r = paint(q);
    ASSERT_FALSE(r.empty()) << q.lastError();
    EXPECT_EQ(test::zbarDecode(r), text);
  }
}

TEST_F(QRDecode, CharactersBeyondAsciiReadBackByBytes) {
  struct Case { const char* text; std::string bytes; };
  const Case cases[] = {
      {"Año", "A\xF1o"},                                   // Latin-1 range: one byte each
      {"€ 語", "\xE2\x82\xAC \xE8\xAA\x9E"},               // beyond: their UTF-8 bytes
      {"Año € \xF0\x9F\x98\x80", "A\xF1o \xE2\x82\xAC \xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    TQRCode q;
    q.code = c.text;
    const Raster r = paint(q);
    ASSERT_FALSE(r.empty()) << q.lastError();
    EXPECT_EQ(test::zbarDecode(r, 16, true), c.bytes) << c.text;
  }
  // Text made only of characters beyond 255 is plain UTF-8, and reads back as itself.
  TQRCode q;
  q.code = "語 €";
  EXPECT_EQ(test::zbarDecode(paint(q)), "語 €");
}

TEST_F(QRDecode, ShiftJisValuesUseKanjiMode) {
  TQRCode q;
  q.setCodeBinary({0x935F, 0xE4AA});  // the standard's Kanji example
  EXPECT_EQ(test::zbarDecode(paint(q)), "点茗");
  EXPECT_EQ(q.segments().front().mode, TQRCodeEncoding::KANJI);
  q.setCodeBinary({'A', 'B', 0x935F, '1', '2', '3'});
  EXPECT_EQ(test::zbarDecode(paint(q)), "AB点123");
  q.clearCodeBinary();
  q.code = "back to text";
  EXPECT_EQ(test::zbarDecode(paint(q)), "back to text");
}

TEST_F(QRDecode, HeaderOptions) {
  TQRCode eci;
  eci.code = "Año";
  eci.eci = 3;  // ISO-8859-1 declared: the reader needs no guessing
  EXPECT_EQ(test::zbarDecode(paint(eci)), "Año");
  eci.code = "€ 語";
  eci.eci = 26;  // UTF-8
  EXPECT_EQ(test::zbarDecode(paint(eci)), "€ 語");

  TQRCode sa;
  sa.code = "ONE OF ONE";
  sa.structuredAppend = true;
  EXPECT_EQ(test::zbarDecode(paint(sa)), "ONE OF ONE");
  sa.structuredAppendIndex = 3;
  sa.structuredAppendCounter = 2;
  EXPECT_FALSE(sa.encode());

  TQRCode fnc1;
  fnc1.code = "ABC123";
  fnc1.fnc1Mode = TQRCodeFNC1Mode::FIRST;
  EXPECT_EQ(test::zbarDecode(paint(fnc1)), "ABC123");
  fnc1.fnc1Mode = TQRCodeFNC1Mode::SECOND;
  fnc1.applicationIndicator = 37;
  EXPECT_EQ(test::zbarDecode(paint(fnc1)), "37ABC123");
}

TEST_F(QRDecode, ForcedSingleModes) {
  struct Case { TQRCodeEncoding mode; const char* text; };
  const Case cases[] = {{TQRCodeEncoding::NUMERIC, "000123456789"},
                        {TQRCodeEncoding::ALPHA, "ABC 123 $%*+-./:"},
                        {TQRCodeEncoding::BYTE, "ABC 123 abc"}};
  for (const Case& c : cases) {
    TQRCode q;
    q.code = c.text;
    q.encoding = c.mode;
    EXPECT_EQ(test::zbarDecode(paint(q)), c.text);
  }
}

}  // namespace
}  // namespace tz
