// Verification payloads and the 200 x 200 image of the QR generator.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qr/codigo_de_barras.h"
#include "tests/common/corpus.h"
#include "util/utf.h"
#include "zbar.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

const std::string kHost = "https://verificacfdi.facturaelectronica.sat.gob.mx";

TEST(TQRCodeSettings, Defaults) {
  const TQRCode q;
  EXPECT_EQ(q.code, "");
  EXPECT_EQ(q.encoding, TQRCodeEncoding::AUTO);
  EXPECT_EQ(q.correctionLevel, TQRCodeECLevel::LEVEL_L);
  EXPECT_EQ(q.preferredVersion, 1);
  EXPECT_TRUE(q.autoConfigurate);
  EXPECT_EQ(q.selectedVersion(), -1);
  EXPECT_EQ(q.moduleWidth, 4);
  EXPECT_EQ(q.marginPixels, 30);
  EXPECT_EQ(q.offsetX, 0);
  EXPECT_EQ(q.offsetY, 0);
  EXPECT_EQ(q.barColor, kBlack);
  EXPECT_EQ(q.backColor, kWhite);
  EXPECT_EQ(q.width, 200);
  EXPECT_EQ(q.height, 200);
  EXPECT_FALSE(q.processTilde);
  EXPECT_EQ(q.eci, -1);
  EXPECT_EQ(q.fnc1Mode, TQRCodeFNC1Mode::NO);
  EXPECT_EQ(q.applicationIndicator, 0);
  EXPECT_FALSE(q.structuredAppend);
  EXPECT_EQ(q.structuredAppendIndex, 1);
  EXPECT_EQ(q.structuredAppendCounter, 1);
  EXPECT_FALSE(q.AutoFit);
  EXPECT_EQ(q.CurrentX(), 0);
  EXPECT_EQ(q.CurrentY(), 0);

  const TCodigoDeBarras cb;
  EXPECT_EQ(cb.BMP.width(), 200);
  EXPECT_EQ(cb.BMP.height(), 200);
  EXPECT_EQ(cb.QRCode.marginPixels, 0);
  EXPECT_EQ(cb.QRCode.correctionLevel, TQRCodeECLevel::LEVEL_M);
  EXPECT_EQ(cb.QRCode.moduleWidth, 4);
  EXPECT_EQ(cb.QRCode.preferredVersion, 1);
}

TEST(Payload, QRCodeBMPQuery) {
  EXPECT_EQ(TCodigoDeBarras::payloadQRCodeBMP("AAA010101AAA", "XAXX010101000", "1234.5", "ABC"),
            "?re=AAA010101AAA&rr=XAXX010101000&tt=0000001234.500000&id=ABC");
  // Nothing is escaped.
  EXPECT_EQ(TCodigoDeBarras::payloadQRCodeBMP("A&B010101AAA", "X Y", "", "id&x=1"),
            "?re=A&B010101AAA&rr=X Y&tt=0000000000.000000&id=id&x=1");
}

TEST(Payload, TotalOfTheQuery) {
  struct Case { const char* total; const char* expected; };
  const Case cases[] = {
      {"1234.5", "0000001234.500000"},
      {"0", "0000000000.000000"},
      {"", "0000000000.000000"},
      {"abc", "0000000000.000000"},
      {"12,5", "0000000000.000000"},       // "," is no decimal mark
      {"1,160.00", "0000000000.000000"},   // nor a thousands separator here
      {"1234.5x", "0000000000.000000"},
      {"inf", "0000000000.000000"},
      {"nan", "0000000000.000000"},
      {" 12.5 ", "0000000012.500000"},
      {"+7", "0000000007.000000"},
      {"1e3", "0000001000.000000"},
      {"1234.1234564", "0000001234.123456"},
      {"9999999999.5", "9999999999.500000"},
      {"12345678901.5", "12345678901.500000"},  // wider than the field: no padding
      {"-5", "00000000-5.000000"},              // padding zeros go before the sign
  };
  for (const Case& c : cases) EXPECT_EQ(TCodigoDeBarras::formatTotal(c.total), c.expected) << '"' << c.total << '"';

  // Rounding exactly as the C library's "%17.6f" (C locale) with spaces turned to zeros.
  for (const char* t : {"0.0000005", "0.0000015", "2.5e-7", "1160.0000005", "0.1234565", "9999999999.999999",
                        "123456.7890125", "1e-7", "0.30000000000000004"}) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%17.6f", std::strtod(t, nullptr));
    std::string expected(buf);
    std::replace(expected.begin(), expected.end(), ' ', '0');
    EXPECT_EQ(TCodigoDeBarras::formatTotal(t), expected) << t;
  }
}

