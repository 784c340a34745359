// End to end: documents of every generation through their report module, the Qt engine
// and the shipped templates, to PDF; the PDF's text and its QR code are checked from the
// outside (pdftotext, pdftoppm, zbarimg).
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "addenda/generica.h"
#include "apoyo.h"
#include "tests/common/cobertura.h"
#include "tests/common/qt_shell.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "engine/qt_engine.h"
#include "qr/codigo_de_barras.h"
#include "report/pdfunit.h"
#include "report/pdfunit33.h"
#include "report/pdfunit40.h"
#include "report/nodos.h"
#include "util/catalogo.h"
#include "util/importe.h"
#include "util/utf.h"

namespace tz::test {
namespace {

namespace fs = std::filesystem;

using tz::testing::RunCommand;
using tz::testing::ShellQuote;

bool Tiene(const char* programa) {
  return std::system(std::string("command -v ").append(programa).append(" >/dev/null 2>&1").c_str()) == 0;
}

// The text without blanks, so that values wrapped over lines still match.
std::string SinBlancos(const std::string& t) {
  std::string out;
  for (char c : t)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out.push_back(c);
  return out;
}

std::string TextoCompacto(const std::string& pdf) {
  return SinBlancos(RunCommand(std::string("pdftotext -q ").append(ShellQuote(pdf)).append(" -")));
}

// The bytes a QR symbol holds for `texto`: the symbols are written in their default
// character set, ISO 8859-1, so a character up to U+00FF is one byte ("Ñ" is 0xD1); any
// other goes in UTF-8.
std::string BytesDelSimbolo(const std::string& texto) {
  std::string out;
  std::u16string otros;  // a run of other characters, surrogate pairs kept together
  for (char16_t c : toUtf16(texto)) {
    if (c > 0xFF) {
      otros.push_back(c);
      continue;
    }
    out += toUtf8(otros);
    otros.clear();
    out.push_back(static_cast<char>(c));
  }
  return out + toUtf8(otros);
}

// The bytes zbarimg reads on the pages (all when `pagina` is 0) rendered at 200 dpi, taken
// as they are: its guess of a character set reads "Ñ" as a katakana.
std::string QRsDePagina(const std::string& pdf, const QTemporaryDir& dir, int pagina) {
  const std::string base = dir.path().toStdString() + "/pagina";
  // Built piecewise: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string temporaries.
  std::string cmd = "pdftoppm -r 200 ";
  if (pagina > 0) {
    const std::string n = std::to_string(pagina);
    cmd.append("-f ").append(n).append(" -l ").append(n).append(" ");
  }
  cmd.append("-png ").append(ShellQuote(pdf)).append(" ").append(ShellQuote(base));
  RunCommand(cmd);
  std::string pngs;
  for (const auto& e : fs::directory_iterator(dir.path().toStdString()))
    if (e.path().extension() == ".png") pngs.append(" ").append(ShellQuote(e.path().string()));
  const std::string out = pngs.empty() ? std::string() : RunCommand(std::string("zbarimg -q --raw -Sbinary").append(pngs).append(" 2>/dev/null"));
  for (const auto& e : fs::directory_iterator(dir.path().toStdString()))
    if (e.path().extension() == ".png") fs::remove(e.path());
  return out;
}

// What the generations name and print differently, as the checks need it.
struct RasgosCFDI {  // 3.3 and 4.0
  static constexpr const char* kRfc = "Rfc";
  static constexpr const char* kTotal = "Total";
  template <class D>
  static bool EsPago(D& doc) { return doc.TieneRecepcionDePagos(); }
  // The original string as the form prints it: the stamp's, blanks as middle dots.
  template <class D>
  static std::string Cadena(D& doc) {
    std::string cadena = doc.CadenaOriginalTFD();
    for (std::size_t p; (p = cadena.find(' ')) != std::string::npos;) cadena.replace(p, 1, "·");
    return cadena;
  }
  template <class D>
  static std::string QR(D& doc, const std::string& uuid, const std::string& emisor, const std::string& receptor,
                        const std::string& total) {
    return TCodigoDeBarras::payloadQRCodeBMP33(uuid, emisor, receptor, total, reporte::Atributo(doc.Datos(), "Sello"));
  }
};

struct RasgosCFD {  // 2.0 to 3.2
  static constexpr const char* kRfc = "rfc";
  static constexpr const char* kTotal = "total";
  static bool EsPago(TCFD&) { return false; }
  // The document's own string (2.0, 2.2) or the stamp's (3.0, 3.2), blanks as they are.
  static std::string Cadena(TCFD& doc) {
    const bool cfd = doc.Esquema() == TCFD::TVersion::cfdV20 || doc.Esquema() == TCFD::TVersion::cfdV22;
    return cfd ? doc.CadenaOriginal() : doc.CadenaOriginalTFD();
  }
  static std::string QR(TCFD&, const std::string& uuid, const std::string& emisor, const std::string& receptor,
                        const std::string& total) {
    return TCodigoDeBarras::payloadQRCodeBMP(emisor, receptor, total, uuid);
  }
};

template <class Unidad, class Documento, class Destino, class Rasgos>
class ImpresionDe : public ::testing::Test {
 protected:
  // The shipped template the program chooses: payroll first, then payments, else general.
  static std::string Plantilla(Documento& doc) {
    const char* nombre = doc.TieneNomina() ? "nomina.xml" : Rasgos::EsPago(doc) ? "pagos.xml" : "factura.xml";
    return std::string(TEZMORA_SOURCE_DIR) + "/templates/" + nombre;
  }

