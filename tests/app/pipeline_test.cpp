// ConvierteCFD with report-module doubles and document classes whose complement answers
// and lifetime the tests control.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/modulos.h"
#include "app/pipeline_impl.h"
#include "util/utf.h"

namespace fs = std::filesystem;

namespace tz {
namespace {

// Fixture folder; each case appends a file name to it, and failure messages are expected to begin
// with the full joined path.
const std::string kDatos = TEZMORA_TEST_DATA "/app/";

// What the documents of one conversion answer and what became of them.
struct Guion {
  // The answer every Doc gives to TieneNomina in the current conversion; tests reset the whole
  // Guion before each case so this and the counters start fresh.
  bool nomina = false;
  bool pagos = false;
  // Incremented on every question, so a test can prove a complement was never asked, such as
  // payments once payroll answered true.
  int preguntasNomina = 0;
  int preguntasPagos = 0;
  // Constructions and destruction names in release order; a conversion is expected to build and
  // release three documents, one per generation class.
  int creados = 0;
  std::vector<std::string> liberados;
};
// Doc constructors and destructors dereference this without a check, so a Doc may only be built
// while SetUp has pointed it at the fixture's Guion.
Guion* guion = nullptr;

// Wraps a real document class, keeping its construction from a version, and replaces both
// complement answers with the scripted ones, counting each question.
template <class Base>
struct Doc : Base {
  explicit Doc(typename Base::TVersion v, const char* nombre) : Base(v), nombre_(nombre) {
    ++guion->creados;
  }
  // Records the name at destruction, which lets tests check release order and that nothing
  // outlives a conversion, even one that throws.
  ~Doc() { guion->liberados.push_back(nombre_); }
  bool TieneNomina() {
    ++guion->preguntasNomina;
    return guion->nomina;
  }
  bool TieneRecepcionDePagos() {
    ++guion->preguntasPagos;
    return guion->pagos;
  }
  // Points at the string literal each subclass passes, so it never dangles.
  const char* nombre_;
};
struct DocCFD : Doc<TCFD> {
  explicit DocCFD(TCFD::TVersion v) : Doc(v, "TCFD") {}
};
struct DocCFD33 : Doc<TCFD33> {
  explicit DocCFD33(TCFD33::TVersion v) : Doc(v, "TCFD33") {}
};
struct DocCFD40 : Doc<TCFD40> {
  explicit DocCFD40(TCFD40::TVersion v) : Doc(v, "TCFD40") {}
};
// Type bundle passed as the template argument of ConvierteCFDCon in place of the real document
// classes.
struct DocumentosDePrueba {
  using CFD = DocCFD;
  using CFD33 = DocCFD33;
  using CFD40 = DocCFD40;
};

// One recorded module call; the defaulted == compares every field, so a case checks module,
// version, paths, conditions and destination at once.
struct Llamada {
  std::string modulo, version, pdf, plantilla, logo, condiciones;
  TDestino destino;
  bool operator==(const Llamada&) const = default;
};

// Module double: each overload records which of the three modules the pipeline chose, and can be
// told to throw.
class ModulosDoble : public ModulosDeReporte {
 public:
  void ExportaPDF(TCFD& CFD, const std::string& pdf, const std::string& rep,
                  const std::string& logo, const std::string& cond, TDestino d) override {
    // The oldest class exposes its version through a lower-case accessor, the 3.3 and 4.0 classes
    // through Version().
    registra("PDFUnit", CFD.Datos().version(), pdf, rep, logo, cond, d);
  }
  void ExportaPDF(TCFD33& CFD, const std::string& pdf, const std::string& rep,
                  const std::string& logo, const std::string& cond, TDestino d) override {
    registra("PDFUnit33", CFD.Datos().Version(), pdf, rep, logo, cond, d);
  }
  void ExportaPDF(TCFD40& CFD, const std::string& pdf, const std::string& rep,
                  const std::string& logo, const std::string& cond, TDestino d) override {
    registra("PDFUnit40", CFD.Datos().Version(), pdf, rep, logo, cond, d);
  }

  std::vector<Llamada> llamadas;
  bool falla = false;
  // Stays -1 until a call is recorded with a script in place; then holds how many documents were
  // already released, so 0 means all were alive during printing.
  int liberadosDuranteLaLlamada = -1;

