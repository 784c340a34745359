#pragma once
// Helpers shared by the report tests: fixtures, loading documents, recorded messages.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "report/mensajes.h"

namespace tz::test {

// Path of a fixture in tests/data/report.
std::string Dato(const std::string& nombre);
std::string LeeArchivo(const std::string& ruta);

// The fixture's text after replacing, in it, each first of a pair by the second (every
// occurrence); a pair whose first is not there fails the test.
using Cambios = std::vector<std::pair<std::string, std::string>>;
std::string TextoDeFixture(const std::string& fixture, const Cambios& cambios = {});

// Loads the fixture, changed as above, into `doc` (a TCFD33 or TCFD40); a failed load fails
// the test with the reason.
template <class Documento>
bool Carga(Documento& doc, const std::string& fixture, const Cambios& cambios = {}) {
  const bool ok = doc.LoadFromString(TextoDeFixture(fixture, cambios));
  EXPECT_TRUE(ok) << fixture << ": " << doc.LastError();
  return ok;
}

// The corpus of real documents, or an empty text when it is not there.
std::string CarpetaCorpus();

class MensajesGrabados final : public MensajesAlUsuario {
 public:
  void Error(const std::string& texto) override { errores.push_back(texto); }
  void Aviso(const std::string& texto) override { avisos.push_back(texto); }
  std::vector<std::string> errores;
  std::vector<std::string> avisos;
};

}  // namespace tz::test
