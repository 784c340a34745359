#include "app/ejecucion.h"

#include "app/linea_comandos.h"

namespace tz {

ResultadoEjecucion Ejecuta(Convertidor& convertidor, const PeticionDeConversion& peticion) {
  ResultadoEjecucion r;
  r.copias = peticion.Destino == TDestino::rdPrinter ? NumeroDeCopias(peticion.Copias) : 1;
  for (int i = 0; i < r.copias; ++i) {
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
