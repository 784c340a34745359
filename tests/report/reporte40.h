#pragma once
// The 4.0 report module wired to a recording engine, the test catalogue and fresh single
// instances, as the report tests use it.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "addenda/generica.h"
#include "apoyo.h"
#include "cfd/cfd40.h"
#include "grabador.h"
#include "qr/codigo_de_barras.h"
#include "report/pdfunit40.h"
#include "util/catalogo.h"

namespace tz::test {

inline const std::string kPlantilla = std::string(TEZMORA_SOURCE_DIR) + "/templates/factura.xml";

class Reporte40 : public ::testing::Test {
 protected:
  void Imprime(TCFD40& doc, const std::string& condiciones = "", TDestino40 destino = TDestino40::rdFile40,
               const std::string& logo = "") {
    unidad.ExportaPDF(doc, "/tmp/tezmora-salida.pdf", kPlantilla, logo, condiciones, destino);
  }
  // Prints the fixture (after the replacements) and returns whether it loaded.
  bool ImprimeFixture(const std::string& fixture, const Cambios& cambios = {}) {
    TCFD40 doc;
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
  TPDFUnit40 unidad{motor, catalogo, qr, addenda, mensajes};
};

}  // namespace tz::test
