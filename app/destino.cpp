/*
 * Converts between TDestino and its destino= words, with preview as the fallback both ways.
 */
#include "app/destino.h"

namespace tz {

std::string_view PalabraDeDestino(TDestino destino) {
  switch (destino) {
    case TDestino::rdFile: return "file";
    case TDestino::rdPrinter: return "printer";
    // Falls out to the return below, so a value outside the enum also names preview.
    case TDestino::rdPreview: break;
  }
  return "preview";
}

TDestino DestinoDePalabra(std::string_view palabra) {
  if (palabra == "file") return TDestino::rdFile;
  if (palabra == "printer") return TDestino::rdPrinter;
  return TDestino::rdPreview;
}

}  // namespace tz
