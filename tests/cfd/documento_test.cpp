/*
 * Tests the three document classes: TCFD40, TCFD33 and the multi-version TCFD. Empty constructors
 * are compared with their exact serialized XML. Loading from file and from text is checked across
 * encodings, across failures whose LastError starts with the path and gives a reason, and for each
 * generation's pairing of namespace and version. Fixtures come from TEZMORA_TEST_DATA/cfd, and
 * ScratchDir supplies per-test files that are removed after each test.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "cfd/detecta_version.h"
#include "cfd/texto.h"
#include "test_files.h"

namespace {

using tz::TCFD;
using tz::TCFD33;
using tz::TCFD40;

// kData ends with a slash so fixture names can be appended directly.
const std::string kData = TEZMORA_TEST_DATA "/cfd/";

// Returns raw bytes with no decoding, so a fixture can go straight to LoadFromString or be
// rewritten in another encoding.
std::string fixture(const char* name) { return ScratchDir::Read(kData + name); }

// Windows-1252 bytes of a UTF-8 text made only of ASCII and Latin-1 letters.
std::string toCp1252(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // Only lead byte 0xC3 is mapped, which covers U+00C0..U+00FF: the code point is 0xC0 plus the
    // low six bits of the continuation byte, which ++i consumes; "ñ" C3 B1 gives 0xC0 | 0x31 =
    // 0xF1. Any other lead byte of 0x80 or more, such as 0xC2, is reported as a failure.
    if (b == 0xC3) out += static_cast<char>(0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    else if (b < 0x80) out += static_cast<char>(b);
    else ADD_FAILURE() << "not Latin-1";
  }
  return out;
}

// The 4.0 and 3.3 classes write "Version" with the cfdi prefix, while TCFD writes lower-case
// "version" and, for 2.x, a default namespace. Each check compares the whole serialized text, so
// the declaration and the attribute order matter.
TEST(DocumentosVacios, ConstructorsBuildTheEmptyDocumentOfTheirGeneration) {
  const std::string decl = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  const std::string xsi = R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")";
  EXPECT_EQ(TCFD40().XMLDoc().XML(),
            decl + R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" )" + xsi +
                R"( xsi:schemaLocation="http://www.sat.gob.mx/cfd/4 http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd" Version="4.0"/>)");
  EXPECT_EQ(TCFD33().XMLDoc().XML(),
            decl + R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" )" + xsi +
                R"( xsi:schemaLocation="http://www.sat.gob.mx/cfd/3 http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd" Version="3.3"/>)");
  const struct {
    TCFD::TVersion v;
    const char* root;
    const char* location;
    const char* version;
  } cases[] = {
      {TCFD::TVersion::cfdV20, R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2" )", "cfd/2 http://www.sat.gob.mx/sitio_internet/cfd/2/cfdv2.xsd", "2.0"},
      {TCFD::TVersion::cfdV22, R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2" )", "cfd/2 http://www.sat.gob.mx/sitio_internet/cfd/2/cfdv22.xsd", "2.2"},
      {TCFD::TVersion::cfdV30, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" )", "cfd/3 http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv3.xsd", "3.0"},
      {TCFD::TVersion::cfdV32, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" )", "cfd/3 http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv32.xsd", "3.2"},
  };
  for (const auto& c : cases) {
    TCFD doc(c.v);
    EXPECT_EQ(doc.XMLDoc().XML(), decl + c.root + xsi + R"( xsi:schemaLocation="http://www.sat.gob.mx/)" + c.location +
                                      R"(" version=")" + c.version + R"("/>)");
    // Esquema reports the version given to the constructor, and Datos().version() must give the
    // same text that the root carries.
    EXPECT_EQ(doc.Esquema(), c.v);
    EXPECT_EQ(doc.Datos().version(), c.version);
  }
}

using Carga = ScratchDir;

// Accented names come back as UTF-8 bytes (é as C3 A9), and LastError is empty after a successful
// load.
TEST_F(Carga, Loads40FromFileAndText) {
  TCFD40 doc;
  ASSERT_TRUE(doc.LoadFromFile(kData + "cfdv40_acentos.xml")) << doc.LastError();
  EXPECT_EQ(doc.LastError(), "");
  EXPECT_EQ(doc.Esquema(), TCFD40::TVersion::V40);
  auto d = doc.Datos();
  EXPECT_EQ(d.Emisor().Nombre(), "Jos\xC3\xA9 Pe\xC3\xB1" "a N\xC3\xBA\xC3\xB1" "ez");
  EXPECT_EQ(d.Conceptos().Count(), 1);
  EXPECT_EQ(d.Conceptos().Concepto(0).Impuestos().Traslados().Traslado(0).Importe(), "40.00");

  // The same bytes loaded through LoadFromString must give the same data as LoadFromFile.
  TCFD40 fromText;
  ASSERT_TRUE(fromText.LoadFromString(fixture("cfdv40_acentos.xml")));
  EXPECT_EQ(fromText.Datos().Total(), "290.00");
}

// The fixture is written three ways, and each copy must be detected as 40 and give the same UTF-8
// description. The Windows-1252 copy still declares UTF-8, so its bytes, not its declaration, must
// lead to the same text.
TEST_F(Carga, EncodingsOfTheSameDocumentLoadAlike) {
  const std::string utf8 = fixture("cfdv40_acentos.xml");
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"utf8.xml", utf8},
      {"bom.xml", "\xEF\xBB\xBF" + utf8},
      {"ansi.xml", toCp1252(utf8)},  // declaration still claims UTF-8
  };
  for (const auto& f : files) {
    const std::string path = Write(f.name, f.bytes);
    EXPECT_EQ(tz::DetectaVersion(path), 40) << f.name;
    TCFD40 doc;
    ASSERT_TRUE(doc.LoadFromFile(path)) << doc.LastError();
    EXPECT_EQ(doc.Datos().Conceptos().Concepto(0).Descripcion(), "Pi\xC3\xB1\xC3\xB3n garapi\xC3\xB1" "ado") << f.name;
  }
}

// Turning every double quote into a single quote makes the textual DetectaVersion miss the
// version, because it sees only double quotes, while the parser still reads the document; Folio
// "77" shows the data survived.
TEST_F(Carga, SingleQuotedDocumentLoadsButIsNotDetected) {
  std::string text = fixture("cfdv40_acentos.xml");
  for (auto& c : text)
    if (c == '"') c = '\'';
  const std::string path = Write("comillas.xml", text);
  EXPECT_EQ(tz::DetectaVersion(path), 0);
  TCFD40 doc;
  EXPECT_TRUE(doc.LoadFromFile(path)) << doc.LastError();
  EXPECT_EQ(doc.Datos().Folio(), "77");
}

// Each case starts from a document already holding a valid 4.0, so a failed load must also drop
// the earlier data.
TEST_F(Carga, FailuresSayWhy) {
  const std::string ok40 = fixture("cfdv40_acentos.xml");
  const std::string missing = (dir_ / "no-existe.xml").string();
  const std::string in33ns = R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="4.0"/>)";
  const std::string v33 = R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="3.3"/>)";
  const std::string broken = "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" Version=\"4.0\">\r\n<cfdi:Emisor>\r\n</cfdi:Comprobante>";
  const std::string notCfdi = R"(<Factura Version="4.0"/>)";
  const struct {
    const char* name;
    std::string file;  // written to a scratch file unless it names one
    std::string expected;
  } cases[] = {
      {"missing", "", missing + ": file not found"},
      {"empty", "", ": the file is empty"},
      {"broken", broken, ": not well-formed XML at line 3, column 3: "},
      {"wrong namespace", in33ns,
       R"(: the root element is "cfdi:Comprobante" in namespace "http://www.sat.gob.mx/cfd/3", not "Comprobante" in namespace "http://www.sat.gob.mx/cfd/4")"},
      {"wrong version", v33, R"(: not a CFDI 4.0: the root element "cfdi:Comprobante" has Version="3.3")"},
      {"not a Comprobante", notCfdi, ": not a CFDI: no Comprobante in the document"},
      {"too large", ok40, ": the file is 64 MB, more than the 64 MB accepted"},
  };
  for (const auto& c : cases) {
    std::string path = missing;
    // Every case except "missing" writes a scratch file; "empty" writes zero bytes.
    if (std::string(c.name) != "missing") path = Write(std::string(c.name) + ".xml", c.file);
    // The written fixture is valid, so only its size, one byte past kMaxDocumentBytes, can make it
    // fail.
    if (std::string(c.name) == "too large") std::filesystem::resize_file(path, tz::xml::kMaxDocumentBytes + 1);
    TCFD40 doc;
    ASSERT_TRUE(doc.LoadFromString(ok40));
    EXPECT_FALSE(doc.LoadFromFile(path)) << c.name;
    EXPECT_NE(doc.LastError().find(c.expected), std::string::npos) << c.name << ": " << doc.LastError();
    // rfind(path, 0) == 0 checks that the message starts with the path, not just that it contains
    // it.
    EXPECT_EQ(doc.LastError().rfind(path, 0), 0u) << "names the file: " << doc.LastError();
    // Nothing usable is left, and nothing dangles either.
    EXPECT_FALSE(doc.Datos());
    EXPECT_EQ(doc.Datos().Total(), "");
    EXPECT_EQ(doc.Datos().Conceptos().Count(), 0);
  }
}

// With no path to name, the message names its source as "XML text".
TEST(CargaTexto, EmptyTextLoadsInNoClass) {
  TCFD40 a;
  TCFD33 b;
  TCFD c;
  EXPECT_FALSE(a.LoadFromString(""));
  EXPECT_FALSE(b.LoadFromString(""));
  EXPECT_FALSE(c.LoadFromString(""));
  EXPECT_EQ(c.LastError(), "XML text: the text is empty");
}

// CuentaPredial is reached through a concept. The second load shows that Version="3.3" inside the
// 4 namespace is refused.
TEST(CargaTexto, Loads33) {
  TCFD33 doc;
  ASSERT_TRUE(doc.LoadFromString(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="3.3" Total="9.00"><cfdi:Conceptos><cfdi:Concepto Importe="9.00"><cfdi:CuentaPredial Numero="123"/></cfdi:Concepto></cfdi:Conceptos></cfdi:Comprobante>)"))
      << doc.LastError();
  EXPECT_EQ(doc.Esquema(), TCFD33::TVersion::V33);
  EXPECT_EQ(doc.Datos().Conceptos().Concepto(0).CuentaPredial().Numero(), "123");
  EXPECT_FALSE(doc.LoadFromString(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="3.3"/>)"));
}

// Each document starts as cfdV22. The cases show Esquema taking the lower-case version when it is
// 2.0, 2.2, 3.0 or 3.2, even when the namespace then refuses the load. With 3.3, no version or the
// 4 namespace, Esquema keeps cfdV22, and the 3.3 document in the 3 namespace still loads.
TEST(CargaCFD, VersionsNamespacesAndSchemes) {
  const std::string ns2 = R"(xmlns="http://www.sat.gob.mx/cfd/2")";
  const std::string ns3 = R"(xmlns:cfdi="http://www.sat.gob.mx/cfd/3")";
  const struct {
    std::string text;
    bool loads;
    TCFD::TVersion esquema;
  } cases[] = {
      {"<Comprobante " + ns2 + R"( version="2.0"/>)", true, TCFD::TVersion::cfdV20},
      {"<Comprobante " + ns2 + R"( version="2.2"/>)", true, TCFD::TVersion::cfdV22},
      {"<cfdi:Comprobante " + ns3 + R"( version="3.0"/>)", true, TCFD::TVersion::cfdV30},
      {"<cfdi:Comprobante " + ns3 + R"( version="3.2"/>)", true, TCFD::TVersion::cfdV32},
      {"<Comprobante " + ns2 + R"( version="3.2"/>)", false, TCFD::TVersion::cfdV32},   // 3.2 outside /cfd/3
      {"<cfdi:Comprobante " + ns3 + R"( version="2.0"/>)", false, TCFD::TVersion::cfdV20},
      {"<cfdi:Comprobante " + ns3 + R"( Version="3.3" version="3.3"/>)", true, TCFD::TVersion::cfdV22},  // unchanged
      {R"(<?xml version="1.0"?><cfdi:Comprobante )" + ns3 + "/>", false, TCFD::TVersion::cfdV22},       // no version attribute
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" version="3.2"/>)", false, TCFD::TVersion::cfdV22},
  };
  for (const auto& c : cases) {
    TCFD doc(TCFD::TVersion::cfdV22);
    EXPECT_EQ(doc.LoadFromString(c.text), c.loads) << c.text << " " << doc.LastError();
    EXPECT_EQ(doc.Esquema(), c.esquema) << c.text;
    // LastError is empty exactly when the load succeeds.
    EXPECT_EQ(doc.LastError().empty(), c.loads) << c.text;
  }
}

// For this class, attribute accessors such as codigoPostal and tasa are lower case and element
// accessors are capitalized. calle reads as empty text, while noAprobacion, which a 3.2 document
// lacks, throws tz::xml::Failure, so absent values are not all handled alike.
TEST(CargaCFD, Reads32Document) {
  TCFD doc;
  ASSERT_TRUE(doc.LoadFromFile(kData + "cfdv32.xml")) << doc.LastError();
  EXPECT_EQ(doc.Esquema(), TCFD::TVersion::cfdV32);
  auto d = doc.Datos();
  EXPECT_EQ(d.Emisor().DomicilioFiscal().codigoPostal(), "72000");
  EXPECT_EQ(d.Emisor().RegimenFiscal().Count(), 1);
  EXPECT_EQ(d.Emisor().RegimenFiscal()[0].Regimen(), "R\xC3\xA9gimen de Incorporaci\xC3\xB3n Fiscal");
  EXPECT_EQ(d.Receptor().Domicilio().calle(), "");
  EXPECT_EQ(d.Impuestos().Traslados().Traslado(0).tasa(), "16.00");
  EXPECT_THROW(d.noAprobacion(), tz::xml::Failure);  // a 3.2 document has none
}

TEST(CargaTexto, DeeplyNestedDocumentLoads) {
  std::string text = R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0"><cfdi:Addenda>)";
  for (int i = 0; i < 100000; ++i) text += "<a>";
  for (int i = 0; i < 100000; ++i) text += "</a>";
  text += "</cfdi:Addenda></cfdi:Comprobante>";
  // At well over 256 code units the text is taken as XML rather than a path. Its 100000 nested
  // levels must stop neither detection nor the load.
  EXPECT_EQ(tz::DetectaVersion(text), 40);
  TCFD40 doc;
  EXPECT_TRUE(doc.LoadFromString(text)) << doc.LastError();
}

}  // namespace
