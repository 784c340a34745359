#pragma once
// Helpers shared by the report tests: fixtures, loading documents, recorded messages.
#include <string>
#include <utility>
#include <vector>

#include "report/mensajes.h"

namespace tz {
class TCFD40;
}

namespace tz::test {

// Path of a fixture in tests/data/report.
std::string Dato(const std::string& nombre);
std::string LeeArchivo(const std::string& ruta);

// Loads the fixture into `doc` after replacing, in its text, each first of a pair by the
// second (every occurrence); a failed load fails the test with the reason.
using Cambios = std::vector<std::pair<std::string, std::string>>;
bool Carga(TCFD40& doc, const std::string& fixture, const Cambios& cambios = {});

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