 private:
  void registra(const char* m, std::string v, const std::string& pdf, const std::string& rep,
                const std::string& logo, const std::string& cond, TDestino d) {
    llamadas.push_back({m, std::move(v), pdf, rep, logo, cond, d});
    // Guarded because the real-detection test clears guion and still calls this.
    if (guion) liberadosDuranteLaLlamada = static_cast<int>(guion->liberados.size());
    // Thrown after recording, so the test can inspect the call that failed.
    if (falla) throw std::runtime_error("the engine gave up");
  }
};

// The nine templates, one file each, named after their role.
struct Plantillas {
  fs::path dir;
  std::string general, g32, g33, g40, n32, n33, n40, p33, p40;
};

class Pipeline : public ::testing::Test {
 protected:
  // The folder name joins the random seed and test name, so concurrent tests and runs do not share
  // template files.
  void SetUp() override {
    guion = &g;
    p.dir = fs::temp_directory_path() /
            ("tz_pipeline_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(p.dir);
    for (auto [campo, nombre] :
         std::initializer_list<std::pair<std::string*, const char*>>{
             {&p.general, "general"}, {&p.g32, "g32"}, {&p.g33, "g33"}, {&p.g40, "g40"},
             {&p.n32, "n32"}, {&p.n33, "n33"}, {&p.n40, "n40"}, {&p.p33, "p33"}, {&p.p40, "p40"}}) {
      *campo = (p.dir / (std::string(nombre) + ".xml")).string();
      // The contents only need to exist; the pipeline hands template paths on without reading
      // them.
      std::ofstream(*campo) << "<template/>";
    }
  }
  void TearDown() override {
    guion = nullptr;
    fs::remove_all(p.dir);
  }

  // A conversion with every per-kind template given.
  ResultadoConversion ConTodas(const std::string& xml) {
    return ConvierteCFDCon<DocumentosDePrueba>(m, xml, "out.pdf", p.general, p.g32, p.g33, p.g40,
                                               p.n32, p.n33, p.n40, p.p33, p.p40, "logo.bmp",
                                               "Contado", TDestino::rdFile);
  }
  // A conversion the way the program's two callers make it: only RepFName.
  ResultadoConversion SoloGeneral(const std::string& xml, const std::string& general) {
    // Every per-kind template is empty, which forces the fallback to RepFName.
    return ConvierteCFDCon<DocumentosDePrueba>(m, xml, "out.pdf", general, "", "", "", "", "", "",
                                               "", "", "logo.bmp", "Contado", TDestino::rdFile);
  }

  Guion g;
  Plantillas p;
  ModulosDoble m;
};

TEST_F(Pipeline, ChoosesModuleAndTemplateByGenerationAndComplements) {
  struct Caso {
    const char* archivo;
    bool nomina, pagos;
    const char* modulo;
    const char* version;
    // Member pointer into Plantillas, so the expected path is read from this fixture's p at run
    // time.
    std::string Plantillas::*plantilla;
    // Expected number of payment questions: 0 for 2.x and 3.2, which never ask, and 0 when payroll
    // answered true first.
    int preguntasPagos;
  };
  const Caso casos[] = {
      // 2.0 and 2.2 use RepFName even with RepFName32 and a payroll answer at hand.
      {"cfd20.xml", false, false, "PDFUnit", "2.0", &Plantillas::general, 0},
      {"cfd22.xml", true, false, "PDFUnit", "2.2", &Plantillas::general, 0},
      {"cfdi32.xml", false, false, "PDFUnit", "3.2", &Plantillas::g32, 0},
      {"cfdi32.xml", true, true, "PDFUnit", "3.2", &Plantillas::n32, 0},
      {"cfdi33.xml", false, false, "PDFUnit33", "3.3", &Plantillas::g33, 1},
      {"cfdi33.xml", false, true, "PDFUnit33", "3.3", &Plantillas::p33, 1},
      {"cfdi33.xml", true, true, "PDFUnit33", "3.3", &Plantillas::n33, 0},
      {"cfdi40.xml", false, false, "PDFUnit40", "4.0", &Plantillas::g40, 1},
      {"cfdi40.xml", false, true, "PDFUnit40", "4.0", &Plantillas::p40, 1},
      // Payroll wins over payments, which is then not even asked.
      {"cfdi40.xml", true, true, "PDFUnit40", "4.0", &Plantillas::n40, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.archivo) + " nomina=" + std::to_string(c.nomina) +
                 " pagos=" + std::to_string(c.pagos));
    // Reset per case; without it counts and release names would accumulate across the table.
    g = Guion{};
    g.nomina = c.nomina;
    g.pagos = c.pagos;
    m.llamadas.clear();
    const ResultadoConversion r = ConTodas(kDatos + c.archivo);
    EXPECT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(m.llamadas.size(), 1u);
    EXPECT_EQ(m.llamadas[0], (Llamada{c.modulo, c.version, "out.pdf", p.*c.plantilla, "logo.bmp",
                                      "Contado", TDestino::rdFile}));
    EXPECT_EQ(g.preguntasPagos, c.preguntasPagos);
  }
}

// A comment or processing instruction naming the Comprobante before the root, single
// quotes, blanks around "=": the textual look finds no (or a wrong) version, the parsed
// root finds 4.0, and the 4.0 module prints it.
TEST_F(Pipeline, SpellingsTheTextualLookMissesReachTheirModule) {
  for (const char* archivo : {"cfdi40_comentario.xml", "cfdi40_comillas_simples.xml", "cfdi40_blancos.xml"}) {
    SCOPED_TRACE(archivo);
    g = Guion{};
    m.llamadas.clear();
    const ResultadoConversion r = ConTodas(kDatos + archivo);
    EXPECT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(m.llamadas.size(), 1u);
    EXPECT_EQ(m.llamadas[0].modulo, "PDFUnit40");
    // Each misspelt document still builds and releases three documents.
    EXPECT_EQ(g.liberados.size(), 3u);
  }
}

TEST_F(Pipeline, EmptyPerKindTemplatesFallBackToRepFName) {
  for (const char* archivo : {"cfdi32.xml", "cfdi33.xml", "cfdi40.xml"}) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(std::string(archivo) + " case " + std::to_string(k));
      g = Guion{};
      // k = 0 is a plain invoice, 1 payroll, 2 payments; each kind must fall back to the general
      // template when its own is empty.
      g.nomina = k == 1;
      g.pagos = k == 2;
      m.llamadas.clear();
      EXPECT_TRUE(SoloGeneral(kDatos + archivo, p.general).ok());
      ASSERT_EQ(m.llamadas.size(), 1u);
      EXPECT_EQ(m.llamadas[0].plantilla, p.general);
    }
  }
}