TEST(Payload, TotalIgnoresTheProcessLocale) {
  const char* names[] = {"es_MX.UTF-8", "es_MX.utf8", "de_DE.UTF-8", "fr_FR.UTF-8"};
  const char* set = nullptr;
  for (const char* n : names)
    if ((set = std::setlocale(LC_ALL, n)) != nullptr) break;
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  const std::string formatted = TCodigoDeBarras::formatTotal("1234.5");
  const std::string comma = TCodigoDeBarras::formatTotal("1234,5");
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(formatted, "0000001234.500000");
  EXPECT_EQ(comma, "0000000000.000000");
}

TEST(Payload, QRCodeBMP33Url) {
  EXPECT_EQ(TCodigoDeBarras::payloadQRCodeBMP33("5E2D6AFF-2DD7-43D1-83D3-14C1ACA396D9", "EKU9003173C9",
                                                 "XAXX010101000", "1160.00", "abcdefghQWERTYUI"),
            kHost +
                "/default.aspx?&id=5E2D6AFF-2DD7-43D1-83D3-14C1ACA396D9&re=EKU9003173C9&rr=XAXX010101000"
                "&tt=1160.00&fe=QWERTYUI");
  auto tail = [](std::string_view sello) {
    const std::string p = TCodigoDeBarras::payloadQRCodeBMP33("U", "E", "R", "T", sello);
    return p.substr(p.rfind("&fe="));
  };
  EXPECT_EQ(tail(""), "&fe=");
  EXPECT_EQ(tail("abc"), "&fe=abc");
  EXPECT_EQ(tail("12345678"), "&fe=12345678");
  EXPECT_EQ(tail("x=ñ1234567"), "&fe=ñ1234567");  // eight characters, not eight bytes
  // Values go in as read (no reformatting), except that an "&" of an RFC is written as
  // the entity: raw, it would end the query parameter and the verification would fail.
  EXPECT_NE(TCodigoDeBarras::payloadQRCodeBMP33("U&", "A&B010101AAA", "R&&", " 1160.0 ", "S&").find(
                "?&id=U&&re=A&amp;B010101AAA&rr=R&amp;&amp;&tt= 1160.0 &fe=S&"),
            std::string::npos);
}

TEST(Payload, QRCodeCPUrl) {
  EXPECT_EQ(TCodigoDeBarras::payloadQRCodeCP("CCCBCD94-870A-4332-A52A-A52AA52AA52A", "2024-05-02T08:00:00",
                                             "2024-05-02T09:16:41"),
            kHost +
                "/verificaccp/default.aspx?IdCCP=CCCBCD94-870A-4332-A52A-A52AA52AA52A"
                "&FechaOrig=2024-05-02T08:00:00&FechaTimb=2024-05-02T09:16:41");
}

class BMPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::haveZbar()) FAIL() << "zbarimg is missing: scripts/setup.sh installs zbar-tools";
  }
};