  // Prints `doc` to a PDF in the temporary folder and returns its path.
  std::string Imprime(Documento& doc, const std::string& nombre) {
    const std::string pdf = dir.path().toStdString() + "/" + nombre + ".pdf";
    unidad.ExportaPDF(doc, pdf, Plantilla(doc), "", "", static_cast<Destino>(2));  // the PDF file
    // To look at them: TEZMORA_KEEP_PDF=folder.
    if (const char* keep = std::getenv("TEZMORA_KEEP_PDF"); keep && *keep && fs::exists(pdf)) {
      fs::copy_file(pdf, fs::path(keep) / fs::path(pdf).filename(), fs::copy_options::overwrite_existing);
    }
    return pdf;
  }

  // The checks every printed document passes.
  void Revisa(Documento& doc, const std::string& pdf) {
    ASSERT_TRUE(fs::exists(pdf));
    const std::string texto = TextoCompacto(pdf);
    const auto d = doc.Datos();
    const std::string emisor = reporte::Atributo(reporte::Hijo(d, "Emisor"), Rasgos::kRfc);
    const std::string receptor = reporte::Atributo(reporte::Hijo(d, "Receptor"), Rasgos::kRfc);
    const std::string total = reporte::Atributo(d, Rasgos::kTotal);
    EXPECT_NE(texto.find(SinBlancos(emisor)), std::string::npos) << "issuer RFC " << emisor;
    EXPECT_NE(texto.find(SinBlancos(receptor)), std::string::npos) << "receiver RFC " << receptor;
    // A payment receipt's own total is zero by rule; its template shows the payments.
    if (!Rasgos::EsPago(doc)) {
      const std::string dinero = SinBlancos(FormatoMonedaTexto(total));
      EXPECT_NE(texto.find(dinero), std::string::npos) << "total " << dinero;
    }
    if (const std::string cadena = Rasgos::Cadena(doc); !cadena.empty()) {
      EXPECT_NE(texto.find(SinBlancos(cadena)), std::string::npos) << "original string " << cadena;
    }
    if (doc.TieneTimbre()) {
      const auto t = doc.Timbre.Datos();
      const std::string uuid = reporte::Atributo(t, "UUID");
      EXPECT_NE(texto.find(SinBlancos(uuid)), std::string::npos) << "UUID " << uuid;
      if (Tiene("pdftoppm") && Tiene("zbarimg")) {
        const std::string esperado = BytesDelSimbolo(Rasgos::QR(doc, uuid, emisor, receptor, total));
        // Page 1 unless the template's stamp block had to move on with a long document;
        // those are listed, since a reader looks for the code on the first page.
        if (QRsDePagina(pdf, dir, 1).find(esperado) == std::string::npos) {
          const std::string leido = QRsDePagina(pdf, dir, 0);
          EXPECT_NE(leido.find(esperado), std::string::npos) << "QR read: " << leido;
          std::printf("QR code after page 1: %s\n", fs::path(pdf).filename().c_str());
        }
      }
    }
  }