TEST_F(Pipeline, UnrecognisedOrUnloadableDocumentsCallNoModuleAndSayWhy) {
  struct Caso {
    std::string xml;
    std::string error;
  };
  // Only a prefix of each message is compared, so the last case checks the file name and leaves
  // the loader's own wording free.
  const Caso casos[] = {
      {"", "no XML document given"},
      {kDatos + "no_existe.xml", kDatos + "no_existe.xml: file not found"},
      {kDatos + "version10.xml", kDatos + "version10.xml: unknown version \"1.0\""},
      {kDatos + "sin_comprobante.xml",
       kDatos + "sin_comprobante.xml: not a CFD/CFDI: the root element is <Factura>, not a Comprobante"},
      {kDatos + "mal_formado.xml", kDatos + "mal_formado.xml: not well-formed XML at line 4"},
      // Detected as 4.0 from its Version; the load refuses the 3.x namespace.
      {kDatos + "cfdi40_espacio_de_nombres_3.xml", kDatos + "cfdi40_espacio_de_nombres_3.xml: "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.xml);
    g = Guion{};
    const ResultadoConversion r = ConTodas(c.xml);
    EXPECT_TRUE(m.llamadas.empty());
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << r.error;
    // Even when loading fails, all three documents are built and released, and no module is
    // called.
    EXPECT_EQ(g.creados, 3);
    EXPECT_EQ(g.liberados.size(), 3u);
  }
}

TEST_F(Pipeline, TheTemplateGoesToTheModuleUnchecked) {
  // The module reports a missing template itself (a message box in the window), so the
  // pipeline passes the path on as it is.
  const std::string falta = (p.dir / "no_hay.xml").string();
  const ResultadoConversion r = SoloGeneral(kDatos + "cfdi40.xml", falta);
  EXPECT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(m.llamadas.size(), 1u);
  EXPECT_EQ(m.llamadas[0].plantilla, falta);
}

TEST_F(Pipeline, DocumentsAreReleasedInOrderWhenTheModuleThrows) {
  m.falla = true;
  // The module throws; the exception reaches the caller unchanged.
  EXPECT_THROW(ConTodas(kDatos + "cfdi40.xml"), std::runtime_error);
  ASSERT_EQ(m.llamadas.size(), 1u);
  EXPECT_EQ(m.liberadosDuranteLaLlamada, 0);  // alive while printed
  // Expected release order is the reverse of TCFD, TCFD33, TCFD40, and releasing happens only
  // after the module call returns or throws.
  EXPECT_EQ(g.liberados, (std::vector<std::string>{"TCFD40", "TCFD33", "TCFD"}));

  // Nothing of the failed call lingers: the next one works as if it were the first.
  g = Guion{};
  m.falla = false;
  m.llamadas.clear();
  EXPECT_TRUE(ConTodas(kDatos + "cfdi40.xml").ok());
  EXPECT_EQ(m.llamadas.size(), 1u);
  EXPECT_EQ(g.liberados.size(), 3u);
}

