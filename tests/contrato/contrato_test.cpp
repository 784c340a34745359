// The template contract cannot drift from the report modules: every parameter a module
// sets over the fixtures (and the real 4.0 documents of the corpus), every page, image and
// data view it looks up and every row source it registers, with its columns, is in the
// contract of its generation.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "addenda/generica.h"
#include "apoyo.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "cfd/detecta_version.h"
#include "grabador.h"
#include "qr/codigo_de_barras.h"
#include "report/contrato.h"
#include "report/pdfunit.h"
#include "report/pdfunit33.h"
#include "report/pdfunit40.h"
#include "util/catalogo.h"

namespace tz::test {
namespace {

namespace fs = std::filesystem;

// What one run asked of the engine that the contract does not list.
std::vector<std::string> FueraDelContrato(const MotorGrabador& motor, const ContratoDePlantilla& contrato,
                                          const std::set<std::string>& deLaAddenda) {
  // Each breach becomes a labelled string such as "parameter X" or "component Y", so one failed
  // expectation lists every one of them; an empty result means the run stayed inside the contract.
  std::vector<std::string> fuera;
  // A parameter passes if the contract knows its name, or if the generic addenda supplied it for
  // this document.
  for (const auto& [nombre, valor] : motor.parametros)
    if (!contrato.EsParametro(nombre) && !deLaAddenda.count(nombre)) fuera.push_back("parameter " + nombre);
  for (const std::string& llamada : motor.llamadas) {
    // Only the recorded findComponent calls are judged here; every other recorded call is skipped.
    if (!llamada.starts_with("findComponent ")) continue;
    // 14 is the length of "findComponent " with its space, so "findComponent Report2.MainPage"
    // leaves "Report2.MainPage".
    const std::string nombre = llamada.substr(14);
    // A name is known as a page, as the concepts data view, or as an image written page then name,
    // for example "Report2.CartaPorte.QRCodeCP".
    const bool conocido = contrato.EsPagina(nombre) || nombre == contrato.vistaDeConceptos ||
                          std::any_of(contrato.imagenes.begin(), contrato.imagenes.end(), [&](const ImagenDelContrato& i) {
                            return nombre == std::string(i.pagina) + "." + std::string(i.nombre);
                          });
    if (!conocido) fuera.push_back("component " + nombre);
  }
  // Every connection must be set on the concepts view and must resolve to the same row source as
  // the contract's concepts connection. The sources are compared, not the strings, so any spelling
  // that Fuente maps to that source is accepted.
  for (const auto& [vista, conexion] : motor.conexiones)
    if (vista != contrato.vistaDeConceptos || contrato.Fuente(conexion) != contrato.Fuente(contrato.conexionDeConceptos))
      fuera.push_back("connection " + vista + " -> " + conexion);
  return fuera;
}

// The fixtures and corpus documents whose detected version is one of `codigos`.
std::vector<std::string> Documentos(std::initializer_list<int> codigos) {
  // The fixture folder, its cfdi33 and cfd2x subfolders and the corpus are read. A folder that is
  // empty-named or missing is skipped, so the tests also run when there is no corpus.
  std::vector<std::string> textos;
  for (const std::string& carpeta : {Dato(""), Dato("cfdi33"), Dato("cfd2x"), CarpetaCorpus()}) {
    if (carpeta.empty() || !fs::is_directory(carpeta)) continue;
    for (const auto& e : fs::directory_iterator(carpeta))
      if (e.path().extension() == ".xml") textos.push_back(LeeArchivo(e.path().string()));
  }
  // All files are read first and then filtered by their detected version, so one helper serves all
  // three generations.
  std::erase_if(textos, [&](const std::string& t) {
    return std::find(codigos.begin(), codigos.end(), DetectaVersionTexto(t)) == codigos.end();
  });
  return textos;
}

// A generation's module, its document class and destination type.
template <class U, class D, class Dest>
struct Modulo {
  using Unidad = U;
  using Documento = D;
  // The same cast is made to each generation's destination enum, so the template can pass
  // M::kArchivo to any of the three modules.
  static constexpr Dest kArchivo = static_cast<Dest>(2);  // the PDF file
};
using Modulo40 = Modulo<TPDFUnit40, TCFD40, TDestino40>;
using Modulo33 = Modulo<TPDFUnit33, TCFD33, TDestino33>;
using Modulo2x = Modulo<TPDFUnit, TCFD, report::Destination>;

// Every document of the generation through its module: what it sets is in the contract.
template <class M>
void LoQueFijaEstaEnElContrato(Generacion generacion, std::initializer_list<int> codigos, int minimo) {
  // Each document is parsed and exported through a fresh recording engine, and then what the
  // engine recorded is checked against the generation's contract.
  const ContratoDePlantilla& contrato = ContratoDe(generacion);
  Catalogo catalogo{Dato("Catalogo.ini")};
  TCodigoDeBarras qr;
  TAddendaGenerica addenda;
  MensajesGrabados mensajes;
  int corridas = 0;
  for (const std::string& texto : Documentos(codigos)) {
    MotorGrabador motor;
    // A new engine for each document keeps one document's parameters and calls out of the next
    // one's check.
    typename M::Unidad unidad{motor, catalogo, qr, addenda, mensajes};
    typename M::Documento doc;
    // A document that fails to parse is skipped and does not count toward `minimo`.
    if (!doc.LoadFromString(texto)) continue;
    try {
      unidad.ExportaPDF(doc, "/tmp/x.pdf", Dato("../app/plantilla_minima.xml"), "", "Contado", M::kArchivo);
    } catch (const std::exception&) {
      continue;  // a document the module refuses sets nothing worth judging
    }
    ++corridas;
    std::set<std::string> deLaAddenda;
    // Addenda names are excused only when the document carries a generic addenda, and only the
    // names that Datos() returns.
    if (texto.find("generica:Addenda") != std::string::npos)
      for (const auto& [nombre, valor] : addenda.Datos()) deLaAddenda.insert(nombre);
    // The first 300 characters of the document show which input broke the contract.
    EXPECT_THAT(FueraDelContrato(motor, contrato, deLaAddenda), ::testing::IsEmpty()) << texto.substr(0, 300);
  }
  // `minimo` keeps the test from passing with nothing judged when most documents are skipped or
  // refused.
  EXPECT_GE(corridas, minimo);
}

// The module registers exactly the contract's row sources, with their columns.
template <class M>
void SusFuentesSonLasDelContrato(Generacion generacion) {
  const ContratoDePlantilla& contrato = ContratoDe(generacion);
  MotorGrabador motor;
  Catalogo catalogo{Dato("Catalogo.ini")};
  TCodigoDeBarras qr;
  TAddendaGenerica addenda;
  MensajesGrabados mensajes;
  typename M::Unidad unidad{motor, catalogo, qr, addenda, mensajes};
  // The counts are compared first, so an extra or missing source fails even when every registered
  // one is known to the contract.
  ASSERT_EQ(motor.fuentes.size(), contrato.fuentes.size());
  for (const auto& [conexion, fuente] : motor.fuentes) {
    SCOPED_TRACE(conexion);
    const FuenteDeFilas* f = contrato.Fuente(conexion);
    ASSERT_NE(f, nullptr);
    // Fuente also matches other letter cases (see NamesAndFamilies), so this checks the exact
    // spelling as well.
    EXPECT_EQ(f->conexion, conexion);
    std::vector<std::string> columnas, delContrato(f->columnas.begin(), f->columnas.end());
    for (const report::Column& c : fuente->columns()) columnas.push_back(c.name);
    // The column names are compared in order, not as a set.
    EXPECT_EQ(columnas, delContrato);
  }
}

TEST(Contrato, WhatEachModuleSetsIsInItsContract) {
  LoQueFijaEstaEnElContrato<Modulo40>(Generacion::CFDI40, {kCFDI40}, 8);
  LoQueFijaEstaEnElContrato<Modulo33>(Generacion::CFDI33, {kCFDI33}, 4);
  LoQueFijaEstaEnElContrato<Modulo2x>(Generacion::CFD2030, {kCFD20, kCFD22, kCFDI30, kCFDI32}, 4);
}

TEST(Contrato, EachModulesRowSourcesAreItsContractsWithTheirColumns) {
  SusFuentesSonLasDelContrato<Modulo40>(Generacion::CFDI40);
  SusFuentesSonLasDelContrato<Modulo33>(Generacion::CFDI33);
  SusFuentesSonLasDelContrato<Modulo2x>(Generacion::CFD2030);
}

TEST(Contrato, NamesAndFamilies) {
  const ContratoDePlantilla& c40 = ContratoDe(Generacion::CFDI40);
  const ContratoDePlantilla& c2030 = ContratoDe(Generacion::CFD2030);
  struct Caso {
    const ContratoDePlantilla* contrato;
    const char* nombre;
    bool es;
  };
  // Family names take a number without a leading zero ("Importe12" yes, "Importe012" and a bare
  // "Importe" no). Names are case-sensitive. "ConceptoExtra" starts at 1 and exists only in 2030.
  // A number too long for any counter is rejected.
  for (const Caso& c : {Caso{&c40, "Total", true}, Caso{&c40, "total", false}, Caso{&c40, "Impuesto0", true},
                        Caso{&c40, "Importe12", true}, Caso{&c40, "Importe012", false}, Caso{&c40, "Importe", false},
                        Caso{&c40, "Tasa-1", false}, Caso{&c40, "Impuesto<n>", false},
                        Caso{&c40, "ConceptoExtra1", false}, Caso{&c2030, "ConceptoExtra1", true},
                        Caso{&c2030, "ConceptoExtra0", false}, Caso{&c2030, "ImporteExtra3", true},
                        Caso{&c2030, "selloSAT", true}, Caso{&c40, "selloSAT", false},
                        Caso{&c40, "Impuesto99999999999999", false}}) {
    EXPECT_EQ(c.contrato->EsParametro(c.nombre), c.es) << NombreDeGeneracion(c.contrato->generacion) << " " << c.nombre;
  }
  // Connection lookup ignores case, but a 3.3 connection is not a 4.0 one.
  EXPECT_NE(c40.Fuente("CFDRVDATASETCONN40"), nullptr);
  EXPECT_EQ(c40.Fuente("cfdRvDatasetConn33"), nullptr);
  // Images are looked up by page and name. The Carta Porte QR exists only in the 4.0 contract.
  EXPECT_TRUE(c40.EsImagen("Report2.CartaPorte", "QRCodeCP"));
  EXPECT_FALSE(ContratoDe(Generacion::CFDI33).EsImagen("Report2.CartaPorte", "QRCodeCP"));
  EXPECT_FALSE(c2030.EsPagina("Report2.CartaPorte"));
}

}  // namespace
}  // namespace tz::test