// The image is the symbol scaled by nearest neighbour: every pixel has the colour of
// the module it falls in, with no quiet zone and nothing but black and white.
void expectScaledSymbol(const TCodigoDeBarras& cb) {
  const TQRBitMap& m = cb.QRCode.matrix();
  ASSERT_FALSE(m.empty());
  ASSERT_EQ(cb.BMP.width(), 200);
  ASSERT_EQ(cb.BMP.height(), 200);
  const int px = 4 * m.size();
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool dark = m.dark(x * px / 200 / 4, y * px / 200 / 4);
      if (cb.BMP.pixel(x, y) != (dark ? kBlack : kWhite)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(cb.BMP.pixel(0, 0), kBlack);      // finder corners touch the edges
  EXPECT_EQ(cb.BMP.pixel(199, 0), kBlack);
  EXPECT_EQ(cb.BMP.pixel(0, 199), kBlack);
  EXPECT_EQ(cb.QRCode.CurrentX(), px);
  EXPECT_EQ(cb.QRCode.CurrentY(), px);
  // The modules are the picture at one pixel per module: pixel (x, y) shows module
  // (x * n / 200, y * n / 200), which is what the report engine prints in its place.
  const int n = cb.NumeroDeModulos();
  ASSERT_EQ(n, m.size());
  const std::vector<Color> modulos = cb.Modulos();
  ASSERT_EQ(modulos.size(), static_cast<std::size_t>(n) * n);
  wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (cb.BMP.pixel(x, y) != modulos[static_cast<std::size_t>(y * n / 200) * n + x * n / 200]) ++wrong;
  EXPECT_EQ(wrong, 0);
}

TEST_F(BMPTest, VerificationSymbolsFillTheBitmapAndReadBack) {
  TCodigoDeBarras cb;
  ASSERT_TRUE(cb.QRCodeBMP33("5E2D6AFF-2DD7-43D1-83D3-14C1ACA396D9", "EKU9003173C9", "XAXX010101000", "2320.00",
                             "Tz9uP1bQw3E8r0sK5yL2mN7vX4cA6dF1gH3jK8lZ0qW2eR5tY7uI9oP1aS3dF5gH7jK9lZ2xC4vB6nM8qW0eR=="))
      << cb.QRCode.lastError();
  expectScaledSymbol(cb);
  EXPECT_EQ(test::zbarDecode(cb.BMP), cb.QRCode.code);
  EXPECT_EQ(cb.QRCode.code.substr(cb.QRCode.code.size() - 12), "&fe=8qW0eR==");

  ASSERT_TRUE(cb.QRCodeBMP("AAA010101AAA", "XAXX010101000", "1234.5", "E403F396-6A57-4625-ADB4-BB436B00789F"));
  expectScaledSymbol(cb);
  EXPECT_EQ(test::zbarDecode(cb.BMP), "?re=AAA010101AAA&rr=XAXX010101000&tt=0000001234.500000"
                                      "&id=E403F396-6A57-4625-ADB4-BB436B00789F");
}

TEST_F(BMPTest, NoModulesWhenTheBitmapIsNotExactlyTheSymbol) {
  TCodigoDeBarras cb;
  cb.QRCode.marginPixels = 8;  // the picture now holds a margin the grid would not show
  ASSERT_TRUE(cb.QRCodeCP("ID", "2024-01-01T00:00:00", "2024-01-01T00:00:01"));
  EXPECT_EQ(cb.NumeroDeModulos(), 0);
  EXPECT_TRUE(cb.Modulos().empty());
}

TEST_F(BMPTest, EachCallReplacesTheWholeImage) {
  TCodigoDeBarras cb;
  ASSERT_TRUE(cb.QRCodeBMP33("5E2D6AFF-2DD7-43D1-83D3-14C1ACA396D9", "EKU9003173C9", "XAXX010101000", "1.00", "sello"));
  ASSERT_TRUE(cb.QRCodeCP("CCCBCD94-870A-4332-A52A-A52AA52AA52A", "2024-05-02T08:00:00", "2024-05-02T09:16:41"));
  TCodigoDeBarras fresh;
  ASSERT_TRUE(fresh.QRCodeCP("CCCBCD94-870A-4332-A52A-A52AA52AA52A", "2024-05-02T08:00:00", "2024-05-02T09:16:41"));
  EXPECT_EQ(cb.BMP.pixels(), fresh.BMP.pixels());
  EXPECT_EQ(test::zbarDecode(cb.BMP), cb.QRCode.code);
}

TEST_F(BMPTest, APayloadTooLongLeavesABlankImageAndAReason) {
  TCodigoDeBarras cb;
  ASSERT_TRUE(cb.QRCodeBMP("AAA010101AAA", "XAXX010101000", "1", "ABC"));
  EXPECT_FALSE(cb.QRCodeBMP33(std::string(3000, 'u'), "E", "R", "1.00", "S"));
  EXPECT_FALSE(cb.QRCode.lastError().empty());
  EXPECT_EQ(cb.QRCode.selectedVersion(), -1);
  for (Color c : cb.BMP.pixels()) ASSERT_EQ(c, kWhite);  // no earlier symbol survives
  EXPECT_EQ(cb.NumeroDeModulos(), 0);
  EXPECT_TRUE(cb.Modulos().empty());
  // The generator is usable again afterwards.
  ASSERT_TRUE(cb.QRCodeCP("ID", "2024-01-01T00:00:00", "2024-01-01T00:00:01"));
  EXPECT_EQ(test::zbarDecode(cb.BMP), cb.QRCode.code);
}

TEST_F(BMPTest, PaintingGeometry) {
  TQRCode q;
  q.code = "01234567";
  q.correctionLevel = TQRCodeECLevel::LEVEL_M;
  q.marginPixels = 10;
  q.offsetX = 5;
  q.offsetY = 7;
  q.moduleWidth = 3;
  Raster canvas(120, 120, 77);
  ASSERT_TRUE(q.paintBarcode(canvas));
  EXPECT_EQ(q.CurrentX(), 21 * 3 + 10 + 5 + 10);
  EXPECT_EQ(q.CurrentY(), 21 * 3 + 10 + 7 + 10);
  EXPECT_EQ(canvas.pixel(4, 6), 77);           // outside the control area: untouched
  EXPECT_EQ(canvas.pixel(5 + 9, 7 + 9), kWhite);  // margin
  for (int row = 0; row < 21; ++row)
    for (int col = 0; col < 21; ++col)
      for (int k = 0; k < 9; ++k) {
        const int x = 15 + col * 3 + k % 3, y = 17 + row * 3 + k / 3;
        ASSERT_EQ(canvas.pixel(x, y), q.matrix().dark(col, row) ? kBlack : kWhite) << col << "," << row;
      }

  // With the default margin of 30 the automatic size scales the symbol, its margins and
  // one more margin right and below into the control area.
  TQRCode a;
  a.code = "01234567";
  Raster big(200, 200);
  ASSERT_TRUE(a.paintBarcodeAutoSize(big));
  EXPECT_EQ(a.CurrentX(), 84 + 60);
  EXPECT_EQ(test::zbarDecode(big, 0), "01234567");

  TQRCode bad;
  bad.moduleWidth = 0;
  Raster r(10, 10, 0);
  EXPECT_FALSE(bad.paintBarcode(r));
  EXPECT_NE(bad.lastError().find("module width"), std::string::npos);
}

// The bytes a symbol carries for a text: characters up to U+00FF as one byte (ISO-8859-1,
// the symbology's default), the others as their UTF-8 bytes.
std::string symbolBytes(const std::string& utf8) {
  std::string out;
  const std::u16string u = toUtf16(utf8);
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i] <= 0xFF) {
      out += static_cast<char>(u[i]);
      continue;
    }
    const std::size_t units = (u[i] >= 0xD800 && u[i] <= 0xDBFF) ? 2 : 1;
    out += toUtf8(std::u16string_view(u).substr(i, units));
    i += units - 1;
  }
  return out;
}

