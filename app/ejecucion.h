#pragma once
// What the window and the command line have in common: one request (the four paths, the
// destination and the copies text) turned into one conversion, or one per copy.
#include <string>
#include <vector>

#include "app/destino.h"

namespace tz {

struct PeticionDeConversion {
  std::string XMLFName;
  std::string PDFFName;   // the PDF to write, or the printer's name
  std::string RepFName;   // empty: the shipped templates
  std::string LogoFName;
  TDestino Destino = TDestino::rdPreview;
  std::string Copias;     // printer only; see NumeroDeCopias
  int Paginas = 0;        // the page limit of each conversion; 0: the engine's default
};

// The outcome of one conversion: `error` says why nothing was produced, naming the file;
// empty when the report module finished its output.
struct ResultadoConversion {
  std::string error;
  // What the user should know although the output was produced (how the document was read).
  std::vector<std::string> avisos = {};
  bool ok() const { return error.empty(); }
};

// One conversion of a request, whatever performs it (the real pipeline, or a double).
class Convertidor {
 public:
  virtual ~Convertidor() = default;
  // Must not throw: a failure of any kind comes back as the result's error.
  virtual ResultadoConversion Convierte(const PeticionDeConversion& peticion) = 0;
};

struct ResultadoEjecucion {
  int conversiones = 0;  // conversions that ran, the failing one included
  int copias = 1;        // conversions asked for
  std::string error;     // the first failure, empty when every conversion succeeded
  std::string aviso;     // how the request was read otherwise than written, if it was
};

// Runs the request: a printer request once per copy (none when the copies are zero or
// fewer), any other destination once.  Stops at the first failing conversion: the copies
// after it would fail the same way.  A printer request whose copies are not a number
// prints one copy and says so in `aviso`.
ResultadoEjecucion Ejecuta(Convertidor& convertidor, const PeticionDeConversion& peticion);

}  // namespace tz
