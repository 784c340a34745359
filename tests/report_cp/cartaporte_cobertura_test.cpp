// Nothing of a Carta Porte is lost on its way to paper: documents we wrote, of each version
// the report modules take, go through their module, the Qt engine and the shipped template
// to a PDF, and every attribute value of the complement is looked for in the PDF's text
// (pdftotext), in the forms the printout writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <pugixml.hpp>

#include "addenda/generica.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "engine/qt_engine.h"
#include "qr/codigo_de_barras.h"
#include "report/pdfunit33.h"
#include "report/pdfunit40.h"
#include "tests/common/cobertura.h"
#include "tests/common/qt_shell.h"
#include "util/catalogo.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

using testing::RunCommand;
using testing::ShellQuote;

const std::string kDatos = TEZMORA_TEST_DATA "/cartaporte/";

bool HayPdftotext() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

std::string LeeArchivo(const std::string& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}

// The complement's element as XML text, cut out of the whole document.
std::string CartaPorteDe(const std::string& xml) {
  pugi::xml_document d;
  if (!d.load_string(xml.c_str())) return {};
  const pugi::xml_node cp = d.find_node([](const pugi::xml_node& n) {
    const std::string nombre = n.name();
    const auto dos = nombre.find(':');
    return (dos == std::string::npos ? nombre : nombre.substr(dos + 1)) == "CartaPorte";
  });
  std::ostringstream o;
  cp.print(o);
  return o.str();
}

class MensajesGrabados final : public MensajesAlUsuario {
 public:
  void Error(const std::string& texto) override { errores.push_back(texto); }
  void Aviso(const std::string& texto) override { avisos.push_back(texto); }
  std::vector<std::string> errores, avisos;
};

class CoberturaCartaPorte : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HayPdftotext()) GTEST_SKIP() << "no pdftotext";
  }

  // Prints the document (text of a 3.3 or 4.0 XML) through the shipped invoice template
  // and returns the PDF's text.  To look at the PDFs: TEZMORA_KEEP_PDF=folder.
  std::string Imprime(const std::string& xml, const std::string& nombre) {
    const std::string pdf = dir.path().toStdString() + "/" + nombre + ".pdf";
    const std::string plantilla = std::string(TEZMORA_SOURCE_DIR) + "/templates/factura.xml";
    if (xml.find("http://www.sat.gob.mx/cfd/3") != std::string::npos) {
      TCFD33 doc;
      EXPECT_TRUE(doc.LoadFromString(xml)) << doc.LastError();
      unidad33.ExportaPDF(doc, pdf, plantilla, "", "", TDestino33::rdFile33);
    } else {
      TCFD40 doc;
      EXPECT_TRUE(doc.LoadFromString(xml)) << doc.LastError();
      unidad40.ExportaPDF(doc, pdf, plantilla, "", "", TDestino40::rdFile40);
    }
    if (const char* keep = std::getenv("TEZMORA_KEEP_PDF"); keep && *keep && fs::exists(pdf)) {
      fs::copy_file(pdf, fs::path(keep) / fs::path(pdf).filename(), fs::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(fs::exists(pdf)) << nombre;
    // In the layout mode: without it pdftotext takes a value's double blanks ("24  47  3807
    // 4000001", the customs document numbers) for a gap between the grid's columns and
    // reads its parts in different places.  The complement fills the page's width, so its
    // wrapped values still read on.
    return RunCommand(std::string("pdftotext -q -layout ").append(ShellQuote(pdf)).append(" -"));
  }

  QTemporaryDir dir;
  engine::QtEngine motor;
  Catalogo catalogo{std::string(TEZMORA_SOURCE_DIR) + "/templates/Catalogo.ini"};
  TCodigoDeBarras qr;
  TAddendaGenerica addenda;
  MensajesGrabados mensajes;
  TPDFUnit40 unidad40{motor, catalogo, qr, addenda, mensajes};
  TPDFUnit33 unidad33{motor, catalogo, qr, addenda, mensajes};
};

struct CasoCobertura {
  const char* archivo;
  // Attributes the printout leaves out on purpose (element's local name "@" attribute).
  std::set<std::string> omitidos;
};

TEST_F(CoberturaCartaPorte, EveryValuePrinted) {
  const CasoCobertura casos[] = {
      {"cfdi40_cp30.xml", {}},
      {"cfdi40_cp31.xml", {}},
      {"cfdi40_cp31_multimodal.xml", {}},
      // The 3.3 form never printed the complement's version.
      {"cfdi33_cp20_multimodal.xml", {"CartaPorte@Version"}},
  };
  for (const CasoCobertura& caso : casos) {
    SCOPED_TRACE(caso.archivo);
    const std::string xml = LeeArchivo(kDatos + caso.archivo);
    const std::string texto = Imprime(xml, fs::path(caso.archivo).stem().string());
    const testing::Cobertura c = testing::MideCobertura(CartaPorteDe(xml), texto);
    EXPECT_GT(c.valores, 0);
    for (const testing::ValorAusente& a : c.ausentes) {
      const std::string local = a.elemento.substr(a.elemento.find(':') + 1);
      if (caso.omitidos.count(local + "@" + a.atributo)) continue;
      ADD_FAILURE() << a.elemento << "@" << a.atributo << " = \"" << a.valor << "\" is not printed";
    }
    // A cell that fills its column must not run into the next one.
    EXPECT_EQ(texto.find("123456Residencia"), std::string::npos);
  }
  EXPECT_TRUE(mensajes.errores.empty());
  EXPECT_TRUE(mensajes.avisos.empty());
}

// A long Carta Porte goes on over several sheets and still shows every value: the 3.1
// document with its goods repeated, each copy with values of its own.
TEST_F(CoberturaCartaPorte, LongDocumentOverSeveralSheets) {
  std::string xml = LeeArchivo(kDatos + "cfdi40_cp31_multimodal.xml");
  const std::string inicio = "<cartaporte31:Mercancia ", fin = "</cartaporte31:Mercancia>";
  const std::size_t a = xml.find(inicio), b = xml.find(fin);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  const std::string mercancia = xml.substr(a, b + fin.size() - a);
  std::string copias;
  for (int i = 1; i <= 60; ++i) {
    std::string m = mercancia;
    const std::string n = std::to_string(1000 + i);
    for (const auto& [de, a2] : {std::pair<std::string, std::string>{"Computadoras portátiles", "Lote " + n},
                                 {"4003211", "400" + n},
                                 {"8750000", "87" + n}}) {
      m.replace(m.find(de), de.size(), a2);
    }
    copias.append(m).append("\n");
  }
  xml.replace(a, mercancia.size(), copias);

  const std::string texto = Imprime(xml, "cartaporte31_larga");
  const testing::Cobertura c = testing::MideCobertura(CartaPorteDe(xml), texto);
  EXPECT_EQ(c.encontrados, c.valores);
  for (const testing::ValorAusente& x : c.ausentes) ADD_FAILURE() << x.elemento << "@" << x.atributo << " = " << x.valor;
  // pdftotext ends every page with a form feed.
  const auto hojas = std::count(texto.begin(), texto.end(), '\f');
  EXPECT_GE(hojas, 4);
}

}  // namespace
}  // namespace tz