bool isAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Reads the image back; ASCII as text, anything else by bytes, since the reader guesses
// the charset of bytes above 127 (often as Shift JIS).
void expectReadsBack(const Raster& bmp, const std::string& payload, const std::string& what) {
  if (isAscii(payload)) {
    EXPECT_EQ(test::zbarDecode(bmp), payload) << what;
  } else {
    EXPECT_EQ(test::zbarDecode(bmp, 16, true), symbolBytes(payload)) << what;
  }
}

// Values a report module hands to the payload methods, read from a CFDI.
struct DocValues {
  std::string version, uuid, rfcEmisor, rfcReceptor, total, sello, fechaTimbrado;
  std::optional<std::string> idCCP, fechaOrig;
};

std::string localName(const pugi::xml_node& n) {
  const std::string name = n.name();
  const auto colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

pugi::xml_node findLocal(const pugi::xml_node& from, const std::string& local) {
  for (pugi::xml_node c : from.children())
    if (c.type() == pugi::node_element && localName(c) == local) return c;
  return {};
}

pugi::xml_node findDescendant(const pugi::xml_node& from, const std::string& local) {
  for (pugi::xml_node c : from.children()) {
    if (c.type() != pugi::node_element) continue;
    if (localName(c) == local) return c;
    if (pugi::xml_node d = findDescendant(c, local)) return d;
  }
  return {};
}

std::string attr(const pugi::xml_node& n, const char* upper, const char* lower) {
  pugi::xml_attribute a = n.attribute(upper);
  if (!a) a = n.attribute(lower);
  return a.value();
}

std::optional<DocValues> readDoc(const fs::path& file) {
  pugi::xml_document doc;
  if (!doc.load_file(file.c_str())) return std::nullopt;
  const pugi::xml_node root = doc.document_element();
  if (localName(root) != "Comprobante") return std::nullopt;
  const pugi::xml_node tfd = findDescendant(root, "TimbreFiscalDigital");
  if (!tfd) return std::nullopt;
  DocValues v;
  v.version = attr(root, "Version", "version");
  v.total = attr(root, "Total", "total");
  v.sello = attr(root, "Sello", "sello");
  v.rfcEmisor = attr(findLocal(root, "Emisor"), "Rfc", "rfc");
  v.rfcReceptor = attr(findLocal(root, "Receptor"), "Rfc", "rfc");
  v.uuid = tfd.attribute("UUID").value();
  v.fechaTimbrado = tfd.attribute("FechaTimbrado").value();
  if (const pugi::xml_node cp = findDescendant(root, "CartaPorte"); cp && cp.attribute("IdCCP")) {
    const pugi::xml_node first = findLocal(findLocal(cp, "Ubicaciones"), "Ubicacion");
    if (first) {
      v.idCCP = cp.attribute("IdCCP").value();
      v.fechaOrig = first.attribute("FechaHoraSalidaLlegada").value();
    }
  }
  return v;
}

// Builds every symbol a report module would print for each stamped document of the
// folder and reads it back from the 200 x 200 image.  Returns how many documents.
int checkFolder(const fs::path& folder) {
  int documents = 0;
  TCodigoDeBarras cb;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".xml") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const std::optional<DocValues> v = readDoc(f);
    if (!v) continue;
    std::string expected;
    bool ok = false;
    if (v->version == "3.3" || v->version == "4.0") {
      ok = cb.QRCodeBMP33(v->uuid, v->rfcEmisor, v->rfcReceptor, v->total, v->sello);
      expected = TCodigoDeBarras::payloadQRCodeBMP33(v->uuid, v->rfcEmisor, v->rfcReceptor, v->total, v->sello);
    } else if (v->version == "3.0" || v->version == "3.2") {
      ok = cb.QRCodeBMP(v->rfcEmisor, v->rfcReceptor, v->total, v->uuid);
      expected = TCodigoDeBarras::payloadQRCodeBMP(v->rfcEmisor, v->rfcReceptor, v->total, v->uuid);
    } else {
      continue;
    }
    ++documents;
    EXPECT_TRUE(ok) << f << ": " << cb.QRCode.lastError();
    EXPECT_EQ(cb.QRCode.code, expected) << f;
    expectReadsBack(cb.BMP, expected, f.string());
    if (v->idCCP) {
      EXPECT_TRUE(cb.QRCodeCP(*v->idCCP, *v->fechaOrig, v->fechaTimbrado)) << f;
      const std::string cp = TCodigoDeBarras::payloadQRCodeCP(*v->idCCP, *v->fechaOrig, v->fechaTimbrado);
      expectReadsBack(cb.BMP, cp, f.string());
    }
  }
  return documents;
}