TEST_F(Pipeline, LongValueIsXmlTextAndShortValueIsAPath) {
  std::ifstream in(kDatos + "cfdi40.xml", std::ios::binary);
  const std::string texto((std::istreambuf_iterator<char>(in)), {});
  // The path-or-text split counts UTF-16 units: 256 or more is XML text, fewer is a file path.
  ASSERT_GE(utf16Length(texto), 256u);
  EXPECT_TRUE(ConTodas(texto).ok());
  ASSERT_EQ(m.llamadas.size(), 1u);
  EXPECT_EQ(m.llamadas[0].version, "4.0");

  // 255 units: a path (that does not exist), even though it looks like XML.
  std::string corto = "<cfdi:Comprobante Version=\"4.0\" xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\">";
  // Pads with spaces to exactly 255 units, one below the threshold.
  corto += std::string(255 - corto.size(), ' ');
  ASSERT_EQ(utf16Length(corto), 255u);
  EXPECT_NE(ConTodas(corto).error.find("file not found"), std::string::npos);
  // A short value names itself in messages.
  EXPECT_EQ(NombreDelDocumento(corto), corto);

  // 256 units: text; the element is never closed.
  const std::string largo = corto + "x";
  // A long value is named generically instead of quoting the whole text.
  EXPECT_EQ(NombreDelDocumento(largo), "XML text");
  const ResultadoConversion r = ConTodas(largo);
  EXPECT_EQ(r.error.rfind("XML text: ", 0), 0u) << r.error;
  // Still 1 from the first conversion, because llamadas was not cleared: the unclosed text reaches
  // no module.
  EXPECT_EQ(m.llamadas.size(), 1u);
}

TEST_F(Pipeline, SameInputsTwiceGiveTheSameCallTwice) {
  EXPECT_TRUE(ConTodas(kDatos + "cfdi33.xml").ok());
  EXPECT_TRUE(ConTodas(kDatos + "cfdi33.xml").ok());
  ASSERT_EQ(m.llamadas.size(), 2u);
  // Identical inputs must yield identical recorded calls, so nothing carries over between
  // conversions.
  EXPECT_EQ(m.llamadas[0], m.llamadas[1]);
}

// The same choice with the document classes' own complement detection.
TEST_F(Pipeline, RealComplementDetectionChoosesTheTemplate) {
  // Cleared because the real document classes are used here, not Doc; registra then skips
  // recording releases.
  guion = nullptr;
  struct Caso {
    const char* archivo;
    std::string Plantillas::*plantilla;
  };
  const Caso casos[] = {
      {"cfdi40.xml", &Plantillas::g40},
      {"cfdi40_nomina.xml", &Plantillas::n40},
      {"cfdi40_pagos.xml", &Plantillas::p40},
      {"cfdi40_nomina_y_pagos.xml", &Plantillas::n40},
      {"cfdi33.xml", &Plantillas::g33},
      {"cfdi33_pagos.xml", &Plantillas::p33},
      {"cfdi32.xml", &Plantillas::g32},
      {"cfdi32_nomina.xml", &Plantillas::n32},
      {"cfd22.xml", &Plantillas::general},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.archivo);
    m.llamadas.clear();
    const ResultadoConversion r =
        ConvierteCFD(m, kDatos + c.archivo, "out.pdf", p.general, p.g32, p.g33, p.g40, p.n32,
                     p.n33, p.n40, p.p33, p.p40, "logo.bmp", "", TDestino::rdPreview);
    EXPECT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(m.llamadas.size(), 1u);
    EXPECT_EQ(m.llamadas[0].plantilla, p.*c.plantilla);
  }
}

TEST(TextoDeVersion, ReadsTheStartTagOfTheFirstComprobante) {
  EXPECT_EQ(TextoDeVersion(R"(<cfdi:Comprobante Version="1.0" x="y">)"), "1.0");
  EXPECT_EQ(TextoDeVersion(R"(<comprobante version="2.2"/>)"), "2.2");
  // "Version" here is an element name, not an attribute of the start tag, so nothing is read.
  EXPECT_EQ(TextoDeVersion(R"(<Comprobante><Version="4.0"></Comprobante>)"), "");
  // Single quotes are not recognised by the textual look, which is why the pipeline also reads the
  // version from the parsed root.
  EXPECT_EQ(TextoDeVersion(R"(<Comprobante Version='4.0'/>)"), "");
  EXPECT_EQ(TextoDeVersion("<Factura/>"), "");
}

}  // namespace
}  // namespace tz
