// The stamp's original string of the three document classes.
#include <string>

#include <gtest/gtest.h>

#include "cfd/cadena_tfd.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "documentos_de_prueba.h"

namespace {

using tz::TCFD;
using tz::TCFD33;
using tz::TCFD40;

const std::string kUUID = "6F2A9C1E-4B7D-4E21-9A3F-0C5D8B7E1A24";

// A 4.0 document whose stamp has the given attributes after Version="1.1".
std::string Cadena40(const std::string& atributos) {
  TCFD40 doc;
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function. When loading
  // fails, the string of the unloaded document is still returned and compared, so the case fails
  // with both messages.
  EXPECT_TRUE(doc.LoadFromString(prueba::Cfdi40(R"(<tfd:TimbreFiscalDigital Version="1.1" )" + atributos + "/>")))
      << doc.LastError();
  return doc.CadenaOriginalTFD();
}

// Each case wraps the given attributes in a 1.1 stamp. The expected string has the fields Version,
// UUID, FechaTimbrado, RfcProvCertif, Leyenda (only when present), SelloCFD and NoCertificadoSAT,
// each followed by "|", between an opening "||" and a closing "||". SelloSAT is never part of it.
TEST(CadenaOriginalTFD, Stamp11) {
  const std::string base = "UUID=\"" + kUUID + R"(" FechaTimbrado="2023-12-01T10:00:00" RfcProvCertif="SPR190613I52" )";
  const std::string fin = R"(SelloCFD="c2VsbG8=" NoCertificadoSAT="30001000000500003456" SelloSAT="c2F0")";
  // Traced: "uno  dos   tres" collapses to "uno dos tres". Leyenda="" drops the field, but three
  // blanks trim to an empty field, which keeps its "|". In the trimmed-UUID case, FechaTimbrado
  // and RfcProvCertif are absent, which gives "|||". "A | B" loses the spaces next to "|", so it
  // reads as two fields.
  const struct {
    const char* que;
    std::string atributos;
    std::string esperado;
  } casos[] = {
      {"six fields, no legend", base + fin,
       "||1.1|" + kUUID + "|2023-12-01T10:00:00|SPR190613I52|c2VsbG8=|30001000000500003456||"},
      {"a legend with runs of spaces", base + R"(Leyenda="uno  dos   tres" )" + fin,
       "||1.1|" + kUUID + "|2023-12-01T10:00:00|SPR190613I52|uno dos tres|c2VsbG8=|30001000000500003456||"},
      {"an empty legend adds no field", base + R"(Leyenda="" )" + fin,
       "||1.1|" + kUUID + "|2023-12-01T10:00:00|SPR190613I52|c2VsbG8=|30001000000500003456||"},
      {"a legend of blanks leaves an empty field", base + R"(Leyenda="   " )" + fin,
       "||1.1|" + kUUID + "|2023-12-01T10:00:00|SPR190613I52||c2VsbG8=|30001000000500003456||"},
      {"leading space and trailing tab", "UUID=\" " + kUUID + R"(&#9;" )" + fin,
       "||1.1|" + kUUID + "|||c2VsbG8=|30001000000500003456||"},
      {"line breaks inside a value", R"(UUID="a&#10;b&#13;&#10;c" )" + fin, "||1.1|a b c|||c2VsbG8=|30001000000500003456||"},
      {"a | inside a value loses its spaces", R"(UUID="A | B" )" + fin, "||1.1|A|B|||c2VsbG8=|30001000000500003456||"},
  };
  for (const auto& c : casos) EXPECT_EQ(Cadena40(c.atributos), c.esperado) << c.que;
}

// A 1.0 stamp in a 3.2 document has five fields and no RfcProvCertif.
TEST(CadenaOriginalTFD, Stamp10InA32Document) {
  TCFD doc;
  ASSERT_TRUE(doc.LoadFromString(prueba::Cfdi32(prueba::Timbre10(kUUID)))) << doc.LastError();
  EXPECT_EQ(doc.CadenaOriginalTFD(), "||1.0|" + kUUID + "|2014-06-10T12:05:00|c2VsbG8=|20001000000100005761||");
}

TEST(CadenaOriginalTFD, Stamp10InA40DocumentKeepsItsShapeWithEmptyFields) {
  TCFD40 doc;
  // Counting the bars: "|||" is the opening "||" plus the empty Version field. After the date come
  // three empty fields and the closing "||", which gives "|||||".
  ASSERT_TRUE(doc.LoadFromString(prueba::Cfdi40(prueba::Timbre10(kUUID)))) << doc.LastError();
  // Version, RfcProvCertif, SelloCFD and NoCertificadoSAT are not there in those spellings.
  EXPECT_EQ(doc.CadenaOriginalTFD(), "|||" + kUUID + "|2014-06-10T12:05:00|||||");
}

// The 3.3 class gives the same 1.1 shape as the 4.0 one.
TEST(CadenaOriginalTFD, Stamp11InA33Document) {
  TCFD33 doc;
  ASSERT_TRUE(doc.LoadFromString(prueba::Cfdi33(prueba::Timbre11(kUUID)))) << doc.LastError();
  EXPECT_EQ(doc.CadenaOriginalTFD(),
            "||1.1|" + kUUID + "|2023-12-01T10:00:00|SPR190613I52|c2VsbG8=|30001000000500003456||");
}

// A missing stamp yields an empty string, not a string of bare separators.
TEST(CadenaOriginalTFD, NoStampNoString) {
  TCFD40 d40;
  ASSERT_TRUE(d40.LoadFromString(prueba::Cfdi40(std::nullopt)));
  EXPECT_EQ(d40.CadenaOriginalTFD(), "");
  TCFD33 d33;  // a stamp under another prefix is no stamp
  // The namespace is the stamp's own, but "sat:TimbreFiscalDigital" does not contain
  // "tfd:TimbreFiscalDigital", so it is not found.
  ASSERT_TRUE(d33.LoadFromString(prueba::Cfdi33(
      R"(<sat:TimbreFiscalDigital xmlns:sat="http://www.sat.gob.mx/TimbreFiscalDigital" Version="1.1" UUID="X"/>)")));
  EXPECT_EQ(d33.CadenaOriginalTFD(), "");
  TCFD d32;
  // A 3.2 document with an empty Complemento.
  ASSERT_TRUE(d32.LoadFromString(prueba::Cfdi32("")));
  EXPECT_EQ(d32.CadenaOriginalTFD(), "");
}

// Tabs, CR and LF become spaces, runs of spaces shrink to one, and spaces next to a "|" are
// dropped. A field that is only blanks ends up empty but keeps its separator, and multibyte UTF-8
// letters pass through unchanged.
TEST(CadenaOriginalTFD, Normalisation) {
  const struct {
    const char* entrada;
    const char* salida;
  } casos[] = {
      {"||a\tb|", "||a b|"},
      {"||a\r\n\r\nb|", "||a b|"},
      {"||  a  |  b  ||", "||a|b||"},
      {"|| | ||", "|||||"},
      {"||a     b||", "||a b||"},
      {"||\t|\n|\r||", "||||||"},
      {"||á  é||", "||á é||"},
  };
  for (const auto& c : casos) EXPECT_EQ(tz::NormalizaCadenaOriginal(c.entrada), c.salida) << c.entrada;
}

}  // namespace