TEST_F(BMPTest, OwnFixtureDocuments) {
  EXPECT_EQ(checkFolder(fs::path(TEZMORA_TEST_DATA) / "qr"), 3);
  // The fixtures hold the cases worth seeing in a real payload.
  const auto v33 = readDoc(fs::path(TEZMORA_TEST_DATA) / "qr" / "cfdi33.xml");
  ASSERT_TRUE(v33);
  const std::string p = TCodigoDeBarras::payloadQRCodeBMP33(v33->uuid, v33->rfcEmisor, v33->rfcReceptor, v33->total,
                                                            v33->sello);
  EXPECT_NE(p.find("&rr=A&amp;B010101AAA&tt=1160.00&fe=QWERTYUI"), std::string::npos) << p;
  const auto v40 = readDoc(fs::path(TEZMORA_TEST_DATA) / "qr" / "cfdi40-cartaporte31.xml");
  ASSERT_TRUE(v40 && v40->idCCP);
  EXPECT_EQ(*v40->fechaOrig, "2024-05-02T08:00:00");  // the first Ubicacion's
}

TEST_F(BMPTest, CorpusDocuments) {
  const fs::path corpus = corpusDir();
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  EXPECT_GT(checkFolder(corpus), 0);
}

}  // namespace
}  // namespace tz
