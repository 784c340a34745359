#pragma once
// The pictures the program paints (the QR symbols) in the form the report engine takes.
#include "qr/codigo_de_barras.h"
#include "report/engine.h"

namespace tz::reporte {

// The generator's last picture: its 200 x 200 pixels and, when it holds a symbol, the
// symbol's modules, which the engine prints instead of the pixels.
inline report::Image ImagenDe(const TCodigoDeBarras& codigoDeBarras) {
  report::Image img;
  img.width = codigoDeBarras.BMP.width();
  img.height = codigoDeBarras.BMP.height();
  img.gray = codigoDeBarras.BMP.pixels();
  img.moduleGray = codigoDeBarras.Modulos();
  img.modules = codigoDeBarras.NumeroDeModulos();
  if (!img.hasModules()) {
    img.modules = 0;
    img.moduleGray.clear();
  }
  return img;
}

}  // namespace tz::reporte