  QTemporaryDir dir;
  engine::QtEngine motor;
  Catalogo catalogo{std::string(TEZMORA_SOURCE_DIR) + "/templates/Catalogo.ini"};
  TCodigoDeBarras qr;
  TAddendaGenerica addenda;
  MensajesGrabados mensajes;
  Unidad unidad{motor, catalogo, qr, addenda, mensajes};

  // Every document of the corpus that loads into this generation's class (`que` names it):
  // printed and checked; at least one.  Skipped without the corpus or pdftotext.
  void ImprimeCorpus(const char* que) {
    if (CarpetaCorpus().empty()) GTEST_SKIP() << "no corpus";
    if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
    const std::string corpus = CarpetaCorpus();
    int impresos = 0;
    std::vector<fs::path> archivos;
    for (const auto& e : fs::directory_iterator(corpus))
      if (e.path().extension() == ".xml") archivos.push_back(e.path());
    std::sort(archivos.begin(), archivos.end());
    for (const fs::path& p : archivos) {
      Documento doc;
      if (!doc.LoadFromFile(p.string())) continue;  // another generation
      SCOPED_TRACE(p.filename().string());
      try {
        const std::string pdf = Imprime(doc, p.stem().string());
        Revisa(doc, pdf);
        ++impresos;
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
    EXPECT_GT(impresos, 0);
    std::printf("%d %s documents printed\n", impresos, que);
  }

  // What share of the corpus documents' attribute values their printouts show.
  testing::Cobertura CoberturaDelCorpus() {
    testing::Cobertura total;
    std::vector<fs::path> archivos;
    for (const auto& e : fs::directory_iterator(CarpetaCorpus()))
      if (e.path().extension() == ".xml") archivos.push_back(e.path());
    std::sort(archivos.begin(), archivos.end());
    for (const fs::path& p : archivos) {
      Documento doc;
      if (!doc.LoadFromFile(p.string())) continue;
      SCOPED_TRACE(p.filename().string());
      const std::string pdf = Imprime(doc, p.stem().string());
      testing::Cobertura c = testing::MideCobertura(
          doc.Datos().XML(), RunCommand(std::string("pdftotext -q ").append(ShellQuote(pdf)).append(" -")));
      for (testing::ValorAusente& a : c.ausentes) a.elemento = p.filename().string() + ": " + a.elemento;
      total.Suma(c);
    }
    return total;
  }

  // Prints and checks each fixture; `paginas` > 0: each must take that many pages.
  void ImprimeFixtures(const std::vector<std::string>& fixtures, int paginas = 0) {
    for (const std::string& f : fixtures) {
      SCOPED_TRACE(f);
      Documento doc;
      ASSERT_TRUE(Carga(doc, f));
      std::string nombre = f;
      for (char& c : nombre)
        if (c == '/') c = '_';
      const std::string pdf = Imprime(doc, fs::path(nombre).stem().string());
      Revisa(doc, pdf);
      if (paginas > 0 && Tiene("pdfinfo")) {
        const std::string info = RunCommand(std::string("pdfinfo ").append(ShellQuote(pdf)));
        const std::size_t p = info.find("Pages:");
        ASSERT_NE(p, std::string::npos) << info;
        EXPECT_EQ(std::stoi(info.substr(p + 6)), paginas);
      }
    }
  }
};

class Impresion40 : public ImpresionDe<TPDFUnit40, TCFD40, TDestino40, RasgosCFDI> {};
class Impresion33 : public ImpresionDe<TPDFUnit33, TCFD33, TDestino33, RasgosCFDI> {};
class Impresion2x : public ImpresionDe<TPDFUnit, TCFD, report::Destination, RasgosCFD> {};

TEST_F(Impresion40, EveryCorpusDocumentPrints) { ImprimeCorpus("CFDI 4.0"); }

TEST_F(Impresion33, EveryCorpusDocumentPrints) { ImprimeCorpus("CFDI 3.3"); }

TEST_F(Impresion2x, EveryCorpusDocumentPrints) { ImprimeCorpus("CFD/CFDI 2.0-3.2"); }

// The share of attribute values printed, over the corpus; the missing ones are listed
// with TEZMORA_LIST_MISSING=1.
void InformaCobertura(const char* generacion, const testing::Cobertura& c) {
  std::printf("%s corpus: %d of %d attribute values printed (%.2f%%)\n", generacion, c.encontrados, c.valores,
              100.0 * c.Fraccion());
  if (const char* l = std::getenv("TEZMORA_LIST_MISSING"); l && *l) {
    for (const testing::ValorAusente& a : c.ausentes)
      std::printf("  missing %s@%s = %s\n", a.elemento.c_str(), a.atributo.c_str(), a.valor.c_str());
  }
}

TEST_F(Impresion40, CorpusCoverage) {
  if (CarpetaCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
  const testing::Cobertura c = CoberturaDelCorpus();
  InformaCobertura("CFDI 4.0", c);
  EXPECT_GT(c.valores, 0);
  EXPECT_GE(c.Fraccion(), 0.99);
}

TEST_F(Impresion33, CorpusCoverage) {
  if (CarpetaCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
  const testing::Cobertura c = CoberturaDelCorpus();
  InformaCobertura("CFDI 3.3", c);
  EXPECT_GT(c.valores, 0);
  EXPECT_GE(c.Fraccion(), 0.99);
}

TEST_F(Impresion2x, CorpusCoverage) {
  if (CarpetaCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
  const testing::Cobertura c = CoberturaDelCorpus();
  InformaCobertura("CFD/CFDI 2.0-3.2", c);
  EXPECT_GT(c.valores, 0);
  EXPECT_GE(c.Fraccion(), 0.99);
}

// Documents carrying what the printout once left out (every payment, nine tax lines, each
// family of complements, concept-level data): every attribute value they carry (seals and
// certificates aside) is on the page.
TEST_F(Impresion40, OwnFixturesPrintEveryValue) {
  if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
  for (const char* f : {"todo.xml", "familias.xml", "pagos.xml", "factura.xml", "nomina.xml", "complementos.xml",
                        "conceptos.xml", "cartaporte.xml"}) {
    SCOPED_TRACE(f);
    TCFD40 doc;
    ASSERT_TRUE(Carga(doc, f));
    const std::string pdf = Imprime(doc, fs::path(f).stem().string());
    const testing::Cobertura c = testing::MideCobertura(
        TextoDeFixture(f), RunCommand(std::string("pdftotext -q ").append(ShellQuote(pdf)).append(" -")));
    for (const testing::ValorAusente& a : c.ausentes)
      ADD_FAILURE() << "not printed: " << a.elemento << "@" << a.atributo << " = " << a.valor;
    EXPECT_GT(c.valores, 0);
  }
}

TEST_F(Impresion33, OwnFixturesPrintEveryValue) {
  if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
  for (const char* f : {"cfdi33/factura.xml", "cfdi33/pagos.xml", "cfdi33/nomina.xml", "cfdi33/cartaporte20.xml"}) {
    SCOPED_TRACE(f);
    TCFD33 doc;
    ASSERT_TRUE(Carga(doc, f));
    std::string nombre = f;
    for (char& ch : nombre)
      if (ch == '/') ch = '_';
    const std::string pdf = Imprime(doc, fs::path(nombre).stem().string());
    const testing::Cobertura c = testing::MideCobertura(
        TextoDeFixture(f), RunCommand(std::string("pdftotext -q ").append(ShellQuote(pdf)).append(" -")));
    for (const testing::ValorAusente& a : c.ausentes)
      ADD_FAILURE() << "not printed: " << a.elemento << "@" << a.atributo << " = " << a.valor;
  }
}

TEST_F(Impresion40, FixturesPrint) {
  if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
  ImprimeFixtures({"factura.xml", "conceptos.xml", "nomina.xml", "pagos.xml", "acuse.xml", "addenda.xml",
                   "generica.xml", "cartaporte.xml", "complementos.xml"});
}

TEST_F(Impresion33, FixturesPrint) {
  if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
  ImprimeFixtures({"cfdi33/factura.xml", "cfdi33/pagos.xml", "cfdi33/nomina.xml", "cfdi33/cartaporte20.xml"});
}

TEST_F(Impresion2x, FixturesPrint) {
  if (!Tiene("pdftotext")) GTEST_SKIP() << "no pdftotext";
  // Each is one page long and stays one page.
  ImprimeFixtures({"cfd2x/cfdv22.xml", "cfd2x/cfdv20.xml", "cfd2x/cfdi32.xml", "cfd2x/cfdi30.xml",
                   "cfd2x/cfdi32_nomina.xml"},
                  1);
}

}  // namespace
}  // namespace tz::test
