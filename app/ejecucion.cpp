/*
 * Runs a request as one conversion per printed copy, or once for any other destination, stopping
 * at the first failure.
 */
#include "app/ejecucion.h"

#include "app/linea_comandos.h"

namespace tz {

ResultadoEjecucion Ejecuta(Convertidor& convertidor, const PeticionDeConversion& peticion) {
  ResultadoEjecucion r;
  // Non-printer destinations always run once, whatever the copies text says.
  r.copias = peticion.Destino == TDestino::rdPrinter ? NumeroDeCopias(peticion.Copias) : 1;
  // Empty copies text gives no warning; text such as "abc" prints one copy and warns.
  if (peticion.Destino == TDestino::rdPrinter && !peticion.Copias.empty() && !EsNumeroDeCopias(peticion.Copias))
    r.aviso = "copies \"" + peticion.Copias + "\" is not a whole number; printing 1 copy";
  for (int i = 0; i < r.copias; ++i) {
    // Counted before the call, so a failing conversion is included.
    ++r.conversiones;
    ResultadoConversion c = convertidor.Convierte(peticion);
    if (!c.ok()) {
      r.error = std::move(c.error);
      break;
    }
  }
  return r;
}

}  // namespace tz
