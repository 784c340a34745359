#pragma once
// A report module wired to a recording engine, the test catalogue and fresh single
// instances, as the report tests use it: Reporte40, Reporte33 and Reporte2x.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "addenda/generica.h"
#include "apoyo.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "grabador.h"
#include "qr/codigo_de_barras.h"
#include "report/pdfunit.h"
#include "report/pdfunit33.h"
#include "report/pdfunit40.h"
#include "util/catalogo.h"

namespace tz::test {

inline const std::string kPlantilla = std::string(TEZMORA_SOURCE_DIR) + "/templates/factura.xml";

template <class Unidad, class Documento, class Destino>
class ReporteDe : public ::testing::Test {
 protected:
  using Doc = Documento;

  void Imprime(Documento& doc, const std::string& condiciones = "", Destino destino = static_cast<Destino>(2),  // the PDF file
               const std::string& logo = "", const std::string& plantilla = kPlantilla) {
    unidad.ExportaPDF(doc, "/tmp/tezmora-salida.pdf", plantilla, logo, condiciones, destino);
  }
  // Prints the fixture (after the replacements) and returns whether it loaded.
  bool ImprimeFixture(const std::string& fixture, const Cambios& cambios = {}) {
    Documento doc;
    if (!Carga(doc, fixture, cambios)) return false;
    Imprime(doc);
    return true;
  }
  void EsperaParametros(const std::vector<std::pair<std::string, std::string>>& esperados) {
    for (const auto& [nombre, valor] : esperados) {
      EXPECT_TRUE(motor.tiene(nombre)) << nombre;
      EXPECT_EQ(motor.param(nombre), valor) << nombre;
    }
  }

  MotorGrabador motor;
  Catalogo catalogo{Dato("Catalogo.ini")};
  TCodigoDeBarras qr;
  TAddendaGenerica addenda;
  MensajesGrabados mensajes;
  Unidad unidad{motor, catalogo, qr, addenda, mensajes};
};

class Reporte40 : public ReporteDe<TPDFUnit40, TCFD40, TDestino40> {};
class Reporte33 : public ReporteDe<TPDFUnit33, TCFD33, TDestino33> {};
class Reporte2x : public ReporteDe<TPDFUnit, TCFD, report::Destination> {};

}  // namespace tz::test
